#pragma once

#include <QDialog>

#include "platform/dao/database.h"

class QLabel;

namespace orv::schema {

// "Modifying Database": the small window that rebuilds a first-layout
// catalogue database with wide file names while the author waits. The
// caller sets theDb and shows it modally; the window does the whole rebuild
// when it is activated and then closes itself:
//   FrmModifyDatabase window(&owner);
//   window.theDb = catDb;
//   window.exec();
//   if (window.succeeded()) ...
// A failed rebuild leaves the database as it was and is reported with the
// error number and description.
class FrmModifyDatabase : public QDialog {
    Q_OBJECT
public:
    explicit FrmModifyDatabase(QWidget* owner = nullptr);

    dao::Database theDb;
    QLabel* Label1 = nullptr;

    // True when the rebuild ran and was stored.
    bool succeeded() const { return succeeded_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();

    bool started_ = false;
    bool succeeded_ = false;
};

}  // namespace orv::schema
