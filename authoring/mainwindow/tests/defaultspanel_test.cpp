// The defaults panel of the main window: the price, size, date and copyright
// that a category passes down, driven on the real window.

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/numbertext.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"

namespace orv::mainwindow::testing {
namespace {

// Lamps > Desk > Reading, and Chairs; two pricing units.
class DefaultsPanelTest : public PanelTest {
protected:
    // The categories and units are stored before SetUpPricingUnits and ResetTopRangeCombo, which
    // fill the window's lists; rows added later would not be in them. Each add takes its parent by
    // pointer, so Lamps must exist before Desk and Desk before Reading.
    void SetUp() override
    {
        PanelTest::SetUp();
        lamps = add("Lamps");
        desk = add("Desk", &lamps);
        reading = add("Reading", &desk);
        chairs = add("Chairs");
        for (const auto& [id, text] : {std::pair{76, "each"}, std::pair{77, "per metre"}}) {
            auto rs = db.openRecordset("tblUnitsForPriceing");
            rs.addNew();
            rs.setField("UnitsID", id);
            rs.setField("UnitsDescription", text);
            rs.update();
        }
        Frm_Select_a_Range& w = window();
        w.SetUpPricingUnits();
        w.ResetTopRangeCombo();
        panel = w.Defaults;
    }
    void TearDown() override
    {
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<categories::FrmCopyRight>();
        PanelTest::TearDown();
    }

    void selectReading()
    {
        // The picks go from the top level down, because the choice at one level decides what can
        // be chosen at the next.
        pick(0, "Lamps");
        pick(1, "Desk");
        pick(2, "Reading");
    }
    void storeRow(const char* table, std::int32_t rangeId, std::initializer_list<std::pair<const char*, dao::Value>> f)
    {
        // Writes straight to the table, and the panel is not told. Tests therefore store their
        // rows before they pick the category whose defaults they look at. It adds a row without
        // looking for one already there.
        auto rs = db.openRecordset(table);
        rs.addNew();
        rs.setField("RangeID", rangeId);
        for (const auto& [name, value] : f)
            rs.setField(name, value);
        rs.update();
    }
    static QColor colour(const QLineEdit* box) { return box->palette().color(QPalette::Base); }
    // The constant has its top bit set and is too large for a signed 32-bit number, hence the
    // unsigned literal and the cast.
    static QColor windowColour() { return ui::colorFromBgr(static_cast<std::int32_t>(0x80000005u)); }
    std::int32_t selectedUnit()
    {
        // Gives the id kept with the list's current item, or -1 when there is none. In Qt an item
        // can be current without being selected, so the test for "no unit" asks selectedItems
        // instead.
        const QListWidgetItem* item = window().Lst_Units->currentItem();
        return item ? item->data(Qt::UserRole).toInt() : -1;
    }
    // Types at the end of a box as the author would, a key at a time.
    static void typeAtEnd(QLineEdit* box, const QString& text)
    {
        // One insert per character makes the box's change handling run after each key, as it does
        // for an author. The cursor is sent to the end each time because that handling may rewrite
        // the text and move it.
        for (const QChar c : text) {
            box->end(false);
            box->insert(QString(c));
        }
    }

