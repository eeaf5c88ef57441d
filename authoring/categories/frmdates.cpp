/*
 * Edits one stored date range, for the current category or the current item, in a modal dialog.
 * Each showing empties the boxes, reads the row and decodes it into boxes and option buttons, then
 * keeps a snapshot of the entry so that closing can tell whether something was typed. Update goes
 * the other way: entry, check, encoding, write. Which row is meant is not stored here but looked
 * up from ForItem and the current ids on each access, so these must not change between showing the
 * window and running DoDateDel. Delete and restore are separate steps that the caller runs after
 * the modal run, steered by the flags and the kept values.
 */
#include "authoring/categories/frmdates.h"

#include <array>

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/windowkit.h"
#include "platform/dao/error.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

// The stored fields of the row, in the order of DateRow.
constexpr std::array<const char*, 7> DateFields{"S_Year", "S_Month", "S_Day", "E_Year",
                                                "E_Month", "E_Day", "Resolution"};

// Gives the addresses of the row's members in the order of DateFields, so that one index pairs a
// column with its member in both reading and writing. A new column has to go into both arrays at
// the same position. The pointers are valid only as long as the row passed in.
std::array<std::int32_t*, 7> fieldsOf(DateRow& row)
{
    return {&row.S_Year, &row.S_Month, &row.S_Day, &row.E_Year, &row.E_Month, &row.E_Day, &row.Resolution};
}

// Needs a recordset that stands on a row, so callers test eof first. A Null column becomes 0, and
// after this step it can't be told from a stored 0.
DateRow readRow(const dao::Recordset& rs)
{
    DateRow row;
    const auto targets = fieldsOf(row);
    for (std::size_t i = 0; i < DateFields.size(); ++i) {
        const dao::Value v = rs.field(DateFields[i]);
        *targets[i] = v.isNull() ? 0 : v.toInt();
    }
    return row;
}

// The recordset must already be in addNew or edit, and the caller finishes with update. The row
// comes by value because fieldsOf needs a modifiable object to point into.
void writeRow(dao::Recordset& rs, DateRow row)
{
    const auto values = fieldsOf(row);
    for (std::size_t i = 0; i < DateFields.size(); ++i)
        rs.setField(DateFields[i], *values[i]);
}

using core::catDb;

std::int32_t itemProductId()
{
    return core::appState().CurrentItem.ItemProductID;
}

// The updatable recordset of the row the window edits.
dao::Recordset openDateRow(bool forItem)
{
    // The id is read at the time of the call, so the same function serves showing, updating,
    // deleting and restoring, each against whatever is current then.
    if (forItem)
        return catDb().openRecordset("SELECT * FROM tblProductDates WHERE ProductID = ?",
                                     {dao::Value(itemProductId())});
    return catDb().openRecordset("SELECT * FROM tblRangeDates WHERE RangeID = ?",
                                 {dao::Value(CurrentRange().CurrentRangeID)});
}

using core::qs;

using core::str;

// Builds a titled panel around one centred box and hands the box back through the reference
// argument. The panel is returned so that its title can change and it can be disabled as a unit,
// which disables the box inside it too.
QGroupBox* captioned(QWidget* parent, const char* name, const QString& caption, QLineEdit*& box,
                     const char* boxName, const QString& tip)
{
    auto* panel = new QGroupBox(caption, parent);
    panel->setObjectName(name);
    box = new QLineEdit(panel);
    box->setObjectName(boxName);
    box->setToolTip(tip);
    box->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(box);
    return panel;
}

QRadioButton* option(QWidget* parent, const char* name, const QString& caption, const QString& tip = {})
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QToolButton* datePictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setToolTip(tip);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

FrmDates::FrmDates(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmDates");
    setWindowTitle(QStringLiteral("Dates"));
    setModal(true);
    // Has to run before the select calls below: they use the buttons created here and count on the
    // toggled connections to run the rules.
    buildControls();
    // The first load: Year, AD and latest AD.
    select(optYear);
    select(optAD);
    select(optLAD);
}

FrmDates::~FrmDates() = default;

