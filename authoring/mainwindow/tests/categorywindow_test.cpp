// The main window's category boxes, its delete buttons, the catalogue
// directory check and the ways it ends the program, driven on the real
// window with the author's answers scripted.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmaddcatalogue.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::mainwindow {
namespace {

using ui::Answer;
using Names = std::vector<std::string>;

// The system database C:\Cat\manufact.mdb (drive C: in a temporary folder)
// as the catalogue of the window.
class CategoryWindowTest : public ::testing::Test {
protected:
    // The steps build on one another: drive C: has to be mapped before a directory or database can
    // be made on it, and the database has to exist before it is opened and handed to the
    // application state. The factory is set last and only says how to make the window, so a test
    // can still add categories before it first asks for one.
    void SetUp() override
    {
        core::resetAppState();
        categories::CurrentRange() = {};
        // Held by pointer so that TearDown can end the scripted prompting at a chosen point, after
        // the window has been unloaded.
        use = std::make_unique<ui::ScopedPrompter>(prompter);
        paths::setDriveRoot('C', temp.path().string());
        paths::createDirectory("C:\\Cat");
        schema::buildStandardDatabase("C:\\Cat\\manufact.mdb");
        db = dao::Database::open("C:\\Cat\\manufact.mdb", false, false, dao::defaultConnect());
        schema::Params(db).write(schema::params::CatalogueTitle, "Kitchen World");
        core::AppState& s = core::appState();
        // These parts have to spell the same place as the path opened above, C:\Cat\manufact.
        s.RegPaths = {"C", "Cat", "manufact", ""};
        // One handle serves as both the open catalogue and the master database, so rows written
        // through db are the ones the window reads.
        s.CurrentCatalogue.CatDb = db;
        s.MasterDb = db;
        core::SetUpSingleManu();  // the catalogue root, for the categories made before the window loads
        core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
    }
    // The window goes first, while its database, drive and prompter still exist. The database is
    // closed before the drive mapping goes and before the temporary folder is deleted with the
    // fixture.
    void TearDown() override
    {
        core::UnloadMainWindow();
        core::setMainWindowFactory({});
        db.close();
        core::resetAppState();
        paths::removeDriveRoot('C');
        use.reset();
    }

    // What a test needs to hang a child below a category or to look up its rows later.
    struct Added {
        std::int32_t id = 0;
        std::string code;
        std::string path;
    };
    // Writes a category straight into the database, below parent or at the top when parent is
    // null. The code grows from the parent's and the path from the parent's directory: Kitchens
    // added first, then Lamps below it, then Desk below that gives Desk the code 01.01.01 and the
    // path C:\Cat\Kitchens\Lamps\Desk. Call it before the window is shown, so that the boxes list
    // the new category.
    Added add(const std::string& name, const Added* parent = nullptr)
    {
        Added a;
        a.code = categories::AllocateRangeCode(db, parent ? parent->code : "00");
        a.path = (parent ? parent->path : std::string("C:\\Cat")) + "\\" + name;
        const std::int32_t location = categories::CreateRangeLocation(db, a.path, "");
        // a.id goes in as 0 and comes back as the key of the new row. A parent of 0 marks a top
        // category.
        categories::WriteSubRangeRecord(db, a.id, location, parent ? parent->id : 0, a.code, 1, name);
        return a;
    }

