// The notes window, offscreen, with the scripted Prompter.

#include "authoring/items/frmmemoaddeditselect.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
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

// Sets up one category with two items, the lamp being the current one. The tests add their notes
// before calling shown(), because the window fills its list when it is shown.
class Notes : public orv::testing::CatalogueDbTest {
protected:
    Notes()
    {
        const std::int32_t range = category("Lamps", "0A");
        lamp = item(range, "desk lamp");
        chair = item(range, "chair");
        // The window takes the item it works on from the application state, so this must be set
        // before the window is shown.
        core::appState().CurrentItem.ItemProductID = lamp;
    }
    // The window is shared through core::Form, so it is unloaded here to give the next test a new
    // one. This body runs before the base class destructor, so the window goes before the
    // fixture's database.
    ~Notes() override { core::UnloadForm<frmMemoAddEditSelect>(); }

    frmMemoAddEditSelect& shown()
    {
        auto& w = core::Form<frmMemoAddEditSelect>();
        w.show();
        // A drop-down left open would take the input meant for the window.
        w.lstMemos->hidePopup();
        return w;
    }
    // The text is derived from the title: "Care" is stored with "Care text". A later test types
    // that text back to match the stored one.
    void note(std::int32_t id, const std::string& title)
    {
        addRow("tblMemo", {{"MemoID", id}, {"MemoTitle", title}, {"MemoText", title + " text"}});
    }
    // QComboBox reports a user's choice through a signal that a selection from code does not send,
    // so the click handler is called by hand. An unknown id gives index -1, which clears the
    // selection.
    void pick(frmMemoAddEditSelect& w, std::int32_t memoId)
    {
        w.lstMemos->setCurrentIndex(w.lstMemos->findData(memoId));
        w.lstMemos_Click();
    }
    static bool marked(const QWidget* w)
    {
        // The value has red in its low byte: 0x8080FF is red 255, green 128, blue 128, a light
        // red.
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
    // The handler is called directly so that the refusal is reached whatever state the button is
    // in; click() on a disabled button does nothing.
    w.cmdSaveMemo_Click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Please enter some text before saving the note"});
    EXPECT_EQ(rows("SELECT * FROM tblMemo"), 0);

    w.txtMemo->setPlainText("Use two screws.");
    EXPECT_TRUE(w.cmdSaveMemo->isEnabled());
    w.cmdSaveMemo->click();
    EXPECT_EQ(field("SELECT MemoID FROM tblMemo", {}, "MemoID"), "1");
    EXPECT_EQ(field("SELECT MemoText FROM tblMemo", {}, "MemoText"), "Use two screws.");
    // The parameter holds the next free number, not the last one used: note 1 was stored, so it
    // reads 2.
    EXPECT_EQ(field("SELECT IntVal FROM tblParams WHERE Parameter = 'MemoNumber'", {}, "IntVal"), "2");
    EXPECT_FALSE(w.txtTitle->isVisible());
    EXPECT_EQ(w.lstMemos->currentText(), "Fitting");
    // The new note is stored but not yet linked to the lamp, so Set is offered.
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
    // The change comes after the window has read the note, so the title box still holds "Care"
    // when the edit begins.
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                         "UPDATE tblMemo SET MemoTitle = 'Care and cleaning' WHERE MemoID = 4;",
                                         ORVTEXT_EXTENSION));
    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    w.cmdSaveMemo->click();
    // The author changed the text alone, so the save must not write the old title back over the
    // new one.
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
    // A failed ASSERT returns from this lambda and not from the test, so the test goes on and the
    // later checks fail as well.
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
    // Emptied first, so that the clipboard check below cannot pass on text left from elsewhere.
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
    // After No the window shows the stored text, and the second round has to click Edit again
    // before it types.
    EXPECT_EQ(w.txtMemo->toPlainText(), "Wipe with a damp cloth.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Note: Wipe with a dry cloth.");

    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    tool("Wipe.");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdSaveMemo->click();
    // The prompter was not cleared between the rounds, so the count covers both: the No and the
    // Yes.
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
    // With a link row present the window opens on the item's own note, and Set is disabled because
    // there is nothing to change.
    EXPECT_EQ(w.lstMemos->currentData().toInt(), 1);
    EXPECT_EQ(w.lblProdMemo->text(), "Fitting");
    EXPECT_TRUE(marked(w.lstMemos));
    EXPECT_FALSE(w.cmdSetMemo->isEnabled());

    pick(w, 2);
    EXPECT_FALSE(marked(w.lstMemos));
    ASSERT_TRUE(w.cmdSetMemo->isEnabled());
    w.cmdSetMemo->click();
    // The earlier row pointed to note 1. A count of 1 with MemoId 2 shows that the link was
    // replaced, not added to.
    EXPECT_EQ(rows("SELECT * FROM tblXmemo WHERE ProductID = ?", {dao::Value(lamp)}), 1);
    EXPECT_EQ(field("SELECT MemoId FROM tblXmemo", {}, "MemoId"), "2");
    EXPECT_EQ(w.lblProdMemo->text(), "Care");
    EXPECT_TRUE(marked(w.txtTitle));

    // Moves away from the item's note first, so that View has to bring the list back from note 1
    // to note 2.
    pick(w, 1);
    w.cmdViewMemo->click();
    EXPECT_EQ(w.lstMemos->currentData().toInt(), 2);

    // cmdDelMemo removes the link alone; cmdDeleteNote, used in the next test, removes the note
    // itself.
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
        // The rounds share one database, so both tables are emptied each time. A deleted record
        // stays current until moveNext(), so deleting and then moving skips nothing.
        for (const char* table : {"tblXmemo", "tblMemo"}) {
            auto rs = db.openRecordset(table);
            for (; !rs.eof(); rs.moveNext())
                rs.deleteRecord();
        }
        note(7, "Fitting");
        for (std::int32_t user : c.users)
            addRow("tblXmemo", {{"ProductID", user == 0 ? lamp : chair}, {"MemoId", 7}});
        // Cleared in each round so that the message counts below belong to this case alone.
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
            // The second button of a Yes/No box is No, so pressing Enter by mistake deletes
            // nothing.
            EXPECT_EQ(asked.defaultButton, 2);
            EXPECT_EQ(rows("SELECT * FROM tblMemo"), 1);
            EXPECT_EQ(rows("SELECT * FROM tblXmemo"), static_cast<int>(c.users.size()));
            prompter.answerMessage(ui::Answer::Yes);
        }
        w.cmdDeleteNote->click();
        // A used note has been asked about twice by now, once answered No and once Yes; an unused
        // one never.
        EXPECT_EQ(prompter.messages().size(), c.question ? 2u : 0u);
        EXPECT_EQ(rows("SELECT * FROM tblMemo"), 0);
        EXPECT_EQ(rows("SELECT * FROM tblXmemo"), 0);
        EXPECT_EQ(w.lstMemos->count(), 0);
        EXPECT_EQ(w.itemMemoId(), -1);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        // Showing a window that is already visible does nothing, so it is hidden here to make the
        // next shown() read the new rows.
        w.hide();
    }
}


