#pragma once

#include <QDialog>

#include "platform/dao/database.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace orv::core {

// "Catlogue Settings": where the author gives a new catalogue its title and
// currency symbol. The main window shows it modally while it loads, again
// and again until the catalogue has a title:
//   FrmSetUpCatalogueData dialog(&mainWindow);
//   dialog.Db = catDb;
//   dialog.exec();
// It has no close button and Escape does nothing; it closes only when cmdExit
// has stored a title. The first start of a prepared installation shows it
// once more with the title filled in (AskCatalogueSettingsAtStart), so that
// the author gives the currency symbol; storing the title ends that.
class FrmSetUpCatalogueData : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetUpCatalogueData(QWidget* owner = nullptr);

    // The database the currency symbol is written into.
    dao::Database Db;

    QPlainTextEdit* txtManuTitle = nullptr;
    QLineEdit* txtCurrencySymbol = nullptr;
    QToolButton* cmdExit = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdExit_Click();
};

}  // namespace orv::core
