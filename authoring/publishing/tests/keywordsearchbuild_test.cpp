// The keyword search build with the search-index builder control loaded from
// its shared library, as ovmaker loads it, and killed builds in a second
// process.

#include "authoring/publishing/keywordsearchbuild.h"

#include <map>

#include <QLibrary>
#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/publishing/recordsetbuild.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"
#include "platform/testsupport/childprocess.h"
#include "seekmill/dispatch.h"
#include "seekmill/registration.h"

namespace orv::publishing {
namespace {

constexpr const char* CatalogueFile = "C:\\Cat\\cat.mdb";

// The window's part: the status line, and the catalogue closed and opened
// again exclusively around the control's build. `pause` runs each time the
// build asks for the error state (before each category table and after).
class Host final : public KeywordBuildHost {
public:
    StatusBox& status() override { return line; }
    bool inErrorState() override
    {
        // Counted before pause runs, so the first call passes 1 and the second 2.
        ++asked;
        if (pause)
            pause(asked);
        // The error state is nothing but the colour of the status line: once something sets
        // ErrorStateColour, the next question is answered with true.
        return line.backColour == ErrorStateColour;
    }
    void closeCatalogue() override { core::catDb().close(); }
    void reopenCatalogue() override
    {
        // The first flag asks for exclusive use, so this fails while another process has the file
        // open, which ARefusedReopenStopsBeforeTheTables relies on.
        core::appState().CurrentCatalogue.CatDb = dao::Database::open(CatalogueFile, true, false, dao::defaultConnect());
    }

    StatusLine line;
    int asked = 0;
    std::function<void(int)> pause;
};

class KeywordSearchBuild : public orv::testing::PublishingTest {
protected:
    KeywordSearchBuild()
    {
        // EXPECT is used throughout because googletest's ASSERT macros cannot be used in a
        // constructor. The library registers its control here, after which build() can load it by
        // its ProgId.
        QLibrary library(QString::fromUtf8(SEEKMILL_LIBRARY));
        EXPECT_TRUE(library.load()) << library.errorString().toStdString();
        const auto registerServer = reinterpret_cast<std::uint32_t (*)()>(library.resolve("DllRegisterServer"));
        EXPECT_EQ(registerServer(), seekmill::SelfRegOk);
        core::appState().CurrentCatalogue.CatDbFullPath = CatalogueFile;

        // One word for a category and one for an item: "Lamp" is tied to the category through
        // tblKeywordRange, "hall" to the item through tblKeywordDescribes.
        addRow("tblKeyword", {{"WordID", 9001}, {"KeyWord", "Lamp"}, {"Flags", 2}, {"WordNum", 9001}});
        addRow("tblKeyword", {{"WordID", 9002}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 9002}});
        const std::int32_t lamps = placedCategory("Lamps", "01", "#\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps");
        addRow("tblKeywordRange", {{"EntityID", lamps}, {"WordID", 9001}});
        addRow("tblKeywordDescribes", {{"EntityID", item(lamps, "L1")}, {"WordID", 9002}});
        InternetFileBuilder recordset;
        BuildPublishingRecordset(recordset, db, status, 0);
        EXPECT_EQ(status.text, "Finished Building Internet Database");
        // The tests start from state 1. A complete build takes it to 2; a stopped or killed one
        // leaves it.
        core::globals().CurSeekmillState = 1;
    }

    // Runs a build with the control loaded from its library.
    KeywordBuildResult build(Host& host)
    {
        std::string why;
        auto loaded = seekmill::loadControl(seekmill::identity::ProgId, &why);
        EXPECT_TRUE(loaded) << why;
        // The control reports errors as events. The sink turns them into the status line's text
        // and colour, which Host::inErrorState() reads, so an error inside the control reaches the
        // build as an error state.
        seekmill::DispatchEventSink sink([&](int id, std::span<const seekmill::DispatchValue> args) {
            if (id == seekmill::dispid::ReportError) {
                host.line.text = std::get<std::string>(args[0]);
                host.line.backColour = ErrorStateColour;
            }
        });
        loaded->control().Advise(&sink);
        return RunKeywordSearchBuild(loaded->control(), host, 0);
    }

