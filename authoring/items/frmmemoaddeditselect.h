#pragma once

#include <cstdint>

#include <QDialog>

#include "authoring/base/shownrow.h"

#include "platform/dao/database.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace orv::items {

// "Notes for Item": shared notes (tblMemo) written, edited and deleted here,
// and one of them assigned to the current item (ItemProductID) through its
// tblXmemo row. The item editor shows it modally; Back, the close box and
// Escape hide it, asking first about a note typed and not saved.
// Created on first use (core::Form<frmMemoAddEditSelect>()) and kept.
//
// Invariants:
//  (1) The window keeps at most one tblXmemo row per item.
//  (2) MemoIDs come from the "MemoNumber" counter only and are never given
//      out twice, also after their note is deleted.
//  (3) The list and the title box are marked light red exactly while the
//      shown note is the item's note.
class frmMemoAddEditSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmMemoAddEditSelect(QWidget* owner = nullptr);

    QPushButton* cmdExit = nullptr;
    QPushButton* cmdSetMemo = nullptr;
    QPushButton* cmdDelMemo = nullptr;
    QPushButton* cmdHelpNotes = nullptr;
    QPushButton* cmdNewMemo = nullptr;
    QComboBox* lstMemos = nullptr;
    QLineEdit* txtTitle = nullptr;
    QPushButton* cmdDeleteNote = nullptr;
    QPushButton* cmdEditMemo = nullptr;
    QPushButton* cmdSaveMemo = nullptr;
    QPushButton* cmdCancelEdit = nullptr;
    QTextEdit* txtMemo = nullptr;
    QLabel* lblProdMemo = nullptr;
    QPushButton* cmdViewMemo = nullptr;

    // Every activation: the list refilled, the item's note re-read.
    void Form_Activate();
    void lstMemos_Click();
    void cmdNewMemo_Click();
    void cmdEditMemo_Click();
    void cmdSaveMemo_Click();
    void cmdCancelEdit_Click();
    void cmdSetMemo_Click();
    void cmdDelMemo_Click();
    void cmdViewMemo_Click();
    void cmdDeleteNote_Click();
    void cmdHelpNotes_Click();
    void cmdExit_Click();
    // The close box and Escape: as Back.
    void reject() override;

    std::int32_t currentMemoId() const { return CurrMemoID; }
    std::int32_t itemMemoId() const { return ItemMemoID; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillMemoList(dao::Database& db);
    // The Save button's path: true once the note is stored, false after a
    // refusal (its box shown). A database failure passes through.
    bool SaveMemo();
    // A note typed or changed and not saved: the edit mode open with a title
    // or text other than shown.
    bool notePending() const;
    // Leaving with a note pending asks "Save Changes" (core::CheckSave);
    // false when the window stays.
    bool mayLeave();
    void showNote(std::int32_t memoId);
    void browse();
    void markItemNote(bool marked);
    void titleOrTextChanged();
    void selectMemo(std::int32_t memoId);

    std::int32_t CurrMemoID = -1;
    std::int32_t ItemMemoID = -1;
    // What the window showed of the current note: a save of a stored note
    // writes only the title or text the author changed (core::ShownRow).
    core::ShownRow shownNote_;
    core::ShownRow::Fields typedNote() const;
};

}  // namespace orv::items
