// The Publish tab's sequence as the sample maker and the benchmarks run it:
// the questions of Build Keyword Tables asked in their order, a refusal or a
// No stopping it, and the two builds in their order giving a search
// database with its category tables.

#include "authoring/publishing/publishcatalogue.h"

#include <optional>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/publishrecord/publishrecord.h"

#include "authoring/core/appstate.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/childprocess.h"

namespace orv::publishing {
namespace {

constexpr const char* PublishedCatalogueFile = "C:\\Cat\\cat.mdb";

// Answers the questions as told and notes which were asked.
class ScriptedQuestions final : public KeywordBuildQuestions {
public:
    explicit ScriptedQuestions(bool yes = false) : yes_(yes) {}
    void noKeywordsApplied() override { asked.push_back("no keywords"); }
    void setWithoutRecordset() override { asked.push_back("set without list pages"); }
    bool buildWithoutRecordset() override
    {
        asked.push_back("build without list pages?");
        return yes_;
    }
    // Compared as a whole list, so an extra question or a different order fails as well as a
    // missing one.
    std::vector<std::string> asked;

private:
    bool yes_;
};

// Adds to the fixture's catalogue what both builds need: a category with a folder on disk, an
// item, and two keywords, one linked to the category and one to the item.
class PublishSequenceTest : public orv::testing::PublishingTest {
protected:
    PublishSequenceTest()
    {
        core::CatalogueState& c = core::appState().CurrentCatalogue;
        // PublishCatalogue takes no arguments and works from the application state, so the path
        // has to be set here.
        c.CatDbFullPath = PublishedCatalogueFile;
        addRow("tblKeyword", {{"WordID", 9001}, {"KeyWord", "Lamp"}, {"Flags", 2}, {"WordNum", 9001}});
        addRow("tblKeyword", {{"WordID", 9002}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 9002}});
        lamps = placedCategory("Lamps", "01", "#\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps");
        addRow("tblKeywordRange", {{"EntityID", lamps}, {"WordID", 9001}});
        addRow("tblKeywordDescribes", {{"EntityID", item(lamps, "L1")}, {"WordID", 9002}});
        // These globals outlive a single test, so each one starts by resetting them.
        core::globals().CurSeekmillState = 0;
        core::globals().CurSeekmillPubSetId = 0;
    }
    // The catalogue as the Publish tab holds it: exclusively.
    void holdExclusively()
    {
        // An exclusive open fails while another handle has the file open, so the fixture's own
        // handle is closed first.
        db.close();
        core::appState().CurrentCatalogue.CatDb =
            dao::Database::open(PublishedCatalogueFile, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        // The fixture's helpers go through db, so it has to follow the new handle.
        db = core::catDb();
    }
    std::int32_t lamps = 0;
};

TEST_F(PublishSequenceTest, KeywordBuildQuestionsInTheirOrder)
{
    paths::removeTree("C:\\Cat\\Searches");
    ::orv::testing::addRow(db, "tblPublishingSets", {{"PubSetId", 3}, {"SetName", "Trade"}, {"SeekmillState", 2}});
    struct Row {
        const char* what;
        bool keywords;
        bool listPages;  // Searches\Ranges\TopRanges.htm of the whole catalogue
        std::int32_t set;
        bool yes;
        std::vector<std::string> asked;
        bool go;
        std::int16_t stateAfter;  // CurSeekmillState
    };
    // The first row keeps state 2 because the refusal comes before any reset. With the list pages
    // gone, the state falls from 2 to 0 whichever answer is given. In the last row the pages of
    // the whole catalogue exist, yet set 3 is refused: it needs pages of its own, and the state of
    // 2 stored in its row does not replace them.
    const Row rows[] = {
        {"no keyword: refused before anything else", false, false, 0, true, {"no keywords"}, false, 2},
        {"no list pages: reset, then No", true, false, 0, false, {"build without list pages?"}, false, 0},
        {"no list pages: reset, then Yes", true, false, 0, true, {"build without list pages?"}, true, 0},
        {"list pages at state 1: no question", true, true, 0, false, {}, true, 1},
        {"a set without its list pages: refused", true, true, 3, true, {"set without list pages"}, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both link tables are emptied, since the constructor filled both. One category link,
        // added below, is enough for keywords to count as applied.
        deleteRows("SELECT * FROM tblKeywordDescribes");
        deleteRows("SELECT * FROM tblKeywordRange");
        if (r.keywords)
            addRow("tblKeywordRange", {{"EntityID", lamps}, {"WordID", 9001}});
        paths::removeTree("C:\\Cat\\Searches");
        if (r.listPages) {
            paths::createDirectories("C:\\Cat\\Searches\\Ranges");
            paths::writeFileAtomically("C:\\Cat\\Searches\\Ranges\\TopRanges.htm", "pages");
        }
        // State 1 goes with list pages alone and 2 with both builds done. Without the pages, 2 is
        // therefore out of date, which is what the reset has to notice.
        const std::int16_t before = r.listPages ? 1 : 2;
        // The state is kept in the database and in a global; both are set so that they agree
        // before the call.
        schema::Params(db).write(schema::params::SeekmillState, before);
        core::globals().CurSeekmillState = before;
        ScriptedQuestions ask(r.yes);
        EXPECT_EQ(ConfirmKeywordSearchBuild(db, r.set, ask), r.go);
        EXPECT_EQ(ask.asked, r.asked);
        EXPECT_EQ(core::globals().CurSeekmillState, r.stateAfter);
    }
}

TEST_F(PublishSequenceTest, BothBuildsInTheirOrderGiveTheCategoryTables)
{
    holdExclusively();
    const PublishResult result = PublishCatalogue();
    ASSERT_TRUE(result.published) << result.failure;
    EXPECT_TRUE(exists("Searches\\Ranges\\TopRanges.htm"));
    for (const char* file : {"tblkeyword.tbl", "tblrangetableforkwdsearch.tbl", "rangedirmap.tbl"})
        EXPECT_TRUE(exists(std::string("FlatFileDb\\") + file)) << file;
    // Both builds raise the state to 2, in the global and in the stored parameter alike.
    EXPECT_EQ(core::globals().CurSeekmillState, 2);
    EXPECT_EQ(schema::Params(core::catDb()).read(schema::params::SeekmillState), 2);
    // The catalogue was held exclusively before the call and must be again afterwards, even though
    // the sequence opens it anew on the way.
    EXPECT_TRUE(core::catDb().exclusive());

    // Each folder's record lists every other file of it with its bytes'
    // digest, and the search database's names the list pages beside it.
    namespace pr = publishrecord;
    // The record reader takes paths of the host system, so the catalogue's drive path is converted
    // first.
    const pr::FolderRecord lists = pr::ReadFolderRecord(paths::toNative("C:\\Cat\\Searches"));
    const pr::FolderRecord search = pr::ReadFolderRecord(paths::toNative("C:\\Cat\\FlatFileDb"));
    ASSERT_EQ(lists.state, pr::FolderRecord::State::Whole);
    ASSERT_EQ(search.state, pr::FolderRecord::State::Whole);
    // The search database's record carries the id of the list pages it was built with, which ties
    // the two folders together.
    EXPECT_EQ(search.record.lists, lists.record.id);
    EXPECT_EQ(pr::CompanionFault(search, lists, "FlatFileDb", "Searches"), "");
    for (const pr::FolderRecord* folder : {&lists, &search}) {
        const std::filesystem::path dir = std::filesystem::path(folder->path).parent_path();
        std::size_t files = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            // The record cannot hold a digest of itself, so it is left out of the comparison and
            // of the count.
            if (!e.is_regular_file() || e.path().filename() == pr::RecordName)
                continue;
            ++files;
            // Entries are looked up by a path relative to the folder with forward slashes, such as
            // "Ranges/TopRanges.htm".
            const std::string relative = e.path().lexically_relative(dir).generic_string();
            const std::optional<pr::Entry> entry = folder->record.find(relative);
            ASSERT_TRUE(entry) << relative;
            EXPECT_EQ(entry->digest, pr::DigestOf(paths::readFile(paths::fromNative(e.path().string()))))
                << relative;
        }
        // The loop shows that each file on disk has an entry; equal counts show that the record
        // names no file that is absent.
        EXPECT_EQ(files, folder->record.fileCount()) << dir;
        // Guards against an almost empty folder passing the checks above.
        EXPECT_GT(files, 2u) << dir;
    }
}

TEST_F(PublishSequenceTest, ARefusalStopsTheSequence)
{
    deleteRows("SELECT * FROM tblKeywordDescribes");
    deleteRows("SELECT * FROM tblKeywordRange");
    holdExclusively();
    // The list pages are built before the keyword check runs, so the refusal leaves them in place
    // with state 1, and the search folder is not even created.
    const PublishResult result = PublishCatalogue();
    EXPECT_FALSE(result.published);
    EXPECT_NE(result.failure.find(NoKeywordsMessage), std::string::npos) << result.failure;
    EXPECT_TRUE(exists("Searches\\Ranges\\TopRanges.htm")) << "the list pages come first";
    EXPECT_FALSE(exists("FlatFileDb"));
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
}

// Another program has the catalogue open when the keyword build opens it
// exclusively: the failure says which.
TEST_F(PublishSequenceTest, AnotherProgramWithTheCatalogueOpenIsNamed)
{
    // The other program shares nothing of this one's: the catalogue is
    // closed here while it starts.
    db.close();
    // The child opens the catalogue before it reports its process id, so once the id arrives the
    // file is known to be held. It then waits in receive, which keeps its handle open until the
    // parent sends something.
    orv::testing::Child holder([](orv::testing::Child& self) {
        dao::Database other = dao::Database::open(PublishedCatalogueFile, {}, dao::defaultConnect());
        self.report(static_cast<int>(::getpid()));
        self.receive();
    });
    const int pid = holder.receive();
    ASSERT_GT(pid, 0);
    // Opened shared, because an exclusive open would already fail here with the child holding the
    // file.
    db = dao::Database::open(PublishedCatalogueFile, {}, dao::defaultConnect());
    core::appState().CurrentCatalogue.CatDb = db;
    const PublishResult result = PublishCatalogue();
    EXPECT_FALSE(result.published);
    const std::string why = std::string("The database '") + PublishedCatalogueFile +
                            "' cannot be opened exclusively: ";
    // The message is checked in two parts, since the program name standing between them depends on
    // how the test is run.
    const std::string who = " (process " + std::to_string(pid) + ") has it open.";
    EXPECT_NE(result.failure.find("Failed to open Database: " + why), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find(who), std::string::npos) << result.failure;
    EXPECT_FALSE(exists("FlatFileDb\\tblkeyword.tbl"));
    // Lets the child return from receive and end, which closes its handle.
    holder.send(0);
}

}  // namespace
}  // namespace orv::publishing
