// Two authors on one catalogue, each an ovmaker of its own, both saving the
// same row: this test program is author B, and runs itself again as author
// A, a second process that starts from main() with its own settings (which
// name the same catalogue through the same drive letter), builds ovmaker's
// windows as its main() builds them and saves as an author does: a price or
// a caption in the item editor, a default price or size on the Categories
// tab, or an item deleted. A does its part each time B tells it to, and
// tells B once its save is committed. What B then stores over a value A
// changed since B's window showed it is asked first, nothing is stored over
// it unasked, a value only one of them changed is kept beside the other's,
// Edit starts from the row as stored, and a line of an item A deleted
// leaves B's item list; every box of B comes up with no write transaction
// open.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/app/tests/otherauthor.h"
#include "authoring/core/appstate.h"
#include "authoring/core/listfill.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

using namespace std::chrono_literals;
using namespace otherauthor;

constexpr const char* OtherItemName = "floor lamp";

// B's command and A's answer beside Ready, Failed and End.
enum SaveSignal : int {
    Go = 1,     // B: make the next change
    Saved = 2,  // A: the change is committed
};

// The environment values that tell A what to change.
constexpr const char* DoesVariable = "ORV_OTHER_AUTHOR_DOES";      // see OtherAuthor
constexpr const char* ValuesVariable = "ORV_OTHER_AUTHOR_VALUES";  // one per Go, comma-separated

std::vector<std::string> split(const std::string& values)
{
    std::vector<std::string> out;
    std::stringstream in(values);
    for (std::string v; std::getline(in, v, ',');)
        out.push_back(v);
    return out;
}

mainwindow::DefaultsPanel& defaults() { return *mainWindow().Defaults; }
// Edit ticked with the mouse, as the author ticks it.
void tickEdit(items::frmProductAddEdit& editor)
{
    ASSERT_TRUE(editor.chkEdit->isEnabled());
    editor.chkEdit->click();
    settle();
}
// The category's own price typed on the Categories tab and stored.
void typeDefaultPrice(const char* price)
{
    mainwindow::DefaultsPanel& panel = defaults();
    panel.txtPrice->setText(QString::fromUtf8(price));
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    if (w.Lst_Units->selectedItems().isEmpty()) {
        const auto each = w.Lst_Units->findItems(QStringLiteral("each"), Qt::MatchExactly);
        ASSERT_EQ(each.size(), 1);
        w.Lst_Units->setCurrentItem(each[0]);
    }
}
void typeDefaultSize(const char* x, const char* y, const char* z)
{
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    w.txtX->setText(QString::fromUtf8(x));
    w.txtY->setText(QString::fromUtf8(y));
    w.txtZ->setText(QString::fromUtf8(z));
}

// ---------------------------------------------------------------- author A

// Author A, run by OtherAuthorSaves as a program of its own (skipped
// otherwise). What it does at each Go, with the next of its values:
//   "item-price"    Edit ticked on the desk lamp, the price typed, Update
//   "item-caption"  the same with the caption
//   "item-delete"   the floor lamp deleted in the item editor (no value)
//   "category-price" the category's own price typed on the Categories tab, Update
//   "category-height" the height of the category's own size typed, Update
//   "category-rename" the category renamed in the top level's box (the box
//                   listed afresh first), Update
// It says Saved once the change is committed, and Failed (its own output
// says why) whenever a box of its own came up.
class OtherAuthor : public Author {};

