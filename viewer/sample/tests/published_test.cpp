#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/image/jpeg.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/fakexdg.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
#include "shared/publishrecord/publishrecord.h"
#include "viewer/app/componentlist.h"
#include "viewer/app/tests/fakepanes.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/catalogue.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/searchresults.h"
#include "viewer/sample/tests/publishes.h"
#include "authoring/app/sample/samplecatalogue.h"
#include "viewer/search/evaluation.h"

namespace sample = orv::app::sample;
namespace viewer = orv::viewer;
using orv::viewer::testing::copyKeepingTimes;
using orv::viewer::testing::publishAgain;
using orv::viewer::testing::publishDateOf;

namespace {

constexpr int Items = 120;

// One small sample, built once for the suite.
class PublishedSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Another catalogue of the same shape, published first: its files
        // are older than the sample's records.
        other = std::make_unique<orv::testing::TempDir>();
        sample::makeSampleCatalogue(other->path(), {.items = Items, .seed = 12});
        folder = std::make_unique<orv::testing::TempDir>();
        sample::makeSampleCatalogue(folder->path(), {.items = Items, .seed = 11});
        catalogue.root = folder->path().string() + "/";
    }
    static void TearDownTestSuite()
    {
        folder.reset();
        other.reset();
    }

    // Every category of the published tree, its item page read.
    static std::vector<viewer::CCategory*> readTree(viewer::CCatalogue& cat, viewer::CCategoryArray& top)
    {
        std::vector<viewer::CCategory*> out;
        std::function<void(viewer::CCategoryArray&)> walk = [&](viewer::CCategoryArray& list) {
            for (int i = 0; i < list.GetSize(); ++i) {
                viewer::CCategory* c = list.GetAt(i);
                out.push_back(c);
                viewer::LoadItemList(cat, *c);
                if (c->hasSubCategories) {
                    auto children = viewer::LoadCategoryList(cat, c);
                    EXPECT_TRUE(children.ok) << c->name;
                    if (children.list) {
                        c->SetChildren(std::move(children.list));
                        walk(*c->Children());
                    }
                }
            }
        };
        walk(top);
        return out;
    }

    // True when a file below the catalogue root opens.
    static bool opens(const std::string& relative)
    {
        return viewer::CatalogueFileOpens(catalogue.root, catalogue.root + relative);
    }

    static inline std::unique_ptr<orv::testing::TempDir> folder;
    static inline std::unique_ptr<orv::testing::TempDir> other;
    static inline viewer::CCatalogue catalogue;
};

TEST_F(PublishedSample, FolderHoldsThePagesTheSearchDatabaseAndThePictures)
{
    for (const char* file : {"Contacts.htm", "Searches/Ranges/TopRanges.htm", "Searches/DocsManu.htm",
                             "Searches/DownManu.htm", "FlatFileDb/tblkeyword.tbl", "FlatFileDb/tbltables.tbl",
                             "FlatFileDb/tblrangetableforkwdsearch.tbl", "FlatFileDb/rangedirmap.tbl"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(opens(file));
    }
    auto db = orv::viewer::search::OpenSearchDatabase(catalogue.root);
    ASSERT_TRUE(db);
    orv::viewer::search::CloseSearchDatabase(db);
}

// The viewer's model reads the whole tree: every generated item is listed
// once, with what the sample promises.
TEST_F(PublishedSample, ViewerModelReadsEveryItemAndWhatItCarries)
{
    std::string title;
    viewer::LoadContacts(catalogue, title);
    EXPECT_EQ(title, "Orvanta Sample Catalogue");
    EXPECT_EQ(catalogue.contactCount, 2);
    viewer::LoadCatalogueDocuments(catalogue);
    EXPECT_EQ(catalogue.documentCount, 1);
    viewer::LoadCatalogueDownloads(catalogue);
    EXPECT_EQ(catalogue.downloadCount, 1);

    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok);
    ASSERT_TRUE(top.list);
    EXPECT_EQ(catalogue.currencySymbol, "\xC2\xA3");
    const auto categories = readTree(catalogue, *top.list);

    std::map<std::int32_t, int> seen;
    int documents = 0, downloads = 0, components = 0, pictured = 0;
    for (viewer::CCategory* c : categories) {
        if (c->ParentID == 0) {
            viewer::LoadCategoryDocuments(catalogue.root, *c);
            EXPECT_EQ(c->documentCount, 1) << c->name;
        }
        for (int i = 0; i < c->items.GetSize(); ++i) {
            viewer::CItemRecord& item = *c->items.GetAt(i);
            SCOPED_TRACE(item.DbName);
            ++seen[item.ProductID];
            EXPECT_TRUE(item.hasPrice);
            if (!item.documentPage.empty()) {
                viewer::LoadItemDocuments(catalogue.root, item);
                // A page, the sample's one sound, or both.
                EXPECT_LE(item.documents.size(), 1u);
                EXPECT_LE(item.sounds.size(), 1u);
                EXPECT_FALSE(item.documents.empty() && item.sounds.empty());
                for (const std::string& name : item.documents)
                    EXPECT_TRUE(opens("Documents/" + name)) << name;
                documents += static_cast<int>(item.documents.size());
            }
            if (!item.downloadPage.empty()) {
                viewer::LoadItemDownloads(catalogue.root, item);
                EXPECT_EQ(item.downloadCount, 1);
                ++downloads;
            }
            if (!item.componentPage.empty()) {
                EXPECT_EQ(item.Kind, 1);
                EXPECT_TRUE(opens("searches/CompList/" + item.componentPage));
                ++components;
            }
            // The pictures in the category's folder, in three sizes (a
            // film's page lists none).
            ASSERT_FALSE(c->directory.empty());
            if (item.Kind == 3000)
                continue;
            int widths[3] = {};
            const std::pair<const char*, const std::string*> sizes[3] = {
                {"small/", &item.smallExtension}, {"Large/", &item.largeExtension},
                {"extralge/", &item.extraLargeExtension}};
            for (int s = 0; s < 3; ++s) {
                ASSERT_EQ(*sizes[s].second, "jpg");
                const auto bytes =
                    viewer::ReadCatalogueFile(catalogue.root, c->directory + sizes[s].first + item.DbName + ".jpg");
                ASSERT_TRUE(bytes);
                int height = 0;
                ASSERT_TRUE(orv::image::jpegSize(*bytes, widths[s], height));
            }
            EXPECT_LT(widths[0], widths[1]);
            EXPECT_LT(widths[1], widths[2]);
            ++pictured;
        }
    }
    EXPECT_EQ(static_cast<int>(seen.size()), Items);
    for (const auto& [id, count] : seen)
        EXPECT_EQ(count, 1) << id;
    // Each kind of content turns up in a catalogue of this size.
    for (const int n : {documents, downloads, components, pictured})
        EXPECT_GT(n, 0);
}

