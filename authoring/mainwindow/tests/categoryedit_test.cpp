// Adding and renaming categories and renaming their directories through the
// main window, as the author types and clicks, with the answers scripted.

#include <algorithm>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::mainwindow::testing {
namespace {

using Message = ui::MessageRequest;

const std::string TooManyDirs = "Give a directory name only, without added sub-directories in the path";
// Messages are compared as whole texts, so the blanks before the line breaks matter.
const std::string BadCharacters = "File and directory names should only contain \r\n"
                                  "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
                                  "Spaces not allowed in names as they cause troubles on some servers";

// Adds the author's two typing steps to the window fixture, and row counts by which a test shows
// whether a step stored anything.
class CategoryEditTest : public WindowTest {
protected:
    // The author types a name into the name box of a level and presses Update.
    void applyName(int level, const std::string& name)
    {
        Frm_Select_a_Range& w = window();
        w.txtNewName[level]->setText(QString::fromStdString(name));
        w.cmdRangeCreate[level]->click();
    }
    // The author types a directory name and presses Enter.
    void enterDirectory(const std::string& name)
    {
        Frm_Select_a_Range& w = window();
        w.TxtRangeName->setText(QString::fromStdString(name));
        // The Enter key takes the place of the create or update button, so one helper serves new
        // directories at both levels and directory renames.
        press(*w.TxtRangeName, Qt::Key_Return);
    }
    // Shares its name with the namespace. Before :: the language looks for namespaces and types
    // alone, so categories::CurrentRange() still reaches the namespace from inside the tests.
    int categories() { return rows("SELECT * FROM tblSubRange"); }
    int locations() { return rows("SELECT * FROM tblRangeLocation"); }
};

TEST_F(CategoryEditTest, FirstTopLevelCategoryWithItsDirectory)
{
    Frm_Select_a_Range& w = shown();
    w.CmdAddRange[0]->click();
    // EscapeAction tells Escape which step to cancel. In these tests a new top-level category has
    // 6 while its name is typed and 7 once Update was pressed, a sub-category 9 and 10; a rename
    // has 8 at the top level and 11 below it, and a directory rename 12.
    EXPECT_EQ(w.EscapeAction, 6);
    EXPECT_TRUE(w.KeyPreview);
    EXPECT_FALSE(w.txtNewName[0]->isHidden());
    EXPECT_EQ(backColour(*w.txtNewName[0]), NewNameColour);
    EXPECT_FALSE(w.cmdExit->isEnabled());
    EXPECT_FALSE(w.TabStrip2->isEnabled());

    applyName(0, "  Kitchen \t  units ");
    // The outer blanks are cut off and the inner run of blanks and a tab becomes one blank.
    EXPECT_EQ(w.txtNewName[0]->text(), "Kitchen units");
    EXPECT_EQ(w.EscapeAction, 7);
    EXPECT_TRUE(w.txtNewName[0]->isReadOnly());
    // The name's Update button makes way for the directory step's own create and cancel buttons.
    EXPECT_TRUE(w.cmdRangeCreate[0]->isHidden());
    EXPECT_FALSE(w.cmdCreateRange->isHidden());
    EXPECT_FALSE(w.cmdCancelCreate->isHidden());
    EXPECT_EQ(w.txtPath->text(), "C:\\Cat\\");
    EXPECT_TRUE(w.TxtRangeName->isEnabled());
    EXPECT_EQ(backColour(*w.TxtRangeName), NewNameColour);
    EXPECT_TRUE(w.txtURL->isEnabled());

    // The name cannot change while its directory is asked for.
    press(*w.txtNewName[0], Qt::Key_Return);
    EXPECT_FALSE(w.cmdCreateRange->isHidden());

    w.txtURL->setText(QStringLiteral("www.example.com/kitchens"));
    enterDirectory("Kitchens");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    // The join puts a category's columns beside those of its location, so one statement serves all
    // the field checks below.
    const std::string select = "SELECT * FROM tblSubRange INNER JOIN tblRangeLocation ON "
                               "tblSubRange.LocationID = tblRangeLocation.LocationID WHERE Description = ?";
    EXPECT_EQ(field(select, {"Kitchen units"}, "Structure"), "01");
    // A ParentID of 0 marks a top-level category; SetRangesForRangeID ends its climb on the same
    // value.
    EXPECT_EQ(field(select, {"Kitchen units"}, "ParentID"), "0");
    EXPECT_EQ(field(select, {"Kitchen units"}, "SaleKey"), "1");
    // In the stored path # stands for the catalogue's directory, so #\Kitchens is C:\Cat\Kitchens
    // on disk.
    EXPECT_EQ(field(select, {"Kitchen units"}, "Path"), "#\\Kitchens");
    EXPECT_EQ(field(select, {"Kitchen units"}, "RangeURL"), "www.example.com/kitchens");
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Kitchens"));

    EXPECT_EQ(w.cmbRange[0]->currentText(), "Kitchen units");
    EXPECT_EQ(categories::CurrentRange().CurrentRangePath, "C:\\Cat\\Kitchens");
    EXPECT_TRUE(w.txtNewName[0]->isHidden());
    EXPECT_FALSE(w.txtNewName[0]->isReadOnly());
    EXPECT_TRUE(w.cmdCreateRange->isHidden());
    EXPECT_FALSE(w.KeyPreview);
    EXPECT_TRUE(w.cmdExit->isEnabled());
    // The directory box stays disabled after the unlock, which enables the rest of the navigation.
    EXPECT_FALSE(w.TxtRangeName->isEnabled());
    // With a category selected at level 0, a sub-category can be added at level 1.
    EXPECT_FALSE(w.CmdAddRange[1]->isHidden());
}

// A first category begun and cancelled, by its button or by Escape, leaves
// the window as it was without a category: neither the category tabs (and
// with them the defaults) nor Items, 3D and the keyword buttons, nor the
// catalogue's document row without documents. Nothing is stored for no
// category.
TEST_F(CategoryEditTest, ACancelledFirstCategoryLeavesNoCategoryToWorkOn)
{
    add("Kitchens");
    Frm_Select_a_Range& w = shown();
    // A category exists but none is chosen, which is the state each cancel below has to come back
    // to.
    ASSERT_EQ(w.cmbRange[0]->currentIndex(), -1);
    // Each control is paired with a name, so that a failure says which one was left enabled.
    const std::pair<const char*, QWidget*> locked[] = {
        {"TabStrip1", w.TabStrip1},         {"TabStrip3", w.TabStrip3},
        {"cmdNewAddEditGo", w.cmdNewAddEditGo}, {"3D", w.cmd_Go_to_frm_Add_Component_to_Range},
        {"cmdEditKeyWords", w.cmdEditKeyWords}, {"cmdMdocDel", w.cmdMdocDel},
        {"cmdViewDoc", w.cmdViewDoc},
    };
    const auto expectLocked = [&](const char* when) {
        for (const auto& [name, control] : locked)
            EXPECT_FALSE(control->isEnabled()) << name << " " << when;
        EXPECT_TRUE(w.grpDefaults->isHidden()) << when;
        EXPECT_EQ(w.TabStrip1->selectedTab(), 1) << when;
    };
    expectLocked("at the start");
    // Both ways of cancelling go through the same checks, the second starting from the state the
    // first one left.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "cancel button");
        w.CmdAddRange[0]->click();
        w.txtNewName[0]->setText(QStringLiteral("Lamps"));
        if (byEscape)
            press(*w.txtNewName[0], Qt::Key_Escape);
        else
            w.cmdCanRange[0]->click();
        EXPECT_TRUE(w.txtNewName[0]->isHidden());
        EXPECT_TRUE(w.cmdExit->isEnabled());
        expectLocked("after the cancel");
    }

