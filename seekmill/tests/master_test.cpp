// The master searches through the control: catalogue search databases made
// as small file sets, merged into a master directory in a temporary folder,
// deleted from it and tested for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"
#include "seekmill/master.h"
#include "seekmill/masterfiles.h"
#include "seekmill/resultcodes.h"
#include "seekmill/seekmillctrl.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {
namespace {

namespace fs = std::filesystem;
using searchdb::KeywordRecord;
using searchdb::SearchTableEntry;
using searchdb::SearchTableRecord;

// These are bits of a word's flags and can be combined, as in Product | Area. They decide which
// cross-reference lists of the master a word enters.
constexpr std::int32_t Area = 1;
constexpr std::int32_t Product = 2;
constexpr std::int32_t Style = 8;

// A word of a catalogue's dictionary. Words with the same num are synonyms, such as "chair" and
// "seat", both 120 in one of the tests.
struct Word {
    std::int32_t num;
    std::int32_t flags;
    std::string text;
};
// A record of a catalogue table: the noun's own record unless `head` is set.
struct Rec {
    // range and product say where the word applies; word is a number from the same catalogue's
    // dictionary, which the merge translates to the master's number.
    std::int32_t range;
    std::int32_t product;
    std::int32_t word;
    // When not zero, this word number replaces the table's noun in the record's first field. The
    // furniture catalogue uses it to put a record of "leg" into the table of "chair".
    std::int32_t head = 0;
};
// A search table for one noun. Its key is not stored here: writeCatalogue numbers the tables from
// 1 in list order.
struct Table {
    std::int32_t noun;
    std::string fileName;
    std::vector<Rec> records;
};
struct Catalogue {
    std::vector<Word> words;  // any order; written sorted by text
    std::vector<Table> tables;
    // When this is empty, no price file is written, which is not the same as writing one without
    // records.
    std::vector<std::int32_t> pricedProducts;
};

// The outcome of the read is not passed on, so a test that cares whether the file exists has to
// ask fs::exists itself.
std::string readAll(const fs::path& p)
{
    std::string b;
    searchdb::readWholeFile(p, b);
    return b;
}

// Every file of a directory with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    // The map sorts by name, so two snapshots compare equal whatever order the directory is walked
    // in. The walk is not recursive: files inside subdirectories are not included.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = readAll(e.path());
    return out;
}

// Keeps progress texts and errors in the order they arrive and drops the counts and other notices.
// The string_views are copied into strings, so the texts stay valid after the callback returns.
class Events final : public ISeekmillEvents {
public:
    void ReportStringOne(std::string_view m) override { texts.emplace_back(m); }
    void ReportCountOne(std::int32_t) override {}
    void ReportError(std::string_view m) override { errors.emplace_back(m); }
    void ReportCountTwo(std::int32_t) override {}
    void TestTables(std::int32_t, std::int32_t) override {}
    void ReportStringTwo(std::string_view) override {}
    // Called before an operation under test, so that checks on the last text or the whole list
    // speak of that operation alone.
    void clear()
    {
        texts.clear();
        errors.clear();
    }
    std::vector<std::string> texts;
    std::vector<std::string> errors;
};

// Holds one control and one master directory for the whole test, so that successive merges and
// deletions work on the same master. A test writes catalogues with writeCatalogue, merges them
// with merge, and reads the master's files back through records.
class MasterTest : public ::testing::Test {
public:
    MasterTest()
    {
        master = temp.path() / "_all_" / "FlatFileDb";
        // Only the parent is created. The master directory itself is left to the first merge, and
        // one test relies on it being absent after a refused merge.
        fs::create_directory(temp.path() / "_all_");
        ctrl.Advise(&events);
        ctrl.SetMasterDir(master.string());
        // With cross references off, a merge or deletion leaves its tables waiting for a later
        // build. Tests that want the build in the same call switch this on.
        ctrl.SetBuildXrefTable(false);
    }

