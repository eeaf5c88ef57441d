#include "viewer/sample/benchmarks/samplecatalogue.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "authoring/publishing/kwdsearchtables.h"
#include "authoring/schema/keywordseed.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "seekmill/benchmarks/cataloguegenerator.h"
#include "seekmill/buildreport.h"
#include "seekmill/seekmillbuild.h"

namespace orv::viewer::sample {

namespace fs = std::filesystem;

namespace {

// Every item gets a price and a size (width, depth, height in whole
// centimetres); about two items in three get a span of years.
void addItemDetails(const std::string& dbPath, std::uint32_t seed)
{
    dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
    std::mt19937 rng(seed ^ 0x5eed);
    std::uniform_int_distribution<int> price(1, 2000), size(20, 240), year(1700, 2020), span(0, 40), dated(0, 2);
    dao::Transaction transaction(db);
    auto items = db.openRecordset("SELECT ProductID, X, Y, Z FROM tblProduct ORDER BY ProductID");
    auto prices = db.openRecordset("tblPoductPrice");
    auto dates = db.openRecordset("tblProductDates");
    for (; !items.eof(); items.moveNext()) {
        const int id = items.field("ProductID").toInt();
        items.edit();
        items.setField("X", double(size(rng)));
        items.setField("Y", double(size(rng)));
        items.setField("Z", double(size(rng)));
        items.update();
        prices.addNew();
        prices.setField("ProductID", id);
        prices.setField("UnitsID", 1);
        prices.setField("Price", double(price(rng)));
        prices.update();
        if (dated(rng) == 0)
            continue;
        const int start = year(rng);
        dates.addNew();
        dates.setField("ProductID", id);
        dates.setField("S_Year", start);
        dates.setField("S_Month", 0);
        dates.setField("S_Day", 0);
        dates.setField("E_Year", start + span(rng));
        dates.setField("E_Month", 0);
        dates.setField("E_Day", 0);
        dates.setField("Resolution", 1);
        dates.update();
    }
    transaction.commit();
}

}  // namespace

SampleCatalogue makeSampleCatalogue(const fs::path& folder, const SampleShape& shape)
{
    fs::create_directories(folder);
    SampleCatalogue out;
    out.folder = folder;
    out.database = folder / "catalogue.mdb";
    fs::remove(out.database);
    seekmill::bench::CatalogueShape s;
    s.items = shape.items;
    s.seed = shape.seed;
    s.categories = std::max(4, std::min(200, shape.items / 20));
    s.dictionary = std::max(200, std::min(2000, shape.items));
    s.nouns = std::max(10, std::min(100, shape.items / 20));
    const std::string dbPath = paths::fromNative(out.database.string());
    seekmill::bench::generateCatalogue(dbPath, s);
    addItemDetails(dbPath, shape.seed);
    {
        dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        // The character order the publishing side completes before every
        // search build (the generator lists only the printable ASCII ones).
        publishing::BuildCharSortOrder(db);
    }
    {
        // The system words that every real dictionary is seeded with.
        dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        // (The generated database keeps no counters, so the rows take their
        // WordIDs after the generated dictionary.)
        auto rs = db.openRecordset("tblKeyword");
        int wordId = s.dictionary;
        for (const schema::SystemWordGroup& group : schema::systemWordGroups())
            for (const schema::SystemWord& w : group.words) {
                rs.addNew();
                rs.setField("WordID", ++wordId);
                rs.setField("KeyWord", std::string(w.keyWord));
                rs.setField("Flags", group.flags);
                rs.setField("WordNum", w.wordNum);
                rs.update();
            }
    }
    const fs::path search = folder / "flatfiledb";
    fs::create_directories(search);
    seekmill::BuildReport report;
    seekmill::DoSeekmill({dbPath, search.string(), -1}, report);
    return out;
}

namespace {

struct Layout {
    std::size_t recordSize;
    std::vector<std::size_t> intsAt;
    bool marker = false;
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool startsWith(const std::string& s, std::string_view p)
{
    return s.rfind(p, 0) == 0;
}

std::optional<Layout> layoutOf(const std::string& name)
{
    if (name == "tblkeyword.tbl")
        return Layout{58, {0, 4}};
    if (name == "tblwordnumindex.tbl" || name == "tblareaxproduct.tbl" || name == "tblproductxarea.tbl" ||
        name == "tblstyleintable.tbl" || name == "tblmanuintables.tbl")
        return Layout{8, {0, 4}};
    if (name == "tblcharsorttable.tbl")
        return Layout{0, {}, true};
    if (name == "tbltables.tbl")
        return Layout{59, {0, 4}};
    if (name == "tblwordtotable.tbl")
        return Layout{9, {0, 4}};
    if (name == "tblproductprice.tbl")
        return Layout{20, {0, 4, 8, 12, 16}};
    if (name == "tblproductsize.tbl")
        return Layout{24, {0, 4, 8, 12, 16, 20}};
    if (name == "tblproductdate.tbl")
        return Layout{25, {0, 4, 8, 12, 18}};
    if (name == "tblrangetableforkwdsearch.tbl")
        return Layout{54, {0}, true};
    if (name == "rangedirmap.tbl")
        return Layout{216, {0, 4, 8, 12}, true};
    if (startsWith(name, "tblx"))
        return Layout{12, {0, 4, 8}};
    if (startsWith(name, "tblsearch"))
        return Layout{20, {0, 4, 8, 12, 16}};
    return std::nullopt;
}

}  // namespace

void rewriteInOtherByteOrder(const fs::path& directory)
{
    for (const auto& entry : fs::directory_iterator(directory)) {
        const auto layout = layoutOf(lower(entry.path().filename().string()));
        if (!layout || !entry.is_regular_file())
            continue;
        std::string bytes;
        {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::size_t start = 0;
        if (layout->marker && bytes.size() >= 4) {
            std::reverse(bytes.begin(), bytes.begin() + 4);
            start = 4;
        }
        if (layout->recordSize)
            for (std::size_t r = start; r + layout->recordSize <= bytes.size(); r += layout->recordSize)
                for (std::size_t at : layout->intsAt)
                    std::reverse(bytes.begin() + std::ptrdiff_t(r + at), bytes.begin() + std::ptrdiff_t(r + at + 4));
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
    }
}

}  // namespace orv::viewer::sample
