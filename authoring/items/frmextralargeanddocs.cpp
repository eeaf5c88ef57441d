/*
 * Previews one file in a modal window, as a page, an image or a sound, and for a document also
 * lets the author choose a target folder. The caller sets Fname, ViewOnly and Document, then calls
 * ShowModal; showEvent loads a size if none is loaded and Form_Activate sets up the mode, the
 * visible panels and the content. Positions live in twips in twips_, and ArrangeControls
 * recalculates them from W_ and H_ before they are turned into pixels. Use, Cancel and Exit hide
 * the window, after which the caller reads Result and SelDir.
 */
#include "authoring/items/frmextralargeanddocs.h"

#include <cmath>

#include <QCloseEvent>
#include <QResizeEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "authoring/attachments/attachments.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/windowkit.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/documentview.h"
#include "authoring/items/soundplayer.h"
#include "platform/paths/paths.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

// Upper limits in twips for the size that Form_Load gives the window.
constexpr int MaxLoadWidth = 12480;
constexpr int MaxLoadHeight = 11640;

QWidget* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

bool isSound(const std::string& path)
{
    // Decided from the file name alone; the file is not opened.
    return attachments::docKindOf(paths::fileName(path)) == attachments::DocKind::Sound;
}

}  // namespace

// No layout manager is used: place gives controls a position relative to their parent, and
// ArrangeControls later moves those that depend on the mode or the window size.
frmExtraLargeAndDocs::frmExtraLargeAndDocs(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("frmExtraLargeAndDocs");
    setWindowTitle(QStringLiteral("XLarge"));

    grpPageing = panel(this, "grpPageing");
    place(grpPageing, 60, 60, 1125, 435);
    cmdNback = button(grpPageing, "cmdNback", "<<");
    place(cmdNback, 90, 60, 435, 300);
    cmdNfwd = button(grpPageing, "cmdNfwd", ">>");
    place(cmdNfwd, 570, 60, 435, 300);

    grpAddDoc = panel(this, "grpAddDoc");
    place(grpAddDoc, 1500, 60, 1845, 435);
    cmdUse = button(grpAddDoc, "cmdUse", "Use");
    cmdUse->setToolTip(QStringLiteral("Use / Update"));
    place(cmdUse, 120, 60, 615, 315);
    cmdCancel = button(grpAddDoc, "cmdCancel", "Cancel");
    cmdCancel->setToolTip(QStringLiteral("Cancel"));
    place(cmdCancel, 1140, 60, 660, 315);

    grpExit = panel(this, "grpExit");
    place(grpExit, 3660, 60, 1335, 435);
    cmdExit = button(grpExit, "cmdExit", "Exit");
    place(cmdExit, 360, 60, 615, 315);

    grpDirectory = panel(this, "grpDirectory");
    place(grpDirectory, 5220, 540, 2400, 5325);
    lblDirTitle = new QLabel(grpDirectory);
    lblDirTitle->setObjectName("lblDirTitle");
    lblDirTitle->setFrameShape(QFrame::Box);
    lblDirTitle->setWordWrap(true);
    lblDirTitle->setText(QStringLiteral(
        "Copy to \"\\documents\" dir,      or one of its sub-directories,     or create a new directory in "
        "\"\\documents\" to hold file.  If there are linked web pages they may have to be copied over manually - "
        "check links !"));
    place(lblDirTitle, 60, 90, 2280, 1680);
    lstDocDirs = new DirectoryList(grpDirectory);
    lstDocDirs->setObjectName("lstDocDirs");
    place(lstDocDirs, 60, 1830, 2280, 2610);
    txtNewDir = new QLineEdit(grpDirectory);
    txtNewDir->setObjectName("txtNewDir");
    place(txtNewDir, 60, 4530, 2280, 330);
    cmdNewDocDir = button(grpDirectory, "cmdNewDocDir", "Add Directory");
    place(cmdNewDocDir, 60, 4920, 2280, 315);

    WebBrowser1 = new DocumentView(this);
    WebBrowser1->setObjectName("WebBrowser1");
    place(WebBrowser1, 60, 540, 4965, 4965);
    MediaPlayer1 = new SoundPlayer(this);
    MediaPlayer1->setObjectName("MediaPlayer1");
    place(MediaPlayer1, 420, 5880, 4185, 675);
    lblSoundFile = new QLabel(this);
    lblSoundFile->setObjectName("lblSoundFile");
    lblSoundFile->setFrameShape(QFrame::Box);
    place(lblSoundFile, 60, 5520, 4965, 315);

    ui::keepOnScreen(*this);

    connect(cmdNback, &QPushButton::clicked, WebBrowser1, &DocumentView::GoBack);
    connect(cmdNfwd, &QPushButton::clicked, WebBrowser1, &DocumentView::GoForward);
    // The paging buttons follow the view's history signals, so Form_Activate has to switch them
    // off again after loading a page.
    connect(WebBrowser1, &DocumentView::canGoBack, cmdNback, &QWidget::setEnabled);
    connect(WebBrowser1, &DocumentView::canGoForward, cmdNfwd, &QWidget::setEnabled);
    connect(cmdUse, &QPushButton::clicked, this, &frmExtraLargeAndDocs::cmdUse_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExtraLargeAndDocs::cmdCancel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmExtraLargeAndDocs::cmdExit_Click);
    connect(lstDocDirs, &DirectoryList::changed, this, &frmExtraLargeAndDocs::lstDocDirs_Change);
    connect(cmdNewDocDir, &QPushButton::clicked, this, &frmExtraLargeAndDocs::cmdNewDocDir_Click);
}