    // Writes a catalogue's file set to a directory under the temporary folder and returns its
    // path. The catalogue is taken by value because its words are sorted here. A second call with
    // the same name overwrites the files it writes but removes none, so an earlier price file
    // stays when the new catalogue has no prices.
    fs::path writeCatalogue(const std::string& name, Catalogue c)
    {
        const fs::path dir = temp.path() / name;
        fs::create_directories(dir);
        // This must come before the index is built, since a record number is a word's position in
        // the sorted list.
        std::sort(c.words.begin(), c.words.end(), [](const Word& a, const Word& b) { return a.text < b.text; });
        std::vector<KeywordRecord> kw;
        std::vector<searchdb::WordNumIndexRecord> index;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            kw.push_back({c.words[i].num, c.words[i].flags, c.words[i].text});
            index.push_back({c.words[i].num, static_cast<std::int32_t>(i)});
        }
        // The index is ordered by word number, with the record number deciding among synonyms, so
        // the files are the same on every run.
        std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) {
            return std::pair(a.WordNum, a.recordNumber) < std::pair(b.WordNum, b.recordNumber);
        });
        EXPECT_TRUE(searchdb::writeRecordFile(dir / "tblkeyword.tbl", kw));
        EXPECT_TRUE(searchdb::writeRecordFile(dir / "tblWordNumIndex.tbl", index));
        std::string order;
        for (int ch = 32; ch < 256; ++ch)
            order.push_back(static_cast<char>(ch));
        EXPECT_TRUE(searchdb::writeCharSortTable(dir / "tblCharSortTable.tbl", order));
        std::vector<SearchTableEntry> tables;
        std::int32_t key = 0;
        for (const Table& t : c.tables) {
            // The increment comes first, so the first table gets key 1.
            tables.push_back({++key, t.noun, t.fileName, 1});
            // The second field, the catalogue id, is 0 in a catalogue's own files. The merge puts
            // the real id there: a record written with 0 is expected in the master with 1 after a
            // merge as catalogue 1.
            std::vector<SearchTableRecord> recs;
            for (const Rec& r : t.records)
                recs.push_back({r.head ? r.head : t.noun, 0, r.range, r.product, r.word});
            EXPECT_TRUE(searchdb::writeRecordFile(dir / t.fileName, recs));
        }
        EXPECT_TRUE(searchdb::writeRecordFile(dir / "tbltables.tbl", tables));
        if (!c.pricedProducts.empty()) {
            std::vector<searchdb::PriceRecord> prices;
            for (std::int32_t p : c.pricedProducts)
                prices.push_back({0, 1, p, 9.5f, 1});
            EXPECT_TRUE(searchdb::writeRecordFile(dir / "tblProductPrice.tbl", prices));
        }
        return dir;
    }

    // Sets the source directory and the id under which its records are stored, then runs the copy.
    // The master directory stays the one set in the constructor. Merging under an id that the
    // master already holds replaces that catalogue's records.
    void merge(const fs::path& catalogueDir, std::int32_t id)
    {
        events.clear();
        ctrl.SetFlatFileDir(catalogueDir.string());
        ctrl.SetCatalogueID(id);
        ctrl.DoCopyToMaster();
    }
    // The completion text has to be the last one, so a merge that reports anything after it fails
    // here too. The streamed front() is evaluated only when the expectation fails, when there is
    // an error to show. The ASSERT leaves this helper but not the test that called it.
    void expectMerged()
    {
        EXPECT_TRUE(events.errors.empty()) << events.errors.front();
        ASSERT_FALSE(events.texts.empty());
        EXPECT_EQ(events.texts.back(), "Copy keywords to master completed");
    }

    // Decodes a file of the master directory, never one of a catalogue. The file is read again on
    // each call, so the result shows its state at that moment.
    template <class R>
    std::vector<R> records(std::string_view name) const
    {
        return searchdb::decodeAll<R>(readAll(master / std::string(name)));
    }
    std::vector<KeywordRecord> keywords() const { return records<KeywordRecord>("tblkeyword.tbl"); }
    // Compares the exact spelling, case included, so "Chairs" and "chair" are told apart. Returns
    // -1 when the master has no such word.
    std::int32_t masterNumber(std::string_view text) const
    {
        for (const auto& k : keywords())
            if (k.KeyWord == text)
                return k.WordNum;
        return -1;
    }

    // Three catalogues sharing the nouns "chair" and "table"; catalogue 2 also
    // has a "desk" table of its own.
    Catalogue furniture(bool withDesk) const
    {
        Catalogue c;
        // "desk" is in the dictionary even when its table is left out, so the dictionaries of both
        // variants are the same and only the tables differ.
        c.words = {{120, Product, "chair"}, {130, Product, "table"}, {140, Area, "kitchen"}, {150, Style, "oak"},
                   {160, Product, "desk"}, {170, Product, "leg"}};
        // In the "chair" table, product 1 has "kitchen" (140) and "oak" (150) under the noun
        // itself, and "oak" once more under "leg" (170).
        c.tables = {{120, "tblsearchchair.tbl", {{1, 1, 140}, {1, 1, 150}, {1, 1, 150, 170}}},
                    {130, "tblsearchtable.tbl", {{1, 2, 140}}}};
        if (withDesk)
            c.tables.push_back({160, "tblsearchdesk.tbl", {{1, 3, 150}}});
        c.pricedProducts = {1, 2};
        return c;
    }

    ::orv::testing::TempDir temp;
    fs::path master;
    // Declared before ctrl and so destroyed after it, because the control is given a pointer to
    // this object.
    Events events;
    CSeekmillCtrl ctrl;
};

