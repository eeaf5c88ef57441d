#pragma once

#include <string>

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::core {

// The prompt that warns about a catalogue directory whose last name holds
// characters web servers may refuse. The caller sets OldPath and shows it
// modally (ShowModal); OK, or a successful rename, hides it and ends the
// modal show. Created on first use (Form<FrmRenameCatlogueDir>()) and kept.
//
// The Rename button lies beyond the right edge of the window, so on the
// screen the author sees only OK and renames the directory by hand.
class FrmRenameCatlogueDir : public QDialog {
    Q_OBJECT
public:
    explicit FrmRenameCatlogueDir(QWidget* owner = nullptr);

    // Set by the caller: the directory in question (drive, colon,
    // backslash, directories). Each showing sets one trailing separator
    // aside.
    std::string OldPath;
    // After a successful rename the directory's new full path; empty at
    // every showing and after a failed rename.
    std::string NewPath;

    QLabel* lblMessage = nullptr;
    QLineEdit* txtOldPath = nullptr;
    QPushButton* cmdIgnore = nullptr;
    QPushButton* cmdRename = nullptr;

    // Shows the prompt modally over `owner` (centred on it) until it hides.
    void ShowModal(QWidget* owner);

    // Each showing: NewPath emptied, OldPath taken apart, its last name in
    // txtOldPath with the focus.
    void Form_Activate();
    void cmdIgnore_Click();
    void cmdRename_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string parentPath_;
    QPointer<QWidget> owner_;
};

}  // namespace orv::core
