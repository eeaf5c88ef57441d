// The Add catalogue window and the catalogue directory rename prompt, driven
// on the real windows with the author's answers scripted.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "authoring/core/appstate.h"
#include "authoring/core/cataloguedir.h"
#include "authoring/core/frmaddcatalogue.h"
#include "authoring/core/viewerplace.h"
#include "authoring/core/frmrenamecatloguedir.h"
#include "authoring/core/newcatalogue.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "corefixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"

namespace orv::core::testing {
namespace {

using ui::Answer;
using Texts = std::vector<std::string>;

// A listed catalogue as tblCatlogueData holds it.
struct Row {
    std::int32_t id;
    std::string ident;
    std::string dbName;
    std::string name;
    // Kept in stored form, such as "*:\Catalogues\Lamps", so it must be translated before it can
    // be opened.
    std::string directory;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace; failed
// comparisons then print the fields instead of raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.id << " " << r.ident << " " << r.dbName << " " << r.name << " " << r.directory;
}

// Drive M: is a temp folder holding the master catalogue
// M:\Catalogues\manufact.mdb (open as the system database) and the blank
// database M:\Catalogues\standard.mdb.
class AddCatalogueTest : public CoreTest {
protected:
    static void SetUpTestSuite()
    {
        // One blank database for the whole suite; each test copies it.
        blankTemplate = new orv::testing::TempDir();
        schema::buildStandardDatabase(blankTemplate->windowsPath() + "\\standard.mdb");
    }
    static void TearDownTestSuite()
    {
        delete blankTemplate;
        // The null keeps a stale pointer from outliving the suite.
        blankTemplate = nullptr;
    }

    // The order counts: M: must be mapped before anything is copied to it, and the database must
    // be in place and registered before StartUp reads the settings and opens it.
    void SetUp() override
    {
        CoreTest::SetUp();
        std::filesystem::create_directories(temp.path() / "m" / "Catalogues");
        paths::setDriveRoot('M', (temp.path() / "m").string());
        copyBlank("M:\\Catalogues\\standard.mdb");
        copyBlank("M:\\Catalogues\\manufact.mdb");
        registerDatabase("manufact", "M:\\Catalogues");
        StartUp();
        // StartUp reports an unusable database through this flag and not by throwing, so without
        // the check a test would run on handles that never opened.
        ASSERT_FALSE(globals().NoDatabase);
        // Set after StartUp, because ReadRegistrySettings overwrites RegBlankDb with the settings
        // value, or with an empty string when there is none.
        appState().RegPaths.RegBlankDb = "M:\\Catalogues\\standard.mdb";
        prompter.clear();
        w = &Form<FrmAddCatalogue>();
        // Showing a widget that is already visible sends no show event, so it is hidden first to
        // make sure that the window's showing code runs.
        w->hide();
        w->show();
    }
    // Undoes SetUp in reverse. M: goes last, so paths under it still resolve while the window and
    // the fixture are taken down.
    void TearDown() override
    {
        UnloadForm<FrmAddCatalogue>();
        CoreTest::TearDown();
        paths::removeDriveRoot('M');
    }

    static void copyBlank(const std::string& to)
    {
        paths::copyFile(blankTemplate->windowsPath() + "\\standard.mdb", to, false);
    }

    // A catalogue database on disk (a copy of the blank one) with a title
    // and, when given, a file prefix.
    static void makeExisting(const std::string& path, const std::string& title, const std::string& prefix = {})
    {
        paths::createDirectories(paths::parentPath(path));
        copyBlank(path);
        dao::Database db = dao::Database::open(path, false, false, dao::defaultConnect());
        schema::Params params(db);
        params.setText("CatalogueTitle", title);
        // Without a prefix argument the copy keeps whatever the blank database holds.
        if (!prefix.empty())
            params.setText("FilePrefix", prefix);
    }