// Names read from a table list: 37 characters of the stored form, however
// many bytes their UTF-8 takes.
TEST(MasterNames, SearchTableNamesAreCountedInCharacters)
{
    std::string accented;
    for (int i = 0; i < 37; ++i)
        accented += "\xC3\xA9";  // é
    struct Row { const char* what; std::string name; bool safe; };
    // The 37 accented letters take 74 bytes in UTF-8, yet the name is accepted, while 38 plain
    // letters in 38 bytes are refused. A limit counted in bytes would get the first row wrong.
    const Row rows[] = {
        {"37 accented characters", "tblsearch" + accented + ".tbl", true},
        {"38 accented characters", "tblsearch" + accented + "\xC3\xA9.tbl", false},
        {"38 plain characters", "tblsearch" + std::string(38, 'a') + ".tbl", false},
        {"a separator", "tblsearchcaf\xC3\xA9/lamp.tbl", false},
        {"accents", "tblsearchcaf\xC3\xA9_lamp.tbl", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(isSafeSearchTableName(r.name), r.safe);
    }
}

TEST_F(MasterTest, NewMasterKeepsLowNumbersAndNumbersTheRestDenselyFrom100)
{
    Catalogue c;
    // Numbers are handed out in keyword order, not in the order listed here. "chair" (120) comes
    // first and gets 100, "oak" (200) gets 101, "seat" shares 120 and so gets 100 as well, and
    // "table" (130) gets 102. "wood" keeps 50 because it is below 100.
    c.words = {{120, Product, "chair"}, {200, Style, "oak"}, {120, Product, "seat"}, {130, Product, "table"},
               {50, Area, "wood"}};
    c.tables = {{120, "tblsearchchair.tbl", {{1, 1, 50}, {1, 1, 200}}}};
    merge(writeCatalogue("cat", c), 1);
    expectMerged();
    ASSERT_TRUE(fs::is_directory(master));
    // This is the size of 4 marker bytes and 256 more, although the order passed in by
    // writeCatalogue lists just the 224 codes from 32 to 255.
    EXPECT_EQ(fs::file_size(master / "tblCharSortTable.tbl"), 260u);
    // Keyword-file order: chair, oak, seat, table, wood.
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"chair", 100}, {"oak", 101}, {"seat", 100}, {"table", 102}, {"wood", 50}};
    const auto kw = keywords();
    ASSERT_EQ(kw.size(), expected.size());
    for (std::size_t i = 0; i < kw.size(); ++i) {
        EXPECT_EQ(kw[i].KeyWord, expected[i].first);
        EXPECT_EQ(kw[i].WordNum, expected[i].second) << expected[i].first;
    }
    const auto search = records<SearchTableRecord>("tblsearchchair.tbl");
    ASSERT_EQ(search.size(), 2u);
    // The noun 120 became 100, the catalogue id 0 became 1, and word 50 was kept. In the next
    // record, word 200 became 101.
    EXPECT_EQ(search[0], (SearchTableRecord{100, 1, 1, 1, 50}));
    EXPECT_EQ(search[1], (SearchTableRecord{100, 1, 1, 1, 101}));
    EXPECT_TRUE(ctrl.DoTestManuInSearches(1));
    EXPECT_FALSE(ctrl.DoTestManuInSearches(2));
}

