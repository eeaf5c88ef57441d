// The word-use walk with the program's own windows: the Utilities window
// hands over to the main window, the item editor and the components and
// materials window and gets the walk back from their next buttons.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/mainwindow/wordusewindows.h"
#include "authoring/settings/frmutilities.h"
#include "platform/image/photrim.h"
#include "platform/testsupport/readable.h"

namespace orv::utilities {
namespace {

// Counts the showings of a window.
class ShowCounter : public QObject {
public:
    // Counts from the moment the filter is installed; showings before that are not included.
    int shows = 0;

protected:
    // Only watches: the base class answers false, so the window still gets the event and behaves
    // as it would without the counter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return QObject::eventFilter(watched, event);
    }
};

// Fixture for walks across real windows. The forms, the installed links and the word-use table
// number are reached through static calls and not held by the fixture, so SetUp and TearDown both
// put them into a known state; otherwise one test's walk could run on into the next.
class WordUseWalk : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        orv::testing::fillWordTypeTables();
        // -1 means that no walk is under way; the first test expects the same value once its walk
        // has ended.
        keywords::WordUseTable() = -1;
        mainwindow::InstallWordUseWindows();
        // The link hands out the fixture's own photrim by reference and captures this, so TearDown
        // must clear it before the fixture goes. The second callback does nothing.
        components::frmComponentsAndMaterials::InstallItemEditorLink(
            {[this]() -> image::Photrim& { return photrim; }, [](QWidget&, const std::string&) {}});
    }
    void TearDown() override
    {
        // The windows go first, while the links they may call are still installed; the links and
        // the table number are reset after that, and the base fixture comes down last.
        core::UnloadForm<FrmUtilities>();
        core::UnloadForm<components::frmComponentsAndMaterials>();
        core::UnloadForm<items::frmProductAddEdit>();
        FrmUtilities::InstallWordUseWindows(nullptr);
        components::frmComponentsAndMaterials::InstallItemEditorLink({});
        keywords::WordUseTable() = -1;
        WindowTest::TearDown();
    }

    // The flags decide under which type the word is listed: the tests store 16 for a word looked
    // up with optFinishWords and 1 for optAreaWords.
    void word(std::int32_t id, const std::string& text, int flags, int wordNum)
    {
        addRow("tblKeyword", {{"WordID", id}, {"KeyWord", text}, {"Flags", flags}, {"WordNum", wordNum}});
    }
    // The Utilities window from the main window's button, at the word.
    FrmUtilities& utilitiesAt(QRadioButton* FrmUtilities::*type, const std::string& spelling)
    {
        // Opening by the button, not by loading the form directly, makes the main window hand over
        // as it does for a user.
        shown().cmdUtilities->click();
        settle();
        FrmUtilities& u = core::Form<FrmUtilities>();
        (u.*type)->setChecked(true);
        // Searched only after the type button is checked, because the list has to hold the words
        // of that type.
        const auto found = u.lstword->findItems(QString::fromStdString(spelling), Qt::MatchExactly);
        // EXPECT and not ASSERT, since ASSERT needs a function returning void. A missing word
        // fails the test here and leaves the selection alone.
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            u.lstword->setCurrentItem(found[0]);
        return u;
    }
    static bool up(const QWidget& w) { return w.isVisible(); }
    // Finds a control by its object name, for windows whose controls the tests don't reach as
    // members. A wrong name throws, which fails the test with that name in the message instead of
    // dereferencing null.
    template <class T>
    static T& child(QWidget& w, const char* name)
    {
        T* found = w.findChild<T*>(QString::fromUtf8(name));
        if (found == nullptr)
            throw std::logic_error(std::string("no control ") + name);
        return *found;
    }
    // The MaterialID kept in the current row's UserRole, or -1 when no row is current, so an empty
    // selection can't pass for material 41 or 42.
    static std::int32_t materialShown(QWidget& c)
    {
        QListWidgetItem* item = child<QListWidget>(c, "lstMaterials").currentItem();
        return item == nullptr ? -1 : item->data(Qt::UserRole).toInt();
    }

    image::Photrim photrim;
};