    // Writes the row directly through MasterDb, past the window, so the MastCatID counter does not
    // move and the id is the test's own choice.
    void list(const Row& row)
    {
        dao::Recordset rs = appState().MasterDb.openRecordset("tblCatlogueData");
        rs.addNew();
        rs.setField("ManufacturerID", row.id);
        rs.setField("Ident", row.ident);
        rs.setField("DbName", row.dbName);
        rs.setField("CatalogueName", row.name);
        rs.setField("Directory", row.directory);
        rs.update();
    }

    // Sorted by id, so comparisons don't depend on the order of insertion and back() is the row
    // with the highest id.
    std::vector<Row> listed()
    {
        std::vector<Row> rows;
        dao::Recordset rs = appState().MasterDb.openRecordset(
            "SELECT * FROM tblCatlogueData ORDER BY ManufacturerID", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            rows.push_back({rs.field("ManufacturerID").toInt(), rs.field("Ident").toText(),
                            rs.field("DbName").toText(), rs.field("CatalogueName").toText(),
                            rs.field("Directory").toText()});
        return rows;
    }

    // The id the next catalogue will get: it reads 2 once the first one has been listed as 1.
    std::optional<std::int32_t> masterCounter()
    {
        return schema::Params(appState().MasterDb).intValue("MastCatID");
    }

    // setText emits textChanged just as typing does, so the window's enabling of its buttons runs
    // after each changed box.
    void fill(const std::string& title, const std::string& folder, const std::string& name)
    {
        w->txtNewName->setText(QString::fromStdString(title));
        w->txtDbPath->setText(QString::fromStdString(folder));
        w->txtDbName->setText(QString::fromStdString(name));
    }

    static orv::testing::TempDir* blankTemplate;
    // Borrowed from Form; UnloadForm in TearDown ends its life, so nothing here deletes it.
    FrmAddCatalogue* w = nullptr;
};

orv::testing::TempDir* AddCatalogueTest::blankTemplate = nullptr;

TEST_F(AddCatalogueTest, ShowingStartsFromTheMasterFolderWithNothingOffered)
{
    EXPECT_EQ(w->windowTitle(), "Add a catalogue");
    EXPECT_EQ(w->txtDbPath->text(), "M:\\Catalogues\\");
    EXPECT_TRUE(w->txtNewName->text().isEmpty());
    EXPECT_TRUE(w->txtDbName->text().isEmpty());
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
    EXPECT_FALSE(w->cmdInsertCatalogue->isEnabled());
    // -1 says that no catalogue has been added in this showing; a caller finds the new id here
    // afterwards.
    EXPECT_EQ(w->NewCatID, -1);
    EXPECT_EQ(w->cmdBrowse->text(), "Browse for Existing o|v Hlv/Quennet Catalogue");
    orv::testing::expectReadable(*w, "shown");

    // All three boxes filled offer the new catalogue.
    fill("Lamps", "M:\\Catalogues\\Lamps\\", "");
    // The name is the one box still empty, so the next change alone must bring the button to life.
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
    w->txtDbName->setText("lamps");
    EXPECT_TRUE(w->cmdAddCatalogue->isEnabled());
    orv::testing::expectReadable(*w, "every box filled");
    w->txtNewName->clear();
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
}

TEST_F(AddCatalogueTest, NewCatalogueGetsItsFolderDatabaseSettingsAndListRow)
{
    const std::filesystem::path viewer = temp.write("build/ovview", "#!/bin/sh\n");
    setInstalledViewer(viewer.string());
    fill("Lamps and Lights", "M:\\Catalogues\\Lamps\\", "lamps");
    // Answers are queued before the click, because the handler runs inside click() and asks its
    // question there.
    prompter.answerMessage(Answer::Yes);
    w->cmdAddCatalogue->click();
    // Reset before the first assertion, so that a failing ASSERT cannot leave the viewer set for
    // later tests. The second catalogue below also relies on there being none.
    setInstalledViewer({});
    // Preview will find the viewer in the new catalogue's folder.
    EXPECT_TRUE(std::filesystem::is_symlink(paths::toNative("M:\\Catalogues\\Lamps\\ovview")));
    // equivalent() follows the link, so this checks where it leads, while the line before checks
    // that it is a link and not a copy.
    EXPECT_TRUE(std::filesystem::equivalent(paths::toNative("M:\\Catalogues\\Lamps\\ovview"), viewer));

    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest& question = prompter.lastMessage();
    EXPECT_EQ(question.text, "Create Lamps and Lights\r\nAs lamps.mdb\r\nin M:\\Catalogues\\Lamps\\");
    EXPECT_EQ(question.title, "Create new catalogue");
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Question);
    // With Yes and No the second button is No, so pressing Enter by habit creates nothing.
    EXPECT_EQ(question.defaultButton, 2);