    Added lamps, desk, reading, chairs;
    DefaultsPanel* panel = nullptr;
};

TEST_F(DefaultsPanelTest, AnInheritedPriceShowsPlainInParenthesesWithTheAncestorsUnit)
{
    // Only Lamps, two levels above Reading, has a price, so the lookup has to climb past Desk,
    // which has none.
    storeRow("tblRangePrice", lamps.id, {{"UnitsID", 77}, {"Price", "1250.5"}});
    Frm_Select_a_Range& w = window();
    selectReading();

    // An inherited price is shown in parentheses without a thousands mark or padding, "(1250.5)",
    // while the same number as the category's own further down reads "1,250.50".
    EXPECT_EQ(panel->txtPrice->text(), "(1250.5)");
    EXPECT_EQ(colour(panel->txtPrice), QColor(192, 255, 255));
    EXPECT_EQ(selectedUnit(), 77);
    // The unit comes with the inherited price, so its list is locked, and Delete is off because
    // Reading has no price row of its own to remove.
    EXPECT_FALSE(w.Lst_Units->isEnabled());
    EXPECT_FALSE(panel->cmdDelPrice->isEnabled());
    EXPECT_FALSE(panel->cmdUpdateRangePrice->isEnabled());
    EXPECT_EQ(w.PriceCheckBr, 1);

    pick(0, "Lamps");
    EXPECT_EQ(panel->txtPrice->text(), "1,250.50");
    EXPECT_EQ(colour(panel->txtPrice), windowColour());
    EXPECT_TRUE(panel->cmdDelPrice->isEnabled());
    EXPECT_TRUE(w.Lst_Units->isEnabled());

    pick(0, "Chairs");
    EXPECT_EQ(panel->txtPrice->text(), "");
    // Chairs has neither a price nor a parent. The unit 77 left selected by Lamps must be cleared
    // along with the text.
    EXPECT_EQ(w.Lst_Units->selectedItems().size(), 0);
    EXPECT_FALSE(panel->cmdDelPrice->isEnabled());
}

TEST_F(DefaultsPanelTest, TypingIntoAnInheritedPriceStartsTheCategorysOwn)
{
    storeRow("tblRangePrice", lamps.id, {{"UnitsID", 77}, {"Price", "1250.5"}});
    Frm_Select_a_Range& w = window();
    selectReading();

    // The key lands after the closing parenthesis, "(1250.5)9"; the first change strips the marks
    // and leaves "1250.59". The cursor belongs at 7, the end of those seven characters, so that
    // typing can go on.
    typeAtEnd(panel->txtPrice, "9");
    EXPECT_EQ(panel->txtPrice->text(), "1250.59");
    EXPECT_EQ(panel->txtPrice->cursorPosition(), 7);
    EXPECT_TRUE(panel->cmdUpdateRangePrice->isEnabled());
    EXPECT_TRUE(panel->cmdRangePriceCancel->isEnabled());
    EXPECT_TRUE(w.Lst_Units->isEnabled());
    EXPECT_EQ(colour(panel->txtPrice), windowColour());
    EXPECT_EQ(w.EscapeAction, 14);
    EXPECT_TRUE(w.KeyPreview);
    typeAtEnd(panel->txtPrice, "1");  // a third decimal is taken out again
    EXPECT_EQ(panel->txtPrice->text(), "1250.59");

    panel->txtPrice->setText("1,250");
    panel->cmdUpdateRangePrice->click();
    // The box keeps the price as it was typed, "1,250", and is not padded to "1,250.00" after the
    // store; the table gets the number 1250.
    EXPECT_EQ(panel->txtPrice->text(), "1,250");
    auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(reading.id)});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("Price").toDouble(), 1250.0);
    // No unit was chosen in this test: 77 is taken over from the inherited price when the category
    // gets its own row.
    EXPECT_EQ(rs.field("UnitsID").toInt(), 77);
    EXPECT_TRUE(panel->cmdDelPrice->isEnabled());
    EXPECT_FALSE(panel->cmdUpdateRangePrice->isEnabled());
    EXPECT_FALSE(panel->cmdRangePriceCancel->isEnabled());
    EXPECT_EQ(seekmillState(), 3);

    // The category's own price goes again: the grandparent's shows at once.
    panel->cmdDelPrice->click();
    EXPECT_EQ(panel->txtPrice->text(), "(1250.5)");
    // The row left is the one of Lamps. Delete removes only Reading's own price, and the panel
    // goes back to the inherited one without a new pick.
    EXPECT_EQ(rows("SELECT * FROM tblRangePrice"), 1);
}

