/*
 * Runs the database update pass over real databases in a temporary folder and checks which ones
 * gained a missing table, which status lines were reported and which messages were shown.
 * Installation builds the folder, TestHost presents it to the pass as the running program would,
 * and runPass collects what the run told the user. The later tests replace TestHost with
 * AppStateUpdateHost, which works on the shared application state, and finally start the same run
 * from the button of FrmUtilities. Tests on the application state reset it before and after,
 * because it outlives a single test.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/tables.h"
#include "authoring/settings/dbupdatepass.h"
#include "authoring/settings/frmutilities.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::utilities {
namespace {

// A catalogue of the master list.
struct Catalogue {
    // Serves three purposes: the Ident in the master list, the name of the catalogue's folder, and
    // the text the run reports as its status.
    std::string ident;
    // The tests expect 1 and -1 to be visited by the run and 0 to be passed over.
    int manuFlags;
    bool opens = true;      // whether the catalogue switch can make it current
    bool badData = false;   // a sub-category without its top-level category: its upgrade fails
};

// An installation in a temporary folder: the registered folder with
// standard.mdb and the master catalogue, and one folder per catalogue. Each
// database lacks tblRangeCopyright, so an upgraded one is easy to tell.
class Installation {
public:
    // Without withStandard the folder has no standard.mdb at all, which is the case of a missing
    // blank database. The master list is always built, since the run takes its catalogues from
    // there.
    explicit Installation(const std::vector<Catalogue>& catalogues, bool withStandard = true)
    {
        // The closing backslash is part of folder_, so file names and idents can be appended
        // directly.
        folder_ = dir_.windowsPath() + "\\";
        if (withStandard)
            makeDatabase(folder_ + "standard.mdb", false);
        schema::buildBlankMasterDatabase(folder_ + "master.mdb");
        master = dao::Database::open(folder_ + "master.mdb", false, false, dao::defaultConnect());
        dao::Recordset list = master.openRecordset("tblCatlogueData");
        int id = 1;
        for (const Catalogue& c : catalogues) {
            std::filesystem::create_directory(dir_.path() / c.ident);
            makeDatabase(catalogueFolder(c.ident) + "cat.mdb", c.badData);
            list.addNew();
            list.setField("ManufacturerID", id++);
            list.setField("Ident", c.ident);
            list.setField("DbName", "cat.mdb");
            list.setField("CatalogueName", "Catalogue " + c.ident);
            // The list stores the directory without its closing backslash, so the last character
            // is cut: a folder ending in "\A\" is stored ending in "\A".
            list.setField("Directory", catalogueFolder(c.ident).substr(0, catalogueFolder(c.ident).size() - 1));
            list.setField("ManuFlags", c.manuFlags);
            list.update();
        }
    }

    const std::string& folder() const { return folder_; }
    std::string catalogueFolder(const std::string& ident) const { return folder_ + ident + "\\"; }

    // Whether a database was upgraded (it gained the missing table).
    bool upgraded(const std::string& path) const
    {
        // Opens the file by its path instead of using the host's handle, so the answer comes from
        // the database on disk that the test names, whichever one is current.
        return dao::Database::open(path, false, true, dao::defaultConnect()).tableDef("tblRangeCopyright").has_value();
    }
    bool catalogueUpgraded(const std::string& ident) const { return upgraded(catalogueFolder(ident) + "cat.mdb"); }

    dao::Database master;

private:
    static void makeDatabase(const std::string& path, bool badData)
    {
        schema::buildStandardDatabase(path);
        dao::Database db = dao::Database::open(path, false, false, dao::defaultConnect());
        // The blank database is built complete and then loses this one table, so finding the table
        // later proves that the upgrade ran on this file.
        db.execute(schema::dropText(schema::Table::tblRangeCopyright));
        if (badData) {
            dao::Recordset range = db.openRecordset("tblSubRange");
            range.addNew();
            // The ID is read between addNew and update, while the new row is still the one being
            // edited; the keyword link below needs it to point at this sub-category.
            const dao::Value id = range.field("RangeID");
            // No row with ID 99 or Structure "0Z" is added, so the sub-category "0Z.01" has no
            // parent to be found. The upgrade stops on this with error 3021.
            range.setField("ParentID", 99);
            range.setField("Structure", "0Z.01");
            range.update();
            dao::Recordset links = db.openRecordset("tblComponentKeywords");
            links.addNew();
            links.setField("EntityID", id);
            links.setField("ComponentID", 1);
            links.setField("WordID", 1);
            links.update();
        }
    }

    orv::testing::TempDir dir_;
    std::string folder_;
};

// The program as the run sees it, over an Installation.
class TestHost : public DatabaseUpdateHost {
public:
    TestHost(Installation& inst, std::set<std::string> refused) : inst_(inst), refused_(std::move(refused)) {}

    std::string registryDatabaseFolder() override { return inst_.folder(); }
    // Hands out a reference to current_, which the next open replaces. A caller that keeps the
    // reference therefore sees the newer database, not the one it asked for first.
    dao::Database& openAsCurrentCatalogue(std::string_view path) override
    {
        current_ = dao::Database::open(path, false, false, dao::defaultConnect());
        return current_;
    }
    dao::Database& masterDatabase() override { return inst_.master; }
    // Stands for the catalogue switch. A refused ident returns false before anything is opened, so
    // current_ keeps the database it had.
    bool openCatalogue(dao::Recordset& row) override
    {
        ident_ = row.field("Ident").toText();
        if (refused_.count(ident_))
            return false;
        current_ = dao::Database::open(inst_.catalogueFolder(ident_) + "cat.mdb", false, false, dao::defaultConnect());
        return true;
    }
    dao::Database& currentCatalogue() override { return current_; }
    std::string currentCataloguePath() override { return inst_.catalogueFolder(ident_); }
    // Only counts, so that a test can require exactly one re-selection per run, after success as
    // well as after failure.
    void reselectCatalogue() override { ++reselects; }

    int reselects = 0;

private:
    Installation& inst_;
    std::set<std::string> refused_;
    dao::Database current_;
    std::string ident_;
};

struct PassOutcome {
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
};

// Runs the whole pass and returns once it has ended. The scripted prompter takes the place of real
// message boxes while this function runs, and its texts are copied into the result because the
// prompter ends with the function.
PassOutcome runPass(DatabaseUpdateHost& host)
{
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use(prompter);
    PassOutcome run;
    DatabaseUpdatePass(host, [&](const std::string& text) { run.statuses.push_back(text); }).run();
    run.messages = prompter.messageTexts();
    return run;
}

TEST(DatabaseUpdatePass, UpgradesTheBlankDatabaseAndTheFlaggedCatalogues)
{
    // Four cases in one list: A and D are flagged with 1 and -1, B has no flag, and C is flagged
    // but refused by the host.
    Installation inst({{"A", 1}, {"B", 0}, {"C", 1}, {"D", -1}});
    TestHost host(inst, {"C"});  // C cannot be made current: passed over

    const PassOutcome run = runPass(host);

    // Statuses come in the order of the work: the blank database first, then the catalogues in
    // list order, then the closing line. C leaves neither a status nor a message.
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Standard", "A", "D", "Done Checking Databases"}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(inst.upgraded(inst.folder() + "standard.mdb"));
    EXPECT_TRUE(inst.catalogueUpgraded("A"));
    EXPECT_FALSE(inst.catalogueUpgraded("B"));
    EXPECT_FALSE(inst.catalogueUpgraded("C"));
    EXPECT_TRUE(inst.catalogueUpgraded("D"));
    EXPECT_EQ(host.reselects, 1);
}

TEST(DatabaseUpdatePass, MissingBlankDatabaseIsPassedOverSilently)
{
    Installation inst({{"A", 1}}, false);
    TestHost host(inst, {});

    const PassOutcome run = runPass(host);

    // "Standard" is not even reported when the file is missing, and the catalogues are still
    // upgraded.
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"A", "Done Checking Databases"}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(inst.catalogueUpgraded("A"));
}

TEST(DatabaseUpdatePass, FailedCatalogueUpgradeEndsTheRun)
{
    // The fourth value marks A as bad data. D follows it in the list and is good, so it shows
    // whether the run went on after the failure.
    Installation inst({{"A", 1, true, true}, {"D", 1}});
    TestHost host(inst, {});

    const PassOutcome run = runPass(host);

    // "A" is reported before its upgrade starts, so the failing catalogue is the last name shown
    // before the cancel text.
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Standard", "A", "Checks Cancelled due to error"}));
    ASSERT_EQ(run.messages.size(), 1u);
    // Compares the last five characters, the space and the error number, and leaves the wording
    // before them free. The whole text is printed if this fails.
    EXPECT_EQ(run.messages[0].substr(run.messages[0].size() - 5), " 3021") << run.messages[0];
    EXPECT_FALSE(inst.catalogueUpgraded("D"));
    // The chosen catalogue is current again, not the one that failed.
    EXPECT_EQ(host.reselects, 1);
}

// The running program's host: the registered folder and the master handle of
// the application state, and the real catalogue switch.
TEST(AppStateUpdateHost, RunsOverTheApplicationState)
{
    core::resetAppState();
    Installation inst({{"A", 1}});
    core::AppState& s = core::appState();
    s.RegPaths.RegDbDrive = inst.folder().substr(0, 1);
    // The drive letter and path are kept apart, without "C:\" and without the closing backslash.
    // For "C:\Temp\x\", ten characters long, substr(3, 6) gives "Temp\x".
    s.RegPaths.RegDbPath = inst.folder().substr(3, inst.folder().size() - 4);
    s.MasterDb = inst.master;
    int reselects = 0;
    // The callback stands for the main window choosing its catalogue again; here it only counts.
    AppStateUpdateHost host([&] { ++reselects; });

    const PassOutcome run = runPass(host);

    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Standard", "A", "Done Checking Databases"}));
    EXPECT_TRUE(inst.upgraded(inst.folder() + "standard.mdb"));
    EXPECT_TRUE(inst.catalogueUpgraded("A"));
    EXPECT_EQ(reselects, 1);
    core::resetAppState();
}

// With no catalogue chosen in the main window the re-selection opens none:
// the catalogue current before the run is current again, not the last one
// the run opened.
TEST(AppStateUpdateHost, WithNoneChosenTheEarlierCatalogueComesBack)
{
    core::resetAppState();
    Installation inst({{"A", 1}});
    core::AppState& s = core::appState();
    s.RegPaths.RegDbDrive = inst.folder().substr(0, 1);
    s.RegPaths.RegDbPath = inst.folder().substr(3, inst.folder().size() - 4);
    s.MasterDb = inst.master;
    const std::string earlier = inst.folder() + "standard.mdb";
    s.CurrentCatalogue.CatName = "Earlier";
    s.CurrentCatalogue.CatDbFullPath = earlier;
    // The earlier catalogue is opened on standard.mdb, a file the run upgrades too, so the state
    // holds a live handle when the run begins.
    s.CurrentCatalogue.CatDb = dao::Database::open(earlier, false, false, dao::defaultConnect());
    // An empty callback is a main window with nothing chosen: it opens no catalogue, so the
    // restoring has to come from the host itself.
    AppStateUpdateHost host([] {});

    runPass(host);

    EXPECT_EQ(s.CurrentCatalogue.CatName, "Earlier");
    ASSERT_TRUE(s.CurrentCatalogue.CatDb.isOpen());
    // The handle and the stored path must name the same file. A restored path beside the handle of
    // the last catalogue visited would fail here.
    EXPECT_EQ(s.CurrentCatalogue.CatDb.name(), s.CurrentCatalogue.CatDbFullPath);
    core::resetAppState();
}

TEST(FrmUtilities, InHousePanelIsHiddenAndItsCommandRunsTheUpdate)
{
    Installation inst({{"A", 1}});
    TestHost host(inst, {});
    FrmUtilities window;

    // isHidden() tells whether the panel itself was hidden, so this holds although the window is
    // never shown.
    EXPECT_TRUE(window.grpInHouse->isHidden());
    std::vector<QString> tabs;
    for (int i = 0; i < window.TabStrip1->count(); ++i)
        tabs.push_back(window.TabStrip1->tabText(i));
    EXPECT_EQ(tabs, (std::vector<QString>{"Dictionary Maintainance", "Jpeg Settings", "Currency | Units"}));
    auto* button = window.findChild<QPushButton*>("cmdDbUpdate");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Update Tables For All DataBases");

    // The window is given a pointer to the host. The host is declared before the window and so is
    // destroyed after it.
    window.setDatabaseUpdateHost(&host);
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use(prompter);
    // click() works on a button inside a hidden panel but does nothing on a disabled one. The run
    // is finished when it returns, so the label already holds the last status.
    button->click();

    EXPECT_EQ(window.findChild<QLabel*>("lblDbUpName")->text(), "Done Checking Databases");
    EXPECT_TRUE(inst.catalogueUpgraded("A"));
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace
}  // namespace orv::utilities
