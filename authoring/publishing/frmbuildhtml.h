#pragma once

#include <string>

#include <QDialog>

#include "platform/dao/database.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv::core {
class ActivationTracker;
}

namespace orv::publishing {

// "Build HTML page": the window in which the author sets the titles and the
// file name of the catalogue's web page (and, for the web site, the path to
// the search engine's CGI directory), writes the page into the release
// folder and keeps the settings in tblHTMLparams. One instance lives for the
// whole run (core::Form<FrmBuildHTML>()); it hides itself when done.
//
//   FrmBuildHTML& w = core::Form<FrmBuildHTML>();
//   w.ForWeb = false; w.CgiPath.clear();       // the CD page
//   w.ShowModal();
//
// Every activation returns the window to catalogue mode and reloads the
// set's settings; a CgiPath (with RelPath) given by the caller replaces the
// loaded CGI fields. Do It writes the page first and stores the settings
// only when the page was written; Cancel writes and stores nothing.
class FrmBuildHTML : public QDialog {
    Q_OBJECT
public:
    explicit FrmBuildHTML(QWidget* parent = nullptr);
    ~FrmBuildHTML() override;

    // Set by the callers before showing the window.
    bool ForWeb = false;       // true: the web page with the CGI fields; false: the CD page
    bool ForMaster = false;    // the page of all catalogues (master catalogue); false at every activation
    std::string CgiPath;       // when not empty, replaces the CGI field at activation
    std::string RelPath;       // the relative path given with it
    // The page file name stored for the set ("" when none): the page a page
    // of another name replaces.
    std::string OrigHtmlName;
    // The database the window reads and writes; the current catalogue's at
    // every activation (the master catalogue's is used in master mode).
    dao::Database CatDb;

    // Shows the window modally, centred on the screen, until it hides.
    void ShowModal();

    // Fills the fields and OrigHtmlName from the set's row; false (and
    // OrigHtmlName "") when there is none.
    bool LoadHtmlParams();
    // Writes the page; false when the author declined to replace the
    // earlier page or writing failed (the failure has been shown).
    bool WriteCatalogueWebPage();
    // Stores the fields in the set's row; a failure is shown.
    void SaveHtmlParams();
    // "All fields need to be filled in".
    void ReportMissingField();

    void cmdDoIt_Click();
    void cmdCancel_Click();
    void cmdHTMLHelp_Click();
    void OptCatlogue_Click();
    void OptMaster_Click();
    void txtPageTitle_LostFocus();
    void txtJavaTitle_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    // The database of the set's row: the master catalogue in master mode.
    dao::Database& paramsDb();
    void applyCallerPaths();
    void showModeTexts();
    void focusField(QLineEdit* box);

    core::ActivationTracker* activation_ = nullptr;

    QGroupBox* grpTopBar = nullptr;
    QToolButton* cmdDoIt = nullptr;
    QToolButton* cmdCancel = nullptr;
    QToolButton* cmdHTMLHelp = nullptr;
    QPushButton* OptCatlogue = nullptr;
    QPushButton* OptMaster = nullptr;
    QLabel* ldbPrompt = nullptr;
    QLineEdit* txFileName = nullptr;
    QLineEdit* txtPageTitle = nullptr;
    QLineEdit* txtJavaTitle = nullptr;
    QGroupBox* grpCGIPath = nullptr;
    QLabel* lblCGIpath = nullptr;
    QLineEdit* txtCGIpath = nullptr;
    QGroupBox* grpRelPath = nullptr;
    QLabel* lblRelDirPath = nullptr;
    QLineEdit* txtRelDirPath = nullptr;
};

}  // namespace orv::publishing