    // The defaults' writers refuse no category whoever calls them.
    prompter.clear();
    // A category ID of 0 is refused by the return value alone, without a message and without a
    // row.
    EXPECT_FALSE(categories::SaveRangePrice(core::catDb(), 0, "12.50", 1));
    EXPECT_FALSE(categories::SaveRangeSize(core::catDb(), 0, "10", "20", ""));
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(rows("SELECT * FROM tblRangePrice"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblRangeSize"), 0);
    // Kitchens is still the only category: neither cancelled Lamps was stored.
    EXPECT_EQ(categories(), 1);
}

TEST_F(CategoryEditTest, NamesAreCheckedAgainstTheirSiblings)
{
    const Added kitchen = add("Kitchen");
    const Added bath = add("Bath");
    add("Taps", &bath);
    Frm_Select_a_Range& w = shown();
    // Compared as a whole, so the title, the buttons and the icon are checked along with the text.
    const Message sameName{"Category Of Same Name Exists at this level\r\nchoose a different name", "Create a Category",
                           ui::Buttons::OK, ui::Icon::Critical};
    // The names differ from a sibling in letter case alone, are empty once cleaned, or are 51
    // characters long, one over the limit of 50. An empty name has its own message at each level.
    struct Case {
        int level;  // 0 a new top-level category, 1 a new sub-category of Bath
        std::string typed;
        Message refusal;
    } cases[] = {
        {0, "kitchen", sameName},
        {0, " \t ", Message{"Need A Category Name"}},
        {0, std::string(51, 'x'), Message{"Entry Too Long at 51 ; Max Length = 50 chars"}},
        {1, "TAPS", sameName},
        {1, "   ", Message{"Must have a name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        if (c.level == 1)
            pick(0, "Bath");
        // Each case begins from an unlocked window, which the cancel at the end of the loop
        // restores.
        w.CmdAddRange[c.level]->click();
        applyName(c.level, c.typed);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage(), c.refusal);
        // The box stays open with what was typed (cleaned).
        EXPECT_FALSE(w.txtNewName[c.level]->isHidden());
        EXPECT_FALSE(w.cmdRangeCreate[c.level]->isHidden());
        EXPECT_FALSE(w.txtNewName[c.level]->isReadOnly());
        // A refused name has still moved the step on: the code is 7 or 10, as after an accepted
        // name, and no longer 6 or 9.
        EXPECT_EQ(w.EscapeAction, c.level == 0 ? 7 : 10);
        w.cmdCanRange[c.level]->click();
        EXPECT_TRUE(w.txtNewName[c.level]->isHidden());
        EXPECT_FALSE(w.KeyPreview);
    }
    // Kitchen, Bath and Taps, so no refused name was stored.
    EXPECT_EQ(categories(), 3);

    // The same name elsewhere in the tree is no sibling.
    prompter.clear();
    pick(0, "Bath");
    w.CmdAddRange[1]->click();
    // Kitchen exists at the top level but not below Bath, so the name passes and the directory
    // step opens.
    applyName(1, "Kitchen");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_FALSE(w.cmdCreateSRdir->isHidden());
    EXPECT_EQ(w.txtPath->text(), "C:\\Cat\\Bath\\");
    // Cancelled at the directory step, so this Kitchen leaves no category and no location behind.
    w.cmdSrDirCan->click();

    // A category may take its own name in other letters.
    pick(0, "Kitchen");
    // SelLevel tells the rename which level's category and name box to use.
    w.SelLevel = 0;
    w.cmdEditRangeName->click();
    EXPECT_EQ(w.txtNewName[0]->text(), "Kitchen");
    EXPECT_EQ(w.EscapeAction, 8);
    applyName(0, "KITCHEN");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchen.id}, "Description"), "KITCHEN");
    // A rename leaves the category's structure code and its ID alone; only the name changes.
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchen.id}, "Structure"), kitchen.code);
    EXPECT_EQ(w.cmbRange[0]->currentText(), "KITCHEN");
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, kitchen.id);
    // Still one location for each of the three categories: the rename adds none.
    EXPECT_EQ(locations(), 3);
    EXPECT_FALSE(w.KeyPreview);
}