void frmExtraLargeAndDocs::place(QWidget* w, int left, int top, int width, int height)
{
    // The twips are kept as the master copy, so repeated moves do not add up pixel roundings.
    twips_[w] = {left, top, width, height};
    apply(w);
}

void frmExtraLargeAndDocs::apply(QWidget* w)
{
    // A widget that was never placed gets an all-zero entry here and would shrink to nothing, so
    // call place first.
    const Twips& t = twips_[w];
    // Edges are converted, not sizes, so controls that meet in twips meet
    // in pixels too instead of overlapping by a rounding.
    const int left = ui::windowPixels(t.left);
    const int top = ui::windowPixels(t.top);
    w->setGeometry(left, top, ui::windowPixels(t.left + t.width) - left, ui::windowPixels(t.top + t.height) - top);
}

void frmExtraLargeAndDocs::centre(QWidget* w)
{
    // Horizontal only and relative to W_, which must be current. With W_ 9255 and a width of 1335
    // the left edge is 4627 - 667 = 3960.
    at(w).left = W_ / 2 - at(w).width / 2;
    apply(w);
}

void frmExtraLargeAndDocs::setSizeTwips(int width, int height)
{
    W_ = width;
    H_ = height;
    // A maximized or minimized window keeps its pixel size; only the stored numbers change.
    if (isMaximized() || isMinimized())
        return;
    // resize can call resizeEvent at once. The flag stops that from replacing the exact twips with
    // rounded ones and from entering ArrangeControls again.
    settingSize_ = true;
    resize(ui::windowPixels(W_, H_));
    settingSize_ = false;
}

void frmExtraLargeAndDocs::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the window is visible, W_ and H_ keep the values set by code.
    if (settingSize_ || !isVisible())
        return;
    const double perPixel = ui::TwipsPerPixel / ui::windowScale();
    W_ = static_cast<int>(std::lround(width() * perPixel));
    H_ = static_cast<int>(std::lround(height() * perPixel));
    // In the normal state ArrangeControls would use up the size saved before a sound, so while one
    // is still held for a page the layout is left to the next showing.
    if (!isMaximized() && !isMinimized() && SizeSaved && !SoundMode)
        return;
    ArrangeControls();
}

void frmExtraLargeAndDocs::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // showNormal raises another state change, which fails this test and so ends the chain.
    if (event->type() == QEvent::WindowStateChange && SoundMode && (isMaximized() || isMinimized()))
        showNormal();
}