void FrmDates::buildControls()
{
    // Radio buttons under one parent exclude each other. Resolution, earliest era and latest era
    // therefore each get a group box of their own; under a shared parent, choosing BC would
    // uncheck Year.
    auto* resolution = new QGroupBox(this);
    resolution->setObjectName("grpResolution");
    optYear = option(resolution, "optYear", QStringLiteral("Year"), QStringLiteral("set by year"));
    optDecade = option(resolution, "optDecade", QStringLiteral("Decade"), QStringLiteral("set by decade"));
    optCentury = option(resolution, "optCentury", QStringLiteral("Century"), QStringLiteral("set by century"));
    auto* resolutionRow = new QHBoxLayout(resolution);
    for (QRadioButton* b : {optYear, optDecade, optCentury})
        resolutionRow->addWidget(b);

    const QString enterYear = QStringLiteral("enter year");
    const QString enterMonth = QStringLiteral("enter month");
    const QString enterDay = QStringLiteral("enter day");

    grpEarliest = new QGroupBox(QStringLiteral("               Earliest Date"), this);
    grpEarliest->setObjectName("grpEarliest");
    ssYear = captioned(grpEarliest, "ssYear", QStringLiteral("Year"), txtYear, "txtYear", enterYear);
    ssMonth = captioned(grpEarliest, "ssMonth", QStringLiteral("Month"), txtMonth, "txtMonth", enterMonth);
    ssDay = captioned(grpEarliest, "ssDay", QStringLiteral("Day"), txtDay, "txtDay", enterDay);
    optAD = option(grpEarliest, "optAD", QStringLiteral("AD"));
    optBC = option(grpEarliest, "optBC", QStringLiteral("BC"));
    auto* earliest = new QGridLayout(grpEarliest);
    earliest->addWidget(ssDay, 0, 0, 2, 1);
    earliest->addWidget(ssMonth, 0, 1, 2, 1);
    earliest->addWidget(ssYear, 0, 2, 2, 1);
    earliest->addWidget(optAD, 0, 3);
    earliest->addWidget(optBC, 1, 3);

    grpLatest = new QGroupBox(QStringLiteral("               Latest Date"), this);
    grpLatest->setObjectName("grpLatest");
    ssLYear = captioned(grpLatest, "ssLYear", QStringLiteral("Year"), txtLYear, "txtLYear", enterYear);
    ssLMonth = captioned(grpLatest, "ssLMonth", QStringLiteral("Month"), txtLMonth, "txtLMonth", enterMonth);
    ssLDay = captioned(grpLatest, "ssLDay", QStringLiteral("Day"), txtLDay, "txtLDay", enterDay);
    optLAD = option(grpLatest, "optLAD", QStringLiteral("AD"));
    optLBC = option(grpLatest, "optLBC", QStringLiteral("BC"));
    auto* latest = new QGridLayout(grpLatest);
    latest->addWidget(ssLDay, 0, 0, 2, 1);
    latest->addWidget(ssLMonth, 0, 1, 2, 1);
    latest->addWidget(ssLYear, 0, 2, 2, 1);
    latest->addWidget(optLAD, 0, 3);
    latest->addWidget(optLBC, 1, 3);

    auto* buttons = new QHBoxLayout;
    cmdUpdate = datePictureButton(this, "cmdUpdate", QStyle::SP_DialogApplyButton, QStringLiteral("update records"));
    cmdDelete = datePictureButton(this, "cmdDelete", QStyle::SP_TrashIcon, QStringLiteral("delete record"));
    cmdCancel = datePictureButton(this, "cmdCancel", QStyle::SP_DialogCancelButton, QStringLiteral("cancel changes"));
    buttons->addStretch(1);
    for (QToolButton* b : {cmdUpdate, cmdDelete, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    Label1 = new QLabel(QStringLiteral("     use earliest date for known"), this);
    Label1->setObjectName("Label1");

    auto* column = new QVBoxLayout(this);
    // Keeps the window at the size its layout asks for, so it follows the contents and can't be
    // resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(resolution);
    column->addWidget(grpEarliest);
    column->addWidget(grpLatest);
    column->addLayout(buttons);
    column->addWidget(Label1);

    // Uses toggled and not clicked, so the rule also runs when code checks a button. Choosing one
    // button unchecks another, which toggles as well; that off signal is ignored, and one choice
    // runs one rule.
    for (QRadioButton* b : {optYear, optDecade, optCentury, optAD, optBC, optLAD, optLBC}) {
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                optionRule(b);
        });
    }
    for (QLineEdit* b : {txtYear, txtMonth, txtDay, txtLYear, txtLMonth, txtLDay})
        core::HookCommaNumberChange(*b, true);
    // The year boxes are left out: they have no check on leaving and are examined with the whole
    // entry at Update.
    for (QLineEdit* b : {txtDay, txtLDay, txtMonth, txtLMonth})
        b->installEventFilter(this);
    connect(cmdUpdate, &QToolButton::clicked, this, &FrmDates::cmdUpdate_Click);
    connect(cmdDelete, &QToolButton::clicked, this, &FrmDates::cmdDelete_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &FrmDates::cmdCancel_Click);
}