// The first five items as the viewer lists them: each document opens in the
// viewer's document folder and each download is handed to the desktop, the
// file there.
TEST_F(PublishedSample, FirstItemsDocumentsAndDownloadsOpen)
{
    orv::testing::FakeXdgTools xdg;
    xdg.setType(".txt", "text/plain");
    xdg.setDefault("text/plain", "editor.desktop");
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter usePrompter{prompter};
    viewer::testing::FakePanes panes;
    viewer::CViewerApp app(catalogue.root + "ovview");
    app.StartUp();
    app.SetPanes(&panes);
    app.MainWindowPainted();
    app.StartNavigation();
    ASSERT_EQ(app.GetCatalogueRoot(), catalogue.root);

    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok && top.list);
    std::vector<viewer::CItemRecord*> first;
    for (viewer::CCategory* c : readTree(catalogue, *top.list))
        for (int i = 0; i < c->items.GetSize() && first.size() < 5; ++i)
            if (c->items.GetAt(i)->Kind != 100)
                first.push_back(c->items.GetAt(i));
    ASSERT_EQ(first.size(), 5u);

    int documents = 0;
    std::vector<std::string> downloads;
    for (viewer::CItemRecord* item : first) {
        SCOPED_TRACE(item->DbName);
        viewer::LoadItemDocuments(catalogue.root, *item);
        for (const std::string& name : item->documents) {
            const auto file = app.DocumentFile(name);
            ASSERT_TRUE(file) << name;
            EXPECT_TRUE(std::filesystem::is_regular_file(*file)) << *file;
            ++documents;
        }
        viewer::LoadItemDownloads(catalogue.root, *item);
        for (const std::string& name : item->downloadNames) {
            app.OpenDownload(name);
            downloads.push_back(name);
        }
    }
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
    EXPECT_GT(documents, 0);
    ASSERT_FALSE(downloads.empty());
    const auto calls = xdg.opened(downloads.size());
    ASSERT_EQ(calls.size(), downloads.size());
    for (const auto& call : calls) {
        ASSERT_EQ(call.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_regular_file(call[0])) << call[0];
        EXPECT_EQ(std::filesystem::path(call[0]).parent_path().filename(), "DownLoad") << call[0];
    }
}

// The viewer on a copy of the sample, its search pane and tiles recorded.
struct ViewerOnCopy {
    explicit ViewerOnCopy(const std::filesystem::path& sample)
    {
        std::filesystem::copy(sample, copy.path(), std::filesystem::copy_options::recursive);
        root = copy.path().string() + "/";
    }
    // One more run of the viewer on the same copy (the files changed
    // between): the viewer and what it recorded started afresh.
    struct Run {
        explicit Run(ViewerOnCopy& v)
        {
            v.app.reset();
            v.prompter.clear();
            v.panes = viewer::testing::FakePanes();
        }
    };
    void start()
    {
        app = std::make_unique<viewer::CViewerApp>(root + "ovview");
        app->StartUp();
        app->SetPanes(&panes);
        app->MainWindowPainted();
        app->StartNavigation();
    }
    orv::testing::TempDir copy;
    std::string root;
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter usePrompter{prompter};
    viewer::testing::FakePanes panes;
    std::unique_ptr<viewer::CViewerApp> app;
};

// Damage as a CD copy or a download cut short, an emptied file or a file
// overwritten gives it; and a file that is not there at all.
enum class Damage { CutToHalf, CutAtARecord, Emptied, RandomBytes, RandomRecords, Removed };

const char* nameOf(Damage d)
{
    switch (d) {
    case Damage::CutToHalf: return "cut to half";
    case Damage::CutAtARecord: return "cut after half its records";
    case Damage::Emptied: return "emptied";
    case Damage::RandomBytes: return "random bytes";
    case Damage::RandomRecords: return "random bytes over its records";
    case Damage::Removed: return "removed";
    }
    return "";
}