    ASSERT_TRUE(paths::isFile("M:\\Catalogues\\Lamps\\lamps.mdb"));
    {
        // The block limits the handle's life to these checks, so this test does not hold the new
        // database open while it goes on.
        dao::Database db =
            dao::Database::open("M:\\Catalogues\\Lamps\\lamps.mdb", false, false, dao::defaultConnect());
        schema::Params params(db);
        EXPECT_EQ(params.textValue("CatalogueTitle"), "Lamps and Lights");
        EXPECT_EQ(params.textValue("FilePrefix"), "00_");
    }
    // The master catalogue had no counter: the first catalogue is 1.
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "00_", "lamps.mdb", "Lamps and Lights", "*:\\Catalogues\\Lamps"}}));
    EXPECT_EQ(masterCounter(), 2);
    EXPECT_EQ(w->NewCatID, 1);
    EXPECT_FALSE(w->isVisible());

    // The next showing starts afresh and takes the next id.
    w->show();
    EXPECT_EQ(w->NewCatID, -1);
    // This time neither More nor Chairs exists, the folder has no trailing separator and the name
    // already has its extension in capitals. Both folders are made, the name stays as typed, and
    // the drive of the system database is stored as "*".
    fill("Chairs", "M:\\Catalogues\\More\\Chairs", "CHAIRS.MDB");
    prompter.answerMessage(Answer::Yes);
    w->cmdAddCatalogue->click();
    EXPECT_EQ(w->NewCatID, 2);
    EXPECT_EQ(listed().back(), (Row{2, "00_", "CHAIRS.MDB", "Chairs", "*:\\Catalogues\\More\\Chairs"}));
    EXPECT_TRUE(paths::isFile("M:\\Catalogues\\More\\Chairs\\CHAIRS.MDB"));
    // No viewer known: the catalogue is made without one, and nothing is said.
    EXPECT_FALSE(paths::exists("M:\\Catalogues\\More\\Chairs\\ovview"));
    EXPECT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
}

// No answer is queued, since the refusal has to come before the question. The message names the
// folder without the trailing separator that was typed.
TEST_F(AddCatalogueTest, ExistingFolderIsRefusedEvenWhenEmpty)
{
    paths::createDirectory("M:\\Catalogues\\Lamps");
    fill("Lamps", "M:\\Catalogues\\Lamps\\", "lamps");
    w->cmdAddCatalogue->click();
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"M:\\Catalogues\\Lamps Directory already exists.\r\n"
                    "Type a new directory in this to hold this catalogue, or install elsewhere on your Network."});
    EXPECT_FALSE(paths::exists("M:\\Catalogues\\Lamps\\lamps.mdb"));
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AddCatalogueTest, NoAtTheQuestionMakesNothingButKeepsTheExtension)
{
    fill("Lamps", "M:\\Catalogues\\Lamps", "lamps.bak");
    prompter.answerMessage(Answer::No);
    w->cmdAddCatalogue->click();
    // The extension goes into the box before the question is asked, so it stays there after No.
    // Only ".mdb" counts as present: "lamps.bak" gains a second extension.
    EXPECT_EQ(w->txtDbName->text(), "lamps.bak.mdb");
    EXPECT_FALSE(paths::exists("M:\\Catalogues\\Lamps"));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(w->NewCatID, -1);
}