void frmExtraLargeAndDocs::Form_Load(int screenWidthTwips, int screenHeightTwips)
{
    SizeSaved = false;
    SoundMode = false;
    // The two limits differ: width is simply capped, while a height that is not above its cap also
    // loses 150. A screen of 15000 by 10000 gives 12480 by 9850, and one 12000 high gives 11640.
    setSizeTwips(std::min(screenWidthTwips, MaxLoadWidth),
                 screenHeightTwips > MaxLoadHeight ? MaxLoadHeight : screenHeightTwips - 150);
    loaded_ = true;
}

void frmExtraLargeAndDocs::ShowModal(QWidget* owner)
{
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    exec();
}

void frmExtraLargeAndDocs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // True at the first showing and after the close box. This must run before Form_Activate, which
    // may save W_ and H_ as the size to return to.
    if (!loaded_) {
        // The screen in the window's own twips (the unit follows the font),
        // less its frame: the window's full size then fits it.
        const QSize room = ui::screenRoom(*this);
        const double perPixel = ui::TwipsPerPixel / ui::windowScale();
        Form_Load(static_cast<int>(room.width() * perPixel), static_cast<int>(room.height() * perPixel));
        core::centreOnScreen(*this);
    }
    Form_Activate();
}

void frmExtraLargeAndDocs::closeEvent(QCloseEvent* event)
{
    // The close box ends the showing as Cancel does; the next use loads
    // the window afresh.
    Result = false;
    loaded_ = false;
    QDialog::closeEvent(event);
}

void frmExtraLargeAndDocs::Form_Activate()
{
    Result = false;
    if (isSound(Fname)) {
        SoundMode = true;
        // Only the first of several sounds saves the size; by the second, W_ already holds the
        // narrow sound layout.
        if (!SizeSaved) {
            SavedWidth = W_;
            SavedHeight = H_;
            SizeSaved = true;
        }
    } else {
        SoundMode = false;
    }
    // Needs SoundMode and the saved size decided above, as both steer the layout.
    ArrangeControls();
    cmdNfwd->setEnabled(false);
    cmdNback->setEnabled(false);
    if (SoundMode) {
        grpPageing->hide();
        WebBrowser1->hide();
        MediaPlayer1->show();
        lblSoundFile->show();
        MediaPlayer1->setFileName(QString::fromStdString(Fname));
        lblSoundFile->setText(QString::fromStdString(paths::fileName(Fname)));
    } else {
        grpPageing->show();
        WebBrowser1->show();
        MediaPlayer1->hide();
        lblSoundFile->hide();
        // Drops the pages of the previous showing, so the author cannot page back into another
        // file.
        WebBrowser1->clearHistory();
        WebBrowser1->Navigate(Fname);
        // Navigate may signal that a step back exists, which would enable a button, so both are
        // switched off after it.
        cmdNfwd->setEnabled(false);
        cmdNback->setEnabled(false);
    }
    // ViewOnly takes precedence: the directory panel stays hidden even when Document is set.
    if (ViewOnly) {
        grpAddDoc->hide();
        grpDirectory->hide();
        grpExit->show();
    } else {
        if (Document) {
            grpDirectory->show();
            ShowDocumentDirectories();
            // Set after the listing, because that can raise changed() and store the root in
            // SelDir. The "." then stands until the author moves the list.
            SelDir = ".";
        } else {
            grpDirectory->hide();
        }
        grpAddDoc->show();
        grpExit->hide();
    }
}