// The sqlite3 tool renames the category the author is renaming, at the top
// level and below it: the Update asks, as an item's field is asked about.
// No keeps the tool's name, selects the category under it and puts the
// author's on the clipboard; Yes stores the author's over it. A rename of
// another category by the tool asks nothing.
TEST_F(CategoryEditTest, ACategoryRenamedByTheToolToo)
{
    const Added kitchens = add("Kitchens");
    const Added sinks = add("Sinks", &kitchens);
    const Added taps = add("Taps", &kitchens);
    Frm_Select_a_Range& w = shown();
    // Writes with a separate program while the window has its edit open, as another user's change
    // would arrive.
    const auto toolRenames = [&](std::int32_t id, const std::string& name) {
        return orv::testing::sqliteTool(paths::toNative(DatabasePath),
                                        "UPDATE tblSubRange SET Description = '" + name +
                                            "' WHERE RangeID = " + std::to_string(id) + ";",
                                        ORVTEXT_EXTENSION);
    };
    const auto name = [&](std::int32_t id) {
        return field("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "Description");
    };
    // The edit starts from was, the tool writes tool meanwhile, the author applies typed, and
    // stored has to remain. The rows build on each other: the first leaves Kitchen units, from
    // which the second starts, so their order matters.
    struct Case {
        int level;
        const Added* category;
        const char* was;
        const char* tool;
        const char* typed;
        ui::Answer answer;
        const char* stored;
    } cases[] = {
        {0, &kitchens, "Kitchens", "Kitchen units", "Kitchen rooms", ui::Answer::No, "Kitchen units"},
        {0, &kitchens, "Kitchen units", "Kitchen ranges", "Kitchen rooms", ui::Answer::Yes, "Kitchen rooms"},
        {1, &sinks, "Sinks", "Basins", "Sink units", ui::Answer::No, "Basins"},
        {1, &sinks, "Basins", "Wash basins", "Sink units", ui::Answer::Yes, "Sink units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.was) + " " + std::string(ui::answerName(c.answer)));
        // The second case stored Kitchen rooms, so that is the parent's name by the time the level
        // 1 cases run.
        if (c.level == 1)
            pick(0, "Kitchen rooms");
        pick(c.level, c.was);
        w.SelLevel = static_cast<std::int16_t>(c.level);
        w.cmdEditRangeName->click();
        ASSERT_EQ(w.txtNewName[c.level]->text().toStdString(), c.was);
        // The tool writes after the name box has opened, so the value the edit began with is no
        // longer the stored one when Update is pressed.
        ASSERT_TRUE(toolRenames(c.category->id, c.tool));
        // Emptied first, so that an empty clipboard after Yes shows that nothing was put there.
        QGuiApplication::clipboard()->clear();
        prompter.clear();
        // Scripted before the name is applied, because the question comes up during the click on
        // Update.
        prompter.answerMessage(c.answer);
        applyName(c.level, c.typed);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text,
                  "This record has been changed by another user since you started editing it: the category \"" +
                      std::string(c.was) + "\".\r\n\r\nName: stored now " + c.tool + ", yours " + c.typed +
                      "\r\n\r\nStore yours over it?\r\nNo shows the stored values and puts yours on the "
                      "clipboard, to paste.");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNo);
        // The second button is No, so pressing Enter without reading keeps the other user's name.
        EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
        EXPECT_EQ(name(c.category->id), c.stored);
        // The step is over and the category is selected under its stored name.
        EXPECT_TRUE(w.txtNewName[c.level]->isHidden());
        EXPECT_FALSE(w.KeyPreview);
        EXPECT_TRUE(w.cmdExit->isEnabled());
        EXPECT_EQ(w.cmbRange[c.level]->currentText().toStdString(), c.stored);
        // The same category is current under either answer; what differs is the name it is listed
        // under.
        EXPECT_EQ(categories::CurrentRange().CurrentRangeID, c.category->id);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  c.answer == ui::Answer::No ? std::string("Name: ") + c.typed : std::string());
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }

    // The tool renames Taps while the author renames Sinks: nothing asked.
    pick(0, "Kitchen rooms");
    pick(1, "Sink units");
    w.SelLevel = 1;
    w.cmdEditRangeName->click();
    // The change hits a sibling and not the record being edited, so there is no conflict to ask
    // about.
    ASSERT_TRUE(toolRenames(taps.id, "Mixer taps"));
    prompter.clear();
    applyName(1, "Sinks");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_EQ(name(sinks.id), "Sinks");
    EXPECT_EQ(name(taps.id), "Mixer taps");
    // The level was listed again after the rename, so the tool's new name for Taps shows too.
    EXPECT_EQ(texts(1), (Names{"Mixer taps", "Sinks"}));
}

