#pragma once

#include <cstdint>
#include <optional>

#include <QDialog>

#include "authoring/categories/dateencoding.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace orv::categories {

// "Dates": the small modal window that creates, changes or deletes the one
// date range row of the current category (tblRangeDates, CurrentRangeID) or
// of the current item (tblProductDates, ItemProductID). One instance lives
// for the whole run, created on first use (core::Form<FrmDates>()); its
// option buttons keep their state from one use to the next and its boxes are
// refilled from the row at every showing.
//
//   FrmDates& dates = core::Form<FrmDates>();
//   dates.ForItem = false;
//   dates.ShowModal(&mainWindow);
//   if (dates.DelFl) dates.DoDateDel();
//   dates.ClearDateFlags();
//
// Update writes the row at once (the item's previous values are kept so that
// DoRestoreDate can take the Update back); Delete only sets DelFl, the
// caller deletes with DoDateDel; Cancel and the close box change nothing.
// DelFl and ChangeFl tell how the window was last ended. They and the kept
// values are cleared when the window is closed by its close box (or
// Escape), by DoDateDel and DoRestoreDate, and by ClearDateFlags, which each
// caller runs when it has acted on them, so no later use can delete or
// restore a row on a flag left from an earlier one.
class FrmDates : public QDialog {
    Q_OBJECT
public:
    explicit FrmDates(QWidget* parent = nullptr);
    ~FrmDates() override;

    // Set by the caller: true edits the current item's row, false the current
    // category's.
    bool ForItem = false;
    // True after Delete; the caller deletes the row with DoDateDel.
    bool DelFl = false;
    // True after an Update that wrote the row.
    bool ChangeFl = false;

    // What the last Update of an item's row replaced, for DoRestoreDate.
    struct KeptDates {
        std::int32_t ProductID = 0;
        bool NewRowFl = false;  // the Update added the row
        DateRow old;            // the row before the Update, Resolution included
        bool operator==(const KeptDates&) const = default;
    };
    const std::optional<KeptDates>& Kept() const { return kept_; }

    // Shows the window modally, centred on its owner; returns when a button
    // hides it or it is closed.
    void ShowModal(QWidget* owner);

    // Deletes the row ForItem names, when it exists, and marks a built search
    // database out of date; then clears the flags. Database errors are shown.
    void DoDateDel();
    // Takes back the last Update of the current item's row: a row it added is
    // deleted, a row it edited gets its earlier values back (Resolution
    // too). Does nothing when that Update was not of the current item's row
    // or there is no such row any more. Then clears the flags. Database
    // errors are shown.
    void DoRestoreDate();
    // Forgets how the window was ended: DelFl, ChangeFl and the kept values.
    void ClearDateFlags();

    // The buttons and the checks of the day and month boxes when they are
    // left (called by the window's own events too).
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    void txtDay_LostFocus();
    void txtLDay_LostFocus();
    void txtMonth_LostFocus();
    void txtLMonth_LostFocus();

    // What the boxes and option buttons hold.
    DateEntry entry() const;

    QRadioButton* optYear = nullptr;
    QRadioButton* optDecade = nullptr;
    QRadioButton* optCentury = nullptr;
    QGroupBox* grpEarliest = nullptr;
    QGroupBox* ssYear = nullptr;
    QGroupBox* ssMonth = nullptr;
    QGroupBox* ssDay = nullptr;
    QLineEdit* txtYear = nullptr;
    QLineEdit* txtMonth = nullptr;
    QLineEdit* txtDay = nullptr;
    QRadioButton* optAD = nullptr;
    QRadioButton* optBC = nullptr;
    QGroupBox* grpLatest = nullptr;
    QGroupBox* ssLYear = nullptr;
    QGroupBox* ssLMonth = nullptr;
    QGroupBox* ssLDay = nullptr;
    QLineEdit* txtLYear = nullptr;
    QLineEdit* txtLMonth = nullptr;
    QLineEdit* txtLDay = nullptr;
    QRadioButton* optLAD = nullptr;
    QRadioButton* optLBC = nullptr;
    QToolButton* cmdUpdate = nullptr;
    QToolButton* cmdDelete = nullptr;
    QToolButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;

public slots:
    // The close box and Escape: dates typed and not stored are asked about
    // ("Save Changes"; Yes stores them as Update does); then the window
    // closes without a button's rule and the flags are cleared.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Selects an option button from code and runs its rule, as a click does.
    void select(QRadioButton* option);
    void optionRule(QRadioButton* option);
    void setMonthDayPanelsEnabled(bool enabled);
    // Refills the boxes from the row (every showing).
    void Form_Activate();
    void checkLeftBox(QLineEdit& box, int highest, const char* message);
    QLineEdit* box(DateBox which) const;
    // Hides the window, ending its modal run.
    void finish();

    std::optional<KeptDates> kept_;
    // The boxes and options as the showing filled them.
    DateEntry shown_;
};

}  // namespace orv::categories