    // The cast holds only because SetUp registered a factory that makes this very type.
    Frm_Select_a_Range& window() { return static_cast<Frm_Select_a_Range&>(core::MainWindow()); }
    Frm_Select_a_Range& shown()
    {
        Frm_Select_a_Range& w = window();
        w.ShowWindow();
        settle();
        return w;
    }
    // Handlers can queue further events, so several passes are made. The number is fixed: a timer
    // due later is not waited for.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Looks the control up by its object name, for example cmbRange(3), and gives null if no child
    // has that name. The helpers below use the result unchecked.
    QComboBox* box(int level) { return window().findChild<QComboBox*>(QStringLiteral("cmbRange(%1)").arg(level)); }
    QPushButton* addButton(int level)
    {
        return window().findChild<QPushButton*>(QStringLiteral("CmdAddRange(%1)").arg(level));
    }
    QPushButton* deleteButton(int level)
    {
        return window().findChild<QPushButton*>(QStringLiteral("cmd_Delete_Range0(%1)").arg(level));
    }
    // Keeps the order of the box, so comparing the result also checks the sorting.
    Names texts(int level)
    {
        Names out;
        for (int i = 0; i < box(level)->count(); ++i)
            out.push_back(box(level)->itemText(i).toStdString());
        return out;
    }
    // Selects by exact, case-sensitive text. Qt signals an index change only when the index really
    // changes, so picking the entry already selected does nothing here. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    void pick(int level, const std::string& name)
    {
        const int i = box(level)->findText(QString::fromStdString(name));
        ASSERT_GE(i, 0) << name << " is not in box " << level;
        box(level)->setCurrentIndex(i);
    }
    int rows(const std::string& select, const std::vector<dao::Value>& params = {})
    {
        auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
        int n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the database
    // in it, and the prompter outlives the scope that refers to it.
    orv::testing::TempDir temp;
    ui::ScriptedPrompter prompter;
    std::unique_ptr<ui::ScopedPrompter> use;
    dao::Database db;
};

TEST_F(CategoryWindowTest, ControlsOfTheLevelsAreFoundByTheirIndexedNames)
{
    Frm_Select_a_Range& w = window();
    for (int level = 0; level < categories::LevelCount; ++level) {
        EXPECT_EQ(box(level), w.cmbRange[level]) << level;
        EXPECT_EQ(addButton(level), w.CmdAddRange[level]) << level;
        EXPECT_EQ(deleteButton(level), w.cmd_Delete_Range0[level]) << level;
        EXPECT_EQ(box(level)->toolTip(), "select category from list");
        EXPECT_EQ(addButton(level)->toolTip(), "add category");
        EXPECT_EQ(deleteButton(level)->toolTip(), "delete category");
    }
    // The label has an indexed object name too, although its member is a plain lblRangePrompt1.
    EXPECT_EQ(w.findChild<QLabel*>("lblRangePrompt(1)"), w.lblRangePrompt1);
}

TEST_F(CategoryWindowTest, CatalogueWithoutCategoriesShowsOnlyTheTopAddButton)
{
    Frm_Select_a_Range& w = shown();
    // isHidden looks at the control's own state, whereas isVisible would also be false whenever a
    // parent is not on screen.
    EXPECT_TRUE(box(0)->isHidden());
    EXPECT_FALSE(addButton(0)->isHidden());
    for (int level = 0; level < categories::LevelCount; ++level) {
        EXPECT_TRUE(deleteButton(level)->isHidden()) << level;
        if (level > 0) {
            EXPECT_TRUE(box(level)->isHidden()) << level;
            EXPECT_TRUE(addButton(level)->isHidden()) << level;
        }
    }
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Documents"));
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\DownLoad"));
    EXPECT_EQ(w.txtDirectory->text(), "C:\\Cat");
    EXPECT_TRUE(core::globals().CatalogueOpen);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(CategoryWindowTest, SelectingHigherUpHidesTheDeeperLevels)
{
    const Added kitchens = add("Kitchens");
    add("bathrooms");
    const Added lamps = add("Lamps", &kitchens);
    add("Sinks", &kitchens);
    const Added desk = add("Desk", &lamps);
    add("Wall", &lamps);
    const Added shades = add("Shades", &desk);
    add("bulbs", &desk);
    add("Glass", &shades);

    Frm_Select_a_Range& w = shown();
    // The sorting ignores case: by character code the capital K (75) would come before the small b
    // (98).
    EXPECT_EQ(texts(0), (Names{"bathrooms", "Kitchens"}));
    EXPECT_EQ(box(0)->currentIndex(), -1);

    pick(0, "Kitchens");
    pick(1, "Lamps");
    pick(2, "Desk");
    pick(3, "Shades");
    pick(4, "Glass");
    EXPECT_FALSE(box(4)->isHidden());
    EXPECT_FALSE(deleteButton(4)->isHidden());
    // Selecting Glass at level 4 offers the add button one level down, where a child of Glass
    // would go.
    EXPECT_FALSE(addButton(5)->isHidden());

    // Wall is picked in between because picking Desk directly would not change the index and so
    // would signal nothing.
    pick(2, "Wall");
    pick(2, "Desk");
    // Level 3 lists the children of Desk and stays. Level 4 listed those of Shades, which is no
    // longer selected, so hiding starts there.
    for (int level = 4; level < categories::LevelCount; ++level) {
        EXPECT_TRUE(box(level)->isHidden()) << level;
        EXPECT_TRUE(addButton(level)->isHidden()) << level;
        EXPECT_TRUE(deleteButton(level)->isHidden()) << level;
    }
    EXPECT_FALSE(box(3)->isHidden());
    EXPECT_FALSE(addButton(3)->isHidden());
    EXPECT_EQ(texts(3), (Names{"bulbs", "Shades"}));
    EXPECT_EQ(box(3)->currentIndex(), -1);
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, desk.id);
    // Codes follow the order of adding, not of sorting: Kitchens is second in its box but was
    // added first, so it has 01.
    EXPECT_EQ(categories::CurrentRange().CurrentRangeStructure, "01.01.01");
    // The level's entries run parallel to the rows of its box: bulbs is 0 and Shades is 1.
    EXPECT_EQ(w.Levels().RangeLevels(3)[1].RangeID, shades.id);

    pick(1, "Sinks");
    pick(1, "Lamps");
    // The path box holds the parent directory with its closing backslash and the name box the last
    // part. Joined, they give the CurrentRangePath checked below.
    EXPECT_EQ(w.txtPath->text(), "C:\\Cat\\Kitchens\\");
    EXPECT_EQ(w.TxtRangeName->text(), "Lamps");
    EXPECT_FALSE(w.TxtRangeName->isEnabled());
    EXPECT_TRUE(w.cmdEditDir->isEnabled());
    EXPECT_TRUE(w.cmdEditRangeName->isEnabled());
    EXPECT_EQ(categories::CurrentRange().CurrentRangePath, "C:\\Cat\\Kitchens\\Lamps");
    // The top id stays that of the level 0 category however deep the selection is.
    EXPECT_EQ(categories::CurrentRange().TopRangeID, kitchens.id);
    EXPECT_TRUE(box(3)->isHidden());
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(CategoryWindowTest, PickingTheSelectedTopCategoryAgainReturnsToItsLevel)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    add("Desk", &lamps);
    shown();
    pick(0, "Kitchens");
    pick(1, "Lamps");
    EXPECT_FALSE(box(2)->isHidden());

    // The author opens the box and picks the entry already selected.
    box(0)->showPopup();
    box(0)->hidePopup();
    // Choosing the same entry changes no index, so only activated can report it. It is emitted by
    // hand because opening and closing the list chooses nothing.
    emit box(0)->activated(box(0)->currentIndex());
    EXPECT_TRUE(box(2)->isHidden());
    EXPECT_EQ(box(1)->currentIndex(), -1);
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, kitchens.id);
}

TEST_F(CategoryWindowTest, TypingAndTheSkipFlagLeaveTheCurrentCategory)
{
    const Added kitchens = add("Kitchens");
    add("Attics");
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");

    // A combo box normally jumps to the entry starting with the typed letter, here Attics. The
    // text staying at Kitchens shows that the key was swallowed.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(box(0), &key);
    EXPECT_EQ(box(0)->currentText(), "Kitchens");

    // With the flag set the box itself moves to Attics, but the current category and the name box
    // stay with Kitchens.
    w.OnselSkip = true;
    pick(0, "Attics");
    EXPECT_EQ(box(0)->currentText(), "Attics");
    EXPECT_TRUE(w.cmdEditRangeName->isEnabled());
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, kitchens.id);
    EXPECT_EQ(w.TxtRangeName->text(), "Kitchens");
}