TEST_F(DefaultsPanelTest, AFailedPriceUpdateKeepsTheTypedTextAndWritesNothing)
{
    pick(0, "Chairs");
    // "1,5" with the digits around the comma deleted leaves a lone comma.
    panel->txtPrice->setText("1,5");
    // setText leaves the cursor at the end, so backspace turns "1,5" into "1,"; home and del then
    // take the 1 away.
    panel->txtPrice->backspace();
    panel->txtPrice->home(false);
    panel->txtPrice->del();
    ASSERT_EQ(panel->txtPrice->text(), ",");
    // A unit is chosen so that the price text is the only thing wrong with this Update.
    window().Lst_Units->setCurrentRow(0);
    panel->cmdUpdateRangePrice->click();
    // Only the number at the head of the message is compared; the wording after it is left open.
    EXPECT_EQ(prompter.lastMessage().text.substr(0, 5), "3421 ");
    EXPECT_EQ(panel->txtPrice->text(), ",");
    EXPECT_EQ(rows("SELECT * FROM tblRangePrice"), 0);
    // Cancel stays available because the edit is still open after the refusal.
    EXPECT_TRUE(panel->cmdRangePriceCancel->isEnabled());
}

// The category's default price and size take commas only as thousands
// marks: a decimal comma is refused at Update with the one message, nothing
// stored; thousands marks are stored as ever.
TEST_F(DefaultsPanelTest, CommasThatAreNoThousandsMarksAreRefused)
{
    Frm_Select_a_Range& w = shown();
    pick(0, "Chairs");
    struct Row {
        const char* what;
        const char* typed;
        bool refused;
        double stored;
        const char* shown;
    };
    // A comma passes when three digits follow it and the digits before it do not start with a
    // zero. "12,50" fails on the first count, "0,750" and "00,500" on the second. The refused rows
    // must stay ahead of the accepted ones: the loop expects no price row for Chairs after a
    // refusal, and none is removed between rows.
    const Row prices[] = {
        {"a decimal comma", "12,50", true, 0, ""},
        {"a comma after a zero", "0,750", true, 0, ""},
        {"a comma after two zeros", "00,500", true, 0, ""},
        {"a sign and a comma after a zero, pasted", "-0,250", true, 0, ""},
        {"thousands", "1,250", false, 1250, "1,250"},
        {"thousands with decimals", "1,250.50", false, 1250.5, "1,250.50"},
    };
    for (const Row& r : prices) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        // Needed because typeAtEnd adds to what is there, and a refused text stays in the box
        // after its row.
        panel->txtPrice->clear();
        if (r.typed[0] == '-')
            panel->txtPrice->insert(QString::fromUtf8(r.typed));  // a sign comes only with a paste
        else
            typeAtEnd(panel->txtPrice, QString::fromUtf8(r.typed));
        // Makes sure that the box took the text unchanged. If it had dropped a character, the
        // Update would be judging another price than the one in the table.
        ASSERT_EQ(panel->txtPrice->text().toStdString(), r.typed);
        w.Lst_Units->setCurrentRow(0);
        if (r.refused)
            prompter.answerMessage(ui::Answer::OK);
        panel->cmdUpdateRangePrice->click();
        auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(chairs.id)});
        if (r.refused) {
            // The expected text comes from the same core function, so this checks which message
            // appears and which input it quotes, not its wording. Comparing whole lists also rules
            // out a second prompt.
            EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{core::MisplacedCommaMessage(r.typed)});
            for (const ui::MessageRequest& m : prompter.messages())
                EXPECT_EQ(m.title, "Default price setup");
            EXPECT_TRUE(rs.eof());
            EXPECT_EQ(panel->txtPrice->text().toStdString(), r.typed);
            orv::testing::expectReadable(w, r.what);
            // Pictures are saved only when ORV_SHOTS is set, and its value is the directory. Each
            // refused row writes the same file name, so the picture of the last one is what
            // remains.
            if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
                w.TabStrip1->selectTab(2);
                settle();
                w.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/defaults-price-refused.png"));
            }
        } else {
            EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
            ASSERT_FALSE(rs.eof());
            EXPECT_EQ(rs.field("Price").toDouble(), r.stored);
            EXPECT_EQ(panel->txtPrice->text().toStdString(), r.shown);
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }

    // A size whose comma is no thousands mark, in any of the three boxes.
    struct Size {
        const char* what;
        const char* x;
        const char* y;
        const char* z;
        const char* refused;
    };
    // Each row has one bad box, a different one from row to row, and `refused` repeats its text
    // because the message must quote that box. Z may be empty: three rows leave it so and are
    // still refused for their comma alone.
    const Size sizes[] = {
        {"a misplaced comma", "1,200", "30,0", "", "30,0"},
        {"a comma after a zero", "0,750", "300", "", "0,750"},
        {"a comma after two zeros", "1,200", "300", "00,500", "00,500"},
        {"a sign and a comma after a zero, pasted", "1,200", "-0,250", "", "-0,250"},
    };
    for (const Size& r : sizes) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        for (QLineEdit* b : {w.txtX, w.txtY, w.txtZ})
            b->clear();
        for (auto [b, typed] : {std::pair{w.txtX, r.x}, std::pair{w.txtY, r.y}, std::pair{w.txtZ, r.z}}) {
            // For an empty text this reads the terminating zero, which is not a minus, and
            // typeAtEnd then has nothing to insert.
            if (typed[0] == '-')
                b->insert(QString::fromUtf8(typed));
            else
                typeAtEnd(b, QString::fromUtf8(typed));
        }
        prompter.answerMessage(ui::Answer::OK);
        panel->cmdUpdateRangeSize->click();
        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{core::MisplacedCommaMessage(r.refused)});
        for (const ui::MessageRequest& m : prompter.messages())
            EXPECT_EQ(m.title, "Default Size Setup");
        // The count covers the whole table: the good values beside the bad one are not stored
        // either.
        EXPECT_EQ(rows("SELECT * FROM tblRangeSize"), 0);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