TEST_F(CategoryEditTest, DirectoryNamesAreSingleValidNamesNotInUse)
{
    const Added kitchens = add("Kitchens");
    add("Sinks", &kitchens);
    Frm_Select_a_Range& w = shown();
    // The message for a name in use differs between a top-level category and a sub-category.
    const Message inUseTop{"Directory name already in use by another category"};
    const Message inUseSub{"Directory name already in use by another sub-category"};
    // The two levels test in a different order: a b\c is refused for its blank at level 0 and for
    // its sub-directory at level 1. Names in use are matched without regard to letter case, as
    // KITCHENS and sinks show.
    struct Case {
        int level;
        std::string typed;
        std::string refusal;
    } cases[] = {
        {0, "", "Need A Directory name"},
        {0, "a b", BadCharacters},
        {0, "a b\\c", BadCharacters},
        {1, "a b\\c", TooManyDirs},
        {0, "a\\b", TooManyDirs},
        {1, "a/b", TooManyDirs},
        {0, "..", TooManyDirs},
        {1, ".", TooManyDirs},
        {0, "..\\x", TooManyDirs},
        {1, "..\\..\\x", TooManyDirs},
        {0, "KITCHENS", inUseTop.text},
        {1, "sinks", inUseSub.text},
    };
    // Read before the refused steps and compared after them, so a step that changed the value
    // before refusing would be noticed.
    const std::string counter = field("SELECT * FROM tblParams WHERE Parameter = ?", {"R00"}, "StrVal");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.typed);
        prompter.clear();
        if (c.level == 1)
            pick(0, "Kitchens");
        w.CmdAddRange[c.level]->click();
        // A valid and unused category name, so that the directory name alone can cause the
        // refusal.
        applyName(c.level, "Lamps");
        enterDirectory(c.typed);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, c.refusal);
        // The step stays open; nothing is written or made.
        EXPECT_FALSE((c.level == 0 ? w.cmdCreateRange : w.cmdCreateSRdir)->isHidden());
        // The refused text is left in the box for the author to correct.
        EXPECT_EQ(w.TxtRangeName->text(), QString::fromStdString(c.typed));
        (c.level == 0 ? w.cmdCancelCreate : w.cmdSrDirCan)->click();
        EXPECT_FALSE(w.KeyPreview);
    }
    EXPECT_EQ(categories(), 2);
    EXPECT_EQ(locations(), 2);
    EXPECT_EQ(field("SELECT * FROM tblParams WHERE Parameter = ?", {"R00"}, "StrVal"), counter);
    // Where ..\x from C:\Cat, or ..\..\x from C:\Cat\Kitchens, would have ended up.
    EXPECT_FALSE(paths::exists("C:\\x"));
    // The first part of a\b, which must not be made before the name is refused.
    EXPECT_FALSE(paths::exists("C:\\Cat\\a"));
}

