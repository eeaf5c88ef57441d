#include "authoring/mainwindow/defaultspanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/categories/goneowner.h"
#include "authoring/categories/inherited.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksaveclash.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/daterange.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

using core::reportError;

namespace {

using categories::DefaultBackColour;
using categories::DefaultSource;

// The escape codes of a changed default.
constexpr std::int16_t SizeEdit = 13;
constexpr std::int16_t PriceEdit = 14;
// The check-walk state for which the window's activation does nothing.
constexpr std::int16_t WalkStateLeaveAlone = 99;

using core::catDb;

// The refusal of a default stored under a category another author or
// program deleted (the catalogue's rule refuses it inside the write), in
// the words every window uses, with the category's name as shown.
void refuseUnderGoneCategory(const core::OwnerGone& gone, std::string_view what)
{
    categories::RefuseUnderGoneOwner(gone, what, "window");
}

// Read afresh at each use and not kept in the panel, so a display, save or delete goes to
// whichever category is current at that moment.
std::int32_t currentRangeId()
{
    return categories::CurrentRange().CurrentRangeID;
}

using core::qs;

// A program's write to a box: like the author's typing it raises the box's
// change handler, but only when the text changes, and with the caret at the
// start of the box, where a written text leaves it (so the keystroke filter
// finds nothing typed to check).
void writeBox(QLineEdit& box, const QString& text)
{
    // An equal text raises nothing, so a handler that writes back the text it was called for does
    // not call itself again.
    if (box.text() == text)
        return;
    {
        // setText would raise textChanged with the caret still at the end. The signal is held back
        // until the caret stands at 0, and the blocker's scope must close before the emit below,
        // or that signal would be swallowed too.
        const QSignalBlocker quiet(&box);
        box.setText(text);
        box.setCursorPosition(0);
    }
    emit box.textChanged(text);
}

// The first edit after a display: the box's cleaned text without the
// parentheses of an inherited value, the caret moved back by one for each
// character taken out while it stands above 1.
void removeInheritedMarks(QLineEdit& box)
{
    const QString before = box.text();
    std::string cleaned = core::CleanText(before.toStdString());
    std::erase(cleaned, '(');
    std::erase(cleaned, ')');
    const QString after = qs(cleaned);
    if (after == before)
        return;
    // Read before the write, because writeBox leaves the caret at 0.
    int caret = box.cursorPosition();
    // A 5 typed at the end of "(12.50)" gives "(12.50)5" with the caret at 8. If the parentheses
    // are all that is taken out, two characters go, the caret steps back to 6, and that is the end
    // of "12.505". A cleaned text that is not shorter leaves the caret where it was.
    for (qsizetype removed = before.size() - after.size(); removed > 0 && caret > 1; --removed)
        --caret;
    // This raises the box's change handler again before the caret is restored. The nested call
    // finds no parentheses left and so does not come back here for the same box.
    writeBox(box, after);
    box.setCursorPosition(std::min<int>(caret, static_cast<int>(after.size())));
}

// The parent given owns the button. The object name repeats the member's name, so the control can
// be found by name as well as through the pointer.
QPushButton* defaultsButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

}  // namespace

// The window is the QObject parent and so owns the panel. Its defaults group, unit list, currency
// label and three size boxes must exist by now, because buildControls uses them at once.
DefaultsPanel::DefaultsPanel(Frm_Select_a_Range& window) : QObject(&window), w_(window)
{
    setObjectName("DefaultsPanel");
    buildControls();
}