// ---------------------------------------------------------------------------
// The option buttons

void FrmDates::select(QRadioButton* option)
{
    // Checking a button that is already checked emits no toggled signal, so the rule is run
    // directly in that case. Without this, a showing that selects the same option as the last one
    // would leave captions and enabled states unadjusted.
    if (option->isChecked())
        optionRule(option);
    else
        option->setChecked(true);  // the toggle runs the rule
}

void FrmDates::optionRule(QRadioButton* option)
{
    if (option == optYear) {
        ssYear->setTitle(QStringLiteral("Year"));
        ssLYear->setTitle(QStringLiteral("Year"));
        setMonthDayPanelsEnabled(true);
    } else if (option == optDecade || option == optCentury) {
        const QString caption = option == optDecade ? QStringLiteral("Year") : QStringLiteral("Century");
        ssYear->setTitle(caption);
        ssLYear->setTitle(caption);
        setMonthDayPanelsEnabled(false);
        // Disabled boxes still hold their text and entry() reads them regardless, so month and day
        // are emptied here to keep them out of a decade or century entry.
        for (QLineEdit* b : {txtMonth, txtDay, txtLMonth, txtLDay})
            b->clear();
    } else if (option == optAD) {
        // A range that starts in AD can't end in BC, so the latest era is moved to AD before its
        // BC button is disabled. The nested call ends at once, since the latest era buttons have
        // no rule of their own.
        select(optLAD);
        optLBC->setEnabled(false);
    } else if (option == optBC) {
        // Only makes the choice available; the latest era stays as it was, because a range
        // starting in BC may end in either.
        optLBC->setEnabled(true);
    }
}

void FrmDates::setMonthDayPanelsEnabled(bool enabled)
{
    for (QGroupBox* panel : {ssMonth, ssDay, ssLMonth, ssLDay})
        panel->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Showing

void FrmDates::ShowModal(QWidget* owner)
{
    // The size must be settled first, since the centring depends on it.
    adjustSize();
    core::centreOnWindow(*this, owner);
    exec();
}

void FrmDates::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
    // Taken after the filling, so that loaded values don't count as typed. reject() compares
    // against this snapshot.
    shown_ = entry();
}

void FrmDates::Form_Activate()
{
    // Done before the read, so that a missing row or a database error leaves empty boxes and not
    // the values of the row shown before.
    for (QLineEdit* b : {txtYear, txtMonth, txtDay, txtLYear, txtLMonth, txtLDay})
        b->clear();
    std::optional<DateRow> row;
    try {
        const dao::Recordset rs = openDateRow(ForItem);
        if (!rs.eof())
            row = readRow(rs);
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Dates");
        return;
    }
    // Without a row the option buttons stay as the previous use left them.
    if (!row)
        return;
    const DecodedDates d = DecodeDateRow(*row);
    // The resolution is selected before the boxes are filled, because the decade and century rules
    // clear the month and day boxes.
    switch (d.resolution) {
    case DateResolution::Year: select(optYear); break;
    case DateResolution::Decade: select(optDecade); break;
    case DateResolution::Century: select(optCentury); break;
    }
    txtYear->setText(qs(d.year));
    txtMonth->setText(qs(d.month));
    txtDay->setText(qs(d.day));
    txtLYear->setText(qs(d.lyear));
    txtLMonth->setText(qs(d.lmonth));
    txtLDay->setText(qs(d.lday));
    // The earliest era goes first because its AD rule forces the latest era to AD. For a range
    // from BC to AD, optBC first enables the latest BC button, then optLAD is selected. When the
    // row gives no latest era, the rule's result or the previous choice stands.
    select(d.bc ? optBC : optAD);
    if (d.lbc)
        select(*d.lbc ? optLBC : optLAD);
}