TEST_F(OtherAuthor, DISABLED_SavesThroughItsWindows)
{
    orv::testing::Parent test;
    if (!test.present())
        GTEST_SKIP() << "author A of OtherAuthorSaves";
    const std::string does = std::getenv(DoesVariable);
    const std::vector<std::string> values = split(std::getenv(ValuesVariable));
    FailedUnlessDone tell(test);

    startOnTheFirstAuthorsCatalogue();
    ASSERT_FALSE(HasFailure());
    const bool item = does.starts_with("item-");
    items::frmProductAddEdit* editor = item ? &openItems() : nullptr;
    if (does == "item-delete") {
        showItem(*editor, OtherItemName);
        ASSERT_FALSE(HasFailure());
    }
    test.report(Ready);

    for (std::size_t round = 0; round < std::max<std::size_t>(values.size(), 1); ++round) {
        ASSERT_EQ(test.receiveWithin(5min), Go);
        const QString value = values.empty() ? QString() : QString::fromStdString(values[round]);
        if (does == "item-delete") {
            const std::int32_t gone = editor->CurrProdID;
            prompter.answerMessage(ui::Answer::Yes);
            editor->chkEdit->setChecked(true);
            editor->cmdDelProduct->click();
            ASSERT_EQ(count("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(gone)}), 0);
        } else if (item) {
            showItem(*editor, ItemName);
            tickEdit(*editor);
            (does == "item-price" ? editor->txtPrice : editor->txtShort)->setText(value);
            editor->cmdUpdate->click();
            settle();
        } else if (does == "category-rename") {
            mainwindow::Frm_Select_a_Range& w = mainWindow();
            w.ResetTopRangeCombo();
            w.cmbRange[0]->setCurrentIndex(0);
            settle();
            w.SelLevel = 0;
            w.cmdEditRangeName->click();
            w.txtNewName[0]->setText(value);
            w.cmdRangeCreate[0]->click();
            settle();
        } else {
            pickCategory(CategoryName);
            if (does == "category-price") {
                typeDefaultPrice(values[round].c_str());
                defaults().cmdUpdateRangePrice->click();
            } else {
                mainWindow().txtY->setText(value);
                defaults().cmdUpdateRangeSize->click();
            }
            settle();
        }
        ASSERT_EQ(prompter.messages().size(), does == "item-delete" ? 1u : 0u) << prompter.transcript();
        prompter.clear();
        ASSERT_FALSE(HasFailure());
        test.report(Saved);
    }
    tell.done = true;
    EXPECT_EQ(test.receiveWithin(5min), End);
}

// ---------------------------------------------------------------- author B

class OtherAuthorSaves : public FirstAuthor {
protected:
    void SetUp() override
    {
        FirstAuthor::SetUp();
        if (HasFatalFailure())
            return;
        category = mainWindow().cmbRange[0]->currentData().toInt();
    }

    // Author A on the same catalogue, started; it has said Ready once this
    // returns.
    std::unique_ptr<orv::testing::Child> otherAuthor(const char* does, const char* values = "")
    {
        return FirstAuthor::otherAuthor("OtherAuthor.DISABLED_SavesThroughItsWindows",
                                        {{DoesVariable, does}, {ValuesVariable, values}});
    }
    static void saveNow(orv::testing::Child& a)
    {
        a.send(Go);
        ASSERT_EQ(a.receiveWithin(5min), Saved) << "author A did not save";
    }

    std::string price(std::int32_t item)
    {
        return field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(item)}, "Price");
    }
    std::string caption(std::int32_t item)
    {
        return field("SELECT ShortDescription FROM tblProduct WHERE ProductID = ?", {dao::Value(item)},
                     "ShortDescription");
    }
    std::string defaultPrice()
    {
        return field("SELECT Price FROM tblRangePrice WHERE RangeID = ?", {dao::Value(category)}, "Price");
    }
    std::string defaultSize(const char* name)
    {
        return field("SELECT * FROM tblRangeSize WHERE RangeID = ?", {dao::Value(category)}, name);
    }
    static std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
    // The one question B was asked: `what`'s field changed by both, as
    // `line` names it and its two values.
    void expectAskedAbout(const std::string& what, const std::string& line)
    {
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest asked = prompter.lastMessage();
        EXPECT_EQ(asked.text, "This record has been changed by another user since you started editing it: " + what +
                                  ".\r\n\r\n" + line +
                                  "\r\n\r\nStore yours over it?\r\nNo shows the stored values and puts yours on "
                                  "the clipboard, to paste.");
        EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(asked.defaultButton, 2);
    }

    std::int32_t category = 0;
};

