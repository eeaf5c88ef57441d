#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include <QObject>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace orv::mainwindow {

class Frm_Select_a_Range;

// The defaults sub-panel grpDefaults of the main window's Categories panel:
// the current category's default price with its pricing unit, its size, its
// date range and its copyright, each shown as the category's own value, as
// the value inherited from the nearest category above it "(in
// parentheses)" on light cyan, or empty.
//
// The panel lays out the window's grpDefaults around the window's own
// Lst_Units, lblCurrency, txtX, txtY and txtZ and adds the other controls.
// PriceCheckBr and SizeCheckBr of the window guard the change handlers of
// the price and size boxes: the show routines set them to 2 while they
// write the boxes and to 1 when done, and the first change the author makes
// after a display (guard 1) starts the edit (an inherited value loses its
// parentheses and becomes the starting point of an own value). Every change
// of a box while the Categories panel shows arms Escape (EscapeAction 14 for
// the price, 13 for the size, with the window's key preview on).
class DefaultsPanel : public QObject {
    Q_OBJECT
public:
    explicit DefaultsPanel(Frm_Select_a_Range& window);

    // The show routines of a category selection (db: the current catalogue).
    void ShowRangePrice(dao::Database& db);
    void ShowRangeSize(dao::Database& db);
    void SetUpRangeDates();
    void SetUpRangeCopyright();

    // The handlers of the panel's controls.
    void txtPrice_Change();
    void Lst_Units_Click();
    void txtSize_Change(QLineEdit& box);
    void cmdUpdateRangePrice_Click();
    void cmdRangePriceCancel_Click();
    void cmdDelPrice_Click();
    void cmdUpdateRangeSize_Click();
    void cmdCancelRangeSize_Click();
    // The size's delete button (its name says price; it deletes the size).
    void cmdDeleteRangePrice_Click();
    // Edits the current category's date range in the dates window; a Delete
    // there deletes the row at once.
    void cmdEditDate_Click();
    // Edits the current category's copyright in the copyright window.
    void cmdCopyRight_Click();

    QGroupBox* grpDefaultsPriceUnits = nullptr;
    QLineEdit* txtPrice = nullptr;
    QPushButton* cmdUpdateRangePrice = nullptr;
    QPushButton* cmdRangePriceCancel = nullptr;
    QPushButton* cmdDelPrice = nullptr;
    QGroupBox* grpDefaultsSize = nullptr;
    QGroupBox* grpX = nullptr;
    QGroupBox* grpY = nullptr;
    QGroupBox* grpZ = nullptr;
    QPushButton* cmdUpdateRangeSize = nullptr;
    QPushButton* cmdCancelRangeSize = nullptr;
    QPushButton* cmdDeleteRangePrice = nullptr;
    QGroupBox* grpDefaultsDateCopyright = nullptr;
    QLineEdit* lblDate = nullptr;
    QPushButton* cmdEditDate = nullptr;
    QLineEdit* txtCopyRight = nullptr;
    QPushButton* cmdCopyRight = nullptr;

private:
    // What the panel showed of the category's own price and size rows: an
    // Update writes only the values the author changed (core::ShownRow).
    core::ShownRow shownPrice_, shownSize_;
    // The words of the question an Update asks when it met values another
    // program changed too since they were shown (core::SaveAskingOverOther):
    // the fields' labels and values, and the row named after `what`.
    core::ClashWords clashWords() const;
    std::string categoryRowNamed(std::string_view what) const;
    void buildControls();
    // Removes the inherited marks from the three size boxes.
    void ClearInheritedSizeMarks();
    // A change of a default box while the Categories panel shows arms
    // Escape for that default.
    void armEscape(std::int16_t code);
    // The selected pricing unit; nothing when none is selected.
    std::optional<std::int32_t> selectedUnit() const;

    Frm_Select_a_Range& w_;
};

}  // namespace orv::mainwindow