    // Every file of the search database with its bytes.
    std::map<std::string, std::string> searchDatabase()
    {
        // Names and contents together: comparing two of these maps shows a file added, lost or
        // changed by a single byte.
        std::map<std::string, std::string> files;
        for (const std::string& name : paths::listDirectory("C:\\Cat\\FlatFileDb"))
            files[name] = paths::readFile("C:\\Cat\\FlatFileDb\\" + name);
        return files;
    }
};

TEST_F(KeywordSearchBuild, CleanBuildExchangesTheSearchDatabaseAndStepsTheState)
{
    Host host;
    const KeywordBuildResult result = build(host);
    EXPECT_EQ(result.end, KeywordBuildEnd::Complete) << host.line.text << result.description;
    EXPECT_EQ(host.line.text, "Build Keyword searches complete");
    const auto files = searchDatabase();
    EXPECT_TRUE(files.contains("tblkeyword.tbl"));
    EXPECT_TRUE(files.contains("tblrangetableforkwdsearch.tbl"));
    EXPECT_TRUE(files.contains("rangedirmap.tbl"));
    // An unfinished search database stands in the .building folder, which must be gone once the
    // exchange is done.
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb.building"));
    // The state is kept twice, in the globals and in the catalogue's parameters, and both must
    // step.
    EXPECT_EQ(core::globals().CurSeekmillState, 2);
    EXPECT_EQ(schema::Params(core::catDb()).read(schema::params::SeekmillState), 2);
    EXPECT_TRUE(core::catDb().exclusive());
}

TEST_F(KeywordSearchBuild, AFailedCategoryFolderTableStopsTheStateStep)
{
    {
        Host first;
        ASSERT_EQ(build(first).end, KeywordBuildEnd::Complete) << first.line.text;
    }
    const auto previous = searchDatabase();
    core::globals().CurSeekmillState = 1;
    schema::Params(core::catDb()).write(schema::params::SeekmillState, 1);
    // A category without a folder row: rangedirmap.tbl cannot be written.
    db = core::catDb();
    // db was renewed just above because the build had closed and reopened the catalogue.
    // category() adds its row without the location that placedCategory() would give it.
    category("Shades", "02");

    Host host;
    EXPECT_EQ(build(host).end, KeywordBuildEnd::Stopped);
    EXPECT_EQ(host.line.backColour, ErrorStateColour);
    EXPECT_NE(host.line.text, "Build Keyword searches complete");
    // The category tables come after the control's own work, yet the previous files are unchanged
    // byte for byte: new files do not replace them until those tables have succeeded.
    EXPECT_EQ(searchDatabase(), previous);
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb.building"));
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
    EXPECT_EQ(schema::Params(core::catDb()).read(schema::params::SeekmillState), 1);
}

TEST_F(KeywordSearchBuild, AKilledBuildLeavesThePreviousSearchDatabase)
{
    {
        Host first;
        ASSERT_EQ(build(first).end, KeywordBuildEnd::Complete) << first.line.text;
    }
    const auto previous = searchDatabase();
    ASSERT_FALSE(previous.empty());
    core::globals().CurSeekmillState = 1;
    schema::Params(core::catDb()).write(schema::params::SeekmillState, 1);

    struct Row {
        const char* what;
        bool inControl;  // killed while the control builds, else between the two tables
    };
    // The second case also starts with whatever the first killed build left behind.
    for (const Row r : {Row{"during the control's build", true}, Row{"between the category tables", false}}) {
        SCOPED_TRACE(r.what);
        // Nothing of this process may hold the catalogue in the child.
        core::catDb().close();
        db.close();
        // The lambda runs in the second process and opens the catalogue for itself. At the chosen
        // point it reports 1 and then waits in receive() for a message that the test never sends,
        // so the kill falls at a known place.
        orv::testing::Child builder([&](orv::testing::Child& self) {
            core::appState().CurrentCatalogue.CatDb =
                dao::Database::open(CatalogueFile, true, false, dao::defaultConnect());
            Host host;
            std::string why;
            auto loaded = seekmill::loadControl(seekmill::identity::ProgId, &why);
            seekmill::DispatchEventSink sink([&](int id, std::span<const seekmill::DispatchValue> args) {
                if (r.inControl && id == seekmill::dispid::ReportStringOne &&
                    std::get<std::string>(args[0]) == "Building Item Search Tables") {
                    self.report(1);
                    self.receive();
                }
            });
            loaded->control().Advise(&sink);
            host.pause = [&](int asked) {
                // The first question comes before the first category table and the second before
                // the next one, so 2 falls between them.
                if (!r.inControl && asked == 2) {
                    self.report(1);
                    self.receive();
                }
            };
            RunKeywordSearchBuild(loaded->control(), host, 0);
            // Reached if the build ran past the chosen point; the 2 then fails the check for 1
            // below.
            self.report(2);
        });
        ASSERT_EQ(builder.receive(), 1);
        builder.kill();

        EXPECT_EQ(searchDatabase(), previous);
        db = dao::Database::open(CatalogueFile, false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = db;
        // Read from the reopened catalogue, because the globals of this process know nothing of
        // what the child did.
        EXPECT_EQ(schema::Params(db).read(schema::params::SeekmillState), 1);
    }

    // The next build removes what the killed one left and succeeds.
    Host next;
    EXPECT_EQ(build(next).end, KeywordBuildEnd::Complete) << next.line.text;
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb.building"));
    EXPECT_EQ(core::globals().CurSeekmillState, 2);
}

TEST_F(KeywordSearchBuild, ARefusedReopenStopsBeforeTheTables)
{
    // The other process waits to be told, opens the catalogue shared and says so. It holds the
    // file until the second receive() returns, as shared lives to the end of the lambda.
    orv::testing::Child other([](orv::testing::Child& self) {
        self.receive();
        dao::Database shared = dao::Database::open(CatalogueFile, false, false, dao::defaultConnect());
        self.report(1);
        self.receive();
    });
    Host refused;
    // The other user opens the catalogue after the control has closed it.
    struct Late final : KeywordBuildHost {
        Host& inner;
        orv::testing::Child& other;
        Late(Host& h, orv::testing::Child& o) : inner(h), other(o) {}
        StatusBox& status() override { return inner.status(); }
        bool inErrorState() override { return inner.inErrorState(); }
        void closeCatalogue() override { inner.closeCatalogue(); }
        void reopenCatalogue() override
        {
            // This runs between the close and the reopen. Waiting for the reply makes sure the
            // other process has the file open before the exclusive open is tried; without it the
            // two would race.
            other.send(0);
            EXPECT_EQ(other.receive(), 1);
            inner.reopenCatalogue();
        }
    } late(refused, other);
    std::string why;
    auto loaded = seekmill::loadControl(seekmill::identity::ProgId, &why);
    ASSERT_TRUE(loaded) << why;
    const KeywordBuildResult result = RunKeywordSearchBuild(loaded->control(), late, 0);
    EXPECT_EQ(result.end, KeywordBuildEnd::ReopenRefused);
    EXPECT_EQ(result.number, dao::errc::ExclusiveOpenRefused);
    // No earlier build ran in this test, so the missing table file shows that nothing was
    // exchanged.
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb\\tblkeyword.tbl"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb.building"));
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
    // Lets the other process leave its second receive() and finish.
    other.send(0);
}

}  // namespace
}  // namespace orv::publishing