TEST_F(MasterTest, DictionaryMergeMatchesSpellingsPluralsAndTypes)
{
    merge(writeCatalogue("a", furniture(false)), 1);
    expectMerged();
    // The raw bytes are kept for comparison, so a changed number, a reordered record or an added
    // one will show.
    const std::string keywordFile = readAll(master / "tblkeyword.tbl");
    const std::string indexFile = readAll(master / "tblWordNumIndex.tbl");

    // The same catalogue again: nothing new.
    merge(writeCatalogue("a", furniture(false)), 1);
    expectMerged();
    EXPECT_EQ(readAll(master / "tblkeyword.tbl"), keywordFile);
    EXPECT_EQ(readAll(master / "tblWordNumIndex.tbl"), indexFile);

    // "Chairs" of the same type is the master's "chair".
    Catalogue plural;
    plural.words = {{300, Product, "Chairs"}};
    plural.tables = {{300, "tblsearchchairs.tbl", {{5, 5, 300}}}};
    merge(writeCatalogue("b", plural), 2);
    expectMerged();
    // The catalogue's word was not in the master under this spelling, yet nothing is added: the
    // lookup reaches "chair" through the singular form, and its type bits fit.
    EXPECT_EQ(readAll(master / "tblkeyword.tbl"), keywordFile);
    const std::int32_t chair = masterNumber("chair");
    const auto chairRecords = records<SearchTableRecord>("tblsearchchair.tbl");
    // Both the noun and the word field held 300 and now hold the master's number of "chair". The
    // record went to the table of "chair", not to one named after the plural, and stands last
    // because catalogue 2 follows catalogue 1.
    EXPECT_EQ(chairRecords.back(), (SearchTableRecord{chair, 2, 5, 5, chair}));

    // With a type bit the master word lacks it is a new word; a new 50 keeps 50.
    Catalogue typed;
    // Product | Area is 3, while the master's "chair" has only Product, 2. The missing Area bit
    // prevents the match, so "Chairs" becomes a word with its own number.
    typed.words = {{300, Product | Area, "Chairs"}, {50, Area, "garden"}, {120, Product, "chair"}};
    typed.tables = {{120, "tblsearchchair.tbl", {{6, 6, 300}, {6, 6, 50}}}};
    merge(writeCatalogue("c", typed), 3);
    expectMerged();
    EXPECT_NE(masterNumber("Chairs"), -1);
    EXPECT_NE(masterNumber("Chairs"), chair);
    EXPECT_EQ(masterNumber("garden"), 50);
    // The index lists every record under its number.
    const auto kw = keywords();
    const auto index = records<searchdb::WordNumIndexRecord>("tblWordNumIndex.tbl");
    // Checked with ASSERT before the loop, since the index records are used as subscripts into the
    // keyword records.
    ASSERT_EQ(index.size(), kw.size());
    for (const auto& r : index)
        EXPECT_EQ(kw[static_cast<std::size_t>(r.recordNumber)].WordNum, r.WordNum);
    // Keyword order kept: "Chairs" lies right after "chair".
    const auto at = [&](std::string_view t) {
        // Gives the position in the file, or the number of records when the text is absent. The
        // checks above have already shown that "Chairs" is present.
        return std::find_if(kw.begin(), kw.end(), [&](const KeywordRecord& k) { return k.KeyWord == t; }) - kw.begin();
    };
    EXPECT_EQ(at("Chairs"), at("chair") + 1);
}

TEST_F(MasterTest, TwoCatalogueNounsMeetingInOneMasterWordShareItsTable)
{
    merge(writeCatalogue("a", furniture(false)), 1);
    expectMerged();
    // "Chairs" and "chair" are one master word: both tables go into one.
    Catalogue c;
    c.words = {{300, Product, "Chairs"}, {120, Product, "chair"}, {140, Area, "kitchen"}};
    c.tables = {{120, "tblsearchchair.tbl", {{7, 1, 140}}}, {300, "tblsearchchairs.tbl", {{7, 2, 140}}}};
    // The first round shows that the second source table is added to the first and does not
    // replace it, which would leave 1 record. The second round shows that the catalogue's old
    // records are removed before the new ones go in; otherwise there would be 4.
    for (int round = 0; round < 2; ++round) {
        merge(writeCatalogue("b", c), 2);
        expectMerged();
        const auto recs = records<SearchTableRecord>("tblsearchchair.tbl");
        EXPECT_EQ(std::count_if(recs.begin(), recs.end(), [](const auto& r) { return r.catalogueId == 2; }), 2)
            << round;
    }
    // The noun "Chairs" has no table of its own in the master, because its records went to the
    // table of its master word.
    EXPECT_FALSE(fs::exists(master / "tblsearchchairs.tbl"));
}

TEST_F(MasterTest, LeftoverBackupStopsTheMergeBeforeAnyFileChanges)
{
    merge(writeCatalogue("a", furniture(false)), 1);
    expectMerged();
    // An empty file is enough, since it is the existence of the backup that stops the merge, not
    // its content.
    searchdb::writeRecordFile(master / "tblkeyword.bak", std::vector<KeywordRecord>{});
    const auto before = snapshot(master);
    Catalogue c = furniture(false);
    // A word new to the master forces the keyword file to be rewritten, so the merge has to make
    // the backup that is blocked here.
    c.words.push_back({400, Area, "patio"});
    merge(writeCatalogue("b", c), 2);
    EXPECT_EQ(events.errors, std::vector<std::string>{"Error Renaming file"});
    EXPECT_TRUE(std::find(events.texts.begin(), events.texts.end(), "Copy keywords to master completed") ==
                events.texts.end());
    // The snapshot holds names and contents, so this also shows that no temporary file was left
    // behind.
    EXPECT_EQ(snapshot(master), before);
}

