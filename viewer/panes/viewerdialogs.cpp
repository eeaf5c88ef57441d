/*
 * Builds the splash window and the About box from controls at fixed pixel positions. The splash
 * shows the built-in picture in a label, with a hidden image pane that SetPicture reveals and
 * fills once a decoded picture is there. The About box takes its texts and button captions from
 * numbered viewer strings, and closes through its OK button or the usual QDialog keys.
 */
#include "viewer/panes/viewerdialogs.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/process/process.h"
#include "platform/ui/units.h"
#include "viewer/model/strings.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

namespace {

// The splash window: 325 x 190 dialog units; the built-in picture at its
// real size, 480 x 300, one pixel in.
constexpr int SplashWidth = 488;
constexpr int SplashHeight = 309;

QPlainTextEdit* readOnlyText(QWidget* parent, const char* name, QRect at, int textId, bool centred = false)
{
    auto* edit = new TextField(parent, name);
    edit->setGeometry(at);
    QString text = paneText(LoadViewerString(textId));
    // Only one trailing line break is removed, so the field does not end in an empty line; a text
    // ending in two keeps the first.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    edit->setPlainText(text);
    if (centred) {
        // Plain text carries no alignment of its own, so centring is set as the document's default
        // and applies to all its lines.
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        edit->document()->setDefaultTextOption(option);
    }
    return edit;
}

}  // namespace

CSplashImagePane::CSplashImagePane(QWidget* parent) : Pane(parent, "CSplashImagePane", Edge::None)
{
    setGeometry(0, 0, 480, 250);
    m_image.SetArea(3, 3, 480, 250);
    // A child hidden explicitly stays hidden when its parent is shown; without this the empty pane
    // would appear together with the splash.
    hide();
}

void CSplashImagePane::paintContents(QPainter& painter)
{
    m_canvas.paint(m_image, painter);
}

CSplashDlg::CSplashDlg(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CSplashDlg"));
    ui::keepFixedPixelSize(*this, {SplashWidth, SplashHeight});
    auto* built = placed<QLabel>(this, "id174", 1, 1, 480, 300);
    built->setPixmap(builtInSplash());
    // A loaded picture covers the built-in one.
    m_picture = new CSplashImagePane(this);
    ui::markStacked(*m_picture);
}

void CSplashDlg::SetPicture(BITMAPINFO* info, void* bits)
{
    // Calling ShowPicture alone reveals the pane but leaves m_bHasPicture false; the flag is set
    // only here, once an image has been handed over.
    ShowPicture();
    m_picture->image().SetImage(info, bits, 1);
    m_bHasPicture = true;
    m_picture->update();
}

void CSplashDlg::ShowPicture()
{
    m_picture->show();
    m_picture->raise();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(viewerText(159));
    setFont(paneFont(12));
    // 199 x 285 dialog units; the controls at their dialog-unit places.
    ui::keepFixedPixelSize(*this, {298, 463});
    auto* top = placed<QGroupBox>(this, "id1", 3, 2, 292, 118);
    auto* middle = placed<QGroupBox>(this, "id2", 3, 120, 292, 72);
    auto* bottom = placed<QGroupBox>(this, "id3", 3, 192, 292, 244);
    auto* logo = placed<QLabel>(top, "id179", 127, 9, 32, 32);
    logo->setPixmap(aboutLogo());
    m_copyrightText = readOnlyText(top, "m_copyrightText", {6, 43, 280, 68}, 164, true);
    m_thanksText = readOnlyText(middle, "m_thanksText", {6, 10, 280, 55}, 162);
    m_companionText = readOnlyText(bottom, "m_companionText", {4, 21, 280, 55}, 160);
    m_useText = readOnlyText(bottom, "m_useText", {4, 83, 280, 130}, 165);
    m_webButton = paneButton(bottom, "m_webButton", 60, 214, 168, 23, viewerText(171));
    m_okButton = paneButton(this, "m_okButton", 111, 439, 75, 23, viewerText(163));
    m_okButton->setDefault(true);
    connect(m_webButton, &QPushButton::clicked, this, [this] { OnWebSite(); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::OnWebSite()
{
    // String 171 is also the button's caption, so it must hold the bare address: the scheme is put
    // in front here.
    process::openAddress("http://" + viewerText(171).toStdString());
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here. Other keys go on to QDialog, where Escape rejects the dialog and Enter
    // presses the default button.
    if (event->key() == Qt::Key_F1) {
        sharedHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace orv::viewer
