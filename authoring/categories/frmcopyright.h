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
// For an item (ForRange false) the window edits the tblProductCopyright row
// of ProductID, showing the category's inherited text in parentheses when
// the item has none. Update stores the text unless it begins with "(";
// Delete removes the row at once, putting its text in the box. The item's
// text as it was when the window was last shown is kept, so that the item
// editor's Cancel can put it back (RestoreCopyRight).
class FrmCopyRight : public QDialog {
    Q_OBJECT
public:
    explicit FrmCopyRight(QWidget* parent = nullptr);

    std::int32_t RangeID = 0;
    bool ForRange = true;
    dao::Database theDb;
    // The item edited when ForRange is false.
    std::int32_t ProductID = 0;
    // True after a change of the box, an Update of a non-empty text or a
    // Delete; false at each showing and after Cancel.
    bool ChangeFl = false;

    // Puts the item's text back as it was when the window was last shown
    // (deleting the row when it had none). Acts only for an item, only when
    // ProductID is the current item, and only once per change.
    void RestoreCopyRight();
    // Forgets the change of the current item edit (its end).
    void ForgetItemChange();

    // Shows the window modally, centred on its owner.
    void ShowModal(QWidget* owner);

    void cmdUpdate_Click();
    void cmdDel_Click();
    void cmdCancel_Click();
    // The close box and Escape: a text typed and not stored is asked about
    // first ("Save Changes"); Yes stores it as Update does.
    void reject() override;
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
    void itemActivate();
    void txtCopyRight_Change();
    void itemUpdate();
    void itemDelete();

    // The item's own text at the last showing; "" when it had none.
    std::string SavedCopyRight;
    // 2 while the box is filled and after the first change; 1 before it.
    int CopyRightCheckBr = 2;
    bool filling_ = false;

    // The inherited text as the box showed it, while it does.
    std::optional<std::string> inheritedShown_;
    // The category's text as the box showed it at the showing.
    QString shownText_;
    // A text typed and not stored: for an item, Update lit; for a category
    // (whose Update is always offered), a text other than the one shown.
    bool textPending() const;
};

}  // namespace orv::categories
