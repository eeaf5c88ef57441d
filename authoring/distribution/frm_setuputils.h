#pragma once

#include <array>
#include <functional>
#include <string>

#include <QWidget>

#include "authoring/distribution/setuplist.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace orv::core {
class ActivationTracker;
}

namespace orv::distribution {

// "Set Up For Distribution": the install message texts, CAD menu lines,
// toolbar icons and set-up data of a distribution directory, and the run
// that rebuilds its set-up list. Exists once; hidden, not destroyed, between
// uses, so its fields keep their values.
class Frm_SetUpUtils : public QWidget {
public:
    Frm_SetUpUtils();

    // "Copy Text Files": copies the installer text files into a directory,
    // showing each name through the function (the publishing tools).
    using TextFileCopy = std::function<void(const std::string& dir, const std::function<void(const std::string&)>&)>;
    static void InstallTextFileCopy(TextFileCopy copy);

    // The distribution directory (Windows form).
    std::string DistDir() const { return distDir_; }
    void setDistDir(const std::string& dir);

    // The set-up data fields and icon picks as a run reads them.
    SetUpData setUpData() const;

    void tabMsgs_Click();
    void tabCadPrompt_Click();
    void cmdFileSet_Click();
    void cmdSetUpListUp_Click();
    void cmdGetFromIni_Click();
    void cmdTxtFiles_Click();
    void cmdExit_Click();
    void BrowseIcon(int k, bool large);
    void LoadMessageFile(const std::string& fileName, QPlainTextEdit& box);
    void SaveMessageFile(const std::string& fileName, const QPlainTextEdit& box);

    QComboBox* DrvDist = nullptr;
    QListWidget* DirDist = nullptr;
    QCheckBox* chkAutoCad = nullptr;
    QLineEdit* txtDbName = nullptr;
    QLineEdit* txtProgTitle = nullptr;
    QLineEdit* txtHelpFile = nullptr;
    QPushButton* cmdTxtFiles = nullptr;
    QPushButton* cmdGetFromIni = nullptr;
    QLabel* lblFileCopy = nullptr;
    QPushButton* cmdExit = nullptr;

    QTabBar* tabMsgs = nullptr;
    QGroupBox* grpIntro = nullptr;
    QPlainTextEdit* txtSetUpInfo = nullptr;
    QGroupBox* grpWelcome = nullptr;
    QPlainTextEdit* txtWelcome = nullptr;
    QPushButton* cmdUpWelcome = nullptr;
    QGroupBox* grpSelCad = nullptr;
    QPlainTextEdit* txtSelAcad = nullptr;
    QPushButton* cmdUpSelAcad = nullptr;
    QGroupBox* grpCadMenu = nullptr;
    QTabBar* tabCadPrompt = nullptr;
    QGroupBox* grpIcons = nullptr;
    QGroupBox* grpSetUpData = nullptr;

    // The "Cad Menus" rows: panel, text box, file, marker button, save button.
    struct MenuRow {
        QGroupBox* panel = nullptr;
        QPlainTextEdit* text = nullptr;
        const char* file = nullptr;
        QPushButton* markers = nullptr;
        QPushButton* save = nullptr;
    };
    QGroupBox* grpSelCadPack = nullptr;
    std::array<MenuRow, 6> menuRows;  // R13, R14, Aec13, Aec14, Cancel, MenuLines

    std::array<QLabel*, 5> lblAcadLine{};
    std::array<QPushButton*, 5> cmdBrowseIcon16{};
    std::array<QLineEdit*, 5> txtFile16{};
    std::array<QPushButton*, 5> cmdIco16{};
    std::array<QPushButton*, 5> cmdBrowseIcon32{};
    std::array<QLineEdit*, 5> txtFile32{};
    std::array<QPushButton*, 5> cmdico32{};

    QLineEdit* txtCdTitle = nullptr;
    QLineEdit* txtLine2 = nullptr;
    QLineEdit* txtRegKey = nullptr;
    QLineEdit* txtProgGroup = nullptr;
    QLineEdit* txtInstallDir = nullptr;
    QLineEdit* txtExeName = nullptr;
    QLineEdit* txtR13Arx = nullptr;
    QLineEdit* txtR14Arx = nullptr;
    QLineEdit* txtSectMark = nullptr;
    QLineEdit* txtBackDir = nullptr;
    QPushButton* cmdFileSet = nullptr;
    QPushButton* cmdSetUpListUp = nullptr;
    QLabel* lblPrompt = nullptr;

    // Where a run finds the system set-up files and the installed
    // uninstaller; empty SetUpFilesDir: below the system database directory.
    SetUpPlaces Places;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void DrvDist_Change();
    void showFolder(const std::string& dir);
    void ReadSetUpData();
    std::string distFile(const char* name) const;
    void showIcon(QPushButton& button, const std::string& path);

    std::string distDir_;
    core::ActivationTracker* activation_ = nullptr;
};

// Shows the window (creating it on first use), for the Utilities window's
// in-house button.
void ShowSetUpUtils();

}  // namespace orv::distribution