TEST(WithMdbExtension, AddedUnlessTheNameEndsInMdb)
{
    EXPECT_EQ(withMdbExtension("lamps"), "lamps.mdb");
    EXPECT_EQ(withMdbExtension("LAMPS.MDB"), "LAMPS.MDB");
    EXPECT_EQ(withMdbExtension("lamps.Mdb"), "lamps.Mdb");
    EXPECT_EQ(withMdbExtension("lamps.bak"), "lamps.bak.mdb");
    // The dot is part of what is looked for, so a bare "mdb" is a name without an extension.
    EXPECT_EQ(withMdbExtension("mdb"), "mdb.mdb");
}

// Folder and file names that would reach outside the folder the author
// names are refused before anything is asked or made.
TEST_F(AddCatalogueTest, NamesThatLeaveTheChosenFolderAreRefused)
{
    struct Case {
        const char* folder;
        const char* name;
    };
    // In order: a step to the parent, a trailing dot, an empty folder name, no drive, and a file
    // name holding a separator of either kind.
    for (const Case& c : {Case{"M:\\Catalogues\\..\\Lamps", "lamps"}, Case{"M:\\Catalogues\\Lamps\\.", "lamps"},
                          Case{"M:\\Catalogues\\\\Lamps", "lamps"}, Case{"Catalogues\\Lamps", "lamps"},
                          Case{"M:\\Catalogues\\Lamps", "..\\lamps"}, Case{"M:\\Catalogues\\Lamps", "sub/lamps"}}) {
        // Drops the previous case's message, so the comparison below sees exactly one.
        prompter.clear();
        fill("Lamps", c.folder, c.name);
        w->cmdAddCatalogue->click();
        EXPECT_EQ(prompter.messageTexts(), Texts{"52 Bad file name or number"}) << c.folder << " " << c.name;
    }
    // Only directories are listed, so the two databases made by SetUp don't count, and an empty
    // result proves that no folder was left behind.
    EXPECT_EQ(paths::listDirectory("M:\\Catalogues", "*", paths::Directories), Texts{});
    // "M:\Catalogues\..\Lamps" would lead here, outside the folder that the listing above covers.
    EXPECT_FALSE(paths::exists("M:\\Lamps"));
    EXPECT_TRUE(listed().empty());
}

TEST_F(AddCatalogueTest, WithoutAFolderTheAuthorIsAskedForOne)
{
    // The button is offered only with all boxes filled; its handler checks
    // all the same.
    fill("Lamps", "", "lamps");
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
    // Called directly, because click() does nothing on a disabled button.
    w->cmdAddCatalogue_Click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Give a directory path and name for new catalogue"});
}

// ---- Listing an existing catalogue

TEST_F(AddCatalogueTest, BrowsedCatalogueIsListedUnchangedWithItsPrefix)
{
    // The prefix differs from the "00_" of newly made catalogues, so the row below can only have
    // taken it from this database.
    makeExisting("M:\\Shop\\Chairs\\chairs.mdb", "Chairs", "CH_");
    prompter.answerFile("M:\\Shop\\Chairs\\chairs.mdb");
    w->cmdBrowse->click();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(w->txtNewName->text(), "Chairs");
    EXPECT_EQ(w->txtDbPath->text(), "M:\\Shop\\Chairs\\");
    EXPECT_EQ(w->txtDbName->text(), "chairs.mdb");
    // This flag is what tells the two offers apart: all three boxes are filled, yet Insert is
    // enabled and Add is not.
    EXPECT_TRUE(w->AddExistingDatabase);
    EXPECT_TRUE(w->cmdInsertCatalogue->isEnabled());
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());

    // A title edited here goes to the list only; editing it keeps the offer.
    w->txtNewName->setText("Chairs and Stools");
    EXPECT_TRUE(w->cmdInsertCatalogue->isEnabled());
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
    w->cmdInsertCatalogue->click();
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "CH_", "chairs.mdb", "Chairs and Stools", "*:\\Shop\\Chairs"}}));
    EXPECT_EQ(w->NewCatID, 1);
    EXPECT_FALSE(w->isVisible());
    // Opened again from disk to show that the edited title went to the master list alone and the
    // catalogue kept its own.
    dao::Database db = dao::Database::open("M:\\Shop\\Chairs\\chairs.mdb", false, false, dao::defaultConnect());
    EXPECT_EQ(schema::Params(db).textValue("CatalogueTitle"), "Chairs");
}