// The whole content of a file.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `recordSize` 0: a list page (its records are its lines after the count).
// `head`: the bytes before the first record (a marker).
void damage(const std::filesystem::path& file, Damage d, std::size_t recordSize, std::size_t head = 0)
{
    if (d == Damage::Removed) {
        ASSERT_TRUE(std::filesystem::remove(file)) << file;
        return;
    }
    std::string bytes = bytesOf(file);
    std::mt19937 random(4711);
    const auto noise = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            bytes[from + i] = static_cast<char>(random() & 0xff);
    };
    // A list page's records start on the line after its count.
    const std::size_t records = recordSize ? head : bytes.find('\n', bytes.find("COUNT")) + 1;
    switch (d) {
    case Damage::CutToHalf:
        // Inside a record (or a line).
        bytes.resize(bytes.size() / 2 + (recordSize ? recordSize / 2 + 1 : 7));
        break;
    case Damage::CutAtARecord:
        if (recordSize) {
            bytes.resize(head + (bytes.size() - head) / recordSize / 2 * recordSize);
        } else {
            // Just after the line end of the half-count-th record.
            const int count = std::stoi(bytes.substr(bytes.find('=', bytes.find("COUNT")) + 1));
            std::size_t end = records;
            for (int i = 0; i < count / 2; ++i)
                end = bytes.find('\n', end) + 1;
            bytes.resize(end);
        }
        break;
    case Damage::Emptied: bytes.clear(); break;
    case Damage::RandomBytes: noise(0, bytes.size()); break;
    case Damage::RandomRecords:
        noise(records + (bytes.size() - records) / 3, (bytes.size() - records) / 3);
        break;
    case Damage::Removed: break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A search file damaged: the viewer names it and what is wrong with it in
// one box, and gives no count of items or words from it: never "Unknown
// Words" for a word the catalogue has, never "No items" for its lamps. A
// file that is missing is told as before.
TEST_F(PublishedSample, DamagedSearchFileIsNamedAndGivesNoCount)
{
    struct Row {
        const char* file;
        std::size_t recordSize;
        Damage damage;
        std::string what;  // how the box ends, after the file's local path; empty: no damage box
        std::vector<std::string> boxes = {};  // without a damage box: the boxes shown
    };
    const std::uintmax_t keywordBytes = std::filesystem::file_size(folder->path() / "FlatFileDb/tblkeyword.tbl");
    const std::uintmax_t keywords = keywordBytes / 58;
    const std::uintmax_t lampBytes = std::filesystem::file_size(folder->path() / "FlatFileDb/tblsearchlamp.tbl");
    ASSERT_GT(lampBytes, 20u * 8);
    const std::uintmax_t priceBytes = std::filesystem::file_size(folder->path() / "FlatFileDb/tblProductPrice.tbl");
    const auto bytesNote = [](std::uintmax_t n, int size) {
        return std::to_string(n) + " bytes, no whole number of records of " + std::to_string(size) +
               " (the file is cut short or damaged)";
    };
    const Row rows[] = {
        {"tblkeyword.tbl", 58, Damage::CutToHalf,
         std::to_string((keywordBytes / 2 + 30) / 58) + " of " + std::to_string(keywords) +
             " keywords (the file is cut short)"},
        {"tblkeyword.tbl", 58, Damage::CutAtARecord,
         std::to_string(keywords / 2) + " of " + std::to_string(keywords) + " keywords (the file is cut short)"},
        {"tblkeyword.tbl", 58, Damage::Emptied, "0 of " + std::to_string(keywords) + " keywords (the file is empty)"},
        {"tblkeyword.tbl", 58, Damage::RandomBytes,
         "not a keyword file (its records hold no keywords in their order; the file is damaged)"},
        {"tblkeyword.tbl", 58, Damage::RandomRecords,
         "not a keyword file (its records hold no keywords in their order; the file is damaged)"},
        {"tblkeyword.tbl", 58, Damage::Removed, "the file is missing"},
        {"tblProductPrice.tbl", 20, Damage::CutToHalf, bytesNote(priceBytes / 2 + 11, 20)},
        {"tblsearchlamp.tbl", 20, Damage::CutToHalf, bytesNote(lampBytes / 2 + 11, 20)},
        {"tblsearchlamp.tbl", 20, Damage::CutAtARecord, "words listed for it are not in it (the file is cut short)"},
        {"tblsearchlamp.tbl", 20, Damage::Emptied, "the file is empty"},
        {"tblsearchlamp.tbl", 20, Damage::RandomBytes, "belongs to no item of the table (the file is damaged)"},
        {"tblsearchlamp.tbl", 20, Damage::RandomRecords, "belongs to no item of the table (the file is damaged)"},
        // Listed in the database's tables and not there: named too.
        {"tblsearchlamp.tbl", 20, Damage::Removed, "the file is missing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + ", " + nameOf(r.damage));
        ViewerOnCopy viewer(folder->path());
        const std::filesystem::path file = viewer.copy.path() / "FlatFileDb" / r.file;
        damage(file, r.damage, r.recordSize);
        viewer.start();
        viewer.app->ReturnToSearchResults();
        viewer.app->RunSearch("all every lamp");
        const std::vector<std::string> boxes = viewer.prompter.messageTexts();
        if (r.what.empty()) {
            EXPECT_EQ(boxes, r.boxes) << viewer.prompter.transcript();
            if (r.boxes.empty()) {
                EXPECT_EQ(viewer.panes.searchHelp, "Problem With Search Database, search failed");
            }
        } else if (boxes.size() != 1u) {
            ADD_FAILURE() << "one box wanted: " << viewer.prompter.transcript();
        } else {
            const std::string head = "Damaged catalogue file\r\n" + file.string() + ": ";
            EXPECT_EQ(boxes[0].substr(0, head.size()), head);
            EXPECT_TRUE(boxes[0].ends_with(r.what)) << boxes[0];
            if (std::string(r.file) == "tblsearchlamp.tbl") {
                EXPECT_EQ(viewer.panes.searchHelp, "Problem With Search Database, search failed");
            }
        }
        EXPECT_NE(viewer.panes.searchLabel, "Unknown Words") << viewer.panes.searchHelp;
        EXPECT_NE(viewer.panes.searchLabel, "No items matching the search found");
        EXPECT_EQ(viewer.panes.countText, " ") << "no count of items";
        EXPECT_EQ(viewer.panes.occupiedTiles(), 0);
    }
}

// Every file of the search database and of the category tables that a
// search reads, each cut inside a record, cut at a record's end, emptied,
// overwritten with random bytes and removed: each query of a customer's
// set either answers exactly as on the sample as published, or shows one
// box naming the file by its local path and no count, no tiles and no word
// lists; and some query names the file. No reduced, empty or unreadable
// result is presented as the answer.
TEST_F(PublishedSample, EveryFileASearchReadsIsNamedWhenDamaged)
{
    // Lamps and chairs lie in the first categories, vases and wardrobes in
    // the last; "lounge" is an area word without a noun, "modern" a style.
    const std::vector<std::string> queries = {"lamp",
                                              "all lamp",
                                              "all every lamp",
                                              "all every lamp price < 500",
                                              "all every chair",
                                              "every lamp",
                                              "all every table width > 100",
                                              "lounge",
                                              "all lamp modern",
                                              "all every vase price < 100000",
                                              "all every wardrobe width > 1",
                                              "all lamp lounge"};
    struct Seen {
        std::vector<std::string> boxes;
        std::string count, label, help;
        int tiles = 0;
        std::map<viewer::WordListId, std::vector<std::string>> words;
    };
    const auto runAll = [&](ViewerOnCopy& viewer) {
        viewer.start();
        viewer.app->ReturnToSearchResults();
        std::vector<Seen> seen;
        for (const std::string& q : queries) {
            const std::size_t before = viewer.prompter.messageTexts().size();
            viewer.panes.wordLists.clear();
            viewer.app->RunSearch(q);
            const std::vector<std::string> all = viewer.prompter.messageTexts();
            seen.push_back({std::vector<std::string>(all.begin() + std::ptrdiff_t(before), all.end()),
                            viewer.panes.countText, viewer.panes.searchLabel, viewer.panes.searchHelp,
                            viewer.panes.occupiedTiles(), viewer.panes.wordLists});
        }
        return seen;
    };
    ViewerOnCopy viewer(folder->path());
    const std::vector<Seen> good = runAll(viewer);
    // The sample answers each with items or words, and without a box.
    for (std::size_t q = 0; q < queries.size(); ++q) {
        SCOPED_TRACE(queries[q]);
        EXPECT_EQ(good[q].boxes, std::vector<std::string>{});
        EXPECT_TRUE(good[q].tiles > 0 || !good[q].words.empty()) << good[q].label;
        EXPECT_NE(good[q].label, "Error in search expression");
    }
    ASSERT_GT(std::stoi(good[2].count), 1) << "the lamps";
    EXPECT_EQ(good[2].label, good[2].count + " items found") << "the count in the search pane";

    struct File {
        const char* name;
        std::size_t recordSize;
        std::size_t head = 0;
    };
    const File files[] = {
        {"tblkeyword.tbl", 58},          {"tblWordNumIndex.tbl", 8},    {"tblCharSortTable.tbl", 1, 4},
        {"tbltables.tbl", 59},           {"tblwordtotable.tbl", 9},     {"tblareaxproduct.tbl", 8},
        {"tblproductxarea.tbl", 8},      {"tblstyleintable.tbl", 8},    {"tblProductPrice.tbl", 20},
        {"tblProductSize.tbl", 24},      {"tblsearchlamp.tbl", 20},     {"tblxandarealamp.tbl", 12},
        {"tblxandstylelamp.tbl", 12},    {"tblxareastylelamp.tbl", 12}, {"tblxstylearealamp.tbl", 12},
        {"tblrangetableforkwdsearch.tbl", 54, 4}, {"rangedirmap.tbl", 216, 4},
    };
    // Damage the files cannot show, left out: the size table holds the only
    // record of an item's sizes (the list pages carry none), so cut at a
    // record's end or removed it reads as items without sizes; the cross
    // file of area and style chains cut at a record's end turns a refine
    // list into the items themselves (the right ones).
    const std::set<std::pair<std::string, Damage>> unseen = {{"tblProductSize.tbl", Damage::CutAtARecord},
                                                             {"tblProductSize.tbl", Damage::Removed},
                                                             {"tblxareastylelamp.tbl", Damage::CutAtARecord}};
    // Damage that this set of queries never meets (characters no keyword
    // holds, records of words and chains none of them asks for): it may go
    // unnamed as long as every answer is as published.
    const std::set<std::pair<std::string, Damage>> unmet = {{"tblCharSortTable.tbl", Damage::CutToHalf},
                                                            {"tblCharSortTable.tbl", Damage::CutAtARecord},
                                                            {"tblwordtotable.tbl", Damage::CutAtARecord},
                                                            {"tblxandstylelamp.tbl", Damage::CutAtARecord},
                                                            {"tblxstylearealamp.tbl", Damage::CutAtARecord}};
    for (const File& f : files) {
        const std::filesystem::path file = viewer.copy.path() / "FlatFileDb" / f.name;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        const std::string published = bytesOf(file);
        for (const Damage d : {Damage::CutToHalf, Damage::CutAtARecord, Damage::Emptied, Damage::RandomBytes,
                               Damage::Removed}) {
            SCOPED_TRACE(std::string(f.name) + ", " + nameOf(d));
            if (unseen.contains({f.name, d}))
                continue;
            damage(file, d, f.recordSize, f.head);
            ViewerOnCopy::Run run(viewer);
            const std::vector<Seen> seen = runAll(viewer);
            const std::string named = "Damaged catalogue file\r\n" + file.string() + ": ";
            int naming = 0;
            for (std::size_t q = 0; q < queries.size(); ++q) {
                SCOPED_TRACE(queries[q]);
                const Seen& s = seen[q];
                if (s.boxes.empty()) {
                    // Answered as published.
                    EXPECT_EQ(s.count, good[q].count);
                    EXPECT_EQ(s.label, good[q].label);
                    EXPECT_EQ(s.tiles, good[q].tiles);
                    EXPECT_EQ(s.words, good[q].words);
                    continue;
                }
                ++naming;
                EXPECT_EQ(s.boxes.size(), 1u) << viewer.prompter.transcript();
                EXPECT_EQ(s.boxes[0].substr(0, named.size()), named) << s.boxes[0];
                EXPECT_EQ(s.count, " ") << "no count";
                EXPECT_EQ(s.tiles, 0);
                EXPECT_TRUE(s.words.empty()) << "no word lists";
                // The pane tells of the failure, never of an earlier answer.
                EXPECT_EQ(s.label, "Error in search expression");
                EXPECT_EQ(s.help, "Problem With Search Database, search failed");
            }
            if (!unmet.contains({f.name, d})) {
                EXPECT_GT(naming, 0) << "no query named the file";
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc) << published;
        }
    }
}

// A file damaged while the viewer is open (a copy over it cut short), after
// a search that answered: the next search names the file, and the pane
// keeps nothing of the earlier answer; the file put back, it answers again.
TEST_F(PublishedSample, AFileDamagedAfterASearchLeavesNothingOfItsAnswer)
{
    ViewerOnCopy viewer(folder->path());
    viewer.start();
    viewer.app->ReturnToSearchResults();
    const std::string query = "all every lamp";
    viewer.app->RunSearch(query);
    const std::string count = viewer.panes.countText, label = viewer.panes.searchLabel;
    ASSERT_EQ(label, count + " items found");
    const int tiles = viewer.panes.occupiedTiles();
    ASSERT_GT(tiles, 0);

    const std::filesystem::path file = viewer.copy.path() / "FlatFileDb/tblProductPrice.tbl";
    const std::string published = bytesOf(file);
    damage(file, Damage::CutToHalf, 20);
    viewer.app->RunSearch(query);
    const std::vector<std::string> boxes = viewer.prompter.messageTexts();
    ASSERT_EQ(boxes.size(), 1u) << viewer.prompter.transcript();
    EXPECT_EQ(boxes[0].rfind("Damaged catalogue file\r\n" + file.string() + ": ", 0), 0u) << boxes[0];
    EXPECT_EQ(viewer.panes.countText, " ");
    EXPECT_EQ(viewer.panes.occupiedTiles(), 0);
    EXPECT_EQ(viewer.panes.searchLabel, "Error in search expression");
    EXPECT_EQ(viewer.panes.searchHelp, "Problem With Search Database, search failed");

    std::ofstream(file, std::ios::binary | std::ios::trunc) << published;
    viewer.app->RunSearch(query);
    EXPECT_EQ(viewer.prompter.messageTexts().size(), 1u) << viewer.prompter.transcript();
    EXPECT_EQ(viewer.panes.countText, count);
    EXPECT_EQ(viewer.panes.searchLabel, label);
    EXPECT_EQ(viewer.panes.occupiedTiles(), tiles);
}

// The engine on a damaged search table gives no items and says why: the
// viewer's box above comes from here.
TEST_F(PublishedSample, DamagedSearchTableGivesTheEngineNoItems)
{
    namespace search = orv::viewer::search;
    for (const Damage d : {Damage::CutToHalf, Damage::CutAtARecord, Damage::Emptied, Damage::RandomBytes}) {
        SCOPED_TRACE(nameOf(d));
        orv::testing::TempDir copy;
        std::filesystem::copy(folder->path(), copy.path(), std::filesystem::copy_options::recursive);
        const std::filesystem::path file = copy.path() / "FlatFileDb/tblsearchlamp.tbl";
        damage(file, d, 20);
        std::string fault = "not cleared";
        auto db = search::OpenSearchDatabase(copy.path().string() + "/", &fault);
        ASSERT_TRUE(db) << fault;
        EXPECT_EQ(fault, "");
        search::SearchOutcome lamps;
        search::RunKeywordSearch(*db, "all every lamp", lamps);
        EXPECT_EQ(lamps.Code, -18);
        EXPECT_EQ(lamps.Count, 0);
        EXPECT_TRUE(lamps.Items.empty());
        EXPECT_EQ(lamps.Damage.rfind(file.string() + ": ", 0), 0u) << lamps.Damage;
    }
}

// A list page damaged (P1.htm, the items of the first sub-category of the
// first top category, published with COUNT = 20): the viewer names it and
// says how ("P1.htm: 10 of 20 items"), and shows only the whole items it
// holds, never nonsense read from the damage. A page that is missing is
// told as before.
TEST_F(PublishedSample, DamagedListPageIsNamedAndShowsOnlyWholeItems)
{
    // The page and its items as published.
    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok && top.list && top.list->GetSize() > 0);
    auto children = viewer::LoadCategoryList(catalogue, top.list->GetAt(0));
    ASSERT_TRUE(children.ok && children.list && children.list->GetSize() > 0);
    viewer::CCategory& first = *children.list->GetAt(0);
    std::string page = first.itemPage;
    std::transform(page.begin(), page.end(), page.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    ASSERT_EQ(page, "p1.htm");
    viewer::LoadItemList(catalogue, first);
    ASSERT_EQ(first.itemCount, 20);
    std::vector<std::string> published;
    for (int i = 0; i < first.items.GetSize(); ++i)
        published.push_back(first.items.GetAt(i)->ShortDescription);

    struct Row {
        Damage damage;
        std::string what;  // how the box ends, after the page's local path
        int shown;         // items shown in order from the first; -1: fewer than 20, each a published one
    };
    const Row rows[] = {
        {Damage::CutToHalf, "", -1},
        {Damage::CutAtARecord, "10 of 20 items (the file is cut short)", 10},
        {Damage::Emptied, "the file is empty", 0},
        {Damage::RandomBytes, "not a list page (no <BODY> line)", 0},
        {Damage::RandomRecords, "(the file is damaged)", -1},
        {Damage::Removed, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(nameOf(r.damage));
        ViewerOnCopy viewer(folder->path());
        const std::filesystem::path file = viewer.copy.path() / "Searches/Products/P1.htm";
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        const std::string bytes = r.damage == Damage::CutToHalf ? bytesOf(file) : std::string();
        damage(file, r.damage, 0);
        viewer.start();
        viewer.app->OnSelectLevel(0, 0);
        viewer.app->OnSelectLevel(1, 0);
        const std::vector<std::string> boxes = viewer.prompter.messageTexts();
        EXPECT_EQ(boxes.size(), 1u) << viewer.prompter.transcript();
        const std::string box = boxes.empty() ? std::string() : boxes[0];
        const int shown = viewer.panes.occupiedTiles();
        const std::vector<std::string> captions(viewer.panes.tileCaptions.begin(),
                                                viewer.panes.tileCaptions.begin() + shown);
        if (r.damage == Damage::Removed) {
            // As it lies on this machine; told as before.
            EXPECT_EQ(box, "Couldn't Open \r\n" + viewer.root + "searches/products/p1.htm");
        } else if (r.damage == Damage::CutToHalf) {
            // The records whole before the cut: those shown and counted.
            const std::string kept = bytes.substr(0, bytes.size() / 2 + 7);
            const std::size_t from = kept.find('\n', kept.find("COUNT")) + 1;
            const int whole = static_cast<int>(std::count(kept.begin() + std::ptrdiff_t(from), kept.end(), '\n'));
            ASSERT_GT(whole, 0);
            ASSERT_LT(whole, 16);
            EXPECT_EQ(box, "Damaged catalogue file\r\n" + file.string() + ": " + std::to_string(whole) +
                               " of 20 items (the file is cut short)");
            EXPECT_EQ(captions, std::vector<std::string>(published.begin(), published.begin() + whole));
            EXPECT_EQ(viewer.panes.countText, std::to_string(whole));
        } else {
            const std::string head = "Damaged catalogue file\r\n" + file.string() + ": ";
            EXPECT_EQ(box.substr(0, head.size()), head);
            EXPECT_TRUE(box.ends_with(r.what)) << box;
        }
        if (r.shown >= 0) {
            EXPECT_EQ(captions, std::vector<std::string>(published.begin(), published.begin() + r.shown));
            if (r.shown > 0) {
                EXPECT_EQ(viewer.panes.countText, std::to_string(r.shown));
            }
        } else {
            EXPECT_LT(shown, 20);
            // Every item shown is one the page was published with.
            for (const std::string& caption : captions)
                EXPECT_NE(std::find(published.begin(), published.end(), caption), published.end()) << caption;
        }
        // A later visit of the category (after another one) says again why
        // it shows what it shows; the other, whole, says nothing.
        viewer.app->OnSelectLevel(1, 1);
        EXPECT_EQ(viewer.prompter.messageTexts().size(), 1u) << viewer.prompter.transcript();
        viewer.app->OnSelectLevel(1, 0);
        EXPECT_EQ(viewer.prompter.messageTexts(), (std::vector<std::string>{box, box}))
            << viewer.prompter.transcript();
        EXPECT_EQ(viewer.panes.occupiedTiles(), shown);
    }
}

// A sub-category page cut after its first record ("Bedroom"'s R1.htm, three
// collections): the first visit shows the one kept and names the page;
// each later visit, after another category, says so again.
TEST_F(PublishedSample, DamagedCategoryPageIsToldAtEachVisit)
{
    ViewerOnCopy viewer(folder->path());
    const std::filesystem::path file = viewer.copy.path() / "Searches/Ranges/R1.htm";
    const std::string bytes = bytesOf(file);
    const std::size_t first = bytes.find('\n', bytes.find('\n', bytes.find("COUNT")) + 1) + 1;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, first);
    viewer.start();
    viewer.app->OnSelectLevel(0, 0);
    const std::string box =
        "Damaged catalogue file\r\n" + file.string() + ": 1 of 3 categories (the file is cut short)";
    EXPECT_EQ(viewer.prompter.messageTexts(), std::vector<std::string>{box}) << viewer.prompter.transcript();
    EXPECT_EQ(viewer.panes.levelBoxes[1], std::vector<std::string>{"Harbour Collection"});
    viewer.app->OnSelectLevel(0, 1);
    EXPECT_EQ(viewer.prompter.messageTexts().size(), 1u) << "the other is whole";
    viewer.app->OnSelectLevel(0, 0);
    EXPECT_EQ(viewer.prompter.messageTexts(), (std::vector<std::string>{box, box})) << viewer.prompter.transcript();
    EXPECT_EQ(viewer.panes.levelBoxes[1], std::vector<std::string>{"Harbour Collection"});
}


// The files of two publishes are never answered as one catalogue: a file
// of the search database or of the list pages from another publish of the
// same shape, one changed in place since, a record cut short: each is
// named in one box with its path and cause, and nothing is answered from
// it (no count, no tiles). (Whole folders of two publishes: below.) The sample as published and a release published
// before records were written show no box.
TEST_F(PublishedSample, FilesOfAnotherPublishAreNamedAndNotAnsweredFrom)
{
    namespace fs = std::filesystem;
    // Search: the query run; Start: the viewer started (it reads the top
    // categories); Open: the first top category chosen; Browse: and then
    // its first sub-category.
    enum class Act { Search, Start, Open, Browse };
    struct Row {
        const char* name;
        std::function<void(const fs::path& copy)> make;
        Act act;
        std::string query;  // with Act::Search
        std::string named;  // the file named, relative to the copy; empty: no box
        std::string cause;
    };
    const auto fromOther = [](const char* relative) {
        return [relative](const fs::path& copy) { copyKeepingTimes(other->path() / relative, copy / relative); };
    };
    // A byte of a record changed where its structure stays whole: the
    // price's cents of the first record of the price table, and of the
    // first item's price on its list page.
    const auto changePrice = [](const fs::path& copy) {
        const fs::path file = copy / "FlatFileDb/tblProductPrice.tbl";
        std::string bytes = bytesOf(file);
        bytes[12] = static_cast<char>(bytes[12] ^ 1);
        std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
    };
    const auto changePage = [](const fs::path& copy) {
        const fs::path file = copy / "Searches/Products/P1.htm";
        std::string bytes = bytesOf(file);
        const std::size_t at = bytes.find(".99");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 2] = '8';
        std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
    };
    const auto cutRecord = [](const char* relative) {
        return [relative](const fs::path& copy) {
            const fs::path file = copy / relative;
            fs::resize_file(file, fs::file_size(file) / 2);
        };
    };
    // The noun of the first item of P1.htm (the first sub-category's items):
    // a search for it reads the page.
    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok && top.list && top.list->GetSize() > 0);
    auto children = viewer::LoadCategoryList(catalogue, top.list->GetAt(0));
    ASSERT_TRUE(children.ok && children.list && children.list->GetSize() > 0);
    viewer::LoadItemList(catalogue, *children.list->GetAt(0));
    ASSERT_GT(children.list->GetAt(0)->items.GetSize(), 0);
    const std::string firstItem = children.list->GetAt(0)->items.GetAt(0)->ShortDescription;
    const std::string itemsOfP1 = "all every " + firstItem.substr(firstItem.rfind(' ') + 1);
    const std::string otherPublish = "of another publish (not the file this catalogue was published with)";
    const std::string changed = "changed since the catalogue was published";
    const std::string cut = "the record of the publish is cut short or damaged (the publish or its copy did not finish)";
    const Row rows[] = {
        {"the price table from another publish", fromOther("FlatFileDb/tblProductPrice.tbl"), Act::Search,
         "all every lamp price < 500", "FlatFileDb/tblProductPrice.tbl", otherPublish},
        {"the size table from another publish", fromOther("FlatFileDb/tblProductSize.tbl"), Act::Search,
         "all every table width > 100", "FlatFileDb/tblProductSize.tbl", otherPublish},
        // (The two samples share their words: their keyword files are the
        // same bytes, the same file.)
        {"a search table from another publish", fromOther("FlatFileDb/tblsearchlamp.tbl"), Act::Search,
         "all every lamp", "FlatFileDb/tblsearchlamp.tbl", otherPublish},
        // (The two samples share their categories: their category tables
        // are the same bytes.)
        {"the category table changed in place",
         [](const fs::path& copy) {
             // The first item page's name in another letter case.
             const fs::path file = copy / "FlatFileDb/tblrangetableforkwdsearch.tbl";
             std::string bytes = bytesOf(file);
             ASSERT_EQ(bytes[8], 'p');
             bytes[8] = 'P';
             std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
         },
         Act::Search, "all every lamp", "FlatFileDb/tblrangetableforkwdsearch.tbl", changed},
        {"the price table changed in place", changePrice, Act::Search, "all every lamp price < 500",
         "FlatFileDb/tblProductPrice.tbl", changed},
        {"the search database's record cut short", cutRecord("FlatFileDb/publish.rec"), Act::Search, "all every lamp",
         "FlatFileDb/publish.rec", cut},
        // Its head names other list pages: still told as cut short, not as
        // a mix (the start decides by the head, the whole record says).
        {"the search database's record of another publish cut short",
         [&](const fs::path& copy) {
             fromOther("FlatFileDb/publish.rec")(copy);
             cutRecord("FlatFileDb/publish.rec")(copy);
         },
         Act::Search, "all every lamp", "FlatFileDb/publish.rec", cut},
        {"an item page from another publish, browsed", fromOther("Searches/Products/P1.htm"), Act::Browse, "",
         "Searches/Products/P1.htm", otherPublish},
        {"an item page from another publish, searched", fromOther("Searches/Products/P1.htm"), Act::Search,
         itemsOfP1, "Searches/Products/P1.htm", otherPublish},
        {"an item page changed in place", changePage, Act::Browse, "", "Searches/Products/P1.htm", changed},
        // (The two samples share their categories: their category pages
        // are the same bytes.)
        {"a category page changed in place",
         [](const fs::path& copy) {
             const fs::path file = copy / "Searches/Ranges/R1.htm";
             std::string bytes = bytesOf(file);
             const std::size_t at = bytes.find("Harbour");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'h';
             std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
         },
         Act::Open, "", "Searches/Ranges/R1.htm", changed},
        {"the list pages' record cut short", cutRecord("Searches/publish.rec"), Act::Start, "", "Searches/publish.rec",
         cut},
        {"the sample as published", [](const fs::path&) {}, Act::Search, "all every lamp price < 500", "", ""},
        {"a release published before records were written",
         [](const fs::path& copy) {
             fs::remove(copy / "FlatFileDb/publish.rec");
             fs::remove(copy / "Searches/publish.rec");
         },
         Act::Search, "all every lamp price < 500", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ViewerOnCopy viewer(folder->path());
        r.make(viewer.copy.path());
        viewer.start();
        if (r.act == Act::Search) {
            viewer.app->ReturnToSearchResults();
            // Behind a box the pane already tells this search's outcome,
            // never the one before it.
            std::vector<std::string> behindBox;
            viewer.prompter.onCall([&](const orv::ui::ScriptedPrompter::Call&) {
                behindBox.push_back(viewer.panes.searchLabel);
            });
            viewer.app->RunSearch(r.query);
            viewer.prompter.onCall(nullptr);
            for (const std::string& label : behindBox)
                EXPECT_EQ(label, viewer.panes.searchLabel) << "the label behind a box";
        } else if (r.act != Act::Start) {
            viewer.app->OnSelectLevel(0, 0);
            if (r.act == Act::Browse)
                viewer.app->OnSelectLevel(1, 0);
        }
        const std::vector<std::string> boxes = viewer.prompter.messageTexts();
        if (r.named.empty()) {
            EXPECT_EQ(boxes, std::vector<std::string>{}) << viewer.prompter.transcript();
            EXPECT_EQ(viewer.panes.searchLabel.rfind(viewer.panes.countText + " item", 0), 0u)
                << viewer.panes.searchLabel;
            EXPECT_GT(viewer.panes.occupiedTiles(), 0);
            continue;
        }
        // A search's hits on a refused item page are missed as on a
        // damaged one, told by the one box that names the page.
        ASSERT_EQ(boxes.size(), 1u) << viewer.prompter.transcript();
        const std::string head = "Damaged catalogue file\r\n" + (viewer.copy.path() / r.named).string() + ": " + r.cause;
        EXPECT_EQ(boxes[0].substr(0, head.size()), head);
        // A search on a refused search file gives no count; one whose hits
        // lie on a refused item page counts the hits the search database
        // gives and shows none of them.
        if (r.act == Act::Search && r.named.rfind("Searches/", 0) != 0) {
            EXPECT_EQ(viewer.panes.countText, " ") << "no count";
            EXPECT_EQ(viewer.panes.searchLabel, "Error in search expression");
        }
        EXPECT_EQ(viewer.panes.occupiedTiles(), 0) << "no item of the file shown";
        if (r.named == "Searches/Ranges/R1.htm") {
            EXPECT_EQ(viewer.panes.levelBoxes[1], std::vector<std::string>{}) << "no category of the page listed";
        }
    }
}

// The two folders of a catalogue of two publishes: a whole folder of
// another catalogue each way, the older publish of the same catalogue each
// way, a record missing beside a folder with one (with a page of the older
// publish put back). The viewer names the mix in one box before it shows
// anything of either folder: at its start (no category, no search, no
// answer after it), and while browsing when the folders become a mix under
// it (no page of either shown, the search answered by nothing, no second
// box). A folder without a record is a mix, not an older release.
TEST_F(PublishedSample, FoldersOfTwoPublishesAreNamedOnceBeforeAnythingIsShown)
{
    namespace fs = std::filesystem;
    // The sample published again: the copies below are of it; the sample
    // itself is its older publish.
    orv::testing::TempDir newer;
    fs::copy(folder->path(), newer.path(), fs::copy_options::recursive);
    publishAgain(newer.path());
    const fs::path older = folder->path();
    struct Row {
        const char* name;
        std::function<void(const fs::path& copy)> make;
        std::string lists;   // what the box says of the list pages after their path
        std::string search;  // and of the search database
    };
    const Row rows[] = {
        {"the search database of another catalogue",
         [&](const fs::path& copy) { copyKeepingTimes(other->path() / "FlatFileDb", copy / "FlatFileDb"); },
         "the list pages of the publish of " + publishDateOf(newer.path() / "Searches"),
         "the search database of the publish of " + publishDateOf(other->path() / "FlatFileDb") +
             ", built beside other list pages"},
        {"the list pages of another catalogue",
         [&](const fs::path& copy) { copyKeepingTimes(other->path() / "Searches", copy / "Searches"); },
         "the list pages of the publish of " + publishDateOf(other->path() / "Searches"),
         "the search database of the publish of " + publishDateOf(newer.path() / "FlatFileDb") +
             ", built beside other list pages"},
        {"the older publish's list pages",
         [&](const fs::path& copy) { copyKeepingTimes(older / "Searches", copy / "Searches"); },
         "the list pages of the publish of " + publishDateOf(older / "Searches"),
         "the search database of the publish of " + publishDateOf(newer.path() / "FlatFileDb") +
             ", built beside other list pages"},
        {"the older publish's search database",
         [&](const fs::path& copy) { copyKeepingTimes(older / "FlatFileDb", copy / "FlatFileDb"); },
         "the list pages of the publish of " + publishDateOf(newer.path() / "Searches"),
         "the search database of the publish of " + publishDateOf(older / "FlatFileDb") +
             ", built before the list pages were published again"},
        {"the list pages' record missing, a page of the older publish put back",
         [&](const fs::path& copy) {
             fs::remove(copy / "Searches/publish.rec");
             copyKeepingTimes(older / "Searches/Products/P1.htm", copy / "Searches/Products/P1.htm");
         },
         "list pages without the record of their publish",
         "the search database of the publish of " + publishDateOf(newer.path() / "FlatFileDb")},
        {"the search database's record missing",
         [&](const fs::path& copy) { fs::remove(copy / "FlatFileDb/publish.rec"); },
         "the list pages of the publish of " + publishDateOf(newer.path() / "Searches"),
         "a search database without the record of its publish"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto expectBox = [&](const ViewerOnCopy& viewer) {
            const std::vector<std::string> boxes = viewer.prompter.messageTexts();
            ASSERT_EQ(boxes.size(), 1u) << viewer.prompter.transcript();
            const std::string head = "This catalogue's folders are of two publishes:\r\n" +
                                     (viewer.copy.path() / "Searches").string() + ": " + r.lists;
            EXPECT_EQ(boxes[0].substr(0, head.size()), head) << boxes[0];
            const std::string search = "\r\n" + (viewer.copy.path() / "FlatFileDb").string() + ": " + r.search;
            EXPECT_NE(boxes[0].find(search), std::string::npos) << boxes[0];
            const std::string end = "\r\nNothing of the catalogue is shown: it must be copied again whole.";
            EXPECT_EQ(boxes[0].substr(boxes[0].size() - std::min(boxes[0].size(), end.size())), end) << boxes[0];
        };
        const auto expectNothingAnswered = [&](ViewerOnCopy& viewer) {
            viewer.app->ReturnToSearchResults();
            viewer.app->RunSearch("all every lamp");
            EXPECT_EQ(viewer.panes.countText, " ") << "no count";
            EXPECT_EQ(viewer.panes.occupiedTiles(), 0) << "no item found";
        };
        {
            // At the start: the box, then a catalogue of nothing.
            ViewerOnCopy viewer(newer.path());
            r.make(viewer.copy.path());
            viewer.start();
            expectBox(viewer);
            EXPECT_FALSE(viewer.panes.levelShown[0]) << "no category listed";
            EXPECT_FALSE(viewer.panes.isEnabled(viewer::Button::SearchChoice));
            EXPECT_FALSE(viewer.panes.isEnabled(viewer::Button::ViewAll));
            expectNothingAnswered(viewer);
            expectBox(viewer);
        }
        {
            // While browsing: the good copy shows its first category; the
            // folders become a mix under the viewer; its next page is not
            // shown, nor any after it, nor an answer; one box.
            ViewerOnCopy viewer(newer.path());
            viewer.start();
            viewer.app->OnSelectLevel(0, 0);
            ASSERT_EQ(viewer.prompter.messageTexts(), std::vector<std::string>{}) << viewer.prompter.transcript();
            ASSERT_GT(viewer.panes.levelBoxes[1].size(), 1u);
            r.make(viewer.copy.path());
            viewer.app->OnSelectLevel(1, 0);
            EXPECT_EQ(viewer.panes.occupiedTiles(), 0) << "no item of either publish shown";
            expectBox(viewer);
            viewer.app->OnSelectLevel(1, 1);
            EXPECT_EQ(viewer.panes.occupiedTiles(), 0);
            expectNothingAnswered(viewer);
            expectBox(viewer);
        }
    }
    // The copy made again whole: shown again, without a box.
    ViewerOnCopy viewer(newer.path());
    copyKeepingTimes(other->path() / "Searches", viewer.copy.path() / "Searches");
    viewer.start();
    ASSERT_EQ(viewer.prompter.messageTexts().size(), 1u);
    copyKeepingTimes(newer.path() / "Searches", viewer.copy.path() / "Searches");
    viewer.app->ReturnToSearchResults();
    viewer.app->RunSearch("all every lamp");
    EXPECT_GT(viewer.panes.occupiedTiles(), 0);
    EXPECT_EQ(viewer.prompter.messageTexts().size(), 1u) << viewer.prompter.transcript();
}

// The sample as published: every page read and every lamp searched shows
// no box.
TEST_F(PublishedSample, GoodSampleShowsNoBox)
{
    ViewerOnCopy viewer(folder->path());
    viewer.start();
    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok && top.list);
    for (int i = 0; i < top.list->GetSize(); ++i) {
        viewer.app->OnSelectLevel(0, i);
        auto children = viewer::LoadCategoryList(catalogue, top.list->GetAt(i));
        for (int k = 0; children.list && k < children.list->GetSize(); ++k)
            viewer.app->OnSelectLevel(1, k);
    }
    const auto categories = readTree(catalogue, *top.list);
    EXPECT_GT(categories.size(), 4u);
    // Every other kind of page the viewer reads: contacts, documents and
    // downloads, component and choice lists, the category links.
    std::string title;
    viewer::LoadContacts(catalogue, title);
    viewer::LoadCatalogueDocuments(catalogue);
    viewer::LoadCatalogueDownloads(catalogue);
    int components = 0, choices = 0;
    for (viewer::CCategory* c : categories) {
        viewer::LoadCategoryDocuments(catalogue.root, *c);
        for (int i = 0; i < c->items.GetSize(); ++i) {
            viewer::CItemRecord& item = *c->items.GetAt(i);
            viewer::LoadItemDocuments(catalogue.root, item);
            viewer::LoadItemDownloads(catalogue.root, item);
            const auto list = viewer::ReadComponentList(catalogue.root, item.componentPage, &item);
            for (viewer::CComponentEntry* e = list->Head(); e; e = e->next, ++components) {
                viewer::ReadChoiceList(catalogue.root, *e);
                choices += e->choiceCount;
            }
        }
    }
    EXPECT_GT(components, 0);
    EXPECT_GT(choices, 0);
    viewer::CCategoryLinks links;
    links.Load(catalogue.root);
    EXPECT_GT(links.GetCount(), 4);
    viewer.app->ReturnToSearchResults();
    for (const char* query : {"lamp", "all lamp", "all every lamp", "all every chair", "all every table"}) {
        viewer.app->RunSearch(query);
        EXPECT_NE(viewer.panes.searchLabel, "Error in search expression") << query;
    }
    EXPECT_GT(std::stoi(viewer.panes.countText), 0);
    EXPECT_EQ(viewer.prompter.messageTexts(), std::vector<std::string>{}) << viewer.prompter.transcript();
}

// A new user's first search, as the viewer leads it: "lamp" offers its
// refinements, "all" first; "all lamp" offers "every"; "all every lamp"
// lists lamps and nothing else.
TEST_F(PublishedSample, FirstSearchForALampFindsLamps)
{
    namespace search = orv::viewer::search;
    auto db = search::OpenSearchDatabase(catalogue.root);
    ASSERT_TRUE(db);
    const auto offers = [](const search::SearchOutcome& o, const std::string& word) {
        return std::any_of(o.Words.begin(), o.Words.end(), [&](const search::WordNode& n) { return n.Text == word; });
    };
    search::SearchOutcome refine;
    search::RunKeywordSearch(*db, "lamp", refine);
    EXPECT_EQ(refine.Code, 2);
    ASSERT_FALSE(refine.Words.empty());
    EXPECT_EQ(refine.Words.front().Text, "all");
    search::RunKeywordSearch(*db, "all lamp", refine);
    EXPECT_TRUE(offers(refine, "every"));

    search::SearchOutcome lamps;
    search::RunKeywordSearch(*db, "all every lamp", lamps);
    search::CloseSearchDatabase(db);
    EXPECT_EQ(lamps.Code, 4);
    ASSERT_GT(lamps.Count, 0);

    std::map<std::int32_t, std::string> names;
    viewer::CCatalogue cat;
    cat.root = catalogue.root;
    auto top = viewer::LoadCategoryList(cat, nullptr);
    ASSERT_TRUE(top.ok && top.list);
    for (viewer::CCategory* c : readTree(cat, *top.list))
        for (int i = 0; i < c->items.GetSize(); ++i)
            names[c->items.GetAt(i)->ProductID] = c->items.GetAt(i)->ShortDescription;
    int named = 0;
    for (const search::ItemHit& hit : lamps.Items) {
        const std::string& name = names[hit.ProductID];
        SCOPED_TRACE(name);
        EXPECT_TRUE(name.size() > 5 && name.substr(name.size() - 5) == " lamp");
        ++named;
    }
    EXPECT_GT(named, 0);
}

// The logos and the splash picture decode, the credits page is where the
// viewer looks for it, one item is a film in its category's folder and
// another has a sound among its documents.
TEST_F(PublishedSample, PicturesCreditsFilmAndSound)
{
    for (const char* picture : {"logo1.jpg", "logo2.jpg", "_splash.jpg"}) {
        SCOPED_TRACE(picture);
        const auto bytes = viewer::ReadCatalogueFile(catalogue.root, catalogue.root + picture);
        ASSERT_TRUE(bytes);
        int width = 0, height = 0;
        EXPECT_TRUE(orv::image::jpegSize(*bytes, width, height));
        EXPECT_GE(width, 47) << "fills the viewer's logo place";
        EXPECT_GE(height, 47);
    }
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter usePrompter{prompter};
    viewer::testing::FakePanes panes;
    viewer::CViewerApp app(catalogue.root + "ovview");
    app.StartUp();
    app.SetPanes(&panes);
    app.MainWindowPainted();
    app.StartNavigation();
    EXPECT_TRUE(app.HasCredits());

    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(top.ok && top.list);
    int films = 0, sounds = 0;
    for (viewer::CCategory* c : readTree(catalogue, *top.list))
        for (int i = 0; i < c->items.GetSize(); ++i) {
            viewer::CItemRecord& item = *c->items.GetAt(i);
            SCOPED_TRACE(item.ShortDescription);
            if (item.Kind == 3000) {
                ++films;
                EXPECT_EQ(item.ShortDescription.rfind("Film: ", 0), 0u);
                const auto film = viewer::ReadCatalogueFile(catalogue.root, c->directory + item.movieFile);
                ASSERT_TRUE(film) << c->directory << item.movieFile;
                EXPECT_EQ(film->substr(0, 4), "RIFF");
                EXPECT_EQ(film->substr(8, 4), "AVI ");
            }
            if (item.Kind == 100)
                continue;
            viewer::LoadItemDocuments(catalogue.root, item);
            for (const std::string& name : item.sounds) {
                ++sounds;
                const auto file = app.DocumentFile(name);
                ASSERT_TRUE(file);
                EXPECT_TRUE(std::filesystem::is_regular_file(*file)) << *file;
            }
        }
    EXPECT_EQ(films, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
}

// Every document link carries the kind of its file (1 a page, 3 a sound).
TEST_F(PublishedSample, DocumentLinksCarryTheirKind)
{
    auto db = orv::dao::Database::open(orv::paths::fromNative(folder->path().string() + "/catalogue.mdb"),
                                       {.exclusive = false, .readOnly = true}, orv::dao::defaultConnect());
    std::map<int, int> kinds;
    for (const char* link : {"tblManuDocs", "tblRangeDocs", "tblDocumentRef"}) {
        SCOPED_TRACE(link);
        auto rs = db.openRecordset(std::string("SELECT ") + link + ".DocType, tblDocument.FileName FROM " + link +
                                       " INNER JOIN tblDocument ON " + link + ".DocID = tblDocument.DocID",
                                   orv::dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const std::string name = rs.field("FileName").toText();
            const int kind = rs.field("DocType").toInt();
            EXPECT_EQ(kind, name.ends_with(".wav") ? 3 : 1) << name;
            ++kinds[kind];
        }
    }
    EXPECT_EQ(kinds[3], 1);
    EXPECT_GT(kinds[1], 0);
}

// The help topics the viewer asks for, and its contents page, lie beside it
// in every sample, as in a release.
TEST_F(PublishedSample, HelpPagesBesideTheViewer)
{
    for (const char* page : {"index", "11600", "2001000", "2002000", "2002050", "2002060", "2002070", "2002080",
                             "2003000", "2003010"})
        EXPECT_TRUE(opens(std::string("_ovview_/") + page + ".htm")) << page;
}

}  // namespace

namespace {

// The rows are the authoring tool's: item file names from its counter
// ("00_0001" on), category folders stored below the catalogue ("#\..."),
// prices in the catalogue's first unit, each item described by its noun.
TEST_F(PublishedSample, RowsAreStoredAsTheAuthoringToolStoresThem)
{
    auto db = orv::dao::Database::open(orv::paths::fromNative(folder->path().string() + "/catalogue.mdb"),
                                       {.exclusive = false, .readOnly = true}, orv::dao::defaultConnect());
    const auto code36 = [](int n) {
        std::string code(4, '0');
        for (int i = 3; i >= 0; --i, n /= 36)
            code[std::size_t(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
        return code;
    };
    std::set<std::string> names, expected;
    for (auto rs = db.openRecordset("SELECT DbName FROM tblProduct", orv::dao::RecordsetType::Snapshot); !rs.eof();
         rs.moveNext())
        names.insert(rs.field("DbName").toText());
    for (int n = 1; n <= Items; ++n)
        expected.insert("00_" + code36(n));
    EXPECT_EQ(names, expected);

    int locations = 0;
    for (auto rs = db.openRecordset("SELECT Path FROM tblRangeLocation", orv::dao::RecordsetType::Snapshot); !rs.eof();
         rs.moveNext(), ++locations)
        EXPECT_EQ(rs.field("Path").toText().rfind("#\\", 0), 0u) << rs.field("Path").toText();
    EXPECT_GT(locations, 0);

    auto prices = db.openRecordset(
        "SELECT COUNT(*) AS N FROM tblPoductPrice INNER JOIN tblUnitsForPriceing "
        "ON tblPoductPrice.UnitsID = tblUnitsForPriceing.UnitsID WHERE tblUnitsForPriceing.UnitsDescription = ?",
        {orv::dao::Value("each")}, orv::dao::RecordsetType::Snapshot);
    EXPECT_EQ(prices.field("N").toInt(), Items);
    auto described = db.openRecordset(
        "SELECT COUNT(*) AS N FROM tblKeywordDescribes INNER JOIN tblKeyword "
        "ON tblKeywordDescribes.WordID = tblKeyword.WordID WHERE tblKeyword.Flags = 2",
        orv::dao::RecordsetType::Snapshot);
    EXPECT_EQ(described.field("N").toInt(), Items);
}

}  // namespace

namespace {

// The maker replaces an earlier sample but never a folder of other files.
TEST(SampleFolder, AFolderHoldingOtherFilesIsRefusedAndKept)
{
    orv::testing::TempDir dir;
    const std::filesystem::path kept = dir.path() / "notes.txt";
    std::ofstream(kept) << "mine";
    EXPECT_THROW(sample::makeSampleCatalogue(dir.path(), {.items = 2, .seed = 1}), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_regular_file(kept));
}

}  // namespace