TEST_F(DefaultsPanelTest, AnInheritedSizeAndAnUpdateWithOnlyTheWidth)
{
    storeRow("tblRangeSize", lamps.id, {{"X", 1200.0}, {"Y", 300.0}, {"Z", 0.0}});
    Frm_Select_a_Range& w = window();
    selectReading();
    // Unlike an inherited price, an inherited size keeps its thousands mark inside the
    // parentheses, and a depth of zero is shown as "(0)" instead of an empty box.
    EXPECT_EQ(w.txtX->text(), "(1,200)");
    EXPECT_EQ(w.txtY->text(), "(300)");
    EXPECT_EQ(w.txtZ->text(), "(0)");
    for (QLineEdit* b : {w.txtX, w.txtY, w.txtZ})
        EXPECT_EQ(colour(b), QColor(192, 255, 255));
    // In this panel cmdDeleteRangePrice goes with the size: it is off while the size is inherited
    // and on once Reading has a size row of its own. The price has cmdDelPrice.
    EXPECT_FALSE(panel->cmdDeleteRangePrice->isEnabled());

    // The first change takes the marks off all three boxes.
    w.txtY->clear();
    EXPECT_EQ(w.txtX->text(), "1,200");
    EXPECT_EQ(w.txtZ->text(), "0");
    EXPECT_EQ(colour(w.txtZ), windowColour());
    EXPECT_EQ(w.EscapeAction, 13);
    w.txtZ->clear();
    // X still holds the 1,200 taken over from Lamps, while Y and Z are empty. The message asks for
    // X and Y only, so an empty Z does not stop an Update.
    panel->cmdUpdateRangeSize->click();
    EXPECT_EQ(prompter.lastMessage().text, "Both X and Y dimensions required");
    EXPECT_EQ(prompter.lastMessage().title, "Default Size Setup");
    // The one row is that of Lamps; nothing was stored for Reading.
    EXPECT_EQ(rows("SELECT * FROM tblRangeSize"), 1);
    // After the refusal Update is off until a box changes again, which the typing below does,
    // while Cancel stays on for giving up.
    EXPECT_FALSE(panel->cmdUpdateRangeSize->isEnabled());
    EXPECT_TRUE(panel->cmdCancelRangeSize->isEnabled());

    typeAtEnd(w.txtY, "3.5");  // whole numbers only: the point goes
    // Key by key: "3", then "3." is put back to "3", then "35".
    EXPECT_EQ(w.txtY->text(), "35");
    panel->cmdUpdateRangeSize->click();
    EXPECT_EQ(w.txtZ->text(), "0");
    auto rs = db.openRecordset("SELECT * FROM tblRangeSize WHERE RangeID = ?", {dao::Value(reading.id)});
    ASSERT_FALSE(rs.eof());
    // The width was never typed. It came from the inherited size and is now stored as Reading's
    // own, beside the new height of 35.
    EXPECT_EQ(rs.field("X").toDouble(), 1200.0);
    EXPECT_EQ(rs.field("Y").toDouble(), 35.0);
    EXPECT_TRUE(panel->cmdDeleteRangePrice->isEnabled());

    // Escape while a size is being changed shows the stored size again.
    w.txtX->setText("9");
    panel->cmdCancelRangeSize_Click();
    // The "9" was never stored, so cancelling brings back the 1200 of Reading's own row, shown
    // with its thousands mark.
    EXPECT_EQ(w.txtX->text(), "1,200");
}

