#pragma once

#include <string>
#include <string_view>

#include <QDialog>
#include <QPointer>

#include "authoring/attachments/attachments.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::items {

// What "Add to database as name" makes of the typed name, given the recorded
// file's name: cleaned (CleanText), completed with the recorded name's
// extension when it has none, then checked for length before characters.
// `problem` is the refusal's message; `needsCharacterMessage` asks for
// IsValidFileName's own message instead.
struct NewNameCheck {
    std::string name;
    std::string problem;
    bool needsCharacterMessage = false;
};
NewNameCheck checkNewFileName(std::string_view typed, std::string_view fileName);

// Asks what to do with a chosen file whose name is already recorded but whose
// date, time or size differ. Action: 0 none yet, 1 re-use the stored file, 2
// replace it, 3 add under NewName, 4 cancel. The close box is refused while
// Action is 0. Created on first use and kept; its buttons only hide it.
class FrmFileAddOptions : public QDialog {
    Q_OBJECT
public:
    explicit FrmFileAddOptions(QWidget* owner = nullptr);

    int Action = 0;

    QLabel* Label1 = nullptr;
    QLineEdit* FileName = nullptr;
    QLineEdit* DbDandT = nullptr;
    QLineEdit* DbSize = nullptr;
    QLineEdit* FileDandT = nullptr;
    QLineEdit* Fsize = nullptr;
    QPushButton* cmdUseDbVersion = nullptr;
    QPushButton* cmdReplaceDatabaseVersion = nullptr;
    QPushButton* cmdRename = nullptr;
    QLineEdit* NewName = nullptr;
    QPushButton* cmdCancelAdd = nullptr;

    void ShowModal(QWidget* owner);
    // Escape: refused while Action is 0.
    void reject() override;
    // Fills the dialog from the clash, shows it and returns the choice.
    static attachments::FileClashChoice ask(QWidget* owner, const attachments::FileClash& clash);

    // Each showing: Action 0, NewName emptied.
    void Form_Activate();
    void cmdUseDbVersion_Click();
    void cmdReplaceDatabaseVersion_Click();
    void cmdRename_Click();
    void cmdCancelAdd_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace orv::items