DateEntry FrmDates::entry() const
{
    DateEntry e;
    // Year is the fallback when neither of the other two is checked.
    e.resolution = optDecade->isChecked()    ? DateResolution::Decade
                   : optCentury->isChecked() ? DateResolution::Century
                                             : DateResolution::Year;
    e.year = str(txtYear);
    e.month = str(txtMonth);
    e.day = str(txtDay);
    e.bc = optBC->isChecked();
    e.lyear = str(txtLYear);
    e.lmonth = str(txtLMonth);
    e.lday = str(txtLDay);
    e.lbc = optLBC->isChecked();
    return e;
}

QLineEdit* FrmDates::box(DateBox which) const
{
    switch (which) {
    case DateBox::Year: return txtYear;
    case DateBox::Month: return txtMonth;
    case DateBox::Day: return txtDay;
    case DateBox::LYear: return txtLYear;
    case DateBox::LMonth: return txtLMonth;
    case DateBox::LDay: return txtLDay;
    }
    return txtYear;
}

// ---------------------------------------------------------------------------
// Leaving the month and day boxes

bool FrmDates::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving is caught here as a focus event, which is then passed on so that the box still
    // handles it. Switching to another program or opening a popup such as the context menu runs no
    // check, so no message appears over a half-typed number.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box, not the window losing the focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtDay)
                txtDay_LostFocus();
            else if (watched == txtLDay)
                txtLDay_LostFocus();
            else if (watched == txtMonth)
                txtMonth_LostFocus();
            else if (watched == txtLMonth)
                txtLMonth_LostFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmDates::checkLeftBox(QLineEdit& box, int highest, const char* message)
{
    const QString text = box.text();
    if (text.isEmpty())
        return;
    // Text that is no number counts as 0 and so fails the range test. With a highest of 12, "12"
    // passes, while "0", "13" and "abc" are refused. An empty box was accepted above, as month and
    // day may be left out.
    const double value = text::parseNumber(text.toStdString()).value_or(0.0);
    if (value >= 1 && value <= highest)
        return;
    ui::msgBox(message, ui::mb::Critical, "Dates");
    // The emptied box passes the next check, so the user can leave it without meeting the message
    // again.
    box.clear();
    box.setFocus(Qt::OtherFocusReason);
}

void FrmDates::txtDay_LostFocus()
{
    checkLeftBox(*txtDay, 31, "Valid Day Numbers are 1 to 31");
}

void FrmDates::txtLDay_LostFocus()
{
    checkLeftBox(*txtLDay, 31, "Valid Day Numbers are 1 to 31");
}

void FrmDates::txtMonth_LostFocus()
{
    checkLeftBox(*txtMonth, 12, "Valid Month Numbers are 1 to 12");
}

void FrmDates::txtLMonth_LostFocus()
{
    checkLeftBox(*txtLMonth, 12, "Valid Month Numbers are 1 to 12");
}

// ---------------------------------------------------------------------------
// The buttons

void FrmDates::cmdUpdate_Click()
{
    // Works on a copy of what the window holds. The order matters: the entry is checked, then
    // reduced, then encoded, and the database is touched last, so a refused entry changes nothing
    // and the focus goes to the box at fault.
    DateEntry e = entry();
    if (const auto refused = CheckDateEntry(e)) {
        ui::msgBox(refused->message, ui::mb::Critical, refused->title);
        box(refused->focus)->setFocus(Qt::OtherFocusReason);
        return;
    }
    DropEqualLatest(e);
    // The latest boxes are refilled from the reduced entry, so the window shows what is about to
    // be encoded, also if the write then fails and it stays open.
    txtLYear->setText(qs(e.lyear));
    txtLMonth->setText(qs(e.lmonth));
    txtLDay->setText(qs(e.lday));
    const DateRow row = EncodeDateEntry(e);
    // Applies to categories alone. When the answer is no, nothing is written, the flags stay as
    // they were and the window remains open.
    if (!ForItem && !StoresCategoryDefaults(CurrentRange().CurrentRangeID))
        return;

    // Collected in a local and moved to kept_ only after the write has succeeded, so a failed
    // Update doesn't replace the values kept from an earlier one.
    std::optional<KeptDates> kept;
    try {
        dao::Recordset rs = openDateRow(ForItem);
        if (ForItem) {
            // Must be read before addNew or edit changes the recordset. With no row yet, NewRowFl
            // is true and old is left at its defaults; with a row, NewRowFl is false and old holds
            // all seven stored values.
            kept = KeptDates{itemProductId(), rs.eof(), rs.eof() ? DateRow{} : readRow(rs)};
        }
        // The key is set just for a new row; an existing one was found by that key and keeps it.
        if (rs.eof()) {
            rs.addNew();
            if (ForItem)
                rs.setField("ProductID", itemProductId());
            else
                rs.setField("RangeID", CurrentRange().CurrentRangeID);
        } else {
            rs.edit();
        }
        writeRow(rs, row);
        rs.update();
    } catch (const core::OwnerGone& gone) {
        // The category or item went meanwhile: nothing was written; the
        // window stays open with what was typed.
        RefuseUnderGoneOwner(gone, "date range", "window", ui::mb::OKOnly | ui::mb::Exclamation, "Dates");
        return;
    } catch (const dao::Error& err) {
        // Nothing was written; the window stays open with what was typed.
        core::reportError(err, ui::mb::Critical, "Dates");
        return;
    }
    // A category's Update leaves nothing an item's restore could take back.
    kept_ = kept;
    DelFl = false;
    ChangeFl = true;
    // Has its own try because the row is already stored by now: an error here is shown, but
    // ChangeFl stays true and the window still closes.
    try {
        core::SetSeekmillState(false);
    } catch (const dao::Error& err) {
        core::reportError(err, ui::mb::Critical, "Dates");
    }
    finish();
}

