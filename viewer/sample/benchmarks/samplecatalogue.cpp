#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "authoring/app/sample/sampleassets.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>


#include "authoring/attachments/attachments.h"
#include "authoring/core/appstate.h"
#include "authoring/items/itemrecords.h"
#include "authoring/publishing/kwdsearchtables.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/keywordseed.h"
#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"
#include "platform/text/collate.h"
#include "seekmill/benchmarks/cataloguegenerator.h"
#include "shared/publishrecord/publishrecord.h"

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
    auto dates = db.openRecordset("tblProductDates");
    for (; !items.eof(); items.moveNext()) {
        const int id = items.field("ProductID").toInt();
        items.edit();
        items.setField("X", double(size(rng)));
        items.setField("Y", double(size(rng)));
        items.setField("Z", double(size(rng)));
        items.update();
        if (orv::items::SaveItemPrice(db, id, std::to_string(price(rng)), 1) != orv::items::ItemPriceSave::Saved)
            throw std::runtime_error("item price not saved");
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

// The item pictures, each colour in its three sizes, drawn once.
struct Pictures {
    static constexpr int Colours = app::sample::ItemPictureColours;
    std::vector<std::array<std::string, 3>> bytes;
    Pictures()
    {
        for (int c = 0; c < Colours; ++c)
            bytes.push_back({app::sample::drawItemPicture(c, 0), app::sample::drawItemPicture(c, 1),
                             app::sample::drawItemPicture(c, 2)});
    }
};

constexpr const char* PictureFolders[3] = {"small", "Large", "extralge"};

void writeBytes(const fs::path& file, const std::string& bytes)
{
    app::sample::writeSampleFile(file, bytes);
}

void writePictures(const Pictures& pictures, int colour, const fs::path& folder, const std::string& stem)
{
    const auto& three = pictures.bytes[static_cast<std::size_t>(colour % Pictures::Colours)];
    for (std::size_t s = 0; s < 3; ++s)
        writeBytes(folder / PictureFolders[s] / (stem + ".jpg"), three[s]);
}

// A small HTML page standing for a document or a download.
void writeAttachment(const fs::path& file, const std::string& title)
{
    writeBytes(file, "<HTML><BODY>" + title + "</BODY></HTML>\r\n");
}

// What the list pages and the viewer show beyond the generator's words:
// a folder with pictures in three sizes for every category (its location
// row "#\r<RangeID>"), item names and kinds (one plain item in twenty
// becomes a material sample), notes, documents and downloads of the
// catalogue, the top categories and a share of the items, the catalogue's
// contacts and title, and materials (colours and pictures) as the choices
// of the generated components.
void addCatalogueContent(const std::string& dbPath, const fs::path& root, std::uint32_t seed)
{
    dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
    std::mt19937 rng(seed ^ 0xc0de);
    std::uniform_int_distribution<int> share(0, 99), colour(0, 255);
    const Pictures pictures;
    dao::Transaction transaction(db);

    schema::Params params(db);
    params.write(schema::params::CatalogueTitle, "Orvanta Sample Catalogue");
    params.write(schema::params::CurrencySymbol, "\xC2\xA3");
    orv::testing::addRow(db, "tblUnitsForPriceing", {{"UnitsID", 1}, {"UnitsDescription", "each"}});

    // Contacts: the maker and one person there. A company is a contact of
    // CompanyID 0, as the contacts window stores one (the owner rule of a
    // person's company looks for that).
    orv::testing::addRow(db, "tblManufacturer",
           {{"Name", "Orvanta Sample Works"}, {"CompanyID", 0}, {"Relationhip", "Maker"}, {"Address1", "1 Mill Lane"},
            {"Town", "Brackley"}, {"Country", "England"}, {"Postcode", "NN13 7AA"}, {"Phone", "01280 700000"},
            {"EMail", "works@orvanta.invalid"}});
    orv::testing::addRow(db, "tblManufacturer",
           {{"Name", "Ann Baker"}, {"CompanyID", 1}, {"Relationhip", "Sales"}, {"Phone", "01280 700001"},
            {"Mobile", "07700 900001"}, {"EMail", "ann@orvanta.invalid"}});

    // Documents and downloads: files in the catalogue's Documents and
    // DownLoad folders, stored by their names relative to those folders as
    // the authoring side stores them (the viewer looks them up there).
    struct Attachments {
        const char* title;  // "Guide 3", file guide3.htm
        const char* folder;
        const char* table;
        const char* key;
        int count = 0;
    };
    Attachments documentFiles{"Guide", "Documents", "tblDocument", "DocID"};
    Attachments downloadFiles{"Sheet", "DownLoad", "tblDownloadFiles", "FileNo"};
    const auto attach = [&](Attachments& kind, const char* link,
                            std::initializer_list<std::pair<const char*, dao::Value>> owner) {
        const int id = ++kind.count;
        const std::string title = std::string(kind.title) + " " + std::to_string(id);
        const std::string name = text::toLower(kind.title) + std::to_string(id) + ".htm";
        writeAttachment(root / kind.folder / name, title);
        if (&kind == &downloadFiles)
            orv::testing::addRow(db, kind.table, {{kind.key, id}, {"FileName", name}, {"Description", title}});
        else
            orv::testing::addRow(db, kind.table, {{kind.key, id}, {"FileName", name}});
        auto rs = db.openRecordset(link);
        rs.addNew();
        rs.setField(kind.key, id);
        for (const auto& [field, value] : owner)
            rs.setField(field, value);
        // A document's link carries its kind, as the author's tools store it.
        if (&kind == &documentFiles)
            rs.setField("DocType", static_cast<int>(attachments::docKindOf(name)));
        rs.update();
    };
    const auto addDocument = [&](const char* link, std::initializer_list<std::pair<const char*, dao::Value>> owner) {
        attach(documentFiles, link, owner);
    };
    const auto addDownload = [&](const char* link, std::initializer_list<std::pair<const char*, dao::Value>> owner) {
        attach(downloadFiles, link, owner);
    };
    addDocument("tblManuDocs", {});
    addDownload("tblManuDownloads", {});

    // Categories: a folder each; the top ones with a document and a download.
    std::map<int, int> parentOf;
    {
        auto rs = db.openRecordset("SELECT * FROM tblSubRange ORDER BY RangeID");
        auto locations = db.openRecordset("tblRangeLocation");
        for (; !rs.eof(); rs.moveNext()) {
            const int id = rs.field("RangeID").toInt();
            parentOf[id] = rs.field("ParentID").toInt();
            locations.addNew();
            const int location = locations.field("LocationID").toInt();
            locations.setField("Path", "#\\r" + std::to_string(id));
            locations.update();
            rs.edit();
            rs.setField("LocationID", location);
            rs.update();
            fs::create_directories(root / ("r" + std::to_string(id)));
        }
    }
    const auto topOf = [&](int rangeId) {
        while (parentOf[rangeId] != 0)
            rangeId = parentOf[rangeId];
        return rangeId;
    };
    for (const auto& [id, parent] : parentOf)
        if (parent == 0) {
            addDocument("tblRangeDocs", {{"RangeID", id}});
            addDownload("tblRangeDownloads", {{"RangeID", id}});
        }

    // Materials: odd ones a colour, even ones a picture in the maps folder.
    constexpr int Materials = 12;
    {
        auto locations = db.openRecordset("tblRangeLocation");
        locations.addNew();
        const int maps = locations.field("LocationID").toInt();
        locations.setField("Path", "#\\maps");
        locations.update();
        for (int m = 1; m <= Materials; ++m) {
            const std::string name = "mat" + std::to_string(m);
            orv::testing::addRow(db, "tblMaterial",
                   {{"MaterialID", m}, {"MaterialName", name}, {"ShortDescription", "Finish " + std::to_string(m)}});
            if (m % 2 == 1) {
                orv::testing::addRow(db, "tblColour",
                       {{"MaterialID", m}, {"AmbDifSpec", 1}, {"Red", colour(rng)}, {"Green", colour(rng)},
                        {"Blue", colour(rng)}});
            } else {
                orv::testing::addRow(db, "tblMaterialPart",
                       {{"MaterialID", m}, {"MapType", 1}, {"FileName", name}, {"FileType", 3}, {"ImgX", 50},
                        {"ImgY", 50}, {"LocationID", maps}});
                writeBytes(root / "maps" / "small" / (name + ".jpg"),
                           pictures.bytes[static_cast<std::size_t>(m % Pictures::Colours)][0]);
            }
        }
    }
    std::uniform_int_distribution<int> material(1, Materials);

    // Components: a name each; every generated choice becomes a material of
    // the item's top category, with a second material to choose from.
    {
        auto rs = db.openRecordset("tblComponentRange");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("Description", "Component " + std::to_string(rs.field("ComponentID").toInt()));
            rs.update();
        }
    }
    std::map<int, int> rangeOfItem;
    {
        auto rs = db.openRecordset("SELECT ProductID, RangeID FROM tblProduct", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            rangeOfItem[rs.field("ProductID").toInt()] = rs.field("RangeID").toInt();
    }
    {
        struct Choice {
            int product, component, range, material;
        };
        std::vector<Choice> added;
        auto rs = db.openRecordset("tblOptions");
        for (; !rs.eof(); rs.moveNext()) {
            const int product = rs.field("ProductID").toInt();
            const int first = material(rng);
            const int second = first % Materials + 1;
            const int range = topOf(rangeOfItem[product]);
            rs.edit();
            rs.setField("RangeID", range);
            rs.setField("ChoiceID", first);
            rs.setField("DefaultFlag", -1);
            rs.update();
            added.push_back({product, rs.field("ComponentID").toInt(), range, second});
        }
        for (const Choice& c : added) {
            rs.addNew();
            rs.setField("ProductID", c.product);
            rs.setField("ComponentID", c.component);
            rs.setField("RangeID", c.range);
            rs.setField("ChoiceID", c.material);
            rs.setField("DefaultFlag", 0);
            rs.update();
        }
    }

    // Items.
    int notes = 0;
    auto items = db.openRecordset("SELECT * FROM tblProduct ORDER BY ProductID");
    for (; !items.eof(); items.moveNext()) {
        const int id = items.field("ProductID").toInt();
        const int rangeId = items.field("RangeID").toInt();
        const std::string stem = "00_" + std::to_string(id);
        int kind = items.field("Kind").toInt();
        if (kind == 0)
            kind = share(rng) < 5 ? 100 : 2;
        items.edit();
        items.setField("DbName", stem);
        items.setField("Kind", kind);
        items.setField("ShortDescription", (kind == 100 ? "Sample " : "Item ") + std::to_string(id));
        items.update();
        if (kind == 100) {
            orv::testing::addRow(db, "tblOptions", {{"ProductID", id}, {"ComponentID", 0}, {"ChoiceID", material(rng)},
                                      {"RangeID", 0}, {"DefaultFlag", -1}});
            orv::testing::addRow(db, "tblMatKind", {{"ProductID", id}, {"mattype", 1}, {"MatOptions", 1 + id % 4}});
        } else {
            writePictures(pictures, id, root / ("r" + std::to_string(rangeId)), stem);
        }
        if (share(rng) < 25) {
            ++notes;
            orv::testing::addRow(db, "tblMemo", {{"MemoID", notes}, {"MemoTitle", "Note " + std::to_string(notes)},
                                   {"MemoText", "Note " + std::to_string(notes) + " on item " + std::to_string(id) +
                                                    ".\r\nIt takes two lines."}});
            orv::testing::addRow(db, "tblXmemo", {{"ProductID", id}, {"MemoId", notes}});
        }
        if (share(rng) < 30)
            addDocument("tblDocumentRef", {{"ProductID", id}});
        if (share(rng) < 30)
            addDownload("tblProductDownloads", {{"ProductID", id}});
    }
    transaction.commit();
}

// Publishes the catalogue at `root` as the Publish tab does: Contacts.htm,
// the list pages under Searches, the search database in FlatFileDb and the
// two category tables beside it. The current catalogue of the application
// state names the sample for the length of the call. Returns the search
// database folder.
fs::path publish(const std::string& dbPath, const fs::path& root)
{
    core::CatalogueState& current = core::appState().CurrentCatalogue;
    const core::CatalogueState before = current;
    struct Restore {
        core::CatalogueState& current;
        const core::CatalogueState& before;
        ~Restore() { current = before; }
    } restore{current, before};

    const std::string rootPath = paths::fromNative(root.string());
    const auto colon = rootPath.find(":\\");
    current.CatDrive = rootPath.substr(0, colon);
    current.CatDir = rootPath.substr(colon + 2);
    current.CatDbFullPath = dbPath;
    current.CatDbName = "catalogue.mdb";

    current.CatDb = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
    const publishing::PublishResult result = publishing::PublishCatalogue();
    current.CatDb = {};
    if (!result.published)
        throw std::runtime_error(result.failure);
    return paths::toNative(publishing::SearchDatabaseDirectory(0));
}

}  // namespace