TEST_F(CategoryEditTest, SubCategoryAddedBelowTheSelectedOne)
{
    const Added kitchens = add("Kitchens");
    add("Sinks", &kitchens);
    // A folder nobody records is taken as it is.
    paths::createDirectory("C:\\Cat\\Kitchens\\Lamps");
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");
    w.CmdAddRange[1]->click();
    EXPECT_EQ(w.EscapeAction, 9);
    // The name box takes the place of the level's box while the new name is typed.
    EXPECT_TRUE(w.cmbRange[1]->isHidden());
    applyName(1, "Lamps");
    EXPECT_EQ(w.EscapeAction, 10);
    EXPECT_TRUE(w.txtNewName[1]->isReadOnly());
    EXPECT_EQ(w.txtPath->text(), "C:\\Cat\\Kitchens\\");
    w.TxtRangeName->setText(QStringLiteral("Lamps"));
    // The button is clicked here, while enterDirectory covers the Enter key.
    w.cmdCreateSRdir->click();

    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    // The new ID is read from the table, so the checks do not depend on how IDs are handed out.
    const std::int32_t id = std::stoi(field("SELECT * FROM tblSubRange WHERE Description = ?", {"Lamps"}, "RangeID"));
    EXPECT_EQ(w.SrRangeID, id);
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "ParentID"), std::to_string(kitchens.id));
    // The new category is the second below Kitchens, so its code is the parent's followed by .02.
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "Structure"), kitchens.code + ".02");
    // The parent's stored count rises with the new child, from 1 for Sinks to 2.
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "SubRangeCount"), "2");
    // The level is listed by name, so Lamps comes before Sinks although it was added later.
    EXPECT_EQ(texts(1), (Names{"Lamps", "Sinks"}));
    EXPECT_EQ(w.cmbRange[1]->currentText(), "Lamps");
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, id);
    EXPECT_EQ(categories::CurrentRange().CurrentRangePath, "C:\\Cat\\Kitchens\\Lamps");
    // The box was made read-only for the directory step and has to be writable again for the next
    // name.
    EXPECT_FALSE(w.txtNewName[1]->isReadOnly());
    EXPECT_TRUE(w.txtNewName[1]->isHidden());
    EXPECT_FALSE(w.KeyPreview);
}