void FrmDates::cmdDelete_Click()
{
    // Nothing is deleted yet. The typed dates are dropped without a question, and the row goes
    // when the caller runs DoDateDel.
    DelFl = true;
    ChangeFl = false;
    finish();
}

void FrmDates::cmdCancel_Click()
{
    // Ends the window without the question that reject() asks. The kept values are not touched, so
    // the caller still has to run ClearDateFlags.
    DelFl = false;
    ChangeFl = false;
    finish();
}

void FrmDates::reject()
{
    // Dates typed and not stored are asked about first ("Save Changes"); a
    // stored entry closes the window with it, a refusal keeps it.
    if (isVisible() && !core::globals().ProgramEnding && entry() != shown_) {
        // The callback reports success by the window being hidden, since cmdUpdate_Click hides it
        // through finish() only after storing. A refused entry or failed write leaves it visible,
        // and the closing is called off.
        if (!core::CheckSave("Dates", [this] {
                cmdUpdate_Click();
                return isHidden();
            }))
            return;
        // After a stored entry the window has already ended. Going on would clear ChangeFl and the
        // kept values that the Update has just set, and the caller could neither see nor take back
        // the change.
        if (isHidden())
            return;
    }
    ClearDateFlags();
    QDialog::reject();
}

void FrmDates::finish()
{
    // Every button ends with the same result code, which ShowModal discards; callers tell the
    // endings apart by DelFl and ChangeFl.
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------
// What the callers run afterwards

void FrmDates::ClearDateFlags()
{
    DelFl = false;
    ChangeFl = false;
    kept_.reset();
}

void FrmDates::DoDateDel()
{
    try {
        dao::Recordset rs = openDateRow(ForItem);
        // A missing row is no error: Delete can be pressed for a category or item that has no
        // dates.
        if (!rs.eof())
            rs.deleteRecord();
        rs.close();
        core::SetSeekmillState(false);
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Dates");
    }
    // Runs after a failure too, so a failed deletion is not repeated by a flag that stayed set.
    ClearDateFlags();
}

void FrmDates::DoRestoreDate()
{
    // Copied first, because ClearDateFlags empties kept_. Clearing before the work means a second
    // call finds nothing to restore, whether or not this one succeeds.
    const std::optional<KeptDates> kept = kept_;
    ClearDateFlags();
    if (!kept || kept->ProductID != itemProductId())
        return;
    try {
        // Passes true and not ForItem, since kept values exist only for items and ForItem may have
        // been set for a category since.
        dao::Recordset rs = openDateRow(true);
        if (rs.eof())
            return;
        // A row the Update added is removed, not overwritten with the default values in old. For
        // an edited row, if S_Year was 1850 and the Update stored 1900, old.S_Year is 1850 and is
        // written back with the other six fields.
        if (kept->NewRowFl) {
            rs.deleteRecord();
            return;
        }
        rs.edit();
        writeRow(rs, kept->old);
        rs.update();
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Dates");
    }
}

}  // namespace orv::categories