SampleCatalogue makeSampleCatalogue(const fs::path& folder, const SampleShape& shape)
{
    const fs::path root = fs::absolute(folder);
    fs::create_directories(root);
    SampleCatalogue out;
    out.folder = root;
    out.database = root / "catalogue.mdb";
    // A database left by an earlier run goes, with the files beside it (a
    // journal left by a killed run must not meet the new database).
    for (const char* suffix : {"", "-journal", "-lock"})
        fs::remove(out.database.string() + suffix);
    seekmill::bench::CatalogueShape s;
    s.items = shape.items;
    s.seed = shape.seed;
    s.categories = std::max(4, std::min(200, shape.items / 20));
    s.dictionary = std::max(200, std::min(2000, shape.items));
    s.nouns = std::max(10, std::min(100, shape.items / 20));
    const std::string dbPath = paths::fromNative(out.database.string());
    // The full schema of a new catalogue, its system words and character
    // rows set aside: the generator numbers the dictionary from 1.
    schema::buildStandardDatabase(dbPath);
    {
        dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        for (const char* table : {"tblKeyword", "tblCharSortOrder"})
            for (auto rs = db.openRecordset(table); !rs.eof(); rs.moveNext())
                rs.deleteRecord();
        seekmill::bench::fillCatalogue(db, s);
    }
    addItemDetails(dbPath, shape.seed);
    addCatalogueContent(dbPath, root, shape.seed);
    {
        dao::Database db = dao::Database::open(dbPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        // The character order the publishing side completes before every
        // search build (the generator lists only the printable ASCII ones).
        publishing::BuildCharSortOrder(db);
        // The system words that every real dictionary is seeded with, their
        // WordIDs after the generated dictionary.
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
    out.searchDatabase = publish(dbPath, root);
    // The viewer's help pages, as a release carries them beside the viewer.
    fs::create_directories(root / "_ovview_");
    for (const fs::directory_entry& page : fs::directory_iterator(ORV_VIEWER_HELP_DIR))
        fs::copy_file(page.path(), root / "_ovview_" / page.path().filename(), fs::copy_options::overwrite_existing);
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
    // As a build on a machine of the other byte order records them, beside
    // the same list pages.
    if (const publishrecord::FolderRecord before = publishrecord::ReadFolderRecord(directory);
        before.state == publishrecord::FolderRecord::State::Whole)
        publishrecord::WriteFolderRecord(directory, directory, before.record.lists);
}

}  // namespace orv::viewer::sample
