/*
 * Exercises the dates window for categories and items: loading, checking, storing, deleting and
 * taking back a date row. The window learns its target from shared state, CurrentRange for a
 * category or the current item's product id for an item, so the fixture's open methods set that
 * and ForItem before show, which loads the row. Update writes at once, whereas Delete only raises
 * a flag and leaves the row to DoDateDel. After an item's Update the window keeps the former
 * values, which DoRestoreDate writes back. The tests compare the stored rows, the window's flags,
 * the search state and the prompter's record.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmdates.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/readable.h"

namespace orv::categories::testing {
namespace {

// The dates window on a catalogue whose published search database is
// current (state 2), so every change shows in the state.
class DatesWindow : public CatalogueTest {
protected:
    DatesWindow()
    {
        core::appState().CurrentCatalogue.CatDb = db;
        schema::Params(db).write(schema::params::SeekmillState, 2);
        lamps = add("Lamps");
        chairs = add("Chairs");
    }
    // Unloads the shared window before the base class's db goes, so the next test starts with a
    // fresh one.
    ~DatesWindow() override { core::UnloadForm<FrmDates>(); }

    // Gives the shared window without showing it or changing its target, which the close-box test
    // needs while the window is still open.
    FrmDates& dates() { return core::Form<FrmDates>(); }

    // Shows the window for a category or an item, as its callers do.
    FrmDates& openFor(std::int32_t rangeId)
    {
        CurrentRange().CurrentRangeID = rangeId;
        FrmDates& w = dates();
        w.ForItem = false;
        w.show();
        return w;
    }
    FrmDates& openForItem(std::int32_t productId)
    {
        core::appState().CurrentItem.ItemProductID = productId;
        FrmDates& w = dates();
        w.ForItem = true;
        w.show();
        return w;
    }
    void type(QLineEdit* box, const char* text) { box->setText(QString::fromUtf8(text)); }

    // Puts in a row without going through the window, so loading can be tested apart from Update.
    // The table and its key column go together: tblRangeDates with RangeID, tblProductDates with
    // ProductID. DateRow holds the first year, month and day, the last year, month and day, then
    // the resolution: {1960, 0, 0, 1969, 0, 0, 2} is the decade 1960 to 1969, with 0 for the parts
    // not given.
    void storeRow(const char* table, const char* key, std::int32_t id, DateRow r)
    {
        auto rs = db.openRecordset(table);
        rs.addNew();
        rs.setField(key, id);
        rs.setField("S_Year", r.S_Year);
        rs.setField("S_Month", r.S_Month);
        rs.setField("S_Day", r.S_Day);
        rs.setField("E_Year", r.E_Year);
        rs.setField("E_Month", r.E_Month);
        rs.setField("E_Day", r.E_Day);
        rs.setField("Resolution", r.Resolution);
        rs.update();
    }
    // Reads the row from the table rather than the window. No row gives nullopt, which the tests
    // use to prove that nothing was written or that a row was deleted.
    std::optional<DateRow> storedRow(const char* select, std::int32_t id)
    {
        auto rs = db.openRecordset(select, {dao::Value(id)}, dao::RecordsetType::Snapshot);
        if (rs.eof())
            return std::nullopt;
        return DateRow{rs.field("S_Year").toInt(),  rs.field("S_Month").toInt(), rs.field("S_Day").toInt(),
                       rs.field("E_Year").toInt(),  rs.field("E_Month").toInt(), rs.field("E_Day").toInt(),
                       rs.field("Resolution").toInt()};
    }
    std::optional<DateRow> rangeRow(std::int32_t id)
    {
        return storedRow("SELECT * FROM tblRangeDates WHERE RangeID = ?", id);
    }
    std::optional<DateRow> itemRow(std::int32_t id)
    {
        return storedRow("SELECT * FROM tblProductDates WHERE ProductID = ?", id);
    }
    std::int32_t seekmillState() { return schema::Params(db).read(schema::params::SeekmillState); }

    Added lamps, chairs;
};

TEST_F(DatesWindow, ReadableAtEveryResolutionForACategoryAndAnItem)
{
    for (bool item : {false, true}) {
        SCOPED_TRACE(item ? "item" : "category");
        FrmDates& w = item ? openForItem(0) : openFor(lamps.id);
        struct Row { const char* what; QRadioButton* option; };
        const Row rows[] = {{"year", w.optYear}, {"decade", w.optDecade}, {"century", w.optCentury}};
        for (const Row& r : rows) {
            r.option->click();
            type(w.txtYear, "1990");
            type(w.txtLYear, "1999");
            QApplication::processEvents();
            orv::testing::expectReadable(w, r.what);
        }
        // hide raises no close event, so the typed years bring no Save Changes prompt, and the
        // next round's show loads afresh.
        w.hide();
    }
}

TEST_F(DatesWindow, UpdateWritesTheCategoryRowAndReloadsIt)
{
    FrmDates& w = openFor(lamps.id);
    w.optCentury->click();
    w.optBC->click();
    // In Century the box takes the century's number, not a year: 1 with BC is stored as -99 to -1
    // with resolution 3. BC years are negative.
    type(w.txtYear, "1");
    w.cmdUpdate_Click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(w.ChangeFl);
    EXPECT_FALSE(w.DelFl);
    EXPECT_EQ(rangeRow(lamps.id), (DateRow{-99, 0, 0, -1, 0, 0, 3}));
    EXPECT_EQ(seekmillState(), 3);

    // Another use in Year and AD; showing Lamps again reloads century 1 BC.
    w.optYear->click();
    w.optAD->click();
    w.show();
    EXPECT_TRUE(w.optCentury->isChecked());
    EXPECT_TRUE(w.optBC->isChecked());
    EXPECT_EQ(w.txtYear->text(), "1");
    EXPECT_EQ(w.ssYear->title(), "Century");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(DatesWindow, ARefusedUpdateWritesNothingAndLeavesTheFlags)
{
    FrmDates& w = openFor(lamps.id);
    w.optDecade->click();
    type(w.txtYear, "1995");
    w.cmdUpdate_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Last digit of decade must be 0");
    EXPECT_EQ(prompter.lastMessage().title, "dates");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(w.ChangeFl);
    EXPECT_EQ(rangeRow(lamps.id), std::nullopt);
}

TEST_F(DatesWindow, LeavingAMonthOrDayBoxOutOfRangeEmptiesIt)
{
    FrmDates& w = openFor(lamps.id);
    type(w.txtMonth, "13");
    w.txtMonth_LostFocus();
    EXPECT_EQ(prompter.lastMessage().text, "Valid Month Numbers are 1 to 12");
    EXPECT_EQ(prompter.lastMessage().title, "Dates");
    EXPECT_EQ(w.txtMonth->text(), "");
    type(w.txtLDay, "0");
    w.txtLDay_LostFocus();
    EXPECT_EQ(prompter.lastMessage().text, "Valid Day Numbers are 1 to 31");
    EXPECT_EQ(w.txtLDay->text(), "");
    // 31 is the upper limit and still valid, so the message count stays at the two raised above.
    type(w.txtDay, "31");
    w.txtDay_LostFocus();
    EXPECT_EQ(prompter.messages().size(), 2u);
}

TEST_F(DatesWindow, EraAndResolutionButtonsFollowTheirRules)
{
    FrmDates& w = openFor(lamps.id);
    EXPECT_TRUE(w.optYear->isChecked());
    EXPECT_TRUE(w.optLAD->isChecked());
    EXPECT_FALSE(w.optLBC->isEnabled());
    w.optBC->click();
    EXPECT_TRUE(w.optLBC->isEnabled());
    // The last date may be BC only while the first is BC. Both are BC here so that the click on AD
    // has something to undo: it puts the last date back to AD and disables its BC button.
    w.optLBC->click();
    w.optAD->click();
    EXPECT_TRUE(w.optLAD->isChecked());
    EXPECT_FALSE(w.optLBC->isEnabled());

    type(w.txtMonth, "3");
    type(w.txtLDay, "4");
    // Leaving Year empties the month and day boxes and disables them; returning to Year enables
    // them again.
    w.optDecade->click();
    EXPECT_EQ(w.txtMonth->text(), "");
    EXPECT_EQ(w.txtLDay->text(), "");
    EXPECT_FALSE(w.ssMonth->isEnabled());
    w.optYear->click();
    EXPECT_TRUE(w.ssLDay->isEnabled());

    // A category without a row: empty boxes, the buttons as left.
    w.optDecade->click();
    w.cmdCancel_Click();
    openFor(chairs.id);
    EXPECT_TRUE(w.optDecade->isChecked());
    EXPECT_EQ(w.txtYear->text(), "");
}

TEST_F(DatesWindow, TheCloseBoxClearsTheFlagsOfAnEarlierDelete)
{
    storeRow("tblRangeDates", "RangeID", lamps.id, {1990, 0, 0, 0, 0, 0, 1});
    storeRow("tblRangeDates", "RangeID", chairs.id, {1960, 0, 0, 1969, 0, 0, 2});
    FrmDates& w = openFor(lamps.id);
    w.cmdDelete_Click();
    EXPECT_TRUE(w.DelFl);
    EXPECT_EQ(seekmillState(), 2);  // Delete writes nothing itself

    // The delete of Lamps is not carried out: DoDateDel is not called, and closing the window on
    // Chairs drops the flag, so both rows are still there at the end.
    openFor(chairs.id);
    EXPECT_EQ(w.txtYear->text(), "1960");
    w.close();
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(w.DelFl);
    EXPECT_FALSE(w.ChangeFl);
    EXPECT_TRUE(rangeRow(lamps.id));
    EXPECT_TRUE(rangeRow(chairs.id));
}

// Dates typed and not stored are asked about at the close box ("Save
// Changes", as the item editor asks): Cancel keeps the window with them, No
// drops them, Yes stores them as Update does; dates as shown ask nothing.
TEST_F(DatesWindow, TheCloseBoxAsksAboutDatesNotStored)
{
    struct Row {
        ui::Answer answer;
        bool stored;
        bool stays;
    };
    // Cancel comes first, as its window stays open for the No pass; Yes comes last, as the row it
    // stores is what the check after the loop opens.
    const Row rows_[] = {{ui::Answer::Cancel, false, true}, {ui::Answer::No, false, false},
                         {ui::Answer::Yes, true, false}};
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(ui::answerName(r.answer)));
        FrmDates& w = dates().isHidden() ? openFor(lamps.id) : dates();
        type(w.txtYear, "1990");
        prompter.clear();
        prompter.answerMessage(r.answer);
        w.close();
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, "Dates");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        EXPECT_EQ(rangeRow(lamps.id).has_value(), r.stored);
        EXPECT_EQ(w.isHidden(), !r.stays);
        if (r.stays) {
            EXPECT_EQ(w.txtYear->text(), "1990");
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
    FrmDates& w = openFor(lamps.id);
    ASSERT_EQ(w.txtYear->text(), "1990");
    prompter.clear();
    w.close();
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(w.isHidden());
}

TEST_F(DatesWindow, DoDateDelDeletesTheNamedRowAndClearsTheFlags)
{
    storeRow("tblRangeDates", "RangeID", lamps.id, {1990, 0, 0, 0, 0, 0, 1});
    FrmDates& w = openFor(lamps.id);
    w.cmdDelete_Click();
    // DoDateDel carries out what cmdDelete_Click marked, so the order of the two calls matters.
    // The state goes from 2 to 3 here, not at the click.
    w.DoDateDel();
    EXPECT_EQ(rangeRow(lamps.id), std::nullopt);
    EXPECT_FALSE(w.DelFl);
    EXPECT_EQ(seekmillState(), 3);
}

TEST_F(DatesWindow, RestoreTakesBackTheLastItemUpdateResolutionIncluded)
{
    storeRow("tblProductDates", "ProductID", 41, {1960, 0, 0, 1969, 0, 0, 2});
    FrmDates& w = openForItem(41);
    EXPECT_TRUE(w.optDecade->isChecked());
    w.optCentury->click();
    type(w.txtYear, "20");
    w.cmdUpdate_Click();
    // Century 20 is stored as 1900 to 1999. The row existed before, so NewRowFl is false and the
    // restore writes the old decade back instead of deleting the row.
    EXPECT_EQ(itemRow(41), (DateRow{1900, 0, 0, 1999, 0, 0, 3}));
    ASSERT_TRUE(w.Kept());
    EXPECT_FALSE(w.Kept()->NewRowFl);

    w.DoRestoreDate();
    EXPECT_EQ(itemRow(41), (DateRow{1960, 0, 0, 1969, 0, 0, 2}));
    EXPECT_FALSE(w.Kept());
    EXPECT_FALSE(w.ChangeFl);

    // An Update that added the row is taken back by deleting it.
    openForItem(42);
    type(w.txtYear, "1990");
    w.cmdUpdate_Click();
    EXPECT_TRUE(itemRow(42));
    w.DoRestoreDate();
    EXPECT_EQ(itemRow(42), std::nullopt);
}

TEST_F(DatesWindow, KeptValuesNeverReachAnotherRow)
{
    storeRow("tblProductDates", "ProductID", 41, {1960, 0, 0, 1969, 0, 0, 2});
    storeRow("tblProductDates", "ProductID", 42, {1800, 0, 0, 0, 0, 0, 1});
    FrmDates& w = openForItem(41);
    type(w.txtYear, "1970");
    w.cmdUpdate_Click();

    // The item editor moved on to another item: nothing of item 41 is
    // written into it.
    core::appState().CurrentItem.ItemProductID = 42;
    // The kept values belong to item 41 while the current item is 42, so the restore touches
    // neither row: 42 keeps 1800 and 41 keeps the updated decade 1970 to 1979.
    w.DoRestoreDate();
    EXPECT_EQ(itemRow(42), (DateRow{1800, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(itemRow(41), (DateRow{1970, 0, 0, 1979, 0, 0, 2}));

    // A category's Update leaves nothing to take back either.
    openForItem(41);
    type(w.txtYear, "1980");
    w.cmdUpdate_Click();
    openFor(lamps.id);
    // Lamps has no row, so the buttons stay at Decade from item 41, and 1700 ends in 0 as a decade
    // must.
    type(w.txtYear, "1700");
    w.cmdUpdate_Click();
    // Item 41 is the current item for this restore, so only the missing kept values can stop it;
    // the row stays at 1980 to 1989.
    core::appState().CurrentItem.ItemProductID = 41;
    w.DoRestoreDate();
    EXPECT_EQ(itemRow(41), (DateRow{1980, 0, 0, 1989, 0, 0, 2}));
}

}  // namespace
}  // namespace orv::categories::testing
