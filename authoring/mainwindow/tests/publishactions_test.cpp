// The Publish tab's actions on the real window: the keyword search build
// through Seekmill1 (the control's shared library registered in the test's
// settings and loaded as ovmaker loads it), the master searches under the
// master keyword lock, and the CD release panel.

#include <map>
#include <memory>
#include <unistd.h>

#include <QComboBox>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/core/appstate.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/keywordlock.h"
#include "authoring/core/mastersearches.h"
#include "authoring/items/directorylist.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/seekmillhost.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "seekmill/registration.h"

namespace orv::mainwindow::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Deletes every row of a table.
void deleteRows(dao::Database& db, const std::string& table)
{
    // A deleted record stays the current one until the recordset moves, so moveNext() is needed
    // after each deletion.
    for (dao::Recordset rs = db.openRecordset(table); !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

// The control's library with its registration entry points.
struct ControlLibrary {
    QLibrary library{QString::fromUtf8(SEEKMILL_LIBRARY)};
    std::uint32_t call(const char* entry)
    {
        // Calling load() on a library that is already loaded just returns true, so every call can
        // begin with it.
        EXPECT_TRUE(library.load()) << library.errorString().toStdString();
        // The entry must name an exported function that takes no arguments and returns a 32-bit
        // status; the cast cannot check this.
        return reinterpret_cast<std::uint32_t (*)()>(library.resolve(entry))();
    }
};

// The catalogue "Kitchen World" with one category and one item, a noun on
// the category and an area word on the item, its Publishing Recordset built
// (state 1), the window on its Publish tab.
class PublishActionsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The build finds the control through this registration. Without it a build ends in a
        // message and makes nothing, so a failure here ends the set-up.
        ASSERT_EQ(control.call("DllRegisterServer"), seekmill::SelfRegOk);
        kitchens = add("Kitchens");
        paths::createDirectory("C:\\Cat\\Kitchens");
        item = addItem(kitchens.id);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(item)});
        // edit() opens the row for changes and update() stores them. The recordset is then closed,
        // so that it does not linger on a handle that build() closes later.
        rs.edit();
        rs.setField("PartNo", "K1");
        rs.setField("DbName", "K1");
        rs.setField("Kind", 2000);
        rs.update();
        rs.close();
        addRow("tblKeyword", {{"WordID", 9001}, {"KeyWord", "Worktop"}, {"Flags", 2}, {"WordNum", 9001}});
        addRow("tblKeyword", {{"WordID", 9002}, {"KeyWord", "Scullery"}, {"Flags", 1}, {"WordNum", 9002}});
        // This row supplies the noun. When a test deletes it, the build stops with "No Nouns
        // found".
        addRow("tblKeywordRange", {{"EntityID", kitchens.id}, {"WordID", 9001}});
        addRow("tblKeywordDescribes", {{"EntityID", item}, {"WordID", 9002}});
    }

    // The first step of nearly every test: it builds the Publishing Recordset and so brings the
    // state to 1, from which the keyword build starts.
    Frm_Select_a_Range& withRecordset()
    {
        Frm_Select_a_Range& w = onPublishTab();
        w.cmdIbuild->click();
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(text1(), "Finished Building Internet Database");
        EXPECT_EQ(core::globals().CurSeekmillState, 1);
        return w;
    }
    // Presses "Build Keyword Tables" with the test's own handle closed (the
    // control opens the catalogue exclusively), then opens it again.
    void build(Frm_Select_a_Range& w)
    {
        db.close();
        w.cmdBuild->click();
        // db is a new handle from here on, so recordsets taken from the old one must not be used
        // after build().
        db = dao::Database::open(DatabasePath, false, false, dao::defaultConnect());
    }
    std::string text1() { return window().Text1->text().toStdString(); }
    // A failure shows in the colour of the status line as well as in its text, so tests check the
    // two separately.
    bool red() { return backColour(*window().Text1) == publishing::ErrorStateColour; }
    // Maps each file name to its whole content, so that comparing two results finds added, missing
    // and changed files alike.
    Files folder(const std::string& path)
    {
        Files files;
        for (const std::string& name : paths::listDirectory(path))
            files[name] = paths::readFile(path + "\\" + name);
        return files;
    }
    // The state the window must return to whether an action succeeded or failed: building,
    // changing tabs and leaving are possible again, and the catalogue handle is open.
    void expectUsable(Frm_Select_a_Range& w)
    {
        EXPECT_FALSE(w.cmdBuild->isHidden());
        EXPECT_TRUE(w.cmdBuild->isEnabled());
        EXPECT_TRUE(w.TabStrip2->isEnabled());
        EXPECT_TRUE(w.ExitAllowed);
        EXPECT_TRUE(catDb().isOpen());
    }

    ControlLibrary control;
    Added kitchens;
    std::int32_t item = 0;
};