TEST_F(MasterTest, ThreeCataloguesRemergeDeleteAndTest)
{
    const fs::path one = writeCatalogue("c1", furniture(false));
    const fs::path two = writeCatalogue("c2", furniture(true));
    const fs::path three = writeCatalogue("c3", furniture(false));
    for (auto [dir, id] : {std::pair(one, 1), std::pair(two, 2), std::pair(three, 3)}) {
        merge(dir, id);
        expectMerged();
    }
    // Merging catalogue 2 again after 3 means its records must return to their place between those
    // of 1 and 3. Simply appending them would break the order checked below.
    merge(two, 2);
    expectMerged();

    // Each pair holds a catalogue id and a table in which that catalogue has records. Catalogues 1
    // and 3 have "chair" and "table", which makes 2; catalogue 2 also has "desk", which makes 3.
    const auto manuIn = records<searchdb::WordPairRecord>("tblmanuintables.tbl");
    for (std::int32_t id : {1, 3})
        EXPECT_EQ(std::count_if(manuIn.begin(), manuIn.end(), [&](const auto& r) { return r.first == id; }), 2) << id;
    EXPECT_EQ(std::count_if(manuIn.begin(), manuIn.end(), [](const auto& r) { return r.first == 2; }), 3);
    EXPECT_TRUE(std::is_sorted(manuIn.begin(), manuIn.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first, a.second) < std::pair(b.first, b.second);
    }));
    for (const auto& t : records<SearchTableEntry>("tbltables.tbl")) {
        const auto recs = records<SearchTableRecord>(t.fileName);
        EXPECT_FALSE(recs.empty()) << t.fileName;
        // The records of a table must stand in ascending order of catalogue id, also after the
        // repeated merge.
        EXPECT_TRUE(std::is_sorted(recs.begin(), recs.end(),
                                   [](const auto& a, const auto& b) { return a.catalogueId < b.catalogueId; }))
            << t.fileName;
    }
    // Master word-to-table: 1 for an Area word, 0 for the table's own noun.
    const std::int32_t chairKey = records<SearchTableEntry>("tbltables.tbl").front().tableKey;
    const auto wtt = records<searchdb::WordToTableRecord>("tblwordtotable.tbl");
    EXPECT_NE(std::find(wtt.begin(), wtt.end(), searchdb::WordToTableRecord{masterNumber("kitchen"), chairKey, 1}),
              wtt.end());
    EXPECT_NE(std::find(wtt.begin(), wtt.end(), searchdb::WordToTableRecord{masterNumber("chair"), chairKey, 0}),
              wtt.end());
    // The pair is the Area word first and the table's noun second: "kitchen" occurs in the table
    // of "chair".
    const auto pairs = records<searchdb::WordPairRecord>("tblareaxproduct.tbl");
    EXPECT_NE(std::find(pairs.begin(), pairs.end(),
                        searchdb::WordPairRecord{masterNumber("kitchen"), masterNumber("chair")}),
              pairs.end());

    events.clear();
    // With this on, the deletion goes straight on to build the cross references. That build also
    // removes tables left without records, which is why "desk" can be expected to be gone below.
    ctrl.SetBuildXrefTable(true);
    ctrl.DoDeleteCatalogueFromSearches(2);
    EXPECT_TRUE(events.errors.empty());
    // The texts are compared letter for letter and in order. "desk" appears among the deletions
    // but not among the builds, because catalogue 2 was the only one with records in it.
    const std::vector<std::string> expected = {"Deleteing from tblsearchchair.tbl",
                                               "Deleteing from tblsearchtable.tbl",
                                               "Deleteing from tblsearchdesk.tbl",
                                               "Delete catalogue from size, price and date",
                                               "Delete catalogue from searches completed",
                                               "Building crossref tables for tblsearchchair.tbl",
                                               "Building crossref tables for tblsearchtable.tbl",
                                               "Build Master cross references completed"};
    EXPECT_EQ(events.texts, expected);
    EXPECT_FALSE(ctrl.DoTestManuInSearches(2));
    EXPECT_TRUE(ctrl.DoTestManuInSearches(1));
    EXPECT_TRUE(ctrl.DoTestManuInSearches(3));
    EXPECT_FALSE(fs::exists(master / "tblsearchdesk.tbl"));
    // The deletion covers the price file too, not just the search tables.
    for (const auto& p : records<searchdb::PriceRecord>("tblProductPrice.tbl"))
        EXPECT_NE(p.catalogueId, 2);
}

