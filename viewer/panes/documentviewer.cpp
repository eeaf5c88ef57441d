/*
 * Shows documents in a modal dialog, .jpg files in a zoom pane and the rest in an embedded web
 * browser. SetDocuments must come first; OnInitDialog then builds what is needed, sizes the window
 * and either shows the single document or fills a list to pick from. Each choice goes through
 * showFile to ShowCurrentDocument, which switches between the two groups of controls. m_bLayout
 * keeps resize events from placing controls until OnInitDialog has finished. When OnInitDialog
 * returns false, no browser could be made and the dialog is not set up.
 */
#include "viewer/panes/documentviewer.h"

#include <algorithm>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "platform/process/process.h"
#include "platform/text/collate.h"
#include "platform/ui/units.h"
#include "viewer/app/viewerapp.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/zoompane.h"

namespace orv::viewer {

namespace {

constexpr int FitZoom = 5;
constexpr int DocumentButtonHeight = 20;
// The row of buttons starts at y 3 and is 20 high, so it ends at 23 and leaves a gap of 5 above
// the document.
constexpr int BrowserTop = 28;

// QUrl keeps the scheme in lower case, so a plain comparison is enough.
bool isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Schemes a page of ours may load from: its own files and what the engine
// makes in memory.
bool isLocalScheme(const QString& scheme)
{
    return scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
           scheme == QLatin1String("about");
}

class LocalFilesOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Sees the requests for what a page loads, such as images and scripts, and not just the page's
    // own address.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!isLocalScheme(info.requestUrl().scheme()))
            info.block(true);
    }
};

// A page that stays on local files: a followed web link goes to the
// desktop's browser, any other address is refused.
class ViewerPage : public QWebEnginePage {
public:
    ViewerPage(QWebEngineProfile* profile, QObject* parent, CDocumentViewerDlg::AddressOpener opener)
        : QWebEnginePage(profile, parent), opener_(std::move(opener))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isLocalScheme(url.scheme()))
            return true;
        // Only a link the user clicked is passed on; a redirect or a script that leads to a web
        // address is refused without opening anything.
        if (isWebAddress(url) && type == NavigationTypeLinkClicked && opener_)
            opener_(url);
        return false;
    }
    // A link that asks for a new window: its web address goes to the
    // desktop, a local file opens here.
    QWebEnginePage* createWindow(WebWindowType) override { return new LinkCatcher(this); }

private:
    // Stands in for the new window only until its first navigation request tells the address. That
    // request is refused here in every case, after the address has been passed to the owner page
    // or the opener. As a child of the owner, a catcher that gets no request goes away with the
    // owner.
    class LinkCatcher : public QWebEnginePage {
    public:
        explicit LinkCatcher(ViewerPage* owner) : QWebEnginePage(owner->profile(), owner), owner_(owner) {}

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
        {
            if (url.isLocalFile())
                owner_->setUrl(url);
            else if (isWebAddress(url) && owner_->opener_)
                owner_->opener_(url);
            // Deferred, because the engine is still inside a call on this page.
            deleteLater();
            return false;
        }

    private:
        ViewerPage* owner_;
    };

    CDocumentViewerDlg::AddressOpener opener_;
};

// The browser's helper process is there and may start: as root it refuses
// to run inside its sandbox and ends the whole program, so there it is used
// only when the user has switched the sandbox off himself.
bool webEngineUsable()
{
    // Qt WebEngine reads the same variable to find its helper, so an override by the user is
    // checked here instead of the default place.
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    const QFileInfo info(process);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return ::geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox"));
}