TEST_F(CategoryEditTest, EscapeCancelsEachStep)
{
    const Added kitchens = add("Kitchens");
    add("Sinks", &kitchens);
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");

    // The name box of a new sub-category: closed without a question.
    w.CmdAddRange[1]->click();
    w.txtNewName[1]->setText(QStringLiteral("Lamps"));
    // Pressed before Update, so this cancels the name step and no directory step was begun.
    press(*w.txtNewName[1], Qt::Key_Escape);
    EXPECT_EQ(w.txtNewName[1]->text(), "Lamps");  // the Escape never reached the box
    EXPECT_TRUE(w.txtNewName[1]->isHidden());
    EXPECT_FALSE(w.cmbRange[1]->isHidden());
    EXPECT_FALSE(w.KeyPreview);

    // A refused top-level name: the whole new category goes.
    w.CmdAddRange[0]->click();
    // Refused as the name of a sibling. The code has moved on to the later step by then, and
    // Escape has to close the box from there too.
    applyName(0, "KITCHENS");
    press(*w.txtNewName[0], Qt::Key_Escape);
    EXPECT_TRUE(w.txtNewName[0]->isHidden());
    EXPECT_TRUE(w.cmdRangeCreate[0]->isHidden());
    EXPECT_TRUE(w.cmdCanRange[0]->isHidden());
    EXPECT_FALSE(w.cmbRange[0]->isHidden());
    EXPECT_FALSE(w.KeyPreview);

    // The directory step of a new sub-category: nothing written, the level
    // listed again without a selection.
    w.CmdAddRange[1]->click();
    applyName(1, "Lamps");
    w.TxtRangeName->setText(QStringLiteral("Lamps"));
    // Pressed in the directory box, so Escape has to work there as well as in the name box.
    press(*w.TxtRangeName, Qt::Key_Escape);
    EXPECT_TRUE(w.cmdCreateSRdir->isHidden());
    EXPECT_EQ(texts(1), Names{"Sinks"});
    // The level was listed afresh, and Kitchens stays chosen with nothing selected below it.
    EXPECT_EQ(w.cmbRange[1]->currentIndex(), -1);
    EXPECT_FALSE(w.txtNewName[1]->isReadOnly());
    EXPECT_FALSE(w.KeyPreview);

    // A refused rename leaves code 99, which has no cancel of its own.
    pick(1, "Sinks");
    w.SelLevel = 1;
    w.cmdEditRangeName->click();
    EXPECT_EQ(w.EscapeAction, 11);
    applyName(1, "");
    // Drops the refusal of the empty name, so that the message checked next is the one Escape
    // caused.
    prompter.clear();
    press(*w.txtNewName[1], Qt::Key_Escape);
    EXPECT_EQ(prompter.messageTexts(), Names{"Escape called 99"});
    EXPECT_FALSE(w.txtNewName[1]->isHidden());
    // Escape did not close this rename, so the cancel button has to end it.
    w.cmdCanRange[1]->click();

    // Kitchens and Sinks alone: no cancelled step stored a category.
    EXPECT_EQ(categories(), 2);
    EXPECT_FALSE(paths::exists("C:\\Cat\\Kitchens\\Lamps"));
}

