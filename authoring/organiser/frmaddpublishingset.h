#pragma once

#include <cstdint>

#include <QDialog>

#include "platform/dao/database.h"

class QLineEdit;
class QToolButton;

namespace orv::organiser {

// The small dialog that names a new publishing set. Created on first use
// (core::Form) and hidden, not destroyed, when it closes. The caller sets Db,
// places and shows it modally, then reads NewSetId.
class frmAddPublishingSet : public QDialog {
    Q_OBJECT
public:
    explicit frmAddPublishingSet(QWidget* parent = nullptr);

    // The database the set is made in.
    dao::Database Db;
    // The id of the set just made; 0 when none was made.
    std::int32_t NewSetId = 0;

    // Shows the dialog modally at the given place (pixels on the screen).
    void ShowModal(const QPoint& at);

    void Form_Activate();
    void cmdDoSetCreate_Click();
    void cmdCancel_Click();

    QLineEdit* txtPubSetName = nullptr;
    QToolButton* cmdDoSetCreate = nullptr;
    QToolButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

}  // namespace orv::organiser