TEST_F(MasterTest, DeletedTableWaitsForCrossReferencesThenTheMasterStartsAfresh)
{
    Catalogue c = furniture(false);
    merge(writeCatalogue("c1", c), 1);
    expectMerged();
    ASSERT_TRUE(fs::exists(master / "tblsearchchair.tbl"));
    events.clear();
    ctrl.DoDeleteCatalogueFromSearches(1);
    ASSERT_TRUE(events.errors.empty()) << events.errors.front();
    EXPECT_EQ(events.texts.back(), "Delete catalogue from searches completed");
    ASSERT_TRUE(fs::exists(master / "tblsearchchair.tbl"));
    // The last catalogue is gone, so the table has no records, but the file stays until the cross
    // references are built. The build still needs the entry to know that there is something to
    // remove.
    EXPECT_EQ(fs::file_size(master / "tblsearchchair.tbl"), 0u);
    // The entries are still listed, with the 0x80 bit set in flagByte.
    for (const auto& t : records<SearchTableEntry>("tbltables.tbl"))
        EXPECT_EQ(t.flagByte & 0x80, 0x80) << t.fileName;

    events.clear();
    ctrl.DoBuildMasterXRefs();
    // No table is left to build, so the completion text comes alone, without a "Building crossref
    // tables" line before it.
    EXPECT_EQ(events.texts, std::vector<std::string>{"Build Master cross references completed"});
    // The build removes the emptied table, its cross-reference file and its entry in the list
    // together, so the list never names a file that is gone.
    EXPECT_FALSE(fs::exists(master / "tblsearchchair.tbl"));
    EXPECT_FALSE(fs::exists(master / "tblxandareachair.tbl"));
    EXPECT_TRUE(records<SearchTableEntry>("tbltables.tbl").empty());

    // The next merge builds the tables afresh, without a word about it.
    c.pricedProducts.clear();
    merge(writeCatalogue("c1", c), 1);
    expectMerged();
    // Both entries are new: "chair" and "table" are listed again although the list was empty
    // before this merge.
    EXPECT_EQ(records<SearchTableEntry>("tbltables.tbl").size(), 2u);
    EXPECT_TRUE(ctrl.DoTestManuInSearches(1));
}

TEST_F(MasterTest, TablesAMergeDoesNotRewriteKeepTheirWordLists)
{
    // Without cross references the first catalogue's tables stay waiting;
    // a second catalogue with another noun leaves their entries alone.
    merge(writeCatalogue("c1", furniture(false)), 1);
    expectMerged();
    // Taken before the second merge, because these lists are shared by the tables. Rewriting them
    // for "desk" and "shelf" must carry over the entries of "chair" and "table".
    const auto before = records<searchdb::WordToTableRecord>("tblwordtotable.tbl");
    const auto stylesBefore = records<searchdb::WordPairRecord>("tblstyleintable.tbl");
    Catalogue desks;
    // "shelf" is no Product word: its table pairs its Area words with nothing.
    desks.words = {{160, Product, "desk"}, {140, Area, "kitchen"}, {180, 4, "shelf"}};
    desks.tables = {{160, "tblsearchdesk.tbl", {{1, 3, 140}}}, {180, "tblsearchshelf.tbl", {{1, 4, 140}}}};
    merge(writeCatalogue("c2", desks), 2);
    expectMerged();
    const auto after = records<searchdb::WordToTableRecord>("tblwordtotable.tbl");
    for (const auto& r : before)
        EXPECT_NE(std::find(after.begin(), after.end(), r), after.end()) << r.word << " " << r.tableKey;
    // The two new tables bring two entries each: "kitchen" and the noun itself, once for "desk"
    // and once for "shelf".
    EXPECT_EQ(after.size(), before.size() + 4);
    // The second catalogue has no Style word, so this list has to come out the same, record for
    // record.
    EXPECT_EQ(records<searchdb::WordPairRecord>("tblstyleintable.tbl"), stylesBefore);
    // Each table pairs its Area words with its own noun only.
    const auto pairs = records<searchdb::WordPairRecord>("tblareaxproduct.tbl");
    const std::int32_t kitchen = masterNumber("kitchen");
    for (std::string_view noun : {"chair", "table", "desk"})
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), searchdb::WordPairRecord{kitchen, masterNumber(noun)}),
                  pairs.end())
            << noun;
    // "kitchen" is paired with "chair", "table" and "desk". A fourth pair would mean that "shelf",
    // with flags 4, had been taken for a Product word.
    EXPECT_EQ(pairs.size(), 3u);
}