TEST_F(CategoryEditTest, DirectoryRenamedOnDiskAndInTheStoredPaths)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    // Desk lies below Lamps, so its stored path has to follow each rename. LampsOld merely begins
    // with the same letters and must keep its path, which a plain replacement of the leading text
    // would break.
    add("Desk", &lamps);
    add("LampsOld", &kitchens);
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");
    pick(1, "Lamps");
    const std::string pathOf = "SELECT * FROM tblSubRange INNER JOIN tblRangeLocation ON "
                               "tblSubRange.LocationID = tblRangeLocation.LocationID WHERE Description = ?";

    // Letters, then letter case alone, then back.
    for (const char* name : {"Lights", "LIGHTS", "Lamps"}) {
        SCOPED_TRACE(name);
        w.cmdEditDir->click();
        EXPECT_EQ(w.EscapeAction, 12);
        EXPECT_TRUE(w.TxtRangeName->isEnabled());
        EXPECT_TRUE(w.cmdEditDir->isHidden());
        EXPECT_FALSE(w.cmdExit->isEnabled());
        enterDirectory(name);
        EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
        // The category keeps the name Lamps while its directory changes, so the same Description
        // finds it in every round.
        EXPECT_EQ(field(pathOf, {"Lamps"}, "Path"), std::string("#\\Kitchens\\") + name);
        EXPECT_EQ(field(pathOf, {"Desk"}, "Path"), std::string("#\\Kitchens\\") + name + "\\Desk");
        EXPECT_EQ(field(pathOf, {"LampsOld"}, "Path"), "#\\Kitchens\\LampsOld");
        // The names are read from the directory itself, so that the step from Lights to LIGHTS, a
        // change of letter case alone, can be seen.
        Names onDisk = paths::listDirectory("C:\\Cat\\Kitchens", "*", paths::Directories);
        // Both lists are sorted because the order changes with the name: LIGHTS sorts before
        // LampsOld, and Lights after it.
        std::sort(onDisk.begin(), onDisk.end());
        Names expected{"LampsOld", name};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(onDisk, expected);
        EXPECT_EQ(categories::CurrentRange().CurrentRangePath, std::string("C:\\Cat\\Kitchens\\") + name);
        EXPECT_EQ(w.TxtRangeName->text(), name);
        EXPECT_FALSE(w.TxtRangeName->isEnabled());
        EXPECT_FALSE(w.cmdEditDir->isHidden());
        EXPECT_FALSE(w.KeyPreview);
    }

    // Out of the parent directory: refused, the edit stays open.
    w.cmdEditDir->click();
    enterDirectory("..\\x");
    EXPECT_EQ(prompter.messageTexts(), Names{TooManyDirs});
    // An invalid name leaves the edit open for another try, while a name already in use, tested
    // below, closes it.
    EXPECT_FALSE(w.cmdDirNameUpdate->isHidden());
    EXPECT_TRUE(w.KeyPreview);
    // Escape: the stored name is back and the edit closed.
    press(*w.TxtRangeName, Qt::Key_Escape);
    EXPECT_EQ(w.TxtRangeName->text(), "Lamps");
    EXPECT_TRUE(w.cmdDirNameUpdate->isHidden());
    EXPECT_FALSE(w.KeyPreview);

    // A sibling's name: refused, the stored name shown, the edit closed.
    prompter.clear();
    w.cmdEditDir->click();
    // Differs from LampsOld in letter case alone and still counts as the same directory.
    enterDirectory("lampsold");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage(), (Message{"Directory already exists with name\r\nC:\\Cat\\Kitchens\\lampsold",
                                               "Change directory name", ui::Buttons::OK, ui::Icon::Critical}));
    EXPECT_EQ(w.TxtRangeName->text(), "Lamps");
    EXPECT_TRUE(w.cmdDirNameUpdate->isHidden());
    EXPECT_EQ(field(pathOf, {"Lamps"}, "Path"), "#\\Kitchens\\Lamps");
    EXPECT_FALSE(paths::exists("C:\\x"));
    // Where ..\x would have led from C:\Cat\Kitchens.
    EXPECT_FALSE(paths::exists("C:\\Cat\\x"));
}

}  // namespace
}  // namespace orv::mainwindow::testing
