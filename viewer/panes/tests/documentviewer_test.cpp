/*
 * Runs the document viewer against a small catalogue written to disk, with real pictures and a
 * real browser widget. Most tests open the viewer through openOn, which does not block, then act
 * on its controls and look at which group shows: the zoom pane for .jpg names, the browser for the
 * rest. Page loads finish later in the event loop, so followLoads collects their addresses in
 * loaded_ and browserShows waits for one of them. The last test goes through the main window's own
 * buttons instead.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

#include "shared/recordset/recordset.h"
#include "platform/ui/units.h"
#include "viewer/panes/tests/viewerwindow.h"
#include "viewer/panes/zoompane.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;
namespace rs = orv::recordset;

// The browser's helper processes refuse to start as root with their
// sandbox; these tests run as root on the build machines.
const bool sandboxOff = [] {
    // Runs while the statics are set up, so the variable is in the environment before a test
    // starts the first browser. For any other user the environment stays as it is.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// "Lamps & Co" with one category of two lamps; Lamp 1 has an extra-large
// picture; the catalogue has documents and a credits page.
class DocumentViewer : public ViewerWindow {
protected:
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
        cat.items("Searches/Products/P10.htm", itemLines("Lamp", 2, "lamps"));
        cat.page("Contacts.htm", {rs::joinFields({rs::quotedText("Sales"), rs::quotedText("Ann")})}, "Lamps & Co");
        // The widths differ on purpose: pictureWidth tells the extra-large picture (120) from
        // A.JPG (64).
        jpeg("lamps/extralge/00_Lamp1.jpg", 120, 90);
        jpeg("documents/pictures/A.JPG", 64, 48);
        // A page under a .jpeg name: it can only show if the viewer gives it to the browser.
        cat.file("documents/b/a.jpeg", "<html><body>not taken for a JPEG</body></html>");
        cat.file("documents/one.htm", "<html><body><a id='next' href='two.htm'>Two</a></body></html>");
        cat.file("documents/two.htm", "<html><body><h1>Page two</h1></body></html>");
        cat.file("documents/credits/credits.htm", "<html><body><h1>Credits</h1></body></html>");
        // Comes last, when the catalogue's files are all on disk. Tests may still add documents
        // afterwards, as long as they do so before showing them.
        open();
    }
    CDocumentViewerDlg& viewer() const { return *window->documentViewer(); }
    template <class W>
    W* control(const char* name) const
    {
        return viewer().findChild<W*>(name);
    }
    // Opens the viewer without running it modally.
    void openOn(int count, std::vector<std::string> names)
    {
        // The documents have to be set before OnInitDialog, which works from them. A failed ASSERT
        // leaves only this helper, so the calling test goes on with a viewer that was not shown.
        viewer().SetDocuments(count, std::move(names));
        ASSERT_TRUE(viewer().OnInitDialog());
        viewer().show();
    }
    QUrl documentUrl(const std::string& file) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(cat.root() + "documents/" + file));
    }
    // Waits until the browser has loaded `file` (under documents/).
    bool browserShows(const std::string& file)
    {
        const QUrl url = documentUrl(file);
        // Also finds a load that finished before this call. Clearing the list afterwards makes
        // every call ask for a new load, so showing the same page twice needs two of them.
        const bool shown = waitFor([&] { return std::find(loaded_.begin(), loaded_.end(), url) != loaded_.end(); });
        loaded_.clear();
        return shown;
    }
    // Once per test, after the first opening.
    void followLoads()
    {
        // Needs a browser, and there is none while only pictures have been opened. A second
        // connection would record every load twice; failed loads are not recorded, so waiting for
        // one times out.
        QObject::connect(viewer().browser(), &QWebEngineView::loadFinished, [this](bool ok) {
            if (ok)
                loaded_.push_back(viewer().browser()->url());
        });
    }
    bool zoomGroupShown() const
    {
        // isVisibleTo asks whether a control would show with the viewer, so a hidden viewer does
        // not spoil the answer. The browser may be null here, unlike in browserGroupShown.
        return viewer().zoomPane()->isVisibleTo(&viewer()) && control<QPushButton>("id1058")->isVisibleTo(&viewer()) &&
               !control<QPushButton>("id1033")->isVisibleTo(&viewer()) &&
               (!viewer().browser() || !viewer().browser()->isVisibleTo(&viewer()));
    }
    bool browserGroupShown() const
    {
        return viewer().browser()->isVisibleTo(&viewer()) && control<QPushButton>("id1033")->isVisibleTo(&viewer()) &&
               !control<QPushButton>("id1058")->isVisibleTo(&viewer()) &&
               !viewer().zoomPane()->isVisibleTo(&viewer());
    }
    void TearDown() override
    {
        // The choice list is a popup window of its own, so it is closed before the base class
        // takes the main window down. TearDown also runs after a failed SetUp, when there may be
        // no window.
        if (window)
            viewer().choiceBox() ? viewer().choiceBox()->hidePopup() : void();
        ViewerWindow::TearDown();
    }
    int pictureWidth() const
    {
        // Without a picture there is no header to read, and 0 stands for that.
        const BITMAPINFO* info = viewer().zoomPane()->picture().m_pInfo;
        return info ? info->bmiHeader.biWidth : 0;
    }
    // Addresses of the pages loaded since the last browserShows.
    std::vector<QUrl> loaded_;
};

TEST_F(DocumentViewer, SeveralDocumentsWaitForAChoice)
{
    // The names mix both separators; the box must show only the part after the last one, so
    // "b\\a.jpeg" becomes "a.jpeg".
    openOn(3, {"pictures/A.JPG", "b\\a.jpeg", "one.htm"});
    followLoads();
    QComboBox* box = viewer().choiceBox();
    ASSERT_TRUE(box->isVisibleTo(&viewer()));
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "A.JPG");
    EXPECT_EQ(box->itemText(1), "a.jpeg");
    EXPECT_EQ(box->itemText(2), "one.htm");
    EXPECT_TRUE(box->view()->isVisible()) << "the list opens by itself";
    // Neither group shows until the user picks: opening the viewer does not take the first
    // document by itself.
    EXPECT_TRUE(viewer().currentDocument().empty());
    EXPECT_FALSE(viewer().zoomPane()->isVisibleTo(&viewer()));
    EXPECT_FALSE(viewer().browser()->isVisibleTo(&viewer()));
    box->hidePopup();
    expectReadable(viewer(), "choice box");
    viewer().grab().save("/tmp/ovview-documents-choice.png");

    // A picture goes to the zoom pane with zooming in as the tool, even
    // after another tool was chosen.
    control<QToolButton>("id1063")->click();
    // The signal stands for the user's pick from the list. Sending it directly needs no mouse and
    // leaves the box's own index alone.
    emit box->activated(0);
    EXPECT_EQ(viewer().currentDocument(), cat.root() + "documents/pictures/A.JPG");
    EXPECT_TRUE(zoomGroupShown());
    EXPECT_TRUE(control<QToolButton>("id1060")->isChecked());
    for (const char* other : {"id1061", "id1062", "id1063"})
        EXPECT_FALSE(control<QToolButton>(other)->isChecked()) << other;
    EXPECT_EQ(viewer().zoomPane()->zoomTool(), CZoomPane::ZoomInTool);
    // The width A.JPG was written with in SetUp, so the file was really decoded.
    EXPECT_EQ(pictureWidth(), 64);
    expectReadable(viewer(), "picture");
    viewer().grab().save("/tmp/ovview-documents-picture.png");

    // ".jpeg" is not taken for a picture.
    emit box->activated(1);
    EXPECT_TRUE(browserGroupShown());
    EXPECT_TRUE(browserShows("b/a.jpeg"));

    emit box->activated(2);
    EXPECT_TRUE(browserShows("one.htm"));
    expectReadable(viewer(), "page");
    // No message came up that the test had not provided for.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(DocumentViewer, APictureThatDoesNotDecodeLeavesTheLastOne)
{
    // Four bytes and 14 characters of text, 18 in all, under a .jpg name: the name sends it to the
    // zoom pane, and only the decoding fails.
    cat.file("documents/bad.jpg", std::string("\xFF\xD8\xFF\xE0 not a picture", 18));
    openOn(2, {"pictures/A.JPG", "bad.jpg"});
    EXPECT_EQ(viewer().browser(), nullptr) << "pictures only: no browser";
    emit viewer().choiceBox()->activated(0);
    // Makes sure A.JPG is showing first; otherwise the same width after the bad file would prove
    // nothing.
    ASSERT_EQ(pictureWidth(), 64);
    emit viewer().choiceBox()->activated(1);
    EXPECT_EQ(pictureWidth(), 64);
    EXPECT_TRUE(zoomGroupShown());
    ASSERT_EQ(prompter.messages().size(), 1u) << "the loader's own message";
    // rfind with position 0 gives 0 only for a text that starts with these words, so the message
    // must start differently.
    EXPECT_NE(prompter.lastMessage().text.rfind("Couldn't Open", 0), 0u) << prompter.transcript();
}

TEST(DocumentViewerNames, JpegNames)
{
    struct Row {
        const char* path;
        bool jpeg;
    };
    // Case does not matter, but there must be a name before ".jpg", and the path must end right
    // after it: a trailing blank makes it another type.
    const Row rows[] = {{"a.jpg", true},   {"A.JPG", true},   {"x.JpG", true},   {".jpg", false},
                        {"a.jpeg", false}, {"ajpg", false},   {"a.jpg ", false}, {"a.png", false}};
    for (const Row& r : rows)
        EXPECT_EQ(CDocumentViewerDlg::IsJpegPath(r.path), r.jpeg) << r.path;
}

TEST_F(DocumentViewer, BackAndForwardFollowTheHistory)
{
    openOn(1, {"one.htm"});
    followLoads();
    QPushButton* back = control<QPushButton>("id1033");
    QPushButton* forward = control<QPushButton>("id1034");
    ASSERT_TRUE(browserShows("one.htm"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Follows the link of one.htm from inside the page, as a user's click would, so that the
    // browser gains a history entry.
    viewer().browser()->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(browserShows("two.htm"));
    // Waited for, as the button may be updated only after the load is reported.
    ASSERT_TRUE(waitFor([&] { return back->isEnabled(); }));
    EXPECT_FALSE(forward->isEnabled());
    viewer().grab().save("/tmp/ovview-documents-page.png");

    back->click();
    // A page brought back from the history cache may load nothing.
    ASSERT_TRUE(waitFor([&] { return viewer().browser()->url() == documentUrl("one.htm") && forward->isEnabled() &&
                                     !back->isEnabled(); }));

    // The next opening starts a history of its own.
    viewer().hide();
    // A load still recorded from the first opening must not pass for one of the second.
    loaded_.clear();
    openOn(1, {"two.htm"});
    ASSERT_TRUE(browserShows("two.htm"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
}

TEST_F(DocumentViewer, NothingLeavesTheMachine)
{
    QTcpServer server;
    // No port is given, so the system picks a free one and parallel runs do not collide.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (server.hasPendingConnections()) {
            delete server.nextPendingConnection();
            // Counts connections and not requests: a mere attempt to reach the server is enough to
            // fail the test.
            ++connections;
        }
    });
    const std::string web = "http://127.0.0.1:" + std::to_string(server.serverPort());
    // The picture and the script would be fetched by the page alone; the two links need a click.
    // One link opens in place and the other asks for a new tab.
    cat.file("documents/remote.htm", "<html><body><img src='" + web + "/a.png'><script src='" + web +
                                         "/b.js'></script><a id='web' href='" + web +
                                         "/page'>web</a><a id='tab' target='_blank' href='https://example.invalid/'>"
                                         "tab</a></body></html>");
    std::vector<QUrl> handedOver;
    // Set before the page opens, so that addresses land in the list instead of on the desktop.
    viewer().setAddressOpener([&](const QUrl& url) { handedOver.push_back(url); });
    openOn(1, {"remote.htm"});
    followLoads();
    ASSERT_TRUE(browserShows("remote.htm"));
    // The server reports a connection only through the event loop, so a pending one gets its
    // chance to be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0) << "the page's picture and script were not fetched";

    viewer().browser()->page()->runJavaScript(QStringLiteral("document.getElementById('web').click()"));
    ASSERT_TRUE(waitFor([&] { return handedOver.size() == 1; }));
    EXPECT_EQ(handedOver[0], QUrl(QString::fromStdString(web + "/page")));
    // A link for a new tab reaches the browser as a request for a new window, a different route
    // from the plain link, and must end at the same opener.
    viewer().browser()->page()->runJavaScript(QStringLiteral("document.getElementById('tab').click()"));
    ASSERT_TRUE(waitFor([&] { return handedOver.size() == 2; }));
    EXPECT_EQ(handedOver[1], QUrl("https://example.invalid/"));
    // Both links were handed over without moving the browser from its page.
    EXPECT_EQ(viewer().browser()->url(), QUrl::fromLocalFile(QString::fromStdString(cat.root() + "documents/remote.htm")));
    EXPECT_EQ(connections, 0);
}

TEST_F(DocumentViewer, SizeAndPlaces)
{
    openOn(1, {"two.htm"});
    // 1024 x 768 where the screen's free area holds it with the window's
    // frame, else as much as it holds (a 1366 x 768 laptop), centred.
    const QRect area = viewer().screen()->availableGeometry();
    const QSize frame(ui::FrameAllowanceWidth, ui::FrameAllowanceHeight);
    // Each side is limited on its own: a free area 1920 wide gives 1024 as long as the frame takes
    // less than 896, while a low screen may still cut the height.
    const QSize size(std::min(area.width() - frame.width(), 1024), std::min(area.height() - frame.height(), 768));
    EXPECT_EQ(viewer().size(), size);
    // The frame is part of what is centred, so its allowance comes off the free space before
    // halving.
    EXPECT_EQ(viewer().pos(), area.topLeft() + QPoint((area.width() - size.width() - frame.width()) / 2,
                                                       (area.height() - size.height() - frame.height()) / 2));
    expectReadable(viewer(), "page");
    orv::testing::expectReachable(viewer(), "page");
    // Two documents bring up the choice box, a second layout that has to stay readable in the same
    // window.
    viewer().SetDocuments(2, {"pictures/A.JPG", "two.htm"});
    ASSERT_TRUE(viewer().OnInitDialog());
    expectReadable(viewer(), "choice");
    orv::testing::expectReachable(viewer(), "choice");

    struct Row {
        const char* what;
        QSize client;
        QSize becomes;
    };
    // The smallest client area is 611 x 200, and each side is raised by itself: 610 x 400 changes
    // only its width.
    const Row rows[] = {
        {"too small both ways", {500, 150}, {611, 200}},
        {"width 610 is too narrow", {610, 400}, {611, 400}},
        {"large enough", {700, 300}, {700, 300}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QPoint at = viewer().pos();
        viewer().resize(r.client);
        // Read right after the resize, with no wait: the correction must happen within it.
        EXPECT_EQ(viewer().size(), r.becomes);
        EXPECT_EQ(viewer().pos(), at);
        const int w = r.becomes.width(), h = r.becomes.height();
        EXPECT_EQ(control<QPushButton>("id1025")->geometry(), QRect(w - 123, 3, 120, 20));
        // Centred until it would pass left of 203: at 611 the centre gives 305 - 135 = 170, so 203
        // holds, while 700 gives 350 - 135 = 215. At 611 the box ends at 473, 15 pixels before the
        // button at 488.
        EXPECT_EQ(viewer().choiceBox()->geometry(), QRect(std::max(w / 2 - 135, 203), 3, 270, 20));
        EXPECT_EQ(viewer().browser()->geometry(), QRect(0, 28, w, h - 28));
        // Both take the same place under the 28 pixel strip, as only one of them shows at a time.
        EXPECT_EQ(viewer().zoomPane()->geometry(), QRect(0, 28, w, h - 28));
    }
    expectReadable(viewer(), "smallest");
}

TEST_F(DocumentViewer, NoBrowserNoViewer)
{
    // Stands for a machine without a browser. It has to be set before the viewer needs its first
    // one.
    viewer().setBrowserMaker([](QWidget*) { return nullptr; });
    // Must come back with the viewer still hidden, after one message that says why.
    window->showDocumentViewer(1, {"one.htm"});
    EXPECT_FALSE(viewer().isVisible());
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{
                                           "Microsoft Internet Explorer has to be installed to display this item.\r\n"
                                           " See readme.txt"});
}

// The buttons of the main window open the viewer, modal for the program,
// on one picture or page, with the caption of what it shows and the help of
// what shows.
TEST_F(DocumentViewer, ExtraLargeImageAndCreditsButtons)
{
    // Brings up Lamp 1, the lamp that has an extra-large picture, which is what enables the
    // button.
    choose(0, 0);
    app->SelectTile(0);
    QPushButton* xl = viewMode().m_extraLargeButton;
    ASSERT_TRUE(xl->isEnabled());
    xl->click();
    // The click has already returned although the viewer is application modal, so the test can
    // work with it directly.
    ASSERT_TRUE(viewer().isVisible());
    EXPECT_TRUE(viewer().isModal());
    EXPECT_EQ(viewer().windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(viewer().windowTitle(), "Lamp 1");
    EXPECT_EQ(pictureWidth(), 120);
    EXPECT_EQ(viewer().browser(), nullptr) << "a picture alone starts no browser";
    // Asks for help while the picture shows; the second request comes with the page, and both are
    // compared in that order at the end.
    key(&viewer(), Qt::Key_F1);
    expectReadable(viewer(), "extra-large picture");
    viewer().grab().save("/tmp/ovview-documents-xl.png");
    control<QPushButton>("id1025")->click();
    EXPECT_FALSE(viewer().isVisible());

    QPushButton* credits = window->leftPane()->m_toolbar->creditsButton();
    ASSERT_TRUE(credits->isEnabled());
    credits->click();
    ASSERT_TRUE(viewer().isVisible());
    // Possible only now: the picture before made no browser to connect to.
    followLoads();
    EXPECT_EQ(viewer().windowTitle(), "Lamps & Co");
    EXPECT_TRUE(browserShows("credits/credits.htm"));
    key(&viewer(), Qt::Key_F1);
    control<QPushButton>("id1025")->click();
    EXPECT_FALSE(viewer().isVisible());

    const std::vector<ui::HelpRequest> help = prompter.helpRequests();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].context, CDocumentViewerDlg::HelpForZoom);
    EXPECT_EQ(help[1].context, CDocumentViewerDlg::HelpForBrowser);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