TEST_F(MasterTest, MissingCatalogueListStopsADeletionBeforeAnythingChanges)
{
    merge(writeCatalogue("c1", furniture(false)), 1);
    expectMerged();
    fs::remove(master / "tblmanuintables.tbl");
    // Without the list the test for a catalogue answers false, even though the search tables still
    // hold its records.
    EXPECT_FALSE(ctrl.DoTestManuInSearches(1));
    const auto before = snapshot(master);
    events.clear();
    ctrl.DoDeleteCatalogueFromSearches(1);
    // The expected text is fetched by its result code, so rewording the message does not break
    // this test.
    EXPECT_EQ(events.errors, std::vector<std::string>{std::string(resultCodeText(-26))});
    EXPECT_EQ(snapshot(master), before);
}

TEST_F(MasterTest, CatalogueWithoutStyleWordsCanBeDeleted)
{
    Catalogue c;
    c.words = {{120, Product, "chair"}, {140, Area, "kitchen"}};
    c.tables = {{120, "tblsearchchair.tbl", {{1, 1, 140}}}};
    merge(writeCatalogue("c1", c), 1);
    expectMerged();
    // Confirms the starting point: no Style word means no such file. The deletion must take its
    // absence as nothing to remove and not as an error.
    ASSERT_FALSE(fs::exists(master / "tblstyleintable.tbl"));
    events.clear();
    ctrl.DoDeleteCatalogueFromSearches(1);
    EXPECT_TRUE(events.errors.empty()) << events.errors.front();
    EXPECT_FALSE(ctrl.DoTestManuInSearches(1));
    EXPECT_TRUE(records<SearchTableRecord>("tblsearchchair.tbl").empty());
}

TEST_F(MasterTest, CatalogueWithoutPricesRemovesItsOldPriceRecords)
{
    merge(writeCatalogue("c1", furniture(false)), 1);
    merge(writeCatalogue("c2", furniture(false)), 2);
    expectMerged();
    // Two catalogues with two priced products each make 4 records.
    EXPECT_EQ(records<searchdb::PriceRecord>("tblProductPrice.tbl").size(), 4u);
    Catalogue c = furniture(false);
    c.pricedProducts.clear();
    // A new directory name is needed here. The price file written for "c2" would still lie in that
    // directory and be merged again, while "c2b" never had one.
    merge(writeCatalogue("c2b", c), 2);
    expectMerged();
    const auto prices = records<searchdb::PriceRecord>("tblProductPrice.tbl");
    ASSERT_EQ(prices.size(), 2u);
    for (const auto& p : prices)
        EXPECT_EQ(p.catalogueId, 1);
}

