#pragma once

#include <cstdint>

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orv::organiser {

// Asks for a new directory name when a category being moved has the same
// directory name as a category already under the target. Created on first
// use (core::Form), hidden when it closes. The category mover fills the
// three locked boxes, shows it modally and reads FrmCancel: -1 cancelled, 0
// a valid new name is in txtSourceDirName.
class frmChangeDirName : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeDirName(QWidget* parent = nullptr);

    std::int16_t FrmCancel = -1;

    // Shows the dialog modally, centred on its owner.
    void ShowModal(QWidget* owner);

    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit* TxtDestCatName = nullptr;
    QLineEdit* txtDestDirName = nullptr;
    QLineEdit* TxtSourceCatName = nullptr;
    QLineEdit* txtSourceDirName = nullptr;
    QToolButton* cmdOK = nullptr;
    QToolButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

}  // namespace orv::organiser