TEST_F(AddCatalogueTest, EditingTheFolderOrNameWithdrawsTheInsert)
{
    makeExisting("M:\\Shop\\chairs.mdb", "Chairs");
    // Each round browses afresh, as the edit in the round before has withdrawn the offer and
    // changed a box.
    for (QLineEdit* box : {w->txtDbPath, w->txtDbName}) {
        prompter.answerFile("M:\\Shop\\chairs.mdb");
        w->cmdBrowse->click();
        ASSERT_TRUE(w->cmdInsertCatalogue->isEnabled());
        // One more character makes it "M:\Shop\x" or "chairs.mdbx", which no longer names the
        // browsed file. The window then treats the boxes as a new catalogue and offers Add again.
        box->setText(box->text() + "x");
        EXPECT_FALSE(w->cmdInsertCatalogue->isEnabled()) << box->objectName().toStdString();
        EXPECT_FALSE(w->AddExistingDatabase);
        EXPECT_TRUE(w->cmdAddCatalogue->isEnabled());
    }
    // Without a title nothing is listed.
    prompter.answerFile("M:\\Shop\\chairs.mdb");
    w->cmdBrowse->click();
    // Unlike a change of folder or name, clearing the title leaves Insert enabled, so the click
    // below reaches the handler, and it is the handler that refuses.
    w->txtNewName->clear();
    prompter.clear();
    w->cmdInsertCatalogue->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Set up catalogue title");
    EXPECT_EQ(prompter.lastMessage().title, "Insert Catalogue");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(listed().empty());
}

TEST_F(AddCatalogueTest, BrowsedDatabaseAlreadyListedIsNotOfferedAgain)
{
    makeExisting("M:\\Shop\\Lamps\\lamps.mdb", "Lamps");
    // Case differs in both file name and folder, and the folder is in stored form. The match
    // therefore needs "*" expanded to M and a comparison that ignores case.
    list({7, "00_", "LAMPS.MDB", "Lamps", "*:\\SHOP\\lamps"});
    prompter.answerFile("M:\\Shop\\Lamps\\lamps.mdb");
    w->cmdBrowse->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Database already in master catalogue"});
    EXPECT_FALSE(w->cmdInsertCatalogue->isEnabled());
    EXPECT_FALSE(w->cmdAddCatalogue->isEnabled());
}

TEST_F(AddCatalogueTest, SameFileNameElsewhereIsListedOnlyOnYes)
{
    makeExisting("M:\\Backup\\lamps.mdb", "Lamps");
    // Same file name in another folder, which might be a backup, so the window asks instead of
    // refusing as it does for an exact match.
    list({7, "00_", "lamps.mdb", "Lamps", "*:\\Shop\\Lamps"});

    prompter.answerFile("M:\\Backup\\lamps.mdb");
    prompter.answerMessage(Answer::No);
    w->cmdBrowse->click();
    const ui::MessageRequest& question = prompter.lastMessage();
    // The listed folder is shown expanded, "M:\Shop\Lamps" for the stored "*:\Shop\Lamps", so the
    // author sees a path that can be opened.
    EXPECT_EQ(question.text, "Database of same name found in the master catalogue\r\n"
                             "But in a different directory; possible backup?\r\n\r\n"
                             "M:\\Shop\\Lamps\\lamps.mdb\r\n\r\nAdd to master catalogue");
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Exclamation);
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_FALSE(w->cmdInsertCatalogue->isEnabled());

    // No has left nothing behind: browsing to the same file asks again, and Yes now makes the
    // offer.
    prompter.answerFile("M:\\Backup\\lamps.mdb");
    prompter.answerMessage(Answer::Yes);
    w->cmdBrowse->click();
    EXPECT_TRUE(w->cmdInsertCatalogue->isEnabled());
}