void DefaultsPanel::buildControls()
{
    // Qt accepts no second layout on a widget that already has one, so the old one must go before
    // the column is made at the end. Deleting a layout does not delete the widgets it arranged.
    QGroupBox* panel = w_.grpDefaults;
    // The panel is laid out afresh around the window's own unit list,
    // currency label and size boxes.
    delete panel->layout();

    grpDefaultsPriceUnits = group(panel, "grpDefaultsPriceUnits", QStringLiteral("= Price of Item"));
    // The label is the window's own and only moves here. The new parent group now deletes it,
    // while the window goes on using it through its own pointer; the unit list and the size boxes
    // are moved in the same way.
    w_.lblCurrency->setParent(grpDefaultsPriceUnits);
    w_.lblCurrency->setToolTip(QStringLiteral("set currency in utilities"));
    txtPrice = new QLineEdit(grpDefaultsPriceUnits);
    txtPrice->setObjectName("txtPrice");
    txtPrice->setAlignment(Qt::AlignCenter);
    txtPrice->setToolTip(QStringLiteral("price for all in this category and below"));
    cmdUpdateRangePrice = defaultsButton(grpDefaultsPriceUnits, "cmdUpdateRangePrice", QStringLiteral("Update"),
                                 QStringLiteral("update price for all in this category and below"));
    cmdRangePriceCancel = defaultsButton(grpDefaultsPriceUnits, "cmdRangePriceCancel", QStringLiteral("Cancel"),
                                 QStringLiteral("cancel price change"));
    cmdDelPrice = defaultsButton(grpDefaultsPriceUnits, "cmdDelPrice", QStringLiteral("Delete"),
                         QStringLiteral("delete default price for all in this category and below"));
    w_.Lst_Units->setParent(grpDefaultsPriceUnits);
    w_.Lst_Units->setToolTip(
        QStringLiteral("select units for all in this category and below - use utilities to add other units"));
    auto* priceGrid = new QGridLayout(grpDefaultsPriceUnits);
    priceGrid->addWidget(w_.lblCurrency, 0, 0);
    priceGrid->addWidget(txtPrice, 0, 1);
    priceGrid->addWidget(cmdUpdateRangePrice, 0, 2);
    priceGrid->addWidget(cmdRangePriceCancel, 0, 3);
    priceGrid->addWidget(cmdDelPrice, 0, 4);
    priceGrid->addWidget(w_.Lst_Units, 1, 0, 1, 5);

    grpDefaultsSize = group(panel, "grpDefaultsSize", QString());
    grpX = group(grpDefaultsSize, "grpX", QStringLiteral("add width"));
    grpY = group(grpDefaultsSize, "grpY", QStringLiteral("add height"));
    grpZ = group(grpDefaultsSize, "grpZ", QStringLiteral("add depth"));
    // Pairs each new group with the window's box that goes into it. The tips below are matched by
    // index, so both arrays must keep the order width, height, depth.
    const std::array<std::pair<QGroupBox*, QLineEdit*>, 3> sizes{
        {{grpX, w_.txtX}, {grpY, w_.txtY}, {grpZ, w_.txtZ}}};
    const std::array<const char*, 3> sizeTips{"width for all in this category and below",
                                              "height for all in this category and below",
                                              "depth for all in this category and below"};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto [g, box] = sizes[i];
        box->setParent(g);
        box->setAlignment(Qt::AlignCenter);
        box->setToolTip(QString::fromLatin1(sizeTips[i]));
        auto* lay = new QVBoxLayout(g);
        lay->addWidget(box);
    }
    cmdUpdateRangeSize =
        defaultsButton(grpDefaultsSize, "cmdUpdateRangeSize", QStringLiteral("Update"), QStringLiteral("update sizes"));
    cmdCancelRangeSize = defaultsButton(grpDefaultsSize, "cmdCancelRangeSize", QStringLiteral("Cancel"),
                                QStringLiteral("cancel size change"));
    // Despite its name this is the Delete of the size group: its handler removes the default size
    // and leaves the price alone.
    cmdDeleteRangePrice = defaultsButton(grpDefaultsSize, "cmdDeleteRangePrice", QStringLiteral("Delete"),
                                 QStringLiteral("delete size for all in this category and below"));
    auto* sizeGrid = new QGridLayout(grpDefaultsSize);
    sizeGrid->addWidget(grpX, 0, 0);
    sizeGrid->addWidget(grpY, 0, 1);
    sizeGrid->addWidget(grpZ, 0, 2);
    sizeGrid->addWidget(cmdUpdateRangeSize, 1, 0);
    sizeGrid->addWidget(cmdCancelRangeSize, 1, 1);
    sizeGrid->addWidget(cmdDeleteRangePrice, 1, 2);

    grpDefaultsDateCopyright = group(panel, "grpDefaultsDateCopyright", QString());
    // A read-only line edit, not a label: the date is changed only through the window that
    // cmdEditDate opens.
    lblDate = new QLineEdit(grpDefaultsDateCopyright);
    lblDate->setObjectName("lblDate");
    lblDate->setReadOnly(true);
    lblDate->setToolTip(QStringLiteral("date for all in this category and below"));
    cmdEditDate = defaultsButton(grpDefaultsDateCopyright, "cmdEditDate", QStringLiteral("Date"),
                         QStringLiteral("add or edit date for all in this category and below"));
    txtCopyRight = new QLineEdit(grpDefaultsDateCopyright);
    txtCopyRight->setObjectName("txtCopyRight");
    txtCopyRight->setReadOnly(true);
    txtCopyRight->setToolTip(QStringLiteral("Copyright for all in this category and below"));
    cmdCopyRight = defaultsButton(grpDefaultsDateCopyright, "cmdCopyRight", QStringLiteral("\u00A9"),
                          QStringLiteral("add copyright for all in this category and below"));
    auto* dateGrid = new QGridLayout(grpDefaultsDateCopyright);
    dateGrid->addWidget(lblDate, 0, 0);
    dateGrid->addWidget(cmdEditDate, 0, 1);
    dateGrid->addWidget(txtCopyRight, 1, 0);
    dateGrid->addWidget(cmdCopyRight, 1, 1);

    auto* column = new QVBoxLayout(panel);
    column->addWidget(grpDefaultsPriceUnits);
    column->addWidget(grpDefaultsSize);
    column->addWidget(grpDefaultsDateCopyright);
    column->addStretch(1);

    // Nothing to update, cancel or delete before a category is shown.
    for (QPushButton* b : {cmdUpdateRangePrice, cmdRangePriceCancel, cmdDelPrice, cmdUpdateRangeSize,
                           cmdCancelRangeSize, cmdDeleteRangePrice})
        b->setEnabled(false);

    // Connected after the controls are built. From here on a program's write reaches the handlers
    // just as typing does, which is why the show routines set the check flags first.
    connect(txtPrice, &QLineEdit::textChanged, this, [this] { txtPrice_Change(); });
    for (QLineEdit* box : {w_.txtX, w_.txtY, w_.txtZ})
        connect(box, &QLineEdit::textChanged, this, [this, box] { txtSize_Change(*box); });
    // The author's pick of a unit, by the mouse or by the keys; the list's
    // own refills and the show routine's selection are no pick.
    connect(w_.Lst_Units, &QListWidget::itemClicked, this, [this] { Lst_Units_Click(); });
    // A mouse click on another row can raise both signals, and enabling the same buttons twice
    // changes nothing. A click on the row that is already current raises only itemClicked, so both
    // connections are needed.
    connect(w_.Lst_Units, &QListWidget::currentRowChanged, this, [this] {
        if (w_.Lst_Units->hasFocus())
            Lst_Units_Click();
    });
    connect(cmdUpdateRangePrice, &QPushButton::clicked, this, &DefaultsPanel::cmdUpdateRangePrice_Click);
    connect(cmdRangePriceCancel, &QPushButton::clicked, this, &DefaultsPanel::cmdRangePriceCancel_Click);
    connect(cmdDelPrice, &QPushButton::clicked, this, &DefaultsPanel::cmdDelPrice_Click);
    connect(cmdUpdateRangeSize, &QPushButton::clicked, this, &DefaultsPanel::cmdUpdateRangeSize_Click);
    connect(cmdCancelRangeSize, &QPushButton::clicked, this, &DefaultsPanel::cmdCancelRangeSize_Click);
    connect(cmdDeleteRangePrice, &QPushButton::clicked, this, &DefaultsPanel::cmdDeleteRangePrice_Click);
    connect(cmdEditDate, &QPushButton::clicked, this, &DefaultsPanel::cmdEditDate_Click);
    connect(cmdCopyRight, &QPushButton::clicked, this, &DefaultsPanel::cmdCopyRight_Click);
}

