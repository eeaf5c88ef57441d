#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

#include "platform/dao/database.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace orv::organiser {

// The dialog that adds a category, with its directory, under the category
// selected in the organiser's tree. Created on first use (core::Form),
// hidden when it closes. The caller sets Db and ParentID, shows it modally
// and reads NewRangeId (0: nothing was made), NewStruct and NewName.
class FrmAddRange : public QDialog {
    Q_OBJECT
public:
    explicit FrmAddRange(QWidget* parent = nullptr);

    dao::Database Db;
    std::int32_t ParentID = 0;     // 0: the top level
    std::int32_t NewRangeId = 0;
    std::string NewStruct;
    std::string NewName;

    // Shows the dialog modally, centred on its owner.
    void ShowModal(QWidget* owner);

    void Form_Activate();
    void CmdAddRange_Click();
    void CmdCancel_Click();

    QLineEdit* TxtRangeName = nullptr;
    QLineEdit* TxtRangeDir = nullptr;
    QToolButton* CmdAddRange = nullptr;
    QToolButton* CmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void enterIn(QLineEdit& other);
    void focus(QLineEdit& box);

    QLabel* lblName_ = nullptr;
    QLabel* lblDir_ = nullptr;
};

}  // namespace orv::organiser