// The sqlite3 tool changes a category's own size and price while they are
// shown; the author's Update writes only the value the author changed, and
// the panel shows the stored row.
TEST_F(DefaultsPanelTest, UpdateKeepsWhatTheSqliteToolChanged)
{
    storeRow("tblRangeSize", reading.id, {{"X", 1200.0}, {"Y", 300.0}, {"Z", 50.0}});
    storeRow("tblRangePrice", reading.id, {{"Price", 12.5}, {"UnitsID", 76}});
    Frm_Select_a_Range& w = window();
    selectReading();
    // These two checks fix what the panel shows before the tool runs; the values it must not write
    // back are 300, 50 and 76.
    ASSERT_EQ(w.txtY->text(), "300");
    ASSERT_EQ(selectedUnit(), 76);
    const std::string range = std::to_string(reading.id);
    // The panel is not told of the change: its boxes still show the height 300 and depth 50, and
    // its list the unit 76, when Update is clicked.
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative(DatabasePath),
                                         "UPDATE tblRangeSize SET Y = 310, Z = 55 WHERE RangeID = " + range +
                                             "; UPDATE tblRangePrice SET UnitsID = 77 WHERE RangeID = " + range + ";",
                                         ORVTEXT_EXTENSION));
    // The width typed anew (a zero typed after "1,200" would leave a comma
    // that is no thousands mark, which Update refuses).
    w.txtX->clear();
    typeAtEnd(w.txtX, "12,000");
    panel->cmdUpdateRangeSize->click();
    // The price shown has two decimals already, so the added 0 is a third and is taken out again.
    // The price stays 12.5, yet the Update must still run and bring in the tool's unit.
    typeAtEnd(panel->txtPrice, "0");
    panel->cmdUpdateRangePrice->click();

    auto size = db.openRecordset("SELECT * FROM tblRangeSize WHERE RangeID = ?", {dao::Value(reading.id)});
    ASSERT_FALSE(size.eof());
    EXPECT_EQ(size.field("X").toDouble(), 12000.0);
    // Writing all three boxes back would have stored 300 and 50 here. Only the width differs from
    // what was shown, so only the width is written.
    EXPECT_EQ(size.field("Y").toDouble(), 310.0);
    EXPECT_EQ(size.field("Z").toDouble(), 55.0);
    auto price = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(reading.id)});
    ASSERT_FALSE(price.eof());
    EXPECT_EQ(price.field("Price").toDouble(), 12.5);
    EXPECT_EQ(price.field("UnitsID").toInt(), 77);
    EXPECT_EQ(w.txtY->text(), "310");
    EXPECT_EQ(w.txtZ->text(), "55");
    // The list moves from 76 to 77 although the author chose no unit, which shows that the panel
    // reads the row again after the Update.
    EXPECT_EQ(selectedUnit(), 77);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(DefaultsPanelTest, TheDateShowsOwnOrInherited)
{
    // The row belongs to Desk, so one row serves both cases: Reading inherits it and shows
    // "(1990s)", Desk owns it and shows "1990s". The span 1990 to 1999 with Resolution 2 is shown
    // as a decade.
    storeRow("tblRangeDates", desk.id,
             {{"S_Year", 1990}, {"S_Month", 0}, {"S_Day", 0}, {"E_Year", 1999}, {"E_Month", 0}, {"E_Day", 0},
              {"Resolution", 2}});
    selectReading();
    EXPECT_EQ(panel->lblDate->text(), "(1990s)");
    EXPECT_EQ(colour(panel->lblDate), QColor(192, 255, 255));
    pick(1, "Desk");
    EXPECT_EQ(panel->lblDate->text(), "1990s");
    EXPECT_EQ(colour(panel->lblDate), windowColour());
    pick(0, "Chairs");
    EXPECT_EQ(panel->lblDate->text(), "");
}