// A tool button's picture from one of the zoom pane's cursors: black
// outlines, white insides, the rest clear; optionally inside a frame.
QIcon cursorIcon(CZoomPane::PaneCursor which, bool framed = false)
{
    const QCursor cursor = CZoomPane::paneCursor(which);
    const QImage ink = cursor.bitmap().toImage();
    const QImage shape = cursor.mask().toImage();
    QImage picture(ink.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The mask decides first: a pixel outside it stays transparent whatever the bitmap holds.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (shape.pixelIndex(x, y) != 0)
                picture.setPixel(x, y, ink.pixelIndex(x, y) != 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QPixmap pixmap = QPixmap::fromImage(picture);
    if (framed) {
        // The painter lives in this block only, so it has let go of the pixmap before the icon is
        // made from it.
        QPainter p(&pixmap);
        p.setPen(QPen(Qt::black, 2, Qt::DashLine));
        p.drawRect(1, 1, 29, 27);
    }
    return QIcon(pixmap);
}

QPushButton* rowButton(QWidget* parent, const char* name, int x, int width, const QString& text)
{
    return narrowButton(parent, name, x, 3, width, DocumentButtonHeight, text);
}

}  // namespace

// The maker and the opener are kept as callables and tested for being empty before each use. The
// default maker gives null when the browser's helper cannot run, which makeBrowser reports as
// failure.
CDocumentViewerDlg::CDocumentViewerDlg(QWidget* parent, CViewerApp& app)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      app_(app),
      browserMaker_([](QWidget* p) { return webEngineUsable() ? new QWebEngineView(p) : nullptr; }),
      addressOpener_(&CDocumentViewerDlg::openInDesktopBrowser)
{
    setObjectName(QStringLiteral("CDocumentViewerDlg"));
    setModal(true);
    setFont(paneFont(12));
    ui::keepOnScreen(*this);
}

// The pages are children of m_browser and the profile is a child of the dialog, so the profile
// goes later, with the dialog's remaining children. If no browser was made, the pointer is null
// and the delete does nothing.
CDocumentViewerDlg::~CDocumentViewerDlg()
{
    // The pages go before the profile they use.
    delete m_browser;
    m_browser = nullptr;
}

void CDocumentViewerDlg::openInDesktopBrowser(const QUrl& address)
{
    process::openAddress(address.toString(QUrl::FullyEncoded).toStdString());
}

// Takes a name of at least one character before the ending: a.jpg has 5 characters and passes,
// while .jpg alone has 4 and fails. The dot must be fourth from the end, so photo.jpeg is not
// matched and goes to the browser.
bool CDocumentViewerDlg::IsJpegPath(std::string_view path)
{
    if (path.size() < 5 || path[path.size() - 4] != '.')
        return false;
    return text::equalNoCase(path.substr(path.size() - 3), "jpg");
}

// The count, not the length of the list, selects the way of opening in OnInitDialog: below 0 a
// document of the catalogue, 0 or 1 a single document, more a list to choose from. Layout is
// switched off until OnInitDialog has placed everything.
void CDocumentViewerDlg::SetDocuments(int count, std::vector<std::string> names)
{
    m_documentCount = count;
    m_documentNames = std::move(names);
    m_bLayout = false;
}

void CDocumentViewerDlg::makeControls()
{
    // The zoom pane is created after the buttons, so its pointer tells that the controls exist.
    // The dialog can be opened again without building them twice; PlaceControls relies on the same
    // sign.
    if (m_zoomPane)
        return;
    m_backButton = rowButton(this, "id1033", 3, 20, QStringLiteral("<<"));
    m_forwardButton = rowButton(this, "id1034", 23, 20, QStringLiteral(">>"));
    m_choiceBox = placed<QComboBox>(this, "id1035", 203, 3, 270, DocumentButtonHeight);
    m_choiceBox->setFrame(false);
    m_returnButton = paneButton(this, "id1025", 0, 3, 120, DocumentButtonHeight, viewerText(112));
    m_zoomAllButton = rowButton(this, "id1058", 3, 60, viewerText(144));
    m_zoomPrevButton = rowButton(this, "id1059", 143, 60, viewerText(145));
    const QIcon icons[4] = {cursorIcon(CZoomPane::PaneCursor::ZoomIn), cursorIcon(CZoomPane::PaneCursor::ZoomOut),
                            cursorIcon(CZoomPane::PaneCursor::Band, true),
                            cursorIcon(CZoomPane::PaneCursor::Band)};
    const int tools[4] = {CZoomPane::ZoomInTool, CZoomPane::ZoomOutTool, CZoomPane::BandTool, CZoomPane::PanTool};
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = placed<QToolButton>(this, ("id" + QByteArray::number(1060 + i)).constData(), 63 + 20 * i,
                                             3, 20, DocumentButtonHeight);
        b->setIcon(icons[i]);
        b->setIconSize(QSize(12, 12));
        b->setCheckable(true);
        // Buttons with the same parent exclude each other, so one tool is shown as chosen at a
        // time.
        b->setAutoExclusive(true);
        const int tool = tools[i];
        // The tool is captured by value, since the array and the loop variable are gone when the
        // button is clicked.
        connect(b, &QToolButton::clicked, this, [this, tool] { setTool(tool); });
        m_toolButtons[i] = b;
    }
    m_zoomPane = new CZoomPane(this);

    connect(m_returnButton, &QPushButton::clicked, this, [this] { done(0); });
    // Through the history: the view's own back and forward are not
    // always taken.
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (m_browser)
            m_browser->history()->back();
    });
    connect(m_forwardButton, &QPushButton::clicked, this, [this] {
        if (m_browser)
            m_browser->history()->forward();
    });
    connect(m_choiceBox, &QComboBox::activated, this, [this](int index) { onChoice(index); });
    connect(m_zoomAllButton, &QPushButton::clicked, this, [this] { m_zoomPane->ZoomAll(); });
    connect(m_zoomPrevButton, &QPushButton::clicked, this, [this] { m_zoomPane->ZoomPrevious(); });
}