void frmExtraLargeAndDocs::ArrangeControls()
{
    if (isMinimized())
        return;
    int W = W_;
    int H = H_;
    if (SoundMode) {
        // Leaves the player's left margin twice on either side: 4 * 420 + 4185 = 5865.
        W = 4 * at(MediaPlayer1).left + at(MediaPlayer1).width;
        // Stored at once because centre reads W_, not the local copy.
        W_ = W;
        centre(grpAddDoc);
        if (ViewOnly || !Document) {
            H = 2000;
            at(lblSoundFile).top = 510;
            at(MediaPlayer1).top = 900;
        } else {
            H = 7500;
            centre(grpDirectory);
            // Stacks the parts downwards: the directory panel starts at 435 + 60 = 495 and ends at
            // 5820, the label starts at 5325 + 510 = 5835 and the player at 6225, ending at 6900
            // within the height of 7500.
            at(grpDirectory).top = at(grpAddDoc).height + 60;
            grpPageing->hide();
            centre(grpAddDoc);
            at(lblSoundFile).top = at(grpDirectory).height + 510;
            at(MediaPlayer1).top = at(grpDirectory).height + 900;
        }
        apply(grpDirectory);
        apply(lblSoundFile);
        apply(MediaPlayer1);
    } else {
        at(grpDirectory).top = 0;
        // A maximized window keeps its present size and leaves any saved one for later.
        if (!isMaximized()) {
            if (SizeSaved) {
                W = SavedWidth;
                H = SavedHeight;
                // Cleared so that the saved size is restored once and later resizing by the author
                // counts.
                SizeSaved = false;
            } else {
                // Too small a size is raised: a width of 5500 becomes 6160 and a height of 5500
                // becomes 6000, while 6000 itself stays.
                if (W < 6000)
                    W = 6160;
                if (H < 6000)
                    H = 6000;
            }
        }
        // The reference stays valid while at() is called below, since inserting into a std::map
        // does not move its entries.
        Twips& browser = at(WebBrowser1);
        if (ViewOnly || !Document) {
            browser.width = W - 2 * browser.left - 100;
        } else {
            // With W 9255 the page view is 9255 - 120 - 2560 = 6575 wide and ends at 6635, and the
            // directory panel starts at 6695, leaving a gap of 60.
            browser.width = W - 2 * browser.left - (at(grpDirectory).width + 160);
            at(grpDirectory).left = W - (at(grpDirectory).width + 160);
        }
        browser.height = H - browser.top - 485;
        grpPageing->show();
        if (!ViewOnly) {
            const int b = at(grpPageing).left + at(grpPageing).width;
            const int c = (Document ? at(grpDirectory).left : W) - b;
            // Centres the Use and Cancel panel in the space right of the paging panel. For a
            // document at W 9255, b is 1185 and c is 6695 - 1185 = 5510, so left is 1185 + 2755 -
            // 922 = 3018.
            at(grpAddDoc).left = b + c / 2 - at(grpAddDoc).width / 2;
            apply(grpAddDoc);
        }
        apply(grpDirectory);
        apply(WebBrowser1);
    }
    setSizeTwips(W, H);
    // Follows setSizeTwips because it centres on the W_ stored there.
    centre(grpExit);
}

void frmExtraLargeAndDocs::ShowDocumentDirectories()
{
    // Assigned before setPath, whose slot checks the new path against it.
    DocRoot = attachments::documentsDirectory();
    paths::createDirectories(DocRoot);
    lstDocDirs->setPath(DocRoot);
}

void frmExtraLargeAndDocs::lstDocDirs_Change()
{
    // When this is false the list has already gone back to DocRoot, and the nested call has
    // updated SelDir.
    if (keepListInside(*lstDocDirs, DocRoot))
        SelDir = lstDocDirs->Path();
}

void frmExtraLargeAndDocs::cmdNewDocDir_Click()
{
    // The new folder becomes SelDir through the list's changed() signal, so nothing is stored
    // here.
    addDirectoryFromBox(*lstDocDirs, *txtNewDir);
}

void frmExtraLargeAndDocs::cmdUse_Click()
{
    Result = true;
    hide();
}

void frmExtraLargeAndDocs::cmdCancel_Click()
{
    Result = false;
    hide();
}

void frmExtraLargeAndDocs::cmdExit_Click()
{
    // Result keeps the false that Form_Activate gave it.
    hide();
}

}  // namespace orv::items
