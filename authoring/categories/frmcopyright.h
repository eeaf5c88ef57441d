#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/dao/database.h"

class QLineEdit;
class QToolButton;

namespace orv::categories {

// "Copyright Details": the modal window in which the author gives a category
// its own copyright text (tblRangeCopyright, at most 100 characters), which
// every sub-category and item below it inherits. One instance lives for the
// whole run (core::Form<FrmCopyRight>()); its buttons only hide it.
//
//   FrmCopyRight& w = core::Form<FrmCopyRight>();
//   w.RangeID = id; w.ForRange = true; w.theDb = catDb;
//   w.ShowModal(&mainWindow);
//
// On showing, the box holds the category's own text (window colour, Delete
// enabled), or the inherited one in parentheses on light cyan (Delete
// disabled), or nothing. Update stores a non-empty text as the category's
// own row unless it is the inherited text left as shown (which is so never
// copied down); Enter in the box is Update. Delete
// removes the category's own row. Update and a Delete that removed a row
// mark a built search database out of date. A database error is shown and
// the window stays open.
//
// The item editor's use (ForRange false, an item's copyright) comes with the
// item editor; until then the window shows an empty box for it and its
// buttons only close it.
class FrmCopyRight : public QDialog {
    Q_OBJECT
public:
    explicit FrmCopyRight(QWidget* parent = nullptr);

    std::int32_t RangeID = 0;
    bool ForRange = true;
    dao::Database theDb;

    // Shows the window modally, centred on its owner.
    void ShowModal(QWidget* owner);

    void cmdUpdate_Click();
    void cmdDel_Click();
    void cmdCancel_Click();
    // Cleans the box and checks its length (100) when it is left.
    void txtCopyRight_LostFocus();

    QLineEdit* txtCopyRight = nullptr;
    QToolButton* cmdUpdate = nullptr;
    QToolButton* cmdDel = nullptr;
    QToolButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();

    // The inherited text as the box showed it, while it does.
    std::optional<std::string> inheritedShown_;
};

}  // namespace orv::categories
