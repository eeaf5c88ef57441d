/*
 * Checks the About box's texts and its two ways out to the user: the web button, whose address is
 * caught instead of opened, and the pane button that runs the box modally. The first test shows
 * the box without a modal loop; the second has to close it from inside one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

#include "platform/testsupport/readable.h"
#include "viewer/panes/rightpanes.h"
#include "viewer/panes/viewerdialogs.h"

namespace orv::viewer {
namespace {

// Receives the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // In the order of the calls, so the test sees a second or a wrong address too.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(AboutBox, TextsAndTheWebButton)
{
    CAboutDlg about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "About Orvanta viewer");
    const auto text = [&](const char* name) { return about.findChild<QPlainTextEdit*>(name)->toPlainText(); };
    EXPECT_TRUE(text("m_companionText").startsWith("The free viewing companion to Orvanta\nThis viewer"));
    EXPECT_TRUE(text("m_thanksText").startsWith(QString(29, ' ') + "Acknowledgements\n"));
    EXPECT_TRUE(text("m_useText").endsWith("For more information about the Orvanta System visit"));
    EXPECT_TRUE(text("m_copyrightText").startsWith("Copyright"));
    QPushButton* web = about.findChild<QPushButton*>("m_webButton");
    EXPECT_EQ(web->text(), "www.orvanta.invalid");
    EXPECT_EQ(about.findChild<QPushButton*>("m_okButton")->text(), "OK");
    orv::testing::expectReadable(about, "About box");
    about.grab().save("/tmp/ovview-about.png");

    UrlCatcher catcher;
    // Qt calls the handler's slot by its name, hence the Q_OBJECT class and the moc include at the
    // end.
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    web->click();
    // Taken back before the check, as the catcher dies with this test while the handler is global.
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("http://www.orvanta.invalid")});
}

TEST(AboutBox, TheAboutButtonRunsItModally)
{
    QWidget holder;
    CAboutButtonPane pane(&holder);
    pane.setGeometry(0, 0, 51, 51);
    pane.CenterButton();
    holder.show();
    QString shown;
    // Queued before the click, because the click returns only after the box closes; the modal loop
    // then runs this and ends itself. Without a modal window, shown stays empty and the check
    // fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    pane.button()->click();
    EXPECT_EQ(shown, "CAboutDlg");
}

}  // namespace
}  // namespace orv::viewer

#include "aboutdlg_test.moc"
