#include <gtest/gtest.h>

#include <unistd.h>

#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "viewer/search/evaluation.h"

using namespace orv::viewer::search;
namespace sample = orv::viewer::sample;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("orv_vsearch_sample_" + std::to_string(::getpid()));
    ~Folder() { fs::remove_all(path); }
};

std::string describe(const SearchOutcome& o)
{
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
    sample::makeSampleCatalogue(folder.path, {200, 7});
    auto db = OpenSearchDatabase(folder.path.string() + "/");
    ASSERT_TRUE(db);

    // The first search table's noun.
    const auto tables = db->readTable("tbltables.tbl");
    ASSERT_TRUE(tables && tables->size() >= 59);
    WordNode noun;
    noun.WordNum = db->byteOrder().int32At(tables->data() + 4);
    LookupWordNumber(*db, noun);
    ASSERT_GT(noun.Flags, 0);

    std::vector<std::string> mix = {noun.Text, "all " + noun.Text, "every " + noun.Text,
                                    "refinelist " + noun.Text, noun.Text + " zzzq"};
    SearchOutcome first;
    RunKeywordSearch(*db, mix[0], first);
    EXPECT_EQ(first.Code, 2) << describe(first);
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
    CloseSearchDatabase(db);
    sample::rewriteInOtherByteOrder(folder.path / "flatfiledb");
    db = OpenSearchDatabase(folder.path.string() + "/");
    ASSERT_TRUE(db);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        SearchOutcome o;
        RunKeywordSearch(*db, mix[i], o);
        EXPECT_EQ(describe(o), native[i]) << mix[i];
    }
}

}  // namespace