TEST_F(CategoryWindowTest, DeleteButtonsAskAndRefuse)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    const Added sinks = add("Sinks", &kitchens);
    {
        // The item blocks the deletion of Sinks, while the keyword row belongs to Lamps and has to
        // go with it. The braces end both recordsets before the window opens.
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        rs.setField("RangeID", sinks.id);
        rs.update();
        auto words = db.openRecordset("tblKeywordRange");
        words.addNew();
        words.setField("EntityID", lamps.id);
        words.setField("WordID", 7);
        words.update();
    }
    // One folder gets a file and the other stays empty, so that deleting Lamps later can clear
    // only part of its directory.
    paths::createDirectory(lamps.path + "\\small");
    paths::createDirectory(lamps.path + "\\Large");
    paths::writeFileAtomically(lamps.path + "\\small\\00_1A.jpg", "jpeg");

    shown();
    // click() works on a hidden button as long as it is enabled, so the handler itself has to
    // check for a selection.
    deleteButton(1)->click();  // nothing selected at level 1
    pick(0, "Kitchens");
    deleteButton(0)->click();  // Kitchens lists its sub-categories
    pick(1, "Sinks");
    deleteButton(1)->click();  // Sinks holds an item
    EXPECT_EQ(prompter.messageTexts(), (Names{"Select A Category To Delete",
                                              "Can't delete this category as it has sub-categories",
                                              "Can't delete this category as it contains items"}));
    for (const auto& m : prompter.messages()) {
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
        EXPECT_EQ(m.icon, ui::Icon::None);
        EXPECT_EQ(m.title, "");
    }

    prompter.clear();
    pick(1, "Lamps");
    // The answer is queued before the click because the question is asked while click() is still
    // running.
    prompter.answerMessage(Answer::No);
    deleteButton(1)->click();
    const ui::MessageRequest question = prompter.lastMessage();
    EXPECT_EQ(question.text, "Delete Category :- \r\nLamps " + std::to_string(lamps.id));
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Exclamation);
    // The second button is No, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_EQ(rows("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}), 1);

    prompter.clear();
    prompter.answerMessage(Answer::Yes);
    // No second pick is needed: after the No, Lamps is still the selected category.
    deleteButton(1)->click();
    EXPECT_EQ(rows("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}), 0);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {lamps.id}), 0);
    // The parameter key is R followed by the category code, so R01.01 for Lamps.
    EXPECT_EQ(rows("SELECT * FROM tblParams WHERE Parameter = ?", {"R" + lamps.code}), 0);
    // The first message is the question and the second reports the folder that could not be
    // removed. Only the end of that report is compared.
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_TRUE(prompter.lastMessage().text.ends_with("While trying to remove C:\\Cat\\Kitchens\\Lamps\\small\r\n"
                                                      "Remove it and C:\\Cat\\Kitchens\\Lamps manually"))
        << prompter.lastMessage().text;
    // The folder with a file keeps its contents and the empty one goes. The database rows are gone
    // even though the directory could not be removed completely.
    EXPECT_TRUE(paths::isFile(lamps.path + "\\small\\00_1A.jpg"));
    EXPECT_FALSE(paths::exists(lamps.path + "\\Large"));

    // Kitchens is selected again and lists what is left.
    EXPECT_EQ(box(0)->currentText(), "Kitchens");
    EXPECT_EQ(texts(1), Names{"Sinks"});
    EXPECT_EQ(box(1)->currentIndex(), -1);
    EXPECT_EQ(prompter.unscriptedCount(), 1u) << "only the directory message was unscripted";
}

TEST_F(CategoryWindowTest, DeletingTheLastTopCategoryEmptiesTheTopBox)
{
    add("Kitchens");
    shown();
    pick(0, "Kitchens");
    EXPECT_FALSE(deleteButton(0)->isHidden());
    EXPECT_FALSE(addButton(1)->isHidden());
    prompter.answerMessage(Answer::Yes);
    deleteButton(0)->click();
    // With no category left the controls return to the state of an empty catalogue, where only the
    // top add button shows.
    EXPECT_EQ(box(0)->count(), 0);
    EXPECT_TRUE(box(0)->isHidden());
    EXPECT_TRUE(deleteButton(0)->isHidden());
    EXPECT_TRUE(addButton(1)->isHidden());
    EXPECT_FALSE(addButton(0)->isHidden());
}

// ---- the catalogue directory

class FixedFreeSpace : public FreeSpaceProvider {
public:
    std::int64_t bytes = 0;
    // Mutable because freeBytes is const. Each path is copied, as the view passed in may not
    // outlive the call.
    mutable std::vector<std::string> asked;
    std::int64_t freeBytes(std::string_view path) const override
    {
        asked.emplace_back(path);
        return bytes;
    }
};

TEST_F(CategoryWindowTest, DirectoryCheck)
{
    // D: has a root that does not exist and Q: has none at all, yet both are expected to give the
    // same message.
    paths::setDriveRoot('D', (temp.path() / "no-such-folder").string());
    paths::createDirectory("C:\\existing");
    // Each row is one typed text with the free space reported for it. For c:\existing, 2,000,000
    // bytes leads to a question and 10,000,000 to none, while 1,999,999 is refused outright for
    // c:\x, before creating that missing directory is even offered. A messages entry of (question)
    // stands for exactly one message of whatever wording.
    struct Case {
        const char* text;
        std::int64_t free;
        std::vector<Answer> answers;
        Names messages;
        bool focusBack;
    } cases[] = {
        {"c", 1, {}, {}, false},
        {"cx\\", 50'000'000, {}, {"Require Full Path; i.e. Drive:\\Directory"}, true},
        {"1:\\x", 50'000'000, {}, {"Drive Letter Required; 1 Not a Drive Letter"}, true},
        {"q:\\x", 50'000'000, {}, {"Q Is not a valid drive"}, true},
        {"d:\\x", 50'000'000, {}, {"D Is not a valid drive"}, true},
        {"c:\\x", 1'999'999, {}, {"Insufficient Space Available on c"}, true},
        {"c:\\existing",
         2'000'000,
         {Answer::No},
         {"The directory c:\\existing has less than the recommended\rfree space available for item record files. "
          "Space available = 2000000 bytes.\rCreate anyway ? "},
         true},
        {"c:\\existing", 2'000'000, {Answer::Yes}, {"(question)"}, false},
        {"c:\\existing", 10'000'000, {}, {}, false},
        // More than a 32-bit count can hold.
        {"c:\\existing\\", 3'000'000'000, {}, {}, false},
        {"c:\\new", 3'000'000'000, {Answer::No}, {"Path c:\\new Does Not Exist\r\nCreate It Now"}, false},
    };

    Frm_Select_a_Range& w = shown();
    FixedFreeSpace space;
    // The window keeps this pointer, so space has to live as long as checks can run.
    w.FreeSpace = &space;
    // A hidden control cannot take the focus, and txtIDENT has to take it below.
    w.grpContacts->show();
    for (const Case& c : cases) {
        prompter.clear();
        space.bytes = c.free;
        for (Answer a : c.answers)
            prompter.answerMessage(a);
        // The author types into the box and tabs away.
        w.txtDirectory->setFocus();
        settle();
        w.txtDirectory->setText(c.text);
        // Moving the focus away is what starts the check, and settle lets it finish, including any
        // return of the focus.
        w.txtIDENT->setFocus(Qt::TabFocusReason);
        settle();
        Names shownTexts = prompter.messageTexts();
        if (c.messages == Names{"(question)"})
            EXPECT_EQ(shownTexts.size(), 1u) << c.text;
        else
            EXPECT_EQ(shownTexts, c.messages) << c.text;
        for (const auto& m : prompter.messages())
            EXPECT_EQ(m.title, "") << c.text;
        // The window's own focusWidget is used because it remembers the focused child even when
        // the window is not the active one.
        EXPECT_EQ(w.focusWidget() == w.txtDirectory, c.focusBack) << c.text;
        // An answer left over would mean that an expected question was never asked.
        EXPECT_EQ(prompter.pendingAnswers(), 0u) << c.text << "\n" << prompter.transcript();
    }
    EXPECT_FALSE(paths::exists("C:\\new"));
    // Space is asked for at the root of the drive, with the letter in upper case, since the typed
    // directory may not exist yet.
    EXPECT_EQ(space.asked.front(), "C:\\");
}

TEST_F(CategoryWindowTest, DirectoryCheckCreatesTheMissingDirectories)
{
    Frm_Select_a_Range& w = shown();
    FixedFreeSpace space;
    space.bytes = 50'000'000;
    w.FreeSpace = &space;

    prompter.answerMessage(Answer::Yes);
    // Outer blanks are removed from the box while the closing backslash stays there. The message
    // names the path without it.
    w.txtDirectory->setText("  c:\\a\\b\\ ");
    // Calling the handler directly spares the focus changes. A single Yes has to create both a and
    // the b inside it.
    w.txtDirectory_LostFocus();
    EXPECT_EQ(w.txtDirectory->text(), "c:\\a\\b\\");
    EXPECT_EQ(prompter.lastMessage().text, "Path c:\\a\\b Does Not Exist\r\nCreate It Now");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(paths::isDirectory("C:\\a\\b"));

    prompter.answerMessage(Answer::Yes);
    // The doubled backslash leaves an empty part in the path. Creation is expected to stop there:
    // p is made, but q is made neither below it nor at the root.
    w.txtDirectory->setText("c:\\p\\\\q");
    w.txtDirectory_LostFocus();
    EXPECT_TRUE(paths::isDirectory("C:\\p"));
    EXPECT_FALSE(paths::exists("C:\\p\\q"));
    EXPECT_FALSE(paths::exists("C:\\q"));

    prompter.clear();
    // 51 characters is one more than the limit of 50.
    w.txtDirectory->setText(QString(51, QChar('x')));
    w.txtDirectory_LostFocus();
    EXPECT_EQ(prompter.messageTexts(), Names{"Entry Too Long at 51 ; Max Length = 50 chars"});
}

TEST_F(CategoryWindowTest, AddingACatalogueNeedsTheBlankDatabase)
{
    Frm_Select_a_Range& w = shown();
    // The second path is well formed, but its file is only built further down, so naming a
    // database is not enough.
    for (const char* blank : {"", "C:\\Cat\\standard.mdb"}) {
        prompter.clear();
        core::appState().RegPaths.RegBlankDb = blank;
        w.cmdNewCompany->click();
        EXPECT_EQ(prompter.messageTexts(),
                  Names{"Set up directory path and name of blank database in system form\r\n"
                        "Usually standard.mdb in same directory as manufact.mdb"})
            << blank;
    }
    // With the blank database there, a catalogue that is not added leaves
    // the open one as it is.
    schema::buildStandardDatabase("C:\\Cat\\standard.mdb");
    prompter.clear();
    // Queued before the click because the add form holds up click() until it is closed. The timer
    // fires in the event loop that runs meanwhile and presses the form's exit button.
    QTimer::singleShot(0, [] { core::Form<core::FrmAddCatalogue>().CmdExit->click(); });
    w.cmdNewCompany->click();
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(w.cmbCompany->isHidden());
    EXPECT_EQ(w.windowTitle(), "Kitchen World");
    EXPECT_TRUE(core::globals().CatalogueOpen);
}

// ---- Exit and the close request

TEST_F(CategoryWindowTest, ExitReleasesAWaitingCadClientOrDoesNothingWhileServingIt)
{
    Frm_Select_a_Range& w = shown();
    core::CadLinkState& g = core::cadLink();
    g.CadWaiting = 1;
    g.CadCommand = 12;
    // The first click only releases the waiting client: both values return to 0 and the program
    // stays open.
    w.cmdExit->click();
    EXPECT_EQ(g.CadWaiting, 0);
    EXPECT_EQ(g.CadCommand, 0);
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(prompter.endRequested());

    // While AutomationMode is set, Exit neither hides the window nor ends the program.
    g.AutomationMode = 1;
    w.cmdExit->click();
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(prompter.endRequested());

    g.AutomationMode = 0;
    w.cmdExit->click();
    EXPECT_TRUE(w.isHidden());
    // The prompter only records the request to end, so the test process runs on.
    EXPECT_TRUE(prompter.endRequested());
}

TEST_F(CategoryWindowTest, CloseRequests)
{
    Frm_Select_a_Range& w = window();
    EXPECT_FALSE(w.ExitAllowed) << "before the first activation";
    w.ShowWindow();
    settle();
    EXPECT_TRUE(w.ExitAllowed);

    // A cancel of 1 refuses the close. In the second row it is 1 although the program ends,
    // because the Exit steps do the ending and the close itself is not let through.
    struct Case {
        int mode;
        bool exitAllowed;
        int cancel;
        bool ends;
    } cases[] = {
        {0, false, 1, false},  // the close box before activation or during a long operation
        {0, true, 1, true},    // the close box: the Exit steps
        {1, false, 1, false},  // the program or the system closing: refused
        {1, true, 0, false},   // allowed, without the Exit steps
    };
    for (const Case& c : cases) {
        prompter.clear();
        w.ExitAllowed = c.exitAllowed;
        int cancel = 0;
        w.Form_QueryUnload(cancel, c.mode);
        EXPECT_EQ(cancel, c.cancel) << c.mode << " " << c.exitAllowed;
        EXPECT_EQ(prompter.endRequested(), c.ends) << c.mode << " " << c.exitAllowed;
        // The Exit steps leave the window hidden and may leave the ending flag set, so both are
        // put back before the next row.
        core::globals().ProgramEnding = false;
        w.show();
    }
}

}  // namespace
}  // namespace orv::mainwindow