TEST_F(MasterTest, UnsafeTableNameEndsTheMergeBeforeAnythingIsTouched)
{
    Catalogue c = furniture(false);
    c.tables[0].fileName = "tblsearch../../x.tbl";
    const fs::path dir = temp.path() / "cat";
    Catalogue safe = furniture(false);
    writeCatalogue("cat", safe);
    // The list names the unsafe file; the table file itself is never read.
    std::vector<SearchTableEntry> tables = {{1, 120, "tblsearch../../x.tbl", 1}};
    // The rest of the catalogue is valid, so it is the name in this list that stops the merge. The
    // list is written directly because writeCatalogue would also try to create a file under that
    // name.
    ASSERT_TRUE(searchdb::writeRecordFile(dir / "tbltables.tbl", tables));
    const auto before = snapshot(temp.path());
    merge(dir, 1);
    EXPECT_EQ(events.errors, std::vector<std::string>{std::string(resultCodeText(-34))});
    // The names are checked before the master directory is created, so a refused merge leaves no
    // trace of it.
    EXPECT_FALSE(fs::exists(master));
    EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(MasterTest, WriteFailureLeavesTheOldTableWhole)
{
    merge(writeCatalogue("c1", furniture(false)), 1);
    expectMerged();
    const std::string before = readAll(master / "tblsearchchair.tbl");
    // The hook picks the file by its name, so writing the other files succeeds and only the table
    // of "chair" fails.
    detail::masterWriteFault = [](const fs::path& p) { return p.filename() == "tblsearchchair.tbl"; };
    merge(writeCatalogue("c2", furniture(false)), 2);
    // The hook is shared by the whole process. It is cleared before the checks, so that a failing
    // check cannot leave it set for later tests.
    detail::masterWriteFault = nullptr;
    EXPECT_EQ(events.errors, std::vector<std::string>{std::string(resultCodeText(-6))});
    // The old content must still be under its own name. The two checks after it make sure that
    // neither the backup nor the half-finished new file remains, since a leftover backup would
    // stop the next merge.
    EXPECT_EQ(readAll(master / "tblsearchchair.tbl"), before);
    EXPECT_FALSE(fs::exists(master / "tblsearchchair.bak"));
    EXPECT_FALSE(fs::exists(master / "tblsearchchair.tbl.new"));
}

// Drives the catalogue list page through the control. Each test starts without a page, so the
// first successful update creates it, and page() reads the result as raw bytes.
class ManuListTest : public ::testing::Test {
public:
    // An empty cur leaves out the fourth field together with its comma, so such a line ends after
    // the directory.
    bool update(bool add, std::int32_t id, std::string_view name, std::string_view dir, std::string_view cur = "")
    {
        return ctrl.DoUpdateManuList(add, temp.path().string(), id, name, dir, cur);
    }
    std::string page() const { return readAll(temp.path() / "manulist.htm"); }
    // Builds the exact page expected around the given lines, with CR LF line ends. The count is
    // passed in separately so that a test can also write a page whose count is wrong.
    static std::string wrap(const std::string& count, const std::string& lines)
    {
        return "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = " + count + "\r\n" + lines + "</BODY>\r\n";
    }

    ::orv::testing::TempDir temp;
    CSeekmillCtrl ctrl;
};

TEST_F(ManuListTest, LinesInByteOrderOfNames)
{
    ASSERT_TRUE(update(true, 3, "Alder", "alder", "$"));
    ASSERT_TRUE(update(true, 9, "Cedar", "cedar"));
    ASSERT_TRUE(update(true, 7, "Beech Tables", "beech"));
    // The lines were added as 3, 9, 7 and come out sorted by name, not by id or time of adding.
    EXPECT_EQ(page(), wrap("3", "3,\"Alder\",alder,$\r\n7,\"Beech Tables\",beech\r\n9,\"Cedar\",cedar\r\n"));
    // The same id again replaces its line and moves it to its name's place.
    ASSERT_TRUE(update(true, 7, "Zeta", "zeta"));
    // Lower case letters have higher byte values than capitals, so "acme" goes behind "Zeta".
    ASSERT_TRUE(update(true, 4, "acme", "acme"));
    EXPECT_EQ(page(), wrap("4", "3,\"Alder\",alder,$\r\n9,\"Cedar\",cedar\r\n7,\"Zeta\",zeta\r\n"
                                "4,\"acme\",acme\r\n"));
    ASSERT_TRUE(update(false, 9, "", ""));
    // Removing an id that is not listed counts as success and changes nothing; the count drops
    // from 4 to 3 through id 9 alone.
    ASSERT_TRUE(update(false, 99, "", ""));
    EXPECT_EQ(page(), wrap("3", "3,\"Alder\",alder,$\r\n7,\"Zeta\",zeta\r\n4,\"acme\",acme\r\n"));
}

TEST_F(ManuListTest, PagesWrittenElsewhereAndUnsafeFields)
{
    // Three fields per line and a wrong count, as another writer may leave it,
    // with a line far longer than any field.
    const std::string longLine = "5,\"Long\"," + std::string(2000, 'd');
    temp.write("manulist.htm", wrap("17", "2,\"Birch\",birch\r\n" + longLine + "\r\n"));
    ASSERT_TRUE(update(true, 8, "Elm, \"Oak\" & Co", "elm", "EUR"));
    // The count is worked out from the lines, so 17 becomes 3. In the new name the comma turns
    // into a blank, which leaves two in a row, and the double quotes into single ones, because
    // both characters separate the fields of a line. The 2000 letters read from the old page are
    // cut to 254.
    EXPECT_EQ(page(), wrap("3", "2,\"Birch\",birch\r\n8,\"Elm  'Oak' & Co\",elm,EUR\r\n5,\"Long\"," +
                                    std::string(254, 'd') + "\r\n"));
    ASSERT_TRUE(update(true, 1, std::string(80, 'N'), std::string(300, 'x')));
    // New values are cut as well, the name from 80 to 50 characters and the directory from 300 to
    // 254. Only this line is searched for, since the page still holds the others.
    EXPECT_NE(page().find("1,\"" + std::string(50, 'N') + "\"," + std::string(254, 'x') + "\r\n"), std::string::npos);
}

TEST_F(ManuListTest, LeftoverBackupLeavesThePageUnchanged)
{
    ASSERT_TRUE(update(true, 3, "Alder", "alder"));
    const std::string before = page();
    // A leftover backup blocks the update, as it does for the master's files. The caller learns of
    // it through the false result, and the page keeps its old content.
    temp.write("manulist.bak", "old");
    EXPECT_FALSE(update(true, 7, "Beech Tables", "beech"));
    EXPECT_EQ(page(), before);
}

}  // namespace
}  // namespace orv::seekmill