TEST_F(PublishActionsTest, OnlyComponentOrMaterialKeywordsAreNoKeywords)
{
    // Both links made in SetUp() are removed, and the word is then tied to a component and a
    // material only. Such links do not count as applied keywords, so the build must not start.
    deleteRows(db, "tblKeywordRange");
    deleteRows(db, "tblKeywordDescribes");
    addRow("tblComponentKeywords", {{"EntityID", kitchens.id}, {"ComponentID", 1}, {"WordID", 9001}});
    addRow("tblMaterialKwds", {{"EntityID", 1}, {"WordID", 9001}});
    Frm_Select_a_Range& w = withRecordset();
    prompter.answerMessage(ui::Answer::OK);
    build(w);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "No keywords applied");
    EXPECT_EQ(prompter.lastMessage().title, "Build keywords");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    // Nothing was made: the folder does not exist, and the status line still shows the text of the
    // recordset build.
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb"));
    EXPECT_EQ(text1(), "Finished Building Internet Database");
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
}

TEST_F(PublishActionsTest, CleanBuildsOfTheWholeCatalogueAndOfASet)
{
    Frm_Select_a_Range& w = withRecordset();
    struct Row {
        const char* what;
        std::int16_t before;
        std::int16_t after;
    };
    // A clean build raises state 1 to 2, but it must not lower state 3 to 2.
    for (const Row r : {Row{"state 1 becomes 2", 1, 2}, Row{"state 3 stays", 3, 3}}) {
        SCOPED_TRACE(r.what);
        // The stored state and its copy in the globals are set together, so that both agree at the
        // start of the build.
        schema::Params(catDb()).write(schema::params::SeekmillState, r.before);
        core::globals().CurSeekmillState = r.before;
        build(w);
        EXPECT_EQ(text1(), "Build Keyword searches complete");
        EXPECT_FALSE(red());
        for (const char* file : {"tblkeyword.tbl", "tblrangetableforkwdsearch.tbl", "rangedirmap.tbl"})
            EXPECT_TRUE(paths::isFile(std::string("C:\\Cat\\FlatFileDb\\") + file)) << file;
        EXPECT_EQ(seekmillState(), r.after);
        EXPECT_EQ(core::globals().CurSeekmillState, r.after);
        expectUsable(w);
        // The window gave the catalogue up for the control's own exclusive open. As the Publish
        // tab is still selected, it must have taken it back exclusively.
        EXPECT_TRUE(catDb().exclusive());
    }
    orv::testing::expectReadable(w, "keyword build complete");
    // With ORV_SHOTS set in the environment a picture of the window is saved for a person to look
    // at; no check depends on it.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/pub34_build_complete.png");

    // A set whose list pages exist but whose stored state is 0: it builds,
    // the stored state stays 0 and the current state is 1.
    ::orv::testing::addRow(catDb(), "tblPublishingSets", {{"PubSetId", 3}, {"SetName", "Trade"}, {"SeekmillState", 0}});
    paths::createDirectories("C:\\Cat\\Searches3\\Ranges");
    paths::writeFileAtomically("C:\\Cat\\Searches3\\Ranges\\TopRanges.htm", "pages");
    // Leaving the tab and coming back fills the list of sets again, so the new set appears at
    // index 1, after the entry for the whole catalogue.
    w.TabStrip2->selectTab(1);
    w.TabStrip2->selectTab(3);
    w.cmbPublishSet->setCurrentIndex(1);
    // Choosing the set replaces the whole catalogue's state, 3 after the second row above, with
    // the set's own stored 0.
    EXPECT_EQ(core::globals().CurSeekmillState, 0);
    prompter.answerMessage(ui::Answer::OK);  // the list pages were built for the whole catalogue
    build(w);
    EXPECT_EQ(text1(), "Build Keyword searches complete");
    // A set is built into a folder of its own, with the set's id at the end of the name: set 3
    // gives FlatFileDb3.
    EXPECT_TRUE(paths::isFile("C:\\Cat\\FlatFileDb3\\tblkeyword.tbl"));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\FlatFileDb3\\rangedirmap.tbl"));
    EXPECT_EQ(field("SELECT * FROM tblPublishingSets WHERE PubSetId = 3", {}, "SeekmillState"), "0");
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
    // Zero here means that no question came up for which the test had not scripted an answer.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(PublishActionsTest, AFailedBuildLeavesThePreviousSearchDatabase)
{
    Frm_Select_a_Range& w = withRecordset();
    build(w);
    ASSERT_EQ(text1(), "Build Keyword searches complete");
    // This copy of a good build is what both failures below are measured against.
    const Files previous = folder("C:\\Cat\\FlatFileDb");
    // The state goes back to 1, so that a failed build which still wrote 2 would be noticed.
    schema::Params(catDb()).write(schema::params::SeekmillState, 1);
    core::globals().CurSeekmillState = 1;

    // Without nouns the control stops with its error.
    deleteRows(catDb(), "tblKeywordRange");
    build(w);
    EXPECT_EQ(text1(), "No Nouns found, Add keywords to items");
    EXPECT_TRUE(red());
    EXPECT_EQ(folder("C:\\Cat\\FlatFileDb"), previous);
    // No half-made folder may stay beside the old search database.
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb.building"));
    EXPECT_EQ(seekmillState(), 1);
    expectUsable(w);
    orv::testing::expectReadable(w, "keyword build failed");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/pub34_build_failed.png");

    // Another user opens the catalogue between the control's build and the
    // window's re-open: the catalogue is worked on shared, on the
    // Categories tab, and nothing after the build runs.
    ::orv::testing::addRow(catDb(), "tblKeywordRange", {{"EntityID", kitchens.id}, {"WordID", 9001}});
    // Declared outside the hook so that the second user still holds the database when the checks
    // run. The hook fills it by reference, so it also has to outlive build().
    std::unique_ptr<OtherUser> other;
    w.BeforeCatalogueReopen = [&] { other = std::make_unique<OtherUser>(otherUserPath(temp, "Cat/manufact.mdb")); };
    build(w);
    ASSERT_TRUE(other && other->holds());
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_FALSE(catDb().exclusive());
    EXPECT_EQ(folder("C:\\Cat\\FlatFileDb"), previous);
    // The state stays 1 because raising it to 2 comes after the re-open, which did not get
    // exclusive use.
    EXPECT_EQ(seekmillState(), 1);
    expectUsable(w);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The document and download checks keep their walk's recordset (here
// with nothing to walk) on the catalogue handle the build closes: the build
// runs all the same.
TEST_F(PublishActionsTest, TheBuildRunsAfterTheDocumentAndDownloadChecks)
{
    Frm_Select_a_Range& w = withRecordset();
    // If a check's recordset kept the file open, the control's exclusive open would be refused and
    // the status line would turn red; the two expectations rule that out.
    for (QPushButton* check : {w.cmdCheckDocuments, w.cmdCheckDownloads}) {
        SCOPED_TRACE(check->objectName().toStdString());
        check->click();
        settle();
        build(w);
        EXPECT_EQ(text1(), "Build Keyword searches complete");
        EXPECT_FALSE(red());
    }
}

// A handle of this program left open on the catalogue keeps the control
// out: the red status line says so, whole in its tip.
TEST_F(PublishActionsTest, ABuildRefusedByAHandleOfThisProgramNamesIt)
{
    Frm_Select_a_Range& w = withRecordset();
    w.cmdBuild->click();  // the test's own handle stays open
    EXPECT_TRUE(red());
    const std::string shown = text1();
    // rfind() with position 0 can match only at the start, so this tests how the text begins.
    EXPECT_EQ(shown.rfind("Failed to open Database: The database 'C:\\Cat\\manufact.mdb' cannot be opened exclusively: "
                          "this program (", 0),
              0u)
        << shown;
    // The handle in the way belongs to the test itself, so its own process number is the one
    // expected.
    EXPECT_NE(shown.find(", process " + std::to_string(::getpid()) + ") has it open."), std::string::npos) << shown;
    EXPECT_EQ(w.Text1->toolTip().toStdString(), shown);
    // The message is longer than the box. With the cursor at 0 its beginning stays in view, and
    // the tip carries the whole text.
    EXPECT_EQ(w.Text1->cursorPosition(), 0);
    expectUsable(w);
    orv::testing::expectReadable(w, "build refused by a handle of this program");

    // build() closes the handle that was in the way, so the same button now succeeds, and the tip
    // of the earlier failure must be gone.
    build(w);
    EXPECT_EQ(text1(), "Build Keyword searches complete");
    EXPECT_TRUE(w.Text1->toolTip().isEmpty());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(PublishActionsTest, AControlThatCannotBeLoadedBuildsNothing)
{
    Frm_Select_a_Range& w = withRecordset();
    // Unregistered only after the recordset is built, so that loading the control is the step that
    // fails.
    ASSERT_EQ(control.call("DllUnregisterServer"), seekmill::SelfRegOk);
    prompter.answerMessage(ui::Answer::OK);
    build(w);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    // Only the control's registered name is looked for; the rest of the wording is left open.
    EXPECT_NE(prompter.lastMessage().text.find("SEEKMILL.SeekmillCtrl.1"), std::string::npos);
    EXPECT_FALSE(paths::exists("C:\\Cat\\FlatFileDb"));
    expectUsable(w);
}

// The master catalogue lies in the catalogue's folder (C:\Cat); its lock
// table is kept in a database of its own here, so that another process can
// hold the lock while the Publish tab has the catalogue to itself. The
// catalogue is number 5 in the master list.
class MasterSearchesTest : public PublishActionsTest {
protected:
    // Kept in one constant because the fixture and the child process must open the same file.
    static constexpr const char* LockDatabase = "C:\\Cat\\locks.mdb";
    void SetUp() override
    {
        PublishActionsTest::SetUp();
        // The same 5 is what TestManuInSearches() is asked for and what starts the catalogue's
        // line in manulist.htm.
        core::appState().CurrentCatalogue.CatManufacturerID = 5;
        // The handle from the base set-up is closed before the new lock database takes its place.
        core::appState().MasterDb.close();
        core::appState().MasterDb = dao::Database::create(LockDatabase, dao::defaultConnect());
    }
    // Gives a test a finished search database, without which a copy to the master is refused.
    Frm_Select_a_Range& built()
    {
        Frm_Select_a_Range& w = withRecordset();
        build(w);
        EXPECT_EQ(text1(), "Build Keyword searches complete");
        return w;
    }
};

TEST_F(MasterSearchesTest, CopyNeedsASearchDatabaseAndTheLock)
{
    Frm_Select_a_Range& w = withRecordset();
    prompter.answerMessage(ui::Answer::OK);
    // The handler is called directly, so the test does not depend on whether the button is
    // enabled.
    w.cmdMasterCopy_Click();
    EXPECT_EQ(prompter.lastMessage().text,
              "No keyword searches to copy\r\nBuild keyword searches before copying to master");
    EXPECT_EQ(prompter.lastMessage().title, "Copy keywords");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Information);
    // With a search database in place, the next copy gets past the first check and reaches the
    // lock.
    build(w);

    // Another user holds the master keyword lock: nothing changes.
    paths::writeFileAtomically("C:\\Cat\\manulist.htm", "the list before");
    // The lock has to belong to another process, so a child takes it: it makes sure of the lock
    // table and of the row with Key 1, and then holds that row in edit.
    orv::testing::Child holder([](orv::testing::Child& self) {
        dao::Database master = dao::Database::open(LockDatabase, false, false, dao::defaultConnect());
        // The table may exist already; the error from creating it again is ignored on purpose.
        try {
            master.execute(schema::createText(schema::Table::tblKeyWordUpdateLock));
        } catch (const dao::Error&) {
        }
        dao::Recordset rs = master.openRecordset("SELECT * FROM tblKeyWordUpdateLock where Key = 1");
        if (rs.eof()) {
            rs.addNew();
            rs.setField("Key", 1);
            rs.update();
            // After an added row is stored, the recordset does not stand on it, so the row is read
            // again before edit() can lock it.
            rs = master.openRecordset("SELECT * FROM tblKeyWordUpdateLock where Key = 1");
        }
        rs.edit();
        // The report tells the parent that the lock is held. receive() then blocks, which keeps
        // the edit open until the parent sends something.
        self.report(1);
        self.receive();
    });
    // Waiting for the report prevents a race in which the copy could run before the child has the
    // lock.
    ASSERT_EQ(holder.receive(), 1);
    prompter.answerMessage(ui::Answer::OK);
    w.cmdMasterCopy_Click();
    EXPECT_EQ(prompter.lastMessage().text,
              "Someone else is updating  the master keyword searches\r\nTry again latter");
    EXPECT_EQ(prompter.lastMessage().title, "Update master keywords");
    EXPECT_EQ(paths::readFile("C:\\Cat\\manulist.htm"), "the list before");
    // The old list and the absent _all_ folder show that the lock is tried before anything is
    // written.
    EXPECT_FALSE(paths::exists("C:\\Cat\\_all_"));
    // Releases the child from receive(), and its hold on the row ends with it.
    holder.send(0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(MasterSearchesTest, CopyTestAndDeleteThroughTheControl)
{
    Frm_Select_a_Range& w = built();
    // System Settings, further down, asks whichever control is registered here, so it must be the
    // one in this window.
    EXPECT_EQ(&core::masterSearchesControl(), &w.Seekmill1());
    EXPECT_FALSE(w.TestManuInSearches(5));

    w.cmdMasterCopy_Click();
    EXPECT_FALSE(red()) << text1();
    EXPECT_TRUE(w.TestManuInSearches(5));
    // Number 6 was never copied; the answer false shows that the number is compared and not merely
    // that some list exists.
    EXPECT_FALSE(w.TestManuInSearches(6));
    const std::string list = paths::readFile("C:\\Cat\\manulist.htm");
    EXPECT_NE(list.find("5,\"Kitchen World\",Cat"), std::string::npos) << list;
    EXPECT_TRUE(w.cmdMasterCopy->isEnabled());

    // System Settings asks the control, and deletes nothing.
    core::FrmSystemUtils settings;
    prompter.answerMessage(ui::Answer::OK);
    settings.cmdDeleteCatalogue_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Delete catalogue from searches first - in Publish form");
    EXPECT_EQ(prompter.lastMessage().title, "Delete a catalogue");

    prompter.answerMessage(ui::Answer::Yes);
    w.CmdDelCatFromKwds_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Delete this catalogue from searches");
    EXPECT_FALSE(w.TestManuInSearches(5));
    EXPECT_EQ(paths::readFile("C:\\Cat\\manulist.htm").find("Kitchen World"), std::string::npos);
    EXPECT_TRUE(w.cmdBuild->isEnabled());
    // Not in the searches: nothing is asked.
    const std::size_t asked = prompter.messages().size();
    w.CmdDelCatFromKwds_Click();
    // Counting is needed here: lastMessage() would still return the earlier question and could not
    // show that nothing new was asked.
    EXPECT_EQ(prompter.messages().size(), asked);

    // The catalogue is copied in again, because the deletion above left this handler nothing of it
    // to remove.
    w.cmdMasterCopy_Click();
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdDeleteMasterKwdSearches_Click();
    EXPECT_TRUE(paths::listDirectory("C:\\Cat\\_all_\\FlatFileDb").empty());
    EXPECT_FALSE(paths::exists("C:\\Cat\\manulist.htm"));
    // The lock was given back every time.
    EXPECT_TRUE(core::LockMasterKeywordUpdate());
    // The check above took the lock itself, so it has to give it back.
    core::UnlockMasterKeywordUpdate();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The CD release panel, on a catalogue whose list pages and search database
// are built; the release folder C:\Rel.
class ReleasePanelTest : public PublishActionsTest {
protected:
    // Builds the list pages and then the keyword searches, because a release is refused when
    // either is missing, and points the directory list at the empty target folder.
    Frm_Select_a_Range& ready()
    {
        Frm_Select_a_Range& w = withRecordset();
        build(w);
        EXPECT_EQ(text1(), "Build Keyword searches complete");
        paths::createDirectory("C:\\Rel");
        w.utildir->setPath("C:\\Rel");
        return w;
    }
    // Kept apart from ready(), so that a test can first see the release refused without this page.
    void webPage()
    {
        paths::createDirectories("C:\\Cat\\_Release_\\CD");
        paths::writeFileAtomically("C:\\Cat\\_Release_\\CD\\cat.htm", "page");
    }
};

TEST_F(ReleasePanelTest, ReleaseChecksTheStateAsksAndCopies)
{
    Frm_Select_a_Range& w = ready();
    struct Refusal {
        const char* what;
        void (*before)();
        const char* text;
    };
    // The cases build on each other, as nothing is rebuilt in between. In the second both folders
    // are missing and the recordset message appears, so the list pages are judged before the
    // keyword searches.
    const Refusal refusals[] = {
        {"keyword searches missing", [] { paths::removeTree("C:\\Cat\\FlatFileDb"); },
         "Keyword Searches out of date, build before copying for CD release"},
        {"list pages missing", [] { paths::removeTree("C:\\Cat\\Searches"); },
         "Publishing recordset out of date, build before copying for CD release"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        r.before();
        prompter.answerMessage(ui::Answer::OK);
        w.cmdUtilRelease->click();
        EXPECT_EQ(prompter.lastMessage().text, r.text);
        EXPECT_EQ(prompter.lastMessage().title, "Copy to CD");
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    }
    // The refusals have also lowered the stored state from 2 to 0. The recordset build brings it
    // to 1 and the keyword build back to 2.
    EXPECT_EQ(seekmillState(), 0);
    w.cmdIbuild->click();
    build(w);
    ASSERT_EQ(seekmillState(), 2);

    // No: nothing happens. Yes without the web page: refused, nothing made.
    prompter.answerMessage(ui::Answer::No);
    w.cmdUtilRelease->click();
    EXPECT_EQ(prompter.lastMessage().text, "Copy Catalogue to C:\\Rel");
    EXPECT_EQ(prompter.lastMessage().title, "Copy for CD release");
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    // Two answers are used in this order by a single click: Yes to the question, then OK to the
    // refusal.
    prompter.answerMessage(ui::Answer::Yes);
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUtilRelease->click();
    EXPECT_EQ(prompter.lastMessage().title, "Copy for CD");
    // The listing covers files and directories, so even an empty folder left by the refused copy
    // would be found.
    EXPECT_TRUE(paths::listDirectory("C:\\Rel", "*", paths::FilesAndDirectories).empty());

    webPage();
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdUtilRelease->click();
    EXPECT_EQ(text1(), "Finished Copying for CD");
    EXPECT_TRUE(paths::isFile("C:\\Rel\\flatfiledb\\tblkeyword.tbl"));
    EXPECT_TRUE(paths::isFile("C:\\Rel\\cat.htm"));
    expectUsable(w);
    orv::testing::expectReadable(w, "release finished");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/pub34_release.png");

    // Again into the same folder: it is no longer clean.
    prompter.answerMessage(ui::Answer::Yes);
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUtilRelease->click();
    EXPECT_EQ(prompter.lastMessage().text, "Copy To Clean Directory Only ");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ReleasePanelTest, ASetsReleaseDirectoryIsKeptAndReselected)
{
    Frm_Select_a_Range& w = ready();
    webPage();
    ::orv::testing::addRow(catDb(), "tblPublishingSets", {{"PubSetId", 3}, {"SetName", "Trade"}, {"SeekmillState", 2}});
    paths::createDirectories("C:\\Cat\\Searches3\\Ranges");
    paths::writeFileAtomically("C:\\Cat\\Searches3\\Ranges\\TopRanges.htm", "pages");
    w.TabStrip2->selectTab(1);
    w.TabStrip2->selectTab(3);
    w.cmbPublishSet->setCurrentIndex(1);
    // The target is set after the set is chosen, because choosing a set can itself move the
    // directory list.
    w.utildir->setPath("C:\\Rel");
    w.OptMultiCatCD->setChecked(true);
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdUtilRelease->click();
    EXPECT_EQ(text1(), "Finished Copying for CD");
    EXPECT_EQ(field("SELECT * FROM tblPublishingSets WHERE PubSetId = 3", {}, "DbBuildPath"), "C:\\Rel\\");
    EXPECT_TRUE(paths::isDirectory("C:\\Rel\\searches"));

    // Chosen again, the set points the lists at its release directory, from
    // which its upload starts.
    w.cmbPublishSet->setCurrentIndex(0);
    // The list is moved away first, so that finding C:\Rel afterwards proves that choosing the set
    // brought it back.
    w.utildir->setPath("C:\\");
    w.cmbPublishSet->setCurrentIndex(1);
    EXPECT_EQ(w.utildir->Path(), "C:\\Rel");  // the list keeps no trailing separator
    EXPECT_EQ(w.utilDrive->currentText(), "c:");
    int shown = 0;
    // The callback counts how often the transfer window is asked for. It refers to a local
    // variable, so an empty one is installed again right after the click.
    frmFileTransfer::Install([&] { ++shown; });
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdFtpCopy->click();
    frmFileTransfer::Install({});
    EXPECT_EQ(prompter.lastMessage().text, "Publish data in C:\\Rel");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frmFileTransfer::PubSetId(), 3);
    EXPECT_EQ(frmFileTransfer::SelectionSetName(), "Trade");
    EXPECT_EQ(frmFileTransfer::CatDataSourceDir(), "C:\\Rel\\");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ReleasePanelTest, AddDirectoryAndCreateNewMaster)
{
    Frm_Select_a_Range& w = ready();
    prompter.answerMessage(ui::Answer::OK);
    w.txtNewDir->setText("Disc 1");
    w.cmdUtilNewDir->click();
    EXPECT_NE(prompter.lastMessage().text.find("File and directory names should only contain"), std::string::npos);
    w.txtNewDir->setText("Disc1");
    w.cmdUtilNewDir->click();
    // On disk the folder is disc1, while the list keeps the spelling that was typed. The single
    // entry also shows that the refused name "Disc 1" created nothing.
    EXPECT_EQ(paths::listDirectory("C:\\Rel", "*", paths::Directories), Names{"disc1"});
    EXPECT_EQ(w.utildir->Path(), "C:\\Rel\\Disc1");
    EXPECT_TRUE(w.txtNewDir->text().isEmpty());

    prompter.answerMessage(ui::Answer::OK);
    w.cmdUtilSetMast->click();
    EXPECT_EQ(prompter.lastMessage().text, "Lost Blankmanufact.mdb");
    EXPECT_EQ(text1(), "Copy ManuFact.mdb Done");
    paths::writeFileAtomically("C:\\Cat\\Blankmanufact.mdb", "blank");
    w.cmdUtilSetMast->click();
    // The blank database arrives under the name manufact.mdb in the folder the list points at,
    // which has been Disc1 since it was created.
    EXPECT_EQ(paths::readFile("C:\\Rel\\disc1\\manufact.mdb"), "blank");
    EXPECT_EQ(text1(), "Copy ManuFact.mdb Done");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::mainwindow::testing