TEST_F(AddCatalogueTest, BrowseRefusals)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured would not convert.
        void (*make)(const std::string& path);
        const char* message;
    };
    const Case cases[] = {
        {"DirectoryTaken",
         [](const std::string& p) {
             // A complete catalogue under a file name that isn't listed, so the folder alone is
             // the reason for the refusal.
             makeExisting(p, "Other");
         },
         "Database already defined in this directory, have you selected a database backup?"},
        {"NotACatalogue",
         [](const std::string& p) {
             // A database that holds nothing but tblParams: having a settings table is not enough
             // to pass as a catalogue. The local handle is gone before the window opens the file.
             paths::createDirectories(paths::parentPath(p));
             dao::Database db = dao::Database::create(p, dao::defaultConnect());
             db.execute(schema::createText(schema::Table::tblParams));
         },
         "Not a Orvanta database"},
        {"ReducedEdition",
         [](const std::string& p) {
             // tblRangeCopyright as the only table is enough to get the reduced-edition message
             // instead of the general one.
             paths::createDirectories(paths::parentPath(p));
             dao::Database db = dao::Database::create(p, dao::defaultConnect());
             db.execute(schema::createText(schema::Table::tblRangeCopyright));
         },
         "Can't include a sibbon database in a halvern catalogue."},
    };
    list({7, "00_", "first.mdb", "First", "*:\\Taken"});
    int n = 0;
    for (const Case& c : cases) {
        prompter.clear();
        // Only the first case goes into the listed folder M:\Taken. The others use M:\Other, since
        // the check on the folder could otherwise answer before the one under test.
        const std::string file = std::string(n++ == 0 ? "M:\\Taken" : "M:\\Other") + "\\" + c.name + ".mdb";
        c.make(file);
        prompter.answerFile(file);
        w->cmdBrowse->click();
        EXPECT_EQ(prompter.messageTexts(), Texts{c.message}) << c.name;
        EXPECT_FALSE(w->cmdInsertCatalogue->isEnabled()) << c.name;
    }
    // Only the row written at the start remains, so no refusal has listed anything.
    EXPECT_EQ(listed().size(), 1u);
}

// ---- The rename prompt

TEST(SplitLastDirectory, ParentAndLastName)
{
    EXPECT_EQ(splitLastDirectory("C:\\Cat Files"), (DirectoryParts{"C:\\Cat Files", "C:\\", "Cat Files"}));
    // The parts are the path without its trailing separator, the parent with its separator, and
    // the last name, so parent and name join up to the path again.
    EXPECT_EQ(splitLastDirectory("D:\\Web\\My Dir\\"), (DirectoryParts{"D:\\Web\\My Dir", "D:\\Web\\", "My Dir"}));
    // Forward slashes split as well and are kept as they are, not turned into backslashes.
    EXPECT_EQ(splitLastDirectory("D:/Web/x"), (DirectoryParts{"D:/Web/x", "D:/Web/", "x"}));
}

class RenamePromptTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        std::filesystem::create_directories(temp.path() / "Cat Files");
        prompt = &Form<FrmRenameCatlogueDir>();
        // OldPath has to be set before the showing, which takes the last name from it for the box
        // and strips the trailing separator from OldPath itself.
        prompt->OldPath = temp.windowsPath() + "\\Cat Files\\";
        prompt->show();
    }
    void TearDown() override
    {
        UnloadForm<FrmRenameCatlogueDir>();
        CoreTest::TearDown();
    }
    // Despite its name, txtOldPath takes the new name: it starts with the old one, and the rename
    // reads what stands there at the click.
    void rename(const std::string& name)
    {
        prompt->txtOldPath->setText(QString::fromStdString(name));
        prompt->cmdRename->click();
    }
    FrmRenameCatlogueDir* prompt = nullptr;
};

TEST_F(RenamePromptTest, ShowsTheLastNameAndOffersOnlyOkOnScreen)
{
    EXPECT_EQ(prompt->windowTitle(), "Rename catalogue dir");
    EXPECT_EQ(prompt->txtOldPath->text(), "Cat Files");
    EXPECT_EQ(prompt->OldPath, temp.windowsPath() + "\\Cat Files");
    EXPECT_TRUE(prompt->lblMessage->text().startsWith(
        "The last directory name in the path is used as the directory name to hold the catalogue on the web site."));
    EXPECT_TRUE(prompt->lblMessage->text().endsWith("\r\n\r\nExit application and rename directory manually."));
    EXPECT_EQ(prompt->cmdIgnore->text(), "OK");
    EXPECT_FALSE(prompt->cmdRename->isHidden());
    // The button is not hidden but lies beyond the right edge, so the author sees only OK. click()
    // still works on it, which the rename tests depend on.
    EXPECT_GE(prompt->cmdRename->geometry().left(), prompt->width());
    orv::testing::expectReadable(*prompt);

    prompt->cmdIgnore->click();
    EXPECT_FALSE(prompt->isVisible());
    // An empty NewPath is how a caller learns that nothing was renamed.
    EXPECT_TRUE(prompt->NewPath.empty());
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "Cat Files"));
}

TEST_F(RenamePromptTest, RenameToAWebSafeName)
{
    rename("Cat_Files");
    // The new path is the old parent joined with the typed name, again without a trailing
    // separator.
    EXPECT_EQ(prompt->NewPath, temp.windowsPath() + "\\Cat_Files");
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "Cat_Files"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "Cat Files"));
    EXPECT_FALSE(prompt->isVisible());
    // A rename that succeeds is silent: no message and no question of any kind was recorded.
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(RenamePromptTest, RefusedNamesRenameNothing)
{
    std::filesystem::create_directories(temp.path() / "Taken");
    struct Case {
        const char* name;
        const char* message;
    };
    // The first name still has a space. "..", a name with a separator and an empty one don't name
    // a folder beside the old one, and "Taken" is in use.
    for (const Case& c : {Case{"Cat Files2", "Directory name is still invalid for web server use"},
                          Case{"..", "52 Bad file name or number"},
                          Case{"sub\\Cat", "52 Bad file name or number"},
                          Case{"", "52 Bad file name or number"},
                          Case{"Taken", "58 File already exists"}}) {
        prompter.clear();
        rename(c.name);
        EXPECT_EQ(prompter.messageTexts(), Texts{c.message}) << c.name;
        EXPECT_TRUE(prompt->NewPath.empty()) << c.name;
        EXPECT_TRUE(prompt->isVisible()) << c.name;
        // The refused text stays in the box, so the author can correct it instead of typing it
        // again.
        EXPECT_EQ(prompt->txtOldPath->text().toStdString(), c.name);
    }
    // This belongs to the loop's last case, "Taken": file errors come up as a plain message
    // without an icon.
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    // Runs the first case again, because lastMessage() now holds the one for "Taken". A name unfit
    // for the web has its own title and the critical icon.
    rename("Cat Files2");
    EXPECT_EQ(prompter.lastMessage().title, "Rename catalogue directory");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "Cat Files"));
}

}  // namespace
}  // namespace orv::core::testing
