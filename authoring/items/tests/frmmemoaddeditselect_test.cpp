// The notes window, offscreen, with the scripted Prompter.

#include "authoring/items/frmmemoaddeditselect.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

class Notes : public orv::testing::CatalogueDbTest {
protected:
    Notes()
    {
        const std::int32_t range = category("Lamps", "0A");
        lamp = item(range, "desk lamp");
        chair = item(range, "chair");
        core::appState().CurrentItem.ItemProductID = lamp;
    }
    ~Notes() override { core::UnloadForm<frmMemoAddEditSelect>(); }

    frmMemoAddEditSelect& shown()
    {
        auto& w = core::Form<frmMemoAddEditSelect>();
        w.show();
        w.lstMemos->hidePopup();
        return w;
    }
    void note(std::int32_t id, const std::string& title)
    {
        addRow("tblMemo", {{"MemoID", id}, {"MemoTitle", title}, {"MemoText", title + " text"}});
    }
    void pick(frmMemoAddEditSelect& w, std::int32_t memoId)
    {
        w.lstMemos->setCurrentIndex(w.lstMemos->findData(memoId));
        w.lstMemos_Click();
    }
    static bool marked(const QWidget* w)
    {
        return ui::bgrFromColor(w->palette().color(QPalette::Base)) == 0x8080FF;
    }

    std::int32_t lamp = 0;
    std::int32_t chair = 0;
};

// A catalogue without notes starts a new note at once; saving needs text;
// the first note is MemoID 1 and leaves the counter at 2.
TEST_F(Notes, FirstNoteTakesTheFirstNumber)
{
    frmMemoAddEditSelect& w = shown();
    EXPECT_EQ(w.windowTitle(), "Notes for Item");
    EXPECT_TRUE(w.txtTitle->isVisible());
    EXPECT_FALSE(w.lstMemos->isVisible());
    EXPECT_TRUE(w.txtMemo->isEnabled());
    orv::testing::expectReadable(w, "new note");

    w.txtTitle->setText("Fitting");
    prompter.answerMessage(ui::Answer::OK);
    w.cmdSaveMemo_Click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Please enter some text before saving the note"});
    EXPECT_EQ(rows("SELECT * FROM tblMemo"), 0);

    w.txtMemo->setPlainText("Use two screws.");
    EXPECT_TRUE(w.cmdSaveMemo->isEnabled());
    w.cmdSaveMemo->click();
    EXPECT_EQ(field("SELECT MemoID FROM tblMemo", {}, "MemoID"), "1");
    EXPECT_EQ(field("SELECT MemoText FROM tblMemo", {}, "MemoText"), "Use two screws.");
    EXPECT_EQ(field("SELECT IntVal FROM tblParams WHERE Parameter = 'MemoNumber'", {}, "IntVal"), "2");
    EXPECT_FALSE(w.txtTitle->isVisible());
    EXPECT_EQ(w.lstMemos->currentText(), "Fitting");
    EXPECT_TRUE(w.cmdSetMemo->isEnabled());
    orv::testing::expectReadable(w, "browsing");
    w.cmdHelpNotes->click();
    EXPECT_EQ(prompter.lastHelp().context, 5810);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The sqlite3 tool retitles a shown note; the author edits its text and
// saves: the new title stands beside the author's text, and shows.
TEST_F(Notes, SaveKeepsATitleTheSqliteToolChanged)
{
    note(4, "Care");
    note(5, "Fitting");
    frmMemoAddEditSelect& w = shown();
    pick(w, 4);
    ASSERT_EQ(w.txtTitle->text(), "Care");
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                         "UPDATE tblMemo SET MemoTitle = 'Care and cleaning' WHERE MemoID = 4;",
                                         ORVTEXT_EXTENSION));
    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    w.cmdSaveMemo->click();
    EXPECT_EQ(field("SELECT MemoTitle FROM tblMemo WHERE MemoID = 4", {}, "MemoTitle"), "Care and cleaning");
    EXPECT_EQ(field("SELECT MemoText FROM tblMemo WHERE MemoID = 4", {}, "MemoText"), "Wipe with a dry cloth.");
    EXPECT_EQ(w.lstMemos->currentText(), "Care and cleaning");
    EXPECT_EQ(w.txtTitle->text(), "Care and cleaning");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The sqlite3 tool rewrites the text the author is rewriting: the save asks