// Both authors change the lamp's price: B's Update asks, with the price
// stored now and B's; No stores nothing and shows the stored price, B's on
// the clipboard. A changes it again while B types it once more: asked
// again; Yes stores B's price over A's.
TEST_F(OtherAuthorSaves, TheSamePriceChangedByBothIsAskedAboutBeforeItIsStoredOver)
{
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t lamp = w.CurrProdID;
    const auto a = otherAuthor("item-price", "11.00,13.00");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    tickEdit(w);
    ASSERT_EQ(w.txtPrice->text(), "9.50");
    w.txtPrice->setText(QStringLiteral("12.50"));
    w.txtShort->setText(QStringLiteral("polished lamp"));
    saveNow(*a);
    ASSERT_EQ(price(lamp), "11");

    QGuiApplication::clipboard()->clear();
    prompter.answerMessage(ui::Answer::No);
    w.cmdUpdate->click();
    settle();
    ASSERT_NO_FATAL_FAILURE(expectAskedAbout("the item \"desk lamp\"", "Price: stored now 11, yours 12.50"));
    // Nothing of the Update is stored; the editor shows the row as stored.
    EXPECT_EQ(price(lamp), "11");
    EXPECT_EQ(caption(lamp), "brass desk lamp");
    EXPECT_EQ(w.txtPrice->text(), "11");
    EXPECT_EQ(w.txtShort->text(), "brass desk lamp");
    EXPECT_FALSE(w.chkEdit->isChecked());
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_EQ(clipboard(), "Price: 12.50");
    orv::testing::expectReadable(w, "item shown as stored after the question");

    // Typed again; A changes it once more before B's Update.
    tickEdit(w);
    w.txtPrice->setText(QStringLiteral("12.50"));
    saveNow(*a);
    ASSERT_EQ(price(lamp), "13");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdUpdate->click();
    settle();
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_NE(prompter.lastMessage().text.find("Price: stored now 13, yours 12.50"), std::string::npos)
        << prompter.lastMessage().text;
    EXPECT_EQ(price(lamp), "12.5");
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    EXPECT_FALSE(w.chkEdit->isChecked());
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// A changes the caption, B the size of the same item row (and its price):
// both are stored, nobody is asked, and B's editor shows A's caption after
// the Update.
TEST_F(OtherAuthorSaves, AnItemsOtherFieldsChangedByEachAreBothKept)
{
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t lamp = w.CurrProdID;
    const auto a = otherAuthor("item-caption", "reading lamp");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    tickEdit(w);
    w.txtX->setText(QStringLiteral("80"));
    w.txtY->setText(QStringLiteral("40"));
    w.txtZ->setText(QStringLiteral("30"));
    w.txtPrice->setText(QStringLiteral("12.50"));
    saveNow(*a);
    ASSERT_EQ(caption(lamp), "reading lamp");

    w.cmdUpdate->click();
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(caption(lamp), "reading lamp");
    EXPECT_EQ(field("SELECT X FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)}, "X"), "80");
    EXPECT_EQ(field("SELECT Y FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)}, "Y"), "40");
    EXPECT_EQ(price(lamp), "12.5");
    EXPECT_EQ(w.txtShort->text(), "reading lamp");
    EXPECT_EQ(w.txtX->text(), "80");
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    end(*a);
}

// B shows the lamp; A changes its price; B's Edit shows A's price, and B's
// Update of the caption then stores no question and keeps A's price.
TEST_F(OtherAuthorSaves, EditShowsTheItemAsStoredNow)
{
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t lamp = w.CurrProdID;
    const auto a = otherAuthor("item-price", "11.00");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    ASSERT_EQ(w.txtPrice->text(), "9.50");
    saveNow(*a);

    tickEdit(w);
    EXPECT_TRUE(w.chkEdit->isChecked());
    EXPECT_TRUE(w.txtShort->isEnabled()) << "the editor is open for the edit";
    EXPECT_EQ(w.txtPrice->text(), "11");
    w.txtShort->setText(QStringLiteral("brass lamp"));
    w.cmdUpdate->click();
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(price(lamp), "11");
    EXPECT_EQ(caption(lamp), "brass lamp");
    end(*a);
}

// B shows the desk lamp, its keywords and its note; A deletes the floor
// lamp; B clicks the floor lamp's line: "Lost Entry Record", naming the
// floor lamp, and the line leaves the list. The editor then shows no item (no line current, no
// fields, no keywords, no notes colour) and a second look finds no line of
// the floor lamp to click; the next click, on the desk lamp's line, shows
// the desk lamp again, with nothing asked.
TEST_F(OtherAuthorSaves, TheLineOfAnItemTheOtherDeletedLeavesTheListAtItsClick)
{
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t desk = w.CurrProdID;
    newItem(w, OtherItemName, "20.00");
    dao::Database& db = core::catDb();
    orv::testing::addRow(db, "tblKeyword", {{"WordID", 9001}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 9001}});
    orv::testing::addRow(db, "tblKeyword", {{"WordID", 9002}, {"KeyWord", "desk"}, {"Flags", 2}, {"WordNum", 9002}});
    orv::testing::addRow(db, "tblKeywordDescribes", {{"EntityID", desk}, {"WordID", 9001}});
    orv::testing::addRow(db, "tblKeywordDescribes", {{"EntityID", desk}, {"WordID", 9002}});
    orv::testing::addRow(db, "tblXmemo", {{"ProductID", desk}, {"MemoId", 1}});
    const QColor noNote = w.grpSizeInfo->palette().color(QPalette::Window);
    const auto keywordsShown = [&] {
        std::vector<std::string> words;
        for (const QListWidget* list : {w.lstAreaWords, w.lstTypeWords, w.lstStyleWords, w.lstApperanceWords})
            for (int i = 0; i < list->count(); ++i)
                words.push_back(list->item(i)->text().toStdString());
        return words;
    };
    const auto a = otherAuthor("item-delete");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    ASSERT_EQ(w.lstProductID->count(), 2);
    ASSERT_EQ(keywordsShown(), (std::vector<std::string>{"hall", "desk"}));
    ASSERT_NE(w.grpNotes->palette().color(QPalette::Window), noNote);
    saveNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblProduct"), 1);

    prompter.answerMessage(ui::Answer::OK);
    showItem(w, OtherItemName);
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"Lost Entry Record\r\nThe item \"floor lamp\" has been deleted by another "
                                       "author or program; its line leaves the list."})
        << prompter.transcript();
    EXPECT_TRUE(w.lstProductID->findItems(QString::fromUtf8(OtherItemName), Qt::MatchExactly).isEmpty());
    ASSERT_EQ(w.lstProductID->count(), 1);
    EXPECT_EQ(w.lstProductID->currentRow(), -1);
    EXPECT_TRUE(w.lstProductID->selectedItems().isEmpty());
    EXPECT_EQ(w.CurrProdID, -1);
    EXPECT_EQ(w.txtProductID->text(), "");
    EXPECT_EQ(w.txtPrice->text(), "");
    EXPECT_EQ(keywordsShown(), std::vector<std::string>{});
    EXPECT_EQ(w.grpNotes->palette().color(QPalette::Window), noNote);
    EXPECT_FALSE(w.chkEdit->isEnabled());
    EXPECT_FALSE(w.cmdAddSpec->isEnabled()) << "a document of no item";
    EXPECT_FALSE(w.ProductChanged);
    orv::testing::expectReadable(w, "after a lost entry");

    // The next click shows the desk lamp; nothing is asked.
    showItem(w, ItemName);
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(w.CurrProdID, desk);
    EXPECT_EQ(w.txtProductID->text(), ItemName);
    EXPECT_EQ(w.txtPrice->text(), "9.50");
    EXPECT_EQ(keywordsShown(), (std::vector<std::string>{"hall", "desk"}));
    EXPECT_NE(w.grpNotes->palette().color(QPalette::Window), noNote);

    // The desk lamp's Update writes the desk lamp, nothing else.
    tickEdit(w);
    w.txtPrice->setText(QStringLiteral("10.00"));
    w.cmdUpdate->click();
    settle();
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(price(desk), "10");
    EXPECT_EQ(count("SELECT * FROM tblProduct"), 1);
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// The category's own price, changed by both on the Categories tab: asked
// as the item's is; No shows the stored price, B's on the clipboard; Yes
// stores B's over A's next change.
TEST_F(OtherAuthorSaves, TheSameDefaultPriceOfACategoryChangedByBothIsAskedAbout)
{
    typeDefaultPrice("9.50");
    defaults().cmdUpdateRangePrice->click();
    settle();
    ASSERT_EQ(defaultPrice(), "9.5") << prompter.transcript();
    const auto a = otherAuthor("category-price", "11.00,13.00");
    ASSERT_FALSE(HasFailure());
    typeDefaultPrice("12.50");
    saveNow(*a);
    ASSERT_EQ(defaultPrice(), "11");

    QGuiApplication::clipboard()->clear();
    prompter.answerMessage(ui::Answer::No);
    defaults().cmdUpdateRangePrice->click();
    settle();
    ASSERT_NO_FATAL_FAILURE(
        expectAskedAbout("the default price of the category \"Lamps\"", "Price: stored now 11, yours 12.50"));
    EXPECT_EQ(defaultPrice(), "11");
    EXPECT_EQ(defaults().txtPrice->text(), "11");
    EXPECT_FALSE(defaults().cmdUpdateRangePrice->isEnabled());
    EXPECT_EQ(clipboard(), "Price: 12.50");
    orv::testing::expectReadable(mainWindow(), "category price shown as stored after the question");

    typeDefaultPrice("12.50");
    saveNow(*a);
    ASSERT_EQ(defaultPrice(), "13");
    prompter.answerMessage(ui::Answer::Yes);
    defaults().cmdUpdateRangePrice->click();
    settle();
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_NE(prompter.lastMessage().text.find("Price: stored now 13, yours 12.50"), std::string::npos)
        << prompter.lastMessage().text;
    EXPECT_EQ(defaultPrice(), "12.5");
    EXPECT_EQ(defaults().txtPrice->text(), "12.50");
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// Both authors rename the category in the top level's box: B's Update asks
// as an item's field does; No keeps A's name, selects the category under it
// and puts B's on the clipboard; Yes, after A has renamed it once more,
// stores B's over A's.
TEST_F(OtherAuthorSaves, ACategoryRenamedByBothIsAskedAbout)
{
    const auto a = otherAuthor("category-rename", "Lights,Lanterns");
    ASSERT_FALSE(HasFailure());
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    const auto name = [&] {
        return field("SELECT Description FROM tblSubRange WHERE RangeID = ?", {dao::Value(category)}, "Description");
    };
    // B's box shows "Lamps" when B opens the rename; A renames it meanwhile.
    QGuiApplication::clipboard()->clear();
    w.SelLevel = 0;
    w.cmdEditRangeName->click();
    ASSERT_EQ(w.txtNewName[0]->text(), CategoryName);
    saveNow(*a);
    ASSERT_EQ(name(), "Lights");
    w.txtNewName[0]->setText(QStringLiteral("Lamps and shades"));
    prompter.answerMessage(ui::Answer::No);
    w.cmdRangeCreate[0]->click();
    settle();
    ASSERT_NO_FATAL_FAILURE(
        expectAskedAbout("the category \"Lamps\"", "Name: stored now Lights, yours Lamps and shades"));
    EXPECT_EQ(name(), "Lights");
    EXPECT_EQ(w.cmbRange[0]->currentText(), "Lights");
    EXPECT_EQ(w.cmbRange[0]->currentData().toInt(), category);
    EXPECT_TRUE(w.txtNewName[0]->isHidden());
    EXPECT_EQ(clipboard(), "Name: Lamps and shades");
    orv::testing::expectReadable(w, "category shown under its stored name after the question");

    // Opened again on "Lights"; A renames it once more before B's Update.
    w.SelLevel = 0;
    w.cmdEditRangeName->click();
    ASSERT_EQ(w.txtNewName[0]->text(), "Lights");
    w.txtNewName[0]->setText(QStringLiteral("Lamps and shades"));
    saveNow(*a);
    ASSERT_EQ(name(), "Lanterns");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdRangeCreate[0]->click();
    settle();
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_NE(prompter.lastMessage().text.find("Name: stored now Lanterns, yours Lamps and shades"),
              std::string::npos)
        << prompter.lastMessage().text;
    EXPECT_EQ(name(), "Lamps and shades");
    EXPECT_EQ(w.cmbRange[0]->currentText(), "Lamps and shades");
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// The category's own size: A changes its height, B its width; both are
// stored, nobody is asked, and B's boxes show A's height after the Update.
TEST_F(OtherAuthorSaves, ACategorysSizeFieldsChangedByEachAreBothKept)
{
    typeDefaultSize("50", "40", "30");
    defaults().cmdUpdateRangeSize->click();
    settle();
    ASSERT_EQ(defaultSize("X"), "50") << prompter.transcript();
    const auto a = otherAuthor("category-height", "45");
    ASSERT_FALSE(HasFailure());
    mainWindow().txtX->setText(QStringLiteral("80"));
    saveNow(*a);
    ASSERT_EQ(defaultSize("Y"), "45");

    defaults().cmdUpdateRangeSize->click();
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(defaultSize("X"), "80");
    EXPECT_EQ(defaultSize("Y"), "45");
    EXPECT_EQ(defaultSize("Z"), "30");
    EXPECT_EQ(mainWindow().txtY->text(), "45");
    end(*a);
}

}  // namespace
}  // namespace orv::app
