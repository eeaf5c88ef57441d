/*
 * Builds a small catalogue in a temporary folder, runs a set of queries through the search engine,
 * and requires the same answers once the search database has been rewritten in the other byte
 * order. The queries are made from words found in the built tables, so they follow the generated
 * data. Each outcome is flattened to one string, and the strings of the two runs are matched by
 * position.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "shared/searchdb/records.h"
#include "viewer/search/evaluation.h"

using namespace orv::viewer::search;
namespace viewersample = orv::viewer::sample;
namespace fs = std::filesystem;

namespace {

struct Folder {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path path = fs::temp_directory_path() / ("orv_vsearch_sample_" + std::to_string(::getpid()));
    ~Folder() { fs::remove_all(path); }
};

std::string describe(const SearchOutcome& o)
{
    // Code 4, detail 0 and two hits, products 17 and 18 of range 3, give "4/0/2:3.17,3.18,", so a
    // changed order of hits or words also counts as a difference.
    std::string s = std::to_string(o.Code) + "/" + std::to_string(o.Detail) + "/" + std::to_string(o.Count) + ":";
    for (const WordNode& n : o.Words)
        s += n.Text + ",";
    for (const ItemHit& h : o.Items)
        s += std::to_string(h.RangeID) + "." + std::to_string(h.ProductID) + ",";
    return s;
}

// A generated catalogue built by the real search index build, searched in
// its own byte order and in the other.
TEST(GeneratedCatalogue, SearchesReadTheBuildAndTheOtherByteOrder)
{
    Folder folder;
    fs::remove_all(folder.path);
    const auto made = viewersample::makeSampleCatalogue(folder.path, {200, 7});
    auto db = OpenSearchDatabase(folder.path.string() + "/");
    ASSERT_TRUE(db);

    // The first search table's noun.
    const auto tables = db->readTable("tbltables.tbl");
    // One record is 59 bytes, so this also keeps the four-byte read at offset 4 inside the table.
    ASSERT_TRUE(tables && tables->size() >= 59);
    WordNode noun;
    noun.WordNum = db->byteOrder().int32At(tables->data() + 4);
    LookupWordNumber(*db, noun);
    ASSERT_GT(noun.Flags, 0);

    // Every class of the benchmark's mix: words, ranges of price, width and
    // years (each item has a price and a size, most a span of years).
    const std::string item = noun.Text;
    // A hex escape takes in every hex digit after it, so the literals are split between \xA3 and
    // the amount. Entries 5 to 8 are the range queries, checked below by index.
    std::vector<std::string> mix = {item, "all " + item, "every " + item, "refinelist " + item, item + " zzzq",
                                    "all " + item + " \xA3" "100 to \xA3" "1500",
                                    "all " + item + " width > 30 width < 200", "all " + item + " 1700-2020",
                                    "all " + item + " price < 1000"};
    // A component phrase: a component word of some table with a word of its own.
    const auto& order = db->byteOrder();
    // The break leaves only the record loop; the size test ends this one once the tenth query is
    // in.
    for (std::size_t t = 0; mix.size() < 10 && t < tables->size() / orv::searchdb::SearchTableEntry::Size; ++t) {
        const auto entry = orv::searchdb::decodeAt<orv::searchdb::SearchTableEntry>(*tables, t, order);
        const auto records = db->readTable(entry.fileName);
        ASSERT_TRUE(records);
        for (const auto& r : orv::searchdb::decodeAll<orv::searchdb::SearchTableRecord>(*records, order))
            if (r.headWord != entry.nounWordNum && r.word != r.headWord) {
                WordNode table, part, own;
                table.WordNum = entry.nounWordNum;
                part.WordNum = r.headWord;
                own.WordNum = r.word;
                for (WordNode* w : {&table, &part, &own})
                    LookupWordNumber(*db, *w);
                mix.push_back("all " + table.Text + " with " + part.Text + " " + own.Text);
                break;
            }
    }
    ASSERT_EQ(mix.size(), 10u);
    for (std::size_t i = 5; i < 10; ++i) {
        SearchOutcome ranged;
        RunKeywordSearch(*db, mix[i], ranged);
        EXPECT_EQ(ranged.Code, 4) << mix[i];
        EXPECT_GT(ranged.Count, 0) << mix[i];
    }
    SearchOutcome first;
    RunKeywordSearch(*db, mix[0], first);
    EXPECT_EQ(first.Code, 2) << describe(first);
    // These follow-up queries are added after the checks by index, which rely on positions 5 to 9.
    for (const WordNode& n : first.Words)
        if (n.Text != SeparatorText && n.WordNum != 90 && n.WordNum != 91)
            mix.push_back("all " + n.Text + " " + noun.Text);

    SearchOutcome every;
    RunKeywordSearch(*db, "all every " + noun.Text, every);
    EXPECT_EQ(every.Code, 4);
    EXPECT_GT(every.Count, 0);

    std::vector<std::string> native;
    for (const std::string& q : mix) {
        SearchOutcome o;
        RunKeywordSearch(*db, q, o);
        native.push_back(describe(o));
    }
    // Closing here and opening again below makes the second run start from the rewritten files.
    CloseSearchDatabase(db);
    viewersample::rewriteInOtherByteOrder(made.searchDatabase);
    db = OpenSearchDatabase(folder.path.string() + "/");
    ASSERT_TRUE(db);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        SearchOutcome o;
        RunKeywordSearch(*db, mix[i], o);
        EXPECT_EQ(describe(o), native[i]) << mix[i];
    }
}

}  // namespace