// Makes the browser once and keeps it for later openings. After a failure m_browser stays null, so
// the next opening tries again.
bool CDocumentViewerDlg::makeBrowser()
{
    if (m_browser)
        return true;
    m_browser = browserMaker_ ? browserMaker_(this) : nullptr;
    if (!m_browser)
        return false;
    m_browser->setObjectName(QStringLiteral("id1037"));
    // A profile of its own that keeps nothing on disk and lets nothing
    // leave the machine.
    m_profile = new QWebEngineProfile(this);
    // The profile does not take ownership of the interceptor, so the interceptor is made its child
    // and lives as long as it does.
    m_profile->setUrlRequestInterceptor(new LocalFilesOnly(m_profile));
    QWebEngineSettings* settings = m_profile->settings();
    // A local document may load other local files, such as its pictures, but nothing from the web.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    return true;
}

void CDocumentViewerDlg::newBrowserPage()
{
    // Never asks the view for its page before it has one of ours: the view
    // would make one on the shared profile, which keeps data on disk.
    QWebEnginePage* old = m_page;
    auto* page = new ViewerPage(m_profile, m_browser, [this](const QUrl& url) {
        if (addressOpener_)
            addressOpener_(url);
    });
    m_browser->setPage(page);
    m_page = page;
    if (old)
        old->deleteLater();
    const auto follow = [this, page](QWebEnginePage::WebAction action, int command) {
        QAction* a = page->action(action);
        // The changed signal comes for a change of any property of the action, so the enabled
        // state is read afresh each time. Command 1 is forward and 2 is back, as
        // OnCommandStateChange expects.
        connect(a, &QAction::changed, this, [this, a, command] { OnCommandStateChange(command, a->isEnabled()); });
    };
    follow(QWebEnginePage::Forward, 1);
    follow(QWebEnginePage::Back, 2);
}