// ---------------------------------------------------------------------------
// Showing

void DefaultsPanel::ShowRangePrice(dao::Database& db)
{
    // Set before any write, so that txtPrice_Change does not take the displayed text for the
    // author's first edit, strip its parentheses and open the buttons.
    w_.PriceCheckBr = 2;
    const categories::PriceDefault shown = categories::RangePriceDefault(db, currentRangeId());
    QListWidget& units = *w_.Lst_Units;
    if (shown.source == DefaultSource::None) {
        writeBox(*txtPrice, QString());
        // Both the selection and the current row are cleared, so selectedUnit reports no unit and
        // an Update without a pick does not pass on the unit of the category shown before.
        units.clearSelection();
        units.setCurrentRow(-1);
        cmdDelPrice->setEnabled(false);
        units.setEnabled(true);
    } else {
        // A unit no longer listed leaves the list's selection as it was.
        for (int i = 0; i < units.count(); ++i) {
            if (shown.UnitsID && units.item(i)->data(Qt::UserRole).toInt() == *shown.UnitsID) {
                units.setCurrentRow(i);
                break;
            }
        }
        writeBox(*txtPrice, qs(shown.text));
        const bool own = shown.source == DefaultSource::Own;
        // Only a default of the category's own can be deleted here. For an inherited one the unit
        // list is locked as well, until the first edit of the price opens it in txtPrice_Change.
        cmdDelPrice->setEnabled(own);
        units.setEnabled(own);
    }
    setBackColour(*txtPrice, DefaultBackColour(shown.source));
    // Taken from the controls once they are filled, so that a later save compares with what the
    // author saw. An inherited or missing default is forgotten, so values of an earlier category
    // cannot serve as the comparison.
    if (shown.source == DefaultSource::Own)
        shownPrice_.take(categories::RangePriceFields(txtPrice->text().toStdString(), selectedUnit()));
    else
        shownPrice_.forget();
    // Must follow the writes above: selecting a unit while the list has the focus runs
    // Lst_Units_Click, which enables both buttons.
    cmdRangePriceCancel->setEnabled(false);
    cmdUpdateRangePrice->setEnabled(false);
    w_.PriceCheckBr = 1;
}

