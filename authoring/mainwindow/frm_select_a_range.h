#pragma once

#include <cstdint>
#include <string>

#include <QWidget>

#include "authoring/core/forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::mainwindow {

// The main window of ovmaker, the hub from which the author reaches every
// other window. One instance, created and loaded on first use through
// core::MainWindow(); the program installs the factory:
//   core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
//
// Loading ends the program when start-up found no usable database;
// otherwise it makes the system database the current catalogue, asks for a
// catalogue title (the first catalogue settings) until the database has one,
// shows the title and loads the publishing state. The first time the window
// becomes active with a catalogue open, and after each switch of catalogue,
// a first-layout database is rebuilt with wide file names.
class Frm_Select_a_Range : public QWidget, public core::MainWindowLink {
    Q_OBJECT
public:
    Frm_Select_a_Range();

    // core::MainWindowLink
    QWidget& window() override { return *this; }
    void ShowWindow() override;
    void Form_Load() override;
    bool DbOpen() const override { return dbOpen_; }
    void SetUpCatlogueTitle(const std::string& Title) override;
    void SetUpManuList() override;
    void ShowStartUpCatalogue() override;

    // The id of the default e-mail contact of the catalogue (0: none).
    std::int32_t DefaultEmailContact = 0;
    // Cleared while a long operation of the window runs: the close box is
    // then refused.
    bool ExitAllowed = true;

    QLabel* lblTitleOfDatabase = nullptr;
    QLabel* lblPrompt = nullptr;
    QComboBox* cmbCompany = nullptr;
    QLineEdit* txtPath = nullptr;
    QLineEdit* TxtRangeName = nullptr;
    QPushButton* cmdAbout = nullptr;
    QPushButton* cmdSystemUtils = nullptr;
    QPushButton* cmdExit = nullptr;

    // The work of the window's activation (run after it is shown).
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmbCompany_Click(int index);
    void cmdExit_Click();
    void cmdAbout_Click();
    void cmdSystemUtils_Click();
    // Shows a catalogue's title in the label and the caption and keeps it.
    void showTitle(const std::string& title);
    // Reads the catalogue title, e-mail contact and publishing state of CatDb.
    void showCurrentCatalogue();
    void CheckDatabaseVersion();

    bool dbOpen_ = false;
    bool activated_ = false;
    bool versionChecked_ = false;
};

}  // namespace orv::mainwindow
