#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv::core {

// System Settings, where the author tells ovmaker where its databases are
// and what the current catalogue is called. Created on first use
// (Form<FrmSystemUtils>()) and kept; its close box unloads it. Start-up shows
// it when it cannot open or accept the system database, with the reason in
// lblDbName on a red background. Leaving it by its back button, its close
// box, a removal or a location update shows the main window.
//
// Panels follow one editing pattern: Update and Cancel are disabled while a
// panel is idle; its first change enables both, records the panel in
// EditPanel and switches KeyPreview on, so that Escape runs that panel's
// Cancel; Update and Cancel end the edit. Every showing refreshes the window
// from the shared state and ends all edits.
//
// Loading hides the blank-database panel, the drive-letter panel and the
// removal and e-mail buttons; their handlers work all the same.
//
// Controls of the drive-letter arrays carry the index in parentheses as
// their objectName ("lblMast(0)", "txtLocal(25)").
class FrmSystemUtils : public QWidget {
    Q_OBJECT
public:
    explicit FrmSystemUtils(QWidget* parent = nullptr);

    // The editing panels.
    enum Panel : std::int16_t { TitlePanel = 1, DriveMapPanel = 2, BlankDatabasePanel = 3 };
    // The panel whose edit Escape cancels (any value but 1 and 2 counts as
    // the blank database).
    std::int16_t EditPanel = 0;
    // While on, the window sees key presses before the focused control.
    bool KeyPreview = false;

    // ---- header
    QLabel* grpSystemHelpExit = nullptr;
    QToolButton* cmdReturnToRangeSelect = nullptr;
    QToolButton* cmdSystemHelp = nullptr;
    // ---- catalogue title
    QLabel* lblOrgTitle = nullptr;
    QLineEdit* txtManuTitle = nullptr;
    QToolButton* CmdUpDateTitle = nullptr;
    QToolButton* cmdCancelTitle = nullptr;
    QPushButton* cmdDeleteCatalogue = nullptr;
    // ---- database location; start-up writes its failure texts in lblDbName
    QLabel* lblDbName = nullptr;
    QLineEdit* txtDbPathAndName = nullptr;
    QPushButton* cmdBrowseDatabase = nullptr;
    QToolButton* cmdUpdateRegistry = nullptr;
    QPushButton* cmdEmailSetUp = nullptr;
    // Deletes the current catalogue's rows under a category, item or
    // company that is gone (another program's, an earlier build's), once
    // the author has seen them listed and said Yes.
    QPushButton* cmdRemoveOrphanRows = nullptr;
    // ---- drive-letter maps
    QGroupBox* grpDriveMap = nullptr;
    std::array<QLabel*, 26> lblMast{};
    std::array<QLineEdit*, 26> txtLocal{};
    QToolButton* cmdCancelDriveMappings = nullptr;
    QToolButton* cmdDrvMapHelp = nullptr;
    QToolButton* cmdUpdateDriveMappings = nullptr;
    // ---- blank database
    QGroupBox* grpBlankDatabase = nullptr;
    QLineEdit* txtBlankDatabase = nullptr;
    QPushButton* cmdBrowseBlank = nullptr;
    QToolButton* cmdBlankUpdate = nullptr;
    QToolButton* cmdCancelBlank = nullptr;

    // Shows a start-up failure: lblDbName gets a red background and the text.
    void ShowDbNameFailure(const std::string& text);

    // ---- handlers
    void Form_Activate();
    // Escape (27) runs the Cancel of EditPanel; true when the key was taken.
    bool Form_KeyPress(int KeyAscii);
    void cmdReturnToRangeSelect_Click();
    // Before the window is left: "Save Changes" for each edit not stored
    // (the title, the drive maps, the blank database); false when the author
    // chose to stay or an edit answered Yes was not stored.
    bool PendingEditsAnswered();
    void cmdSystemHelp_Click();
    void txtManuTitle_Change();
    // Cleans the title and holds it to 50 characters; false, with the focus
    // back in the box, when it is longer.
    bool txtManuTitle_LostFocus();
    void CmdUpDateTitle_Click();
    void cmdCancelTitle_Click();
    void cmdBrowseDatabase_Click();
    void cmdUpdateRegistry_Click();
    void cmdBrowseBlank_Click();
    void cmdBlankUpdate_Click();
    void cmdCancelBlank_Click();
    // A key press in txtLocal(Index): the box takes the typed character in
    // upper case (a control character empties it) and the drive-map edit
    // starts. Escape and keys that type nothing are left alone. True when
    // the key was taken.
    bool txtLocal_KeyPress(int Index, const QString& typed);
    void cmdUpdateDriveMappings_Click();
    void cmdCancelDriveMappings_Click();
    void cmdDrvMapHelp_Click();
    void cmdDeleteCatalogue_Click();
    void cmdEmailSetUp_Click();
    void cmdRemoveOrphanRows_Click();

    // The e-mail layout editor (it lives in a library above this one): the
    // program installs what opens it on a catalogue folder, ending in "\\".
    // Without it "Email Setup" leaves this window as it is.
    using EmailEditorOpener = std::function<void(const std::string& DatabasePath)>;
    static void InstallEmailEditor(EmailEditorOpener open);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCatalogueTitle();
    void startEdit(Panel panel);
    void endEdit(QToolButton* update, QToolButton* cancel);
    bool keyPress(QObject* target, QKeyEvent* event);
    void leaveToMainWindow();
    // The focus has left the title box and its check has not run yet.
    bool titleCheckPending_ = false;
};

}  // namespace orv::core