TEST_F(WordUseWalk, TwoMaterialsStayInTheComponentsWindow)
{
    add("Lamps");
    // Gives each material a choice row under the same number: 41 becomes "00_M041" with ChoiceID
    // 41.
    for (std::int32_t id : {41, 42}) {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", "00_M0" + std::to_string(id)},
                               {"ShortDescription", "Material " + std::to_string(id)}});
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 1}});
    }
    word(20001, "glossy", 16, 500);
    // Two uses of one word, hence two stops: 41 first, then 42.
    addRow("tblMaterialKwds", {{"EntityID", 41}, {"WordID", 20001}});
    addRow("tblMaterialKwds", {{"EntityID", 42}, {"WordID", 20001}});

    FrmUtilities& u = utilitiesAt(&FrmUtilities::optFinishWords, "glossy");
    // Installed after utilitiesAt, which goes through the shown main window; from here on any
    // showing counts.
    ShowCounter mainShows;
    window().installEventFilter(&mainShows);
    u.cmdShowUse->click();
    settle();
    auto& c = core::Form<components::frmComponentsAndMaterials>();
    EXPECT_FALSE(up(u));
    ASSERT_TRUE(up(c));
    EXPECT_EQ(materialShown(c), 41);
    EXPECT_FALSE(child<QPushButton>(c, "cmdNextMatKwd").isHidden());
    EXPECT_FALSE(child<QPushButton>(c, "cmdCancelKwdChecksMat").isHidden());
    orv::testing::expectReadable(c, "word use at a material");

    child<QPushButton>(c, "cmdNextMatKwd").click();
    settle();
    ASSERT_TRUE(up(c));
    EXPECT_EQ(materialShown(c), 42);
    // The button stays at the last material too; the end of the walk comes with the next press.
    EXPECT_FALSE(child<QPushButton>(c, "cmdNextMatKwd").isHidden());

    child<QPushButton>(c, "cmdNextMatKwd").click();
    settle();
    EXPECT_FALSE(up(c));
    ASSERT_TRUE(up(u));
    EXPECT_EQ(keywords::WordUseTable(), -1);
    EXPECT_TRUE(u.optFinishWords->isChecked());
    EXPECT_EQ(u.lstword->currentItem()->text(), "glossy");
    EXPECT_FALSE(u.WordUseWalkRunning());
    // Catches a main window that flashed up between two steps and hid again, which the visibility
    // check below would miss.
    EXPECT_EQ(mainShows.shows, 0);
    EXPECT_FALSE(up(window()));
    window().removeEventFilter(&mainShows);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(WordUseWalk, ACategoryAndAnItem)
{
    const Added lamps = add("Lamps");
    const std::int32_t lamp = addItem(lamps.id);
    word(20001, "bright", 1, 500);
    // EntityID holds the category's id in this table and the item's id in tblKeywordDescribes, so
    // the word has one use of each kind. The category is visited first.
    addRow("tblKeywordRange", {{"EntityID", lamps.id}, {"WordID", 20001}});
    addRow("tblKeywordDescribes", {{"EntityID", lamp}, {"WordID", 20001}});

    FrmUtilities& u = utilitiesAt(&FrmUtilities::optAreaWords, "bright");
    u.cmdShowUse->click();
    settle();
    mainwindow::Frm_Select_a_Range& main = window();
    EXPECT_FALSE(up(u));
    ASSERT_TRUE(up(main));
    EXPECT_FALSE(main.cmdRKWDnextUse->isHidden());
    orv::testing::expectReadable(main, "word use at a category");

    main.cmdRKWDnextUse->click();
    settle();
    auto& editor = core::Form<items::frmProductAddEdit>();
    EXPECT_FALSE(up(main));
    ASSERT_TRUE(up(editor));
    EXPECT_FALSE(child<QPushButton>(editor, "cmdNextWdUse").isHidden());
    orv::testing::expectReadable(editor, "word use at an item");

    child<QPushButton>(editor, "cmdNextWdUse").click();
    settle();
    EXPECT_FALSE(up(editor));
    // The item was the last use, so the editor gives way to the Utilities window directly, without
    // the main window coming back.
    EXPECT_FALSE(up(main));
    EXPECT_TRUE(up(u));
    EXPECT_EQ(u.lstword->currentItem()->text(), "bright");
}

TEST_F(WordUseWalk, CancelLeavesTheWindowAndAskingAgainStartsOver)
{
    const Added lamps = add("Lamps");
    word(20001, "bright", 1, 500);
    addRow("tblKeywordRange", {{"EntityID", lamps.id}, {"WordID", 20001}});

    FrmUtilities& u = utilitiesAt(&FrmUtilities::optAreaWords, "bright");
    u.cmdShowUse->click();
    settle();
    mainwindow::Frm_Select_a_Range& main = window();
    ASSERT_TRUE(up(main));
    // Cancelling ends the walk where it stands: the main window stays up and only its walk button
    // goes.
    main.cmdCancelWordChecks->click();
    settle();
    EXPECT_TRUE(main.cmdRKWDnextUse->isHidden());
    EXPECT_FALSE(u.WordUseWalkRunning());
    EXPECT_TRUE(up(main));

    main.cmdUtilities->click();
    settle();
    ASSERT_TRUE(up(u));
    EXPECT_EQ(u.lstword->currentItem()->text(), "bright");  // as it was left
    // The word has a single use, so a walk resumed after the cancelled stop would have nothing
    // left to show. The category coming up again, with its next button, proves a fresh start.
    u.cmdShowUse->click();
    settle();
    EXPECT_TRUE(up(main));
    EXPECT_FALSE(main.cmdRKWDnextUse->isHidden());
}

// The close box is an Exit: the Utilities window hides and the main window
// comes back; a second opening refills what was typed.
TEST_F(WordUseWalk, CloseBoxGoesBackToTheMainWindow)
{
    add("Lamps");
    shown().cmdUtilities->click();
    settle();
    FrmUtilities& u = core::Form<FrmUtilities>();
    ASSERT_TRUE(up(u));
    EXPECT_FALSE(up(window()));
    // Typed but not saved, so the reopened window must show the stored setting again.
    u.txtSmallX->setText("150");
    u.close();
    settle();
    EXPECT_FALSE(up(u));
    EXPECT_TRUE(up(window()));
    shown().cmdUtilities->click();
    settle();
    EXPECT_EQ(u.txtSmallX->text(), QString::number(core::imageSettings().SmallJpgX));
    // The Exit button must lead to the same place as the close box above.
    u.cmdExit->click();
    settle();
    EXPECT_TRUE(up(window()));
}

}  // namespace
}  // namespace orv::utilities