// Must run before the dialog is shown, once for each opening after SetDocuments. An empty list of
// names does not count as pictures only, so the browser is made for it too.
bool CDocumentViewerDlg::OnInitDialog()
{
    makeControls();
    // The browser starts a helper process: it is made the first time a
    // document may need it, not for pictures only.
    const bool picturesOnly = !m_documentNames.empty() &&
                              std::all_of(m_documentNames.begin(), m_documentNames.end(),
                                          [](const std::string& name) { return IsJpegPath(name); });
    if (!picturesOnly) {
        if (!makeBrowser())
            return false;
        // A fresh history for each opening.
        newBrowserPage();
    }

    // 1024 x 768 where the screen has room for it with the window's frame
    // (a 1366 x 768 laptop has not), centred in the screen's free area.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize room = ui::screenRoom(*this);
    // The minimum size wins over the room on the screen: on a very small screen the window may be
    // larger than the free area.
    resize(std::max(std::min(room.width(), 1024), MinimumClientWidth),
           std::max(std::min(room.height(), 768), MinimumClientHeight));
    // The real frame may not be known before the window has been shown, so the larger of the
    // allowance and the present frame is used. With a free area 1920 wide, a client width of 1024
    // and a frame of 16, the left edge is at (1920 - 1040) / 2 = 440. An oversized window starts
    // at the area's corner instead of beyond it.
    const QSize frame = QSize(ui::FrameAllowanceWidth, ui::FrameAllowanceHeight).expandedTo(frameGeometry().size() - size());
    move(area.x() + std::max(0, (area.width() - this->width() - frame.width()) / 2),
         area.y() + std::max(0, (area.height() - this->height() - frame.height()) / 2));
    PlaceControls();

    m_backButton->setEnabled(false);
    m_forwardButton->setEnabled(false);
    m_zoomAllButton->hide();
    m_zoomPrevButton->hide();
    for (QToolButton* b : m_toolButtons)
        b->hide();
    m_bOpenChoiceList = false;

    const std::string root = app_.GetCatalogueRoot();
    // A name that cannot be resolved becomes an empty path, which showFile ignores, so the dialog
    // then opens without a document.
    if (m_documentCount < 0) {
        m_choiceBox->hide();
        m_baseDirectory.clear();
        if (!m_documentNames.empty())
            showFile(app_.CatalogueDocument(m_documentNames.front()).value_or(std::string()));
    } else if (m_documentCount <= 1) {
        m_baseDirectory = root;
        m_choiceBox->hide();
        if (!m_documentNames.empty())
            showFile(app_.DocumentFile(m_documentNames.front()).value_or(std::string()));
    } else {
        m_baseDirectory = root;
        m_choiceBox->clear();
        for (const std::string& name : m_documentNames) {
            // Both kinds of separator count, so docs\a/plan.htm is listed as plan.htm. The full
            // name goes along as item data, because onChoice needs it to find the file.
            const std::size_t sep = name.find_last_of("\\/");
            const std::string shown = sep == std::string::npos ? name : name.substr(sep + 1);
            m_choiceBox->addItem(QString::fromStdString(shown), QString::fromStdString(name));
        }
        // Qt makes the first entry added to an empty box the current one; this takes that
        // selection back.
        m_choiceBox->setCurrentIndex(-1);
        m_choiceBox->show();
        // Nothing shows until a name is picked.
        m_currentDocument.clear();
        if (m_browser)
            m_browser->hide();
        m_zoomPane->hide();
        // The list can only drop down once the window is visible, so showEvent does it.
        m_bOpenChoiceList = true;
    }
    m_bLayout = true;
    return true;
}

void CDocumentViewerDlg::showFile(const std::string& nativePath)
{
    if (nativePath.empty())
        return;
    m_currentDocument = nativePath;
    ShowCurrentDocument();
}

void CDocumentViewerDlg::onChoice(int index)
{
    if (index < 0)
        return;
    const std::string name = m_choiceBox->itemData(index).toString().toStdString();
    showFile(app_.DocumentFile(name).value_or(std::string()));
}

// The two groups occupy the same places, the buttons at the left of the row and the browser and
// zoom pane below it, so exactly one of them may be visible. The browser is missing when the
// dialog has been opened for pictures only.
void CDocumentViewerDlg::showZoomGroup(bool zoom)
{
    m_backButton->setVisible(!zoom);
    m_forwardButton->setVisible(!zoom);
    m_zoomAllButton->setVisible(zoom);
    m_zoomPrevButton->setVisible(zoom);
    for (QToolButton* b : m_toolButtons)
        b->setVisible(zoom);
    m_zoomPane->setVisible(zoom);
    if (m_browser)
        m_browser->setVisible(!zoom);
}

void CDocumentViewerDlg::setTool(int tool)
{
    m_zoomPane->setZoomTool(tool);
}