// first. No stores nothing, shows the stored note and puts the author's
// text on the clipboard; Yes stores the author's over it.
TEST_F(Notes, ATextTheSqliteToolChangedTooIsAskedAboutBeforeItIsStoredOver)
{
    note(4, "Care");
    frmMemoAddEditSelect& w = shown();
    pick(w, 4);
    const auto tool = [](const char* text) {
        ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                             "UPDATE tblMemo SET MemoText = '" + std::string(text) +
                                                 "' WHERE MemoID = 4;",
                                             ORVTEXT_EXTENSION));
    };
    const auto stored = [&] { return field("SELECT MemoText FROM tblMemo WHERE MemoID = 4", {}, "MemoText"); };
    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    tool("Wipe with a damp cloth.");
    QGuiApplication::clipboard()->clear();
    prompter.answerMessage(ui::Answer::No);
    w.cmdSaveMemo->click();
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"This record has been changed by another user since you started editing it: "
                                       "the note \"Care\".\r\n\r\nNote: stored now Wipe with a damp cloth., yours "
                                       "Wipe with a dry cloth.\r\n\r\nStore yours over it?\r\nNo shows the stored "
                                       "values and puts yours on the clipboard, to paste."})
        << prompter.transcript();
    EXPECT_EQ(stored(), "Wipe with a damp cloth.");
    EXPECT_EQ(w.txtMemo->toPlainText(), "Wipe with a damp cloth.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Note: Wipe with a dry cloth.");

    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    tool("Wipe.");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdSaveMemo->click();
    EXPECT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_EQ(stored(), "Wipe with a dry cloth.");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Set keeps one link row per item and marks the item's note; Remove keeps
// the note in the list; View shows the item's note again.
TEST_F(Notes, SetReplacesTheLinkAndRemoveKeepsTheNote)
{
    note(1, "Fitting");
    note(2, "Care");
    addRow("tblXmemo", {{"ProductID", lamp}, {"MemoId", 1}});
    frmMemoAddEditSelect& w = shown();
    EXPECT_EQ(w.lstMemos->currentData().toInt(), 1);
    EXPECT_EQ(w.lblProdMemo->text(), "Fitting");
    EXPECT_TRUE(marked(w.lstMemos));
    EXPECT_FALSE(w.cmdSetMemo->isEnabled());

    pick(w, 2);
    EXPECT_FALSE(marked(w.lstMemos));
    ASSERT_TRUE(w.cmdSetMemo->isEnabled());
    w.cmdSetMemo->click();
    EXPECT_EQ(rows("SELECT * FROM tblXmemo WHERE ProductID = ?", {dao::Value(lamp)}), 1);
    EXPECT_EQ(field("SELECT MemoId FROM tblXmemo", {}, "MemoId"), "2");
    EXPECT_EQ(w.lblProdMemo->text(), "Care");
    EXPECT_TRUE(marked(w.txtTitle));

    pick(w, 1);
    w.cmdViewMemo->click();
    EXPECT_EQ(w.lstMemos->currentData().toInt(), 2);

    w.cmdDelMemo->click();
    EXPECT_EQ(rows("SELECT * FROM tblXmemo"), 0);
    EXPECT_EQ(w.lstMemos->count(), 2);
    EXPECT_TRUE(w.lblProdMemo->text().isEmpty());
    EXPECT_FALSE(w.cmdViewMemo->isEnabled());
    EXPECT_FALSE(marked(w.lstMemos));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Deleting a note asks by who uses it; No changes nothing, Yes removes the
// note with its links; an unused note goes without a question.
TEST_F(Notes, DeleteAsksByTheNotesUse)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> users;  // 0: the current item, 1: another
        const char* question;             // nullptr: none asked
    };
    const Case cases[] = {
        {"unused", {}, nullptr},
        {"this item only", {0}, "Delete note from this item"},
        {"another item", {1}, "Note used by item other than the selected; Delete anyway"},
        {"two items", {0, 1}, "This note is used by more than one item record; Delete anyway"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tblXmemo", "tblMemo"}) {
            auto rs = db.openRecordset(table);
            for (; !rs.eof(); rs.moveNext())
                rs.deleteRecord();
        }
        note(7, "Fitting");
        for (std::int32_t user : c.users)
            addRow("tblXmemo", {{"ProductID", user == 0 ? lamp : chair}, {"MemoId", 7}});
        prompter.clear();
        frmMemoAddEditSelect& w = shown();
        pick(w, 7);

        if (c.question) {
            prompter.answerMessage(ui::Answer::No);
            w.cmdDeleteNote->click();
            ASSERT_EQ(prompter.messages().size(), 1u);
            const ui::MessageRequest& asked = prompter.lastMessage();
            EXPECT_EQ(asked.text, c.question);
            EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
            EXPECT_EQ(asked.icon, ui::Icon::Question);
            EXPECT_EQ(asked.defaultButton, 2);
            EXPECT_EQ(rows("SELECT * FROM tblMemo"), 1);
            EXPECT_EQ(rows("SELECT * FROM tblXmemo"), static_cast<int>(c.users.size()));
            prompter.answerMessage(ui::Answer::Yes);
        }
        w.cmdDeleteNote->click();
        EXPECT_EQ(prompter.messages().size(), c.question ? 2u : 0u);
        EXPECT_EQ(rows("SELECT * FROM tblMemo"), 0);
        EXPECT_EQ(rows("SELECT * FROM tblXmemo"), 0);
        EXPECT_EQ(w.lstMemos->count(), 0);
        EXPECT_EQ(w.itemMemoId(), -1);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        w.hide();
    }
}

}  // namespace
}  // namespace orv::items