TEST_F(DefaultsPanelTest, ADeleteInOneDatesWindowNeverReachesTheNextOne)
{
    const std::initializer_list<std::pair<const char*, dao::Value>> decade{
        {"S_Year", 1960}, {"S_Month", 0}, {"S_Day", 0}, {"E_Year", 1969}, {"E_Month", 0}, {"E_Day", 0},
        {"Resolution", 2}};
    // Both categories get the same decade, so a delete that reached the wrong one would show in
    // the row counts.
    storeRow("tblRangeDates", lamps.id, decade);
    storeRow("tblRangeDates", chairs.id, decade);

    pick(0, "Lamps");
    // The timer is set before the click because the click does not return until the dates window
    // is closed. The lambda runs from the event loop while that window is open, when LoadedForm
    // can find it.
    QTimer::singleShot(0, [] { core::LoadedForm<categories::FrmDates>()->cmdDelete->click(); });
    panel->cmdEditDate->click();
    EXPECT_EQ(rows("SELECT * FROM tblRangeDates WHERE RangeID = ?", {dao::Value(lamps.id)}), 0);
    EXPECT_EQ(panel->lblDate->text(), "");
    EXPECT_EQ(seekmillState(), 3);

    pick(0, "Chairs");
    // This window is only closed. If the delete from the first window were still remembered, the
    // row of Chairs would go as well, and the count below would be 0.
    QTimer::singleShot(0, [] { core::LoadedForm<categories::FrmDates>()->close(); });
    panel->cmdEditDate->click();
    EXPECT_EQ(rows("SELECT * FROM tblRangeDates WHERE RangeID = ?", {dao::Value(chairs.id)}), 1);
    EXPECT_EQ(panel->lblDate->text(), "1960s");
}

TEST_F(DefaultsPanelTest, TheCopyrightWindowChangesTheCategorysOwnText)
{
    pick(0, "Lamps");
    QTimer::singleShot(0, [] {
        categories::FrmCopyRight* c = core::LoadedForm<categories::FrmCopyRight>();
        c->txtCopyRight->setText("Lamps Ltd");
        c->cmdUpdate->click();
    });
    panel->cmdCopyRight->click();
    EXPECT_EQ(panel->txtCopyRight->text(), "Lamps Ltd");
    pick(1, "Desk");
    // Desk has no text of its own, so the one just stored for Lamps is shown in parentheses on the
    // inherited colour, as prices and sizes are.
    EXPECT_EQ(panel->txtCopyRight->text(), "(Lamps Ltd)");
    EXPECT_EQ(colour(panel->txtCopyRight), QColor(192, 255, 255));
}

}  // namespace
}  // namespace orv::mainwindow::testing