void CDocumentViewerDlg::ShowCurrentDocument()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set must be taken off again. The destructor does
    // this on every way out, including the early return for pictures.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (IsJpegPath(m_currentDocument)) {
        showZoomGroup(true);
        m_toolButtons[0]->setChecked(true);
        // setChecked does not emit clicked, so the tool has to be set here as well for the pane to
        // match the button.
        setTool(CZoomPane::ZoomInTool);
        // A picture that does not decode leaves the pane as it was (the
        // loader has said why).
        if (PictureBlocks picture = app_.decode(m_currentDocument)) {
            // The holder gives up both blocks here, and they are handed on to the zoom pane.
            auto [info, bits] = picture.release();
            m_zoomPane->SetImage(info, bits, FitZoom);
            m_zoomPane->ZoomAll();
        }
        return;
    }
    showZoomGroup(false);
    if (m_browser)
        m_browser->setUrl(QUrl::fromLocalFile(QString::fromStdString(m_currentDocument)));
}

void CDocumentViewerDlg::OnCommandStateChange(int command, bool enable)
{
    if (command == 1)
        m_forwardButton->setEnabled(enable);
    else if (command == 2)
        m_backButton->setEnabled(enable);
}

void CDocumentViewerDlg::PlaceControls()
{
    // Before makeControls has run there is nothing to place.
    if (!m_zoomPane)
        return;
    const int w = width();
    const int h = height();
    m_backButton->setGeometry(3, 3, 20, DocumentButtonHeight);
    m_forwardButton->setGeometry(23, 3, 20, DocumentButtonHeight);
    m_zoomAllButton->setGeometry(3, 3, 60, DocumentButtonHeight);
    for (int i = 0; i < 4; ++i)
        m_toolButtons[i]->setGeometry(63 + 20 * i, 3, 20, DocumentButtonHeight);
    m_zoomPrevButton->setGeometry(143, 3, 60, DocumentButtonHeight);
    // Centres the box, 270 wide, but keeps it right of the zoom buttons, which end at 143 + 60 =
    // 203. A width of 1024 gives 512 - 135 = 377; a width of 600 would give 165 and so uses 203.
    m_choiceBox->setGeometry(std::max(w / 2 - 135, 203), 3, 270, DocumentButtonHeight);
    m_returnButton->setGeometry(w - 123, 3, 120, DocumentButtonHeight);
    if (m_browser)
        m_browser->setGeometry(0, BrowserTop, w, h - BrowserTop);
    m_zoomPane->setGeometry(0, BrowserTop, w, h - BrowserTop);
    for (QWidget* control : std::initializer_list<QWidget*>{m_backButton, m_forwardButton, m_zoomAllButton,
                                                             m_zoomPrevButton, m_choiceBox, m_returnButton})
        control->raise();
    for (QToolButton* b : m_toolButtons)
        b->raise();
    m_zoomPane->Relayout();
}

void CDocumentViewerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(QString::fromStdString(app_.GetDocumentTitle()));
    if (m_bOpenChoiceList) {
        // Cleared before the list opens, so that a later show event of the same opening does not
        // drop it down again.
        m_bOpenChoiceList = false;
        m_choiceBox->showPopup();
    }
}

void CDocumentViewerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_bLayout || isMinimized())
        return;
    if (width() <= MinimumClientWidth - 1 || height() < MinimumClientHeight) {
        // The resize below brings a nested resize event. With m_bLayout off that event returns at
        // once, and the controls are placed a single time, at the corrected size. The position is
        // put back in case the resize moved the window.
        m_bLayout = false;
        const QPoint at = pos();
        resize(std::max(width(), MinimumClientWidth), std::max(height(), MinimumClientHeight));
        move(at);
        m_bLayout = true;
    }
    PlaceControls();
}

void CDocumentViewerDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 ends here even without a help handler. The topic follows the group of controls in
        // use; isVisibleTo asks about the pane within the dialog, whether or not the dialog itself
        // is on screen.
        if (help_)
            help_(m_zoomPane && m_zoomPane->isVisibleTo(this) ? HelpForZoom : HelpForBrowser);
        return;
    }
    // Other keys keep their usual meaning in a dialog, such as Escape to close it.
    QDialog::keyPressEvent(event);
}

}  // namespace orv::viewer