// A note typed or changed and not saved is asked about ("Save Changes", as
// the item editor asks) at each way out: Back, the close box and Escape. Yes
// saves it as Save does, No drops it, Cancel keeps the window as it was.
TEST_F(Notes, ANoteNotSavedIsAskedAboutAtEachWayOut)
{
    enum class Way { Back, CloseBox, Escape };
    // stored tells whether the note reaches the table, and stays whether the window is still
    // visible afterwards.
    struct Row {
        Way way;
        ui::Answer answer;
        bool stored;
        bool stays;
    };
    const Row rows_[] = {
        {Way::Back, ui::Answer::Yes, true, false},       {Way::Back, ui::Answer::No, false, false},
        {Way::Back, ui::Answer::Cancel, false, true},    {Way::CloseBox, ui::Answer::Yes, true, false},
        {Way::CloseBox, ui::Answer::No, false, false},   {Way::CloseBox, ui::Answer::Cancel, false, true},
        {Way::Escape, ui::Answer::Yes, true, false},     {Way::Escape, ui::Answer::No, false, false},
        {Way::Escape, ui::Answer::Cancel, false, true},
    };
    note(3, "Care");
    int n = 0;
    for (const Row& r : rows_) {
        const char* ways[] = {"Back", "close box", "Escape"};
        SCOPED_TRACE(std::string(ways[static_cast<int>(r.way)]) + ", " + std::string(ui::answerName(r.answer)));
        // Notes saved by the Yes rows remain in the table, so each row uses its own title and the
        // query by title finds that row's note alone.
        const std::string title = "Fitting " + std::to_string(++n);
        frmMemoAddEditSelect& w = shown();
        w.cmdNewMemo->click();
        w.txtTitle->setText(QString::fromStdString(title));
        w.txtMemo->setPlainText("Use two screws.");
        prompter.clear();
        prompter.answerMessage(r.answer);
        switch (r.way) {
        case Way::Back:
            w.cmdExit->click();
            break;
        case Way::CloseBox:
            w.close();
            break;
        case Way::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent to the text box, where the focus would be while typing, so the window must
            // catch Escape from a child control.
            QApplication::sendEvent(w.txtMemo, &escape);
            break;
        }
        }
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest asked = prompter.lastMessage();
        EXPECT_EQ(asked.text, "Save Changes");
        EXPECT_EQ(asked.title, "Note Edit");
        EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
        // Button 3 of Yes/No/Cancel is Cancel, the answer that loses nothing.
        EXPECT_EQ(asked.defaultButton, 3);
        EXPECT_EQ(rows("SELECT * FROM tblMemo WHERE MemoTitle = ?", {dao::Value(title)}), r.stored ? 1 : 0);
        EXPECT_EQ(w.isVisible(), r.stays);
        if (r.stays) {
            EXPECT_EQ(w.txtTitle->text().toStdString(), title);
            EXPECT_EQ(w.txtMemo->toPlainText(), "Use two screws.");
            EXPECT_TRUE(w.cmdSaveMemo->isEnabled());
            // Left with the edit dropped, for the next row.
            prompter.answerMessage(ui::Answer::No);
            w.cmdExit->click();
            ASSERT_FALSE(w.isVisible());
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

// A Yes that Save refuses keeps the window and the text; a stored note
// changed and put back, or only opened for editing, asks nothing; a stored
// note's changed text dropped with No stays as stored.
TEST_F(Notes, OnlyANoteThatDiffersFromTheStoredIsAsked)
{
    note(3, "Care");
    frmMemoAddEditSelect& w = shown();
    w.cmdNewMemo->click();
    w.txtTitle->setText("Fitting");
    // Two answers in the order they are used: Yes to the question about saving, then OK to the
    // message that refuses a note without text.
    prompter.answerMessages({ui::Answer::Yes, ui::Answer::OK});
    w.cmdExit->click();
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"Save Changes", "Please enter some text before saving the note"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtTitle->text(), "Fitting");
    EXPECT_EQ(rows("SELECT * FROM tblMemo"), 1);

    // The refused new note is still being edited, so it is cancelled before a stored one is
    // picked.
    w.cmdCancelEdit->click();
    pick(w, 3);
    w.cmdEditMemo->click();
    prompter.clear();
    w.cmdExit->click();
    EXPECT_TRUE(prompter.calls().empty()) << "opened, nothing changed: " << prompter.transcript();
    EXPECT_FALSE(w.isVisible());

    // core::Form gives the same window again, so the reference w taken at the start stays valid.
    shown();
    pick(w, 3);
    w.cmdEditMemo->click();
    // The second text equals what note() stored. The question depends on a comparison with the
    // stored note, not on whether the box was touched.
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    w.txtMemo->setPlainText("Care text");
    w.cmdExit->click();
    EXPECT_TRUE(prompter.calls().empty()) << "put back as stored: " << prompter.transcript();

    shown();
    pick(w, 3);
    w.cmdEditMemo->click();
    w.txtMemo->setPlainText("Wipe with a dry cloth.");
    prompter.answerMessage(ui::Answer::No);
    w.close();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Save Changes"});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(field("SELECT MemoText FROM tblMemo WHERE MemoID = 3", {}, "MemoText"), "Care text");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
