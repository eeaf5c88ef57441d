#pragma once

// CDocumentViewerDlg: the modal window that shows one document at a time.
// A JPEG file goes to the zoom pane with its zoom tools; any other file to
// the embedded browser, with back and forward buttons. Several documents
// offered at once go into a choice box and nothing shows until one is
// picked.
//
// Invariants:
//  (1) Every file shown is resolved below the catalogue root by the
//      application (CViewerApp::DocumentFile for a relative name,
//      CatalogueDocument for a full path); a refused name shows nothing.
//  (2) The browser fetches nothing but local files: every request for
//      another scheme is blocked, and a link to an http or https address
//      that the user follows goes to the desktop's browser instead.
//  (3) Only one group shows at a time in the top left corner: back and
//      forward with the browser, or the zoom buttons with the zoom pane.
//  (4) Each opening starts a fresh browser history; back and forward are
//      enabled exactly while the browser can go that way.
//  (5) The client area is never smaller than 611 x 200; a smaller size
//      grows to that at the same place.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QUrl>

class QComboBox;
class QPushButton;
class QToolButton;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace orv::viewer {

class CViewerApp;
class CZoomPane;

class CDocumentViewerDlg : public QDialog {
public:
    static constexpr int HelpForZoom = 2003000;
    static constexpr int HelpForBrowser = 2003010;
    static constexpr int MinimumClientWidth = 611;
    static constexpr int MinimumClientHeight = 200;

    // Makes the browser view (with `parent`); nothing when it cannot be made.
    using BrowserMaker = std::function<QWebEngineView*(QWidget* parent)>;
    // Hands an http or https address the user followed to the desktop.
    using AddressOpener = std::function<void(const QUrl& address)>;

    CDocumentViewerDlg(QWidget* parent, CViewerApp& app);
    ~CDocumentViewerDlg() override;

    // count -1: `names` holds one full path; 0 or 1: one name relative to
    // the documents folder; more: that many relative names.
    void SetDocuments(int count, std::vector<std::string> names);
    // Readies the window for one opening; false when the browser cannot be
    // made (the caller says so and does not run the window).
    bool OnInitDialog();
    // Shows `current document` in the zoom pane or the browser.
    void ShowCurrentDocument();
    // The browser's command state: 1 forward, 2 back; others are ignored.
    void OnCommandStateChange(int command, bool enable);
    // Places every control from the client size.
    void PlaceControls();

    // At least 5 characters, "." fourth from the end, then "jpg" in any case.
    static bool IsJpegPath(std::string_view path);
    // The desktop's browser opens it: process::openAddress.
    static void openInDesktopBrowser(const QUrl& address);

    void setBrowserMaker(BrowserMaker maker) { browserMaker_ = std::move(maker); }
    void setAddressOpener(AddressOpener opener) { addressOpener_ = std::move(opener); }
    // F1 reaches it with the topic.
    void setHelp(std::function<void(int topic)> help) { help_ = std::move(help); }

    const std::string& currentDocument() const { return m_currentDocument; }
    CZoomPane* zoomPane() const { return m_zoomPane; }
    QWebEngineView* browser() const { return m_browser; }
    QComboBox* choiceBox() const { return m_choiceBox; }
    bool layoutReady() const { return m_bLayout; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makeControls();
    bool makeBrowser();
    void newBrowserPage();
    void showZoomGroup(bool zoom);
    void onChoice(int index);
    void setTool(int tool);
    // The native file of the current document; nothing when refused.
    void showFile(const std::string& nativePath);

    CViewerApp& app_;
    BrowserMaker browserMaker_;
    AddressOpener addressOpener_;
    std::function<void(int)> help_;

    QPushButton* m_backButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QComboBox* m_choiceBox = nullptr;
    QPushButton* m_returnButton = nullptr;
    QPushButton* m_zoomAllButton = nullptr;
    QPushButton* m_zoomPrevButton = nullptr;
    QToolButton* m_toolButtons[4] = {};
    CZoomPane* m_zoomPane = nullptr;
    QWebEngineView* m_browser = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    bool m_bLayout = false;
    bool m_bOpenChoiceList = false;
    int m_documentCount = 0;
    std::vector<std::string> m_documentNames;
    std::string m_baseDirectory;
    std::string m_currentDocument;
};

}  // namespace orv::viewer