void DefaultsPanel::ShowRangeSize(dao::Database& db)
{
    w_.SizeCheckBr = 2;
    const categories::SizeDefault shown = categories::RangeSizeDefault(db, currentRangeId());
    const std::array<QLineEdit*, 3> boxes{w_.txtX, w_.txtY, w_.txtZ};
    // The three sizes come from one source, so they share one colour and are either all the
    // category's own or all inherited.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        writeBox(*boxes[i], qs(shown.texts[i]));
        setBackColour(*boxes[i], DefaultBackColour(shown.source));
    }
    if (shown.source == DefaultSource::Own)
        shownSize_.take(categories::RangeSizeFields(w_.txtX->text().toStdString(), w_.txtY->text().toStdString(),
                                                    w_.txtZ->text().toStdString()));
    else
        shownSize_.forget();
    cmdDeleteRangePrice->setEnabled(shown.source == DefaultSource::Own);
    // The writes above ran txtSize_Change for each box whose text changed, and that enables both
    // buttons whatever the flag says. Disabling them any earlier would leave them open after a
    // mere display.
    cmdUpdateRangeSize->setEnabled(false);
    cmdCancelRangeSize->setEnabled(false);
    w_.SizeCheckBr = 1;
}

// Takes the date record in force for the category and compares its RangeID. With category 12
// current, a record of 12 is its own and shown plain, while a record of 5 is inherited and shown
// in parentheses. No record leaves the box empty. Database errors pass to the caller.
void DefaultsPanel::SetUpRangeDates()
{
    const dao::Recordset rs = categories::GetInheritedRangeDates(catDb(), currentRangeId());
    DefaultSource source = DefaultSource::None;
    std::string text;
    if (!rs.eof()) {
        text = core::GetDateRangeText(rs);
        if (rs.field("RangeID").toInt() == currentRangeId()) {
            source = DefaultSource::Own;
        } else {
            source = DefaultSource::Inherited;
            text = "(" + text + ")";
        }
    }
    lblDate->setText(qs(text));
    setBackColour(*lblDate, DefaultBackColour(source));
}

// Unlike the date, the text is shown as it comes: no parentheses are added here, and only the
// colour is chosen from the source.
void DefaultsPanel::SetUpRangeCopyright()
{
    const categories::CopyrightDefault shown = categories::RangeCopyrightDefault(catDb(), currentRangeId());
    txtCopyRight->setText(qs(shown.text));
    setBackColour(*txtCopyRight, DefaultBackColour(shown.source));
}

// ---------------------------------------------------------------------------
// Editing the price and the size

void DefaultsPanel::armEscape(std::int16_t code)
{
    // isVisibleTo asks whether the group would show if the window did, so the test also holds
    // while the window itself is hidden. With the group hidden, the window's escape state is left
    // as it was.
    if (w_.grpRangeInfo->isVisibleTo(&w_)) {
        w_.EscapeAction = code;
        w_.KeyPreview = true;
    }
}

