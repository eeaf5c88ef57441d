#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::items {

// What frmFileRename makes of a typed name for the copy of `oldName`: the
// completed name, or the refusal's message. A name without an extension
// (no "." before its last character) gets "." and the old name's
// extension; then the characters are checked (a single safe name: no
// separator, not "." or ".."), then the length (at most 50).
struct RenameCheck {
    std::string name;     // the completed name
    std::string problem;  // empty when accepted
};
RenameCheck checkCopyName(std::string_view typed, std::string_view oldName);

// Asks for a safe name for the copy of a file whose name holds unsafe
// characters or is over 50 characters long. The caller sets lblOldName and
// shows it modally; Docopy tells whether txtNewName holds the confirmed
// name. Created on first use (core::Form<FrmFileRename>()) and kept; its
// buttons only hide it.
class FrmFileRename : public QDialog {
    Q_OBJECT
public:
    explicit FrmFileRename(QWidget* owner = nullptr);

    bool Docopy = false;

    QLabel* lblOldName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtNewName = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Shows the dialog modally over `owner` until it hides.
    void ShowModal(QWidget* owner);
    // The name for the copy of `oldName`, nothing when the author cancelled.
    static std::optional<std::string> ask(QWidget* owner, const std::string& oldName);

    // Each showing: txtNewName emptied, Docopy False.
    void Form_Activate();
    void cmdRename_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace orv::items