void DefaultsPanel::txtPrice_Change()
{
    // Runs for the first change after a display or a save. Testing either end catches a text from
    // which the author has already deleted one parenthesis, and the test for empty must come first
    // because front and back need at least one character.
    if (w_.PriceCheckBr == 1) {
        const std::string cleaned = core::CleanText(txtPrice->text().toStdString());
        if (!cleaned.empty() && (cleaned.front() == '(' || cleaned.back() == ')'))
            removeInheritedMarks(*txtPrice);
        cmdRangePriceCancel->setEnabled(true);
        cmdUpdateRangePrice->setEnabled(true);
        w_.Lst_Units->setEnabled(true);
        setWindowBackColour(*txtPrice);
    }
    // Later keystrokes now skip the first-edit steps. It is set before CommaNumberChange, so a
    // change that call may make to the box is not taken for a first edit.
    w_.PriceCheckBr = 2;
    armEscape(PriceEdit);
    core::CommaNumberChange(*txtPrice, false);
}

// There are no parentheses to remove here: over an inherited price the list stays disabled until
// the price itself has been edited.
void DefaultsPanel::Lst_Units_Click()
{
    cmdRangePriceCancel->setEnabled(true);
    cmdUpdateRangePrice->setEnabled(true);
}

// Editing one size makes all three the category's own, because Update saves them together. A digit
// typed into "(10)" therefore also turns "(20)" and "(5)" beside it into 20 and 5.
void DefaultsPanel::ClearInheritedSizeMarks()
{
    // Each write re-enters txtSize_Change while SizeCheckBr is still 1, and so this method too.
    // The nesting ends because a box already cleaned is not written again.
    for (QLineEdit* box : {w_.txtX, w_.txtY, w_.txtZ})
        removeInheritedMarks(*box);
    for (QLineEdit* box : {w_.txtX, w_.txtY, w_.txtZ})
        setWindowBackColour(*box);
}

void DefaultsPanel::txtSize_Change(QLineEdit& box)
{
    if (w_.SizeCheckBr == 1)
        ClearInheritedSizeMarks();
    cmdUpdateRangeSize->setEnabled(true);
    cmdCancelRangeSize->setEnabled(true);
    w_.SizeCheckBr = 2;
    armEscape(SizeEdit);
    core::CommaNumberChange(box, true);
}

// A list widget can have a current item that is not selected, so both are checked. No unit is a
// valid answer and is passed to the save as such.
std::optional<std::int32_t> DefaultsPanel::selectedUnit() const
{
    const QListWidgetItem* item = w_.Lst_Units->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

// Supplies the wording for a clash between the author's values and another program's: a label for
// each column and a readable text for each value. One set serves both price and size, and a column
// not in the table appears under its own name.
core::ClashWords DefaultsPanel::clashWords() const
{
    return {[](std::string_view field) {
                static const std::pair<const char*, const char*> labels[] = {
                    {"Price", "Price"}, {"UnitsID", "Units"}, {"X", "Width"}, {"Y", "Height"}, {"Z", "Depth"}};
                for (const auto& [name, label] : labels)
                    if (field == name)
                        return std::string(label);
                return std::string(field);
            },
            [units = w_.Lst_Units](std::string_view field, const dao::Value& value) {
                if (value.isNull())
                    return std::string("(none)");
                // A unit is shown by its text in the list. One that is no longer listed falls
                // through and appears as its number.
                if (field == "UnitsID")
                    for (int i = 0; i < units->count(); ++i)
                        if (units->item(i)->data(Qt::UserRole).toInt() == value.toInt())
                            return units->item(i)->text().toStdString();
                return core::AddThousandCommas(value.toText());
            }};
}

// The text passed in must end with a space, as the quoted name follows directly. For a category
// called Chairs, the price save yields: the default price of the category "Chairs".
std::string DefaultsPanel::categoryRowNamed(std::string_view what) const
{
    return std::string(what) + "\"" + categories::CurrentRange().CurrentRangeName + "\"";
}

void DefaultsPanel::cmdUpdateRangePrice_Click()
{
    // Filled only when the save returns a text; it stays empty when the save throws. The steps
    // after the try use it to tell the two outcomes apart.
    std::optional<std::string> saved;
    try {
        // The stored row after the save, with what another program changed
        // meanwhile; after No, the row as stored.
        core::SaveAskingOverOther(
            [&] {
                saved = categories::SaveRangePrice(catDb(), currentRangeId(), txtPrice->text().toStdString(),
                                                   selectedUnit(), shownPrice_);
                if (saved)
                    ShowRangePrice(catDb());
            },
            [this] { ShowRangePrice(catDb()); },
            [this] { return categoryRowNamed("the default price of the category "); }, {&shownPrice_}, clashWords());
    } catch (const core::OwnerGone& gone) {
        // Nothing was written; the typed price stays for the author to copy.
        refuseUnderGoneCategory(gone, "default price");
    } catch (const std::exception& e) {
        // Nothing was written; the typed text stays for the author to mend.
        reportError(e);
    }
    // ShowRangePrice has normally set these already. They are set again because saved is filled
    // before that display runs, so the buttons still match the stored row if the display fails
    // after the write.
    if (saved) {
        cmdRangePriceCancel->setEnabled(false);
        cmdDelPrice->setEnabled(true);
    }
    cmdUpdateRangePrice->setEnabled(false);
    // Done after a failed save as well: Update is now disabled, and only a flag of 1 lets the next
    // keystroke in the price box enable it again.
    w_.PriceCheckBr = 1;
    try {
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// Nothing typed is kept: reading the stored default again restores the text, unit, colour, buttons
// and flag together.
void DefaultsPanel::cmdRangePriceCancel_Click()
{
    try {
        ShowRangePrice(catDb());
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// After the delete the default is looked up again, so the box shows whatever now applies to the
// category, or nothing. An error in one step skips the steps after it.
void DefaultsPanel::cmdDelPrice_Click()
{
    try {
        categories::DeleteRangePrice(catDb(), currentRangeId());
        ShowRangePrice(catDb());
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DefaultsPanel::cmdUpdateRangeSize_Click()
{
    std::optional<std::array<std::string, 3>> saved;
    try {
        core::SaveAskingOverOther(
            [&] {
                // All three texts go into one save, including those the author did not touch,
                // together with the sizes last shown as the category's own.
                saved = categories::SaveRangeSize(catDb(), currentRangeId(), w_.txtX->text().toStdString(),
                                                  w_.txtY->text().toStdString(), w_.txtZ->text().toStdString(),
                                                  shownSize_);
                if (saved)
                    ShowRangeSize(catDb());
            },
            [this] { ShowRangeSize(catDb()); },
            [this] { return categoryRowNamed("the default size of the category "); }, {&shownSize_}, clashWords());
    } catch (const core::OwnerGone& gone) {
        refuseUnderGoneCategory(gone, "default size");
    } catch (const std::exception& e) {
        reportError(e);
    }
    // As with the price, this covers a display that fails after the sizes were written.
    if (saved) {
        cmdCancelRangeSize->setEnabled(false);
        cmdDeleteRangePrice->setEnabled(true);
    }
    cmdUpdateRangeSize->setEnabled(false);
    w_.SizeCheckBr = 1;
    try {
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DefaultsPanel::cmdCancelRangeSize_Click()
{
    try {
        ShowRangeSize(catDb());
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// Deletes the default size, not the price; it belongs to the Delete button of the size group.
void DefaultsPanel::cmdDeleteRangePrice_Click()
{
    try {
        categories::DeleteRangeSize(catDb(), currentRangeId());
        ShowRangeSize(catDb());
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// ---------------------------------------------------------------------------
// The date and copyright windows

void DefaultsPanel::cmdEditDate_Click()
{
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    // The form object is shared between uses, so the kind of owner is set each time before it
    // opens.
    dates.ForItem = false;
    dates.ShowModal(&w_);
    // The date window only marks a deletion. It is carried out here after the window closes and
    // before the flags are cleared, since clearing them first would lose the request.
    if (dates.DelFl)
        dates.DoDateDel();
    // The category's row is written or deleted by now; nothing of this use
    // may act on a later one.
    dates.ClearDateFlags();
    try {
        SetUpRangeDates();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DefaultsPanel::cmdCopyRight_Click()
{
    w_.ActivateAction = WalkStateLeaveAlone;
    categories::FrmCopyRight& copyright = core::Form<categories::FrmCopyRight>();
    // Category, kind of owner and database must all be set before ShowModal, as the form works on
    // them while it is open. The box is then read again however the window was closed.
    copyright.RangeID = currentRangeId();
    copyright.ForRange = true;
    copyright.theDb = catDb();
    copyright.ShowModal(&w_);
    try {
        SetUpRangeCopyright();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

}  // namespace orv::mainwindow
