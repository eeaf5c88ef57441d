// The item editor's pictures and movie: the browse buttons, the four picture
// loaders with their size check, the extra-large choice, the derive buttons,
// the movie choice and the player's events. Nothing is copied here: a
// loader records the chosen file in the window's variables and the save
// puts it in place.

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "authoring/attachments/imagemaking.h"
#include "authoring/base/textchecks.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/picturefit.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmfilerename.h"
#include "authoring/items/busypointer.h"
#include "authoring/items/editorimagehost.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/movieplayer.h"
#include "platform/image/jpeg.h"
#include "platform/image/picturefile.h"
#include "platform/image/photrimview.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

using Picture = frmProductAddEdit::BrowsedPicture;

// One row per kind of browsed picture. loadPictureChecked reads the limit and the title,
// sizeQuestion reads the rest, so a new limit or wording belongs here and not in the loaders.
struct PictureRule {
    int limit;            // both sides at most this many pixels
    bool smallBounds;     // the preferred size shown: thumbnail bounds, else large bounds
    const char* title;    // of the size question
    bool asks;            // the question ends with "Resize image?"
};

// The four enumerators each return from the switch. The empty rule after it serves only a value
// outside them, and its limit of 0 would make any picture count as too large.
PictureRule ruleOf(Picture p)
{
    switch (p) {
    case Picture::SmallItem:
    case Picture::SmallMaterial: return {180, true, "Add small image", true};
    case Picture::LargeItem: return {1024, false, "Add large image", true};
    case Picture::LargeMaterial: return {1024, false, "Add large material image", false};
    }
    return {};
}

// Builds the text of the size question. The preferred size comes from the image settings, while
// the maximum is the rule's fixed limit, so the two numbers can differ. A thumbnail of 200 by 150
// gives "Image too large at 200 by 150" and a maximum of 180 by 180.
std::string sizeQuestion(const PictureRule& rule, int w, int h)
{
    const core::ImageSettings& s = core::imageSettings();
    const int x = rule.smallBounds ? s.SmallJpgX : s.LargeJpgX;
    const int y = rule.smallBounds ? s.SmallJpgY : s.LargeJpgY;
    const std::string limit = std::to_string(rule.limit);
    std::string text = "Image too large at " + std::to_string(w) + " by " + std::to_string(h) + "\r\n" +
                       "Preferred image size  = " + std::to_string(x) + " by " + std::to_string(y) + "\r\n" +
                       "Maximum image size = " + limit + " by " + limit;
    // The large material text leaves this line out, but its box has the same Yes and No buttons,
    // and a Yes still leads to the reduced copy.
    if (rule.asks)
        text += "\r\n\r\nResize image?";
    return text;
}

// The picture of a file as the window's image controls load it (JPEG, GIF,
// BMP and the other formats Qt reads), decoded no larger than `room` needs
// where the codec can (a camera's photograph costs a small picture's
// memory). A file that cannot be shown is an error naming the reason, which
// the browse reports.
image::ShownPicture loadPicture(const std::string& path, QSize room)
{
    // readShownPicture fills the cause when it returns no picture. The throw hands that text on to
    // the catch in browsePicture.
    std::string cause;
    std::optional<image::ShownPicture> picture = image::readShownPicture(paths::readFile(path), room, cause);
    if (!picture)
        throw std::runtime_error(cause);
    return std::move(*picture);
}

// Shows a picture of `size` pixels (`shown` its pixels, perhaps reduced)
// fitted into its frame, the frame's caption giving the picture's own size.
void showFitted(QLabel& control, QWidget& frame, const QImage& shown, QSize size)
{
    control.setPixmap(QPixmap::fromImage(shown));
    // The true size is passed along because the decoded pixels may already be reduced. Fitting by
    // the pixels alone would lose the picture's own size for the caption.
    core::FitPicture(frame, control, true, size);
    // A picture larger than its frame is shown reduced, as a picture of the
    // fitted size (so the control never asks for more room than it has).
    if (control.hasScaledContents() || control.pixmap().size() != control.size()) {
        // Scaling the pixmap once to the control's size and then switching scaled contents off
        // keeps the proportions, which Qt's own stretching of a label's contents would not.
        control.setPixmap(control.pixmap().scaled(control.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        control.setScaledContents(false);
    }
}

// What a picture control and its frame show, to be put back.
struct ShownState {
    // The pixmap is not among these fields: loadPictureChecked parks it in TempImageHolder and
    // hands it to restore separately.
    QRect geometry;
    bool scaled = false;
    QString caption;
};

// Must be called before showFitted, which changes the geometry, the scaling and the caption. A
// frame that is not a group box has no title, so its caption stays empty and restore skips it.
ShownState stateOf(const QLabel& control, const QWidget& frame)
{
    const auto* box = qobject_cast<const QGroupBox*>(&frame);
    return {control.geometry(), control.hasScaledContents(), box ? box->title() : QString()};
}

// Undoes showFitted after a refused picture. The geometry is set directly and not fitted again, so
// the control returns to exactly the place it had.
void restore(QLabel& control, QWidget& frame, const ShownState& state, const QPixmap& picture)
{
    control.setPixmap(picture);
    control.setScaledContents(state.scaled);
    control.setGeometry(state.geometry);
    if (auto* box = qobject_cast<QGroupBox*>(&frame))
        box->setTitle(state.caption);
}

// The room a frame gives its picture.
QSize roomOf(const QWidget& frame)
{
    // At least one pixel each way, so a frame of 0 by 0 still asks the decoder for a 1 by 1
    // picture and not for an empty one.
    return frame.size().expandedTo(QSize(1, 1));
}

// The open-file dialog with a filter; a cancel throws ui::CancelError.
ui::FileResult chooseFile(const char* filter)
{
    ui::FileRequest request;
    request.filter = filter;
    return ui::openFileDialog(request);
}


}  // namespace

// ---------------------------------------------------------------------------
// Wiring

void frmProductAddEdit::buildImageControls()
{
    // The group box is the Qt parent and so deletes the view. The frames, the buttons and
    // ActiveMovie1 must exist before this runs, since it dereferences or connects each of them.
    Photrim1 = new image::PhotrimView(grpJpgImage);
    Photrim1->setObjectName("Photrim1");
    Photrim1->setGeometry(grpJpgImage->contentsRect().adjusted(ui::windowPixels(60), ui::windowPixels(240),
                                                                -ui::windowPixels(60), -ui::windowPixels(60)));
    cmdBrowseSmall->setToolTip(QStringLiteral("browse for thumbnail image (90x90 pixels max)"));
    cmdBrowseLarge->setToolTip(QStringLiteral("browse for large image (480x480 pixels max)"));
    cmdBrowseExtraLarge->setToolTip(QStringLiteral("browse for extra large image (over 600x600 pixels)"));
    cmdDelExtraLarge->setToolTip(QStringLiteral("delete xlarge image"));
    cmdFromExtraLarge->setToolTip(QStringLiteral("create large image (480x480 pixels) from Xlarge"));
    cmdFromLarge->setToolTip(QStringLiteral("create thumbnail image (90x90 pixels)  from large"));
    connect(cmdBrowseSmall, &QPushButton::clicked, this, &frmProductAddEdit::BrowseSmallImage);
    // The movie page's button shares the slot of the ordinary small picture. BrowseSmallImage
    // decides by TypeSel, not by the button pressed.
    connect(cmdBrowseMovieSmallImage, &QPushButton::clicked, this, &frmProductAddEdit::BrowseSmallImage);
    connect(cmdBrowseLarge, &QPushButton::clicked, this, &frmProductAddEdit::BrowseLargeImage);
    connect(cmdBrowseExtraLarge, &QPushButton::clicked, this, &frmProductAddEdit::cmdBrowseExtraLarge_Click);
    connect(cmdDelExtraLarge, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelExtraLarge_Click);
    connect(cmdFromExtraLarge, &QPushButton::clicked, this, &frmProductAddEdit::cmdFromExtraLarge_Click);
    connect(cmdFromLarge, &QPushButton::clicked, this, &frmProductAddEdit::cmdFromLarge_Click);
    connect(cmdBrowseMovie, &QPushButton::clicked, this, &frmProductAddEdit::BrowseMovie);
    connect(ActiveMovie1, &MoviePlayer::OpenStateChange, this, &frmProductAddEdit::ActiveMovie1_OpenStateChange);
    connect(ActiveMovie1, &MoviePlayer::Error, this, &frmProductAddEdit::ActiveMovie1_Error);
}

// ---------------------------------------------------------------------------
// Browsing

void frmProductAddEdit::BrowseSmallImage()
{
    // ImageSizeCheck carries the state of one browse: 0 means no size question, 1 means ask, and 2
    // means the author answered Yes and wants a reduced copy. It returns to 0 at the end so that a
    // load from elsewhere is not questioned.
    ImageSizeCheck = 1;
    if (TypeSel == 2)
        BrowseSmallMaterialImage();
    else
        browsePicture(Picture::SmallItem);
    ImageSizeCheck = 0;
}

// Works as BrowseSmallImage does, with TypeSel 2 going to the material picture. The flag must be 1
// before the browse starts, because the large material browse does not set it itself.
void frmProductAddEdit::BrowseLargeImage()
{
    ImageSizeCheck = 1;
    if (TypeSel == 2)
        BrowseLargeMaterialImage();
    else
        browsePicture(Picture::LargeItem);
    ImageSizeCheck = 0;
}

void frmProductAddEdit::BrowseSmallMaterialImage()
{
    ImageSizeCheck = 1;
    browsePicture(Picture::SmallMaterial);
}

// Relies on the caller for ImageSizeCheck. With the flag at 0 an oversized picture would be taken
// without a question.
void frmProductAddEdit::BrowseLargeMaterialImage()
{
    browsePicture(Picture::LargeMaterial);
}

// One browse from dialog to recorded file. The loader for the kind runs first. If it leaves
// ImageSizeCheck at 2, the file was refused but a reduced copy is wanted, and that copy is made
// from the same path. Otherwise an item picture may still be replaced by an upright copy.
void frmProductAddEdit::browsePicture(BrowsedPicture which)
{
    // The filters differ by one blank, as the author has always seen them.
    const bool blank = which == Picture::LargeItem || which == Picture::SmallMaterial;
    const char* filter = blank ? "Bitmap files ( *.jpg)|*.jpg" : "Bitmap files (*.jpg)|*.jpg";
    const bool small = which == Picture::SmallItem || which == Picture::SmallMaterial;
    const bool material = which == Picture::SmallMaterial || which == Picture::LargeMaterial;
    // Declared outside the try so that the last handler can name the file. It is still empty when
    // the dialog itself failed, and the message then has no second line.
    std::string path;
    try {
        path = chooseFile(filter).fullPath;
        if (path.empty())
            return;
        switch (which) {
        case Picture::SmallItem: LoadSmallItemImage(path); break;
        case Picture::SmallMaterial: LoadSmallMaterialImage(path); break;
        case Picture::LargeItem: LoadLargeItemImage(path); break;
        case Picture::LargeMaterial: LoadLargeMaterialImage(path); break;
        }
        // Reached with 1 both after a picture was taken and after the author answered No.
        // takeUpright tells the two apart by the recorded name. Material pictures are left as they
        // are.
        if (ImageSizeCheck != 2) {
            if (!material)
                takeUpright(small, path);
            return;
        }
        // The author asked for a reduced copy: it goes through the same
        // loader, which now takes it.
        if (Photrim1->LoadFromJpg(path) != 0) {
            ui::msgBox("Failed to load\r\n" + path);
            return;
        }
        EditorImageHost host(*this);
        // The material's files carry an M after the item's name, as BaseMapName does in
        // SetMaterialMapType. An item named "chair7" gives "chair7M" for its material and "chair7"
        // for its own pictures.
        const std::string stem = lblDbName->text().toStdString() + (material ? "M" : "");
        if (small)
            attachments::MakeThumbnailImage(host, stem);
        else
            attachments::MakeLargeImage(host, stem);
    } catch (const ui::CancelError&) {
        // A cancelled dialog ends the browse quietly.
    } catch (const std::exception& e) {
        // "Invalid picture 5" and the file it is about.
        ui::msgBox(core::errorInfoOf(e).descriptionFirst() + (path.empty() ? std::string() : "\r\n" + path));
        ImageSizeCheck = 0;
    }
}

// Replaces a just loaded photograph by an upright copy when its EXIF orientation is not 1, the
// value for a picture stored the right way up. If the copy cannot be made, the picture already
// taken stays.
void frmProductAddEdit::takeUpright(bool small, const std::string& path)
{
    const std::string& taken = small ? SmallImageNameFromBrowse : LargeImageFromBrowse;
    // The tests run from cheap to dear and stop at the first that holds. A recorded name other
    // than this path means the loader refused the file. The markers are read next, and the full
    // picture goes into Photrim1 only when it needs turning.
    if (taken != path || image::readJpegMarkers(paths::readFile(path)).exifOrientation == 1 ||
        Photrim1->LoadFromJpg(path) != 0)
        return;
    EditorImageHost host(*this);
    const auto upright = attachments::UprightPicture(host, path, lblDbName->text().toStdString(), !small);
    if (!upright)
        return;
    // The copy goes through the ordinary loader, so its path replaces the first one in the
    // window's variables. One limit serves both sides, so a picture whose sides merely swap, 1000
    // by 700 becoming 700 by 1000, passes the large limit again.
    if (small)
        LoadSmallItemImage(*upright);
    else
        LoadLargeItemImage(*upright);
}

// ---------------------------------------------------------------------------
// Loading

bool frmProductAddEdit::loadPictureChecked(QLabel& control, QWidget& frame, BrowsedPicture which,
                                           const std::string& FileName, bool measure)
{
    // Returns true when the picture may be recorded by the calling loader. On false the control
    // shows what it showed before, and ImageSizeCheck tells whether a reduced copy is wanted. An
    // unreadable file throws instead.
    const PictureRule rule = ruleOf(which);
    if (!measure) {
        // A batch import: whatever the control shows is fitted.
        core::FitPicture(frame, control, true);
        if (control.hasScaledContents()) {
            control.setPixmap(control.pixmap().scaled(control.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            control.setScaledContents(false);
        }
        return true;
    }
    // The old pixmap and its placing are saved before anything new is shown, as restore needs
    // both.
    TempImageHolder->setPixmap(control.pixmap());
    const ShownState before = stateOf(control, frame);
    // A file that cannot be decoded throws here, before the control is touched, so the former
    // picture stays in view.
    const image::ShownPicture picture = loadPicture(FileName, roomOf(frame));
    const int w = picture.size.width();
    const int h = picture.size.height();
    // The chosen picture shows with its own size above it, also while the
    // size question is asked about it.
    showFitted(control, frame, picture.image, picture.size);
    // Either side over the limit is enough, and the limit itself still passes: with 180, a picture
    // of 180 by 180 is taken and one of 181 by 90 is questioned. The sides are the file's own, not
    // those of the reduced pixels.
    if (ImageSizeCheck != 0 && (w > rule.limit || h > rule.limit)) {
        // Yes and No both put the old picture back and return false, because the oversized file
        // itself is not recorded. Only Yes raises the flag to 2, which sends browsePicture on to
        // the reduced copy.
        if (ui::msgBox(sizeQuestion(rule, w, h), ui::mb::YesNo | ui::mb::Critical, rule.title) == ui::Answer::Yes)
            ImageSizeCheck = 2;
        restore(control, frame, before, TempImageHolder->pixmap());
        return false;
    }
    return true;
}

void frmProductAddEdit::LoadSmallItemImage(const std::string& FileName)
{
    // Held until the loader returns or throws, so it also spans the size question.
    BusyPointer busy;
    ssColour->hide();
    imgProduct->show();
    if (loadPictureChecked(*imgProduct, *grpSmallImage0, Picture::SmallItem, FileName, true)) {
        // The name and the save flag are set together and only after the check, so a refused or
        // unreadable file leaves the earlier choice standing.
        SmallImageNameFromBrowse = FileName;
        SaveSmall = true;
        ProductChanged = true;
    }
    // Drops the parked pixmap once restore can no longer need it.
    TempImageHolder->setPixmap(QPixmap());
}

// Shows the material's thumbnail in the same control and frame as the item's own, but records it
// in separate variables, so the two choices do not overwrite each other.
void frmProductAddEdit::LoadSmallMaterialImage(const std::string& FileName)
{
    BusyPointer busy;
    if (loadPictureChecked(*imgProduct, *grpSmallImage0, Picture::SmallMaterial, FileName, true)) {
        SmallMatImageNameAndPath = FileName;
        SaveSmallMat = true;
    }
}

void frmProductAddEdit::LoadLargeItemImage(const std::string& FileName)
{
    BusyPointer busy;
    // The item types keep their large picture on different panels. Control and frame must be
    // chosen as a pair, since the picture is fitted into the frame.
    QLabel& control = TypeSel == 1 ? *imgLargeProd : *imgImage;
    QWidget& frame = TypeSel == 1 ? static_cast<QWidget&>(*grpLargeProductImage) : *grpLargePicture;
    // During a batch import nothing is read from the file: what the control holds is fitted and
    // the name is recorded without a size check.
    if (loadPictureChecked(control, frame, Picture::LargeItem, FileName, !InBatcImport)) {
        LargeImageFromBrowse = FileName;
        SaveLarge = true;
        ProductChanged = true;
        // The kind is fixed once a picture has been taken for it.
        cmbKindSelect->setEnabled(false);
        cmdFromLarge->setEnabled(true);
    }
}

void frmProductAddEdit::LoadLargeMaterialImage(const std::string& FileName)
{
    BusyPointer busy;
    imgProduct->resize(ui::twipsToPixels(imgprodWidth), ui::twipsToPixels(imgprodHeight));
    // A batch import goes straight to recording the name. Otherwise a refused picture ends here,
    // before any of the material's variables change.
    if (!InBatcImport &&
        !loadPictureChecked(*imgRenderBitMap, *grpLargeMaterial, Picture::LargeMaterial, FileName,
                            true))
        return;
    // Splits the path at its last backslash, which stays with the folder. "C:\pics\oak.jpg" gives
    // the folder "C:\PICS\" and the name "oak.jpg". A path without a backslash gives an empty
    // folder and is the name as a whole.
    const std::size_t cut = FileName.find_last_of('\\');
    const std::string dir = cut == std::string::npos ? std::string() : FileName.substr(0, cut + 1);
    imgSourceDir = QString::fromStdString(dir).toUpper().toStdString();
    ImgSourceName = cut == std::string::npos ? FileName : FileName.substr(cut + 1);
    ProductChanged = true;
    // Must follow the split, since it reads the extension from ImgSourceName.
    SetMaterialMapType();
    cmbKindSelect->setEnabled(false);
    cmdFromLarge->setEnabled(true);
}

// Prepares the material's map for the save: the base name, the entry fields and the file kind. It
// works on ImgSourceName, so that has to be set first.
void frmProductAddEdit::SetMaterialMapType()
{
    BaseMapName = lblDbName->text().toStdString() + "M";
    // The fields are looked up by object name. findChild gives null for one that does not exist,
    // and such a field is passed over.
    for (QWidget* w : {findChild<QWidget*>("txtBmx"), findChild<QWidget*>("txtBmy"),
                       findChild<QWidget*>("txtBitMapDesc")})
        if (w)
            w->setEnabled(true);
    const std::size_t dot = ImgSourceName.find_last_of('.');
    const std::string extension =
        dot == std::string::npos ? std::string()
                                 : QString::fromStdString(ImgSourceName.substr(dot + 1)).toUpper().toStdString();
    // Set before the extension is tested and taken back for one that is not supported. In that
    // case MatKind keeps its former value.
    SaveMatImage = true;
    // The extension is in capitals by now, so "oak.jpg" and "OAK.JPG" both give 3. A name without
    // a dot, or one ending in "jpeg", counts as unsupported. materialPresent in the item checks
    // maps the same numbers 1, 2 and 3 to these endings.
    if (extension == "BMP") {
        ItemMaterial.MatKind = 1;
    } else if (extension == "GIF") {
        ItemMaterial.MatKind = 2;
    } else if (extension == "JPG") {
        ItemMaterial.MatKind = 3;
    } else {
        ui::msgBox("Unsupported image type " + extension);
        SaveMatImage = false;
    }
    cmbKindSelect->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Extra-large image and the derive buttons

void frmProductAddEdit::cmdBrowseExtraLarge_Click()
{
    // Set before the dialogs open, because the window's activation after them goes by this value.
    entry = 3;
    BrowseExtraLargeImage();
}

// The author accepts the extra-large picture in the preview form, and nothing is recorded until
// then. This path has no size question and does not use ImageSizeCheck.
void frmProductAddEdit::BrowseExtraLargeImage()
{
    try {
        const ui::FileResult chosen = chooseFile("Bitmap files (*.jpg)|*.jpg");
        if (chosen.fullPath.empty())
            return;
        auto& preview = core::Form<frmExtraLargeAndDocs>();
        // The preview is the form that the item's documents use too, so its mode is set anew for
        // each showing and not taken over from the last one.
        preview.Fname = chosen.fullPath;
        preview.ViewOnly = false;
        preview.Document = false;
        preview.ShowModal(this);
        if (!preview.Result)
            return;
        // Saving and deleting exclude each other: a new choice cancels a pending delete, and
        // cmdDelExtraLarge_Click does the reverse.
        SaveExtraLarge = true;
        ExtraLargeImageFromBrowse = chosen.fullPath;
        DeleteExtraLarge = false;
        HasExtraLarge = true;
        ProductChanged = true;
        for (QPushButton* b : {cmdDelExtraLarge, cmdViewExtraLarge, cmdFromExtraLarge})
            b->setEnabled(true);
        cmbKindSelect->setEnabled(false);
    } catch (const ui::CancelError&) {
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

// Marks the picture for deletion and drops a choice not yet saved. No file is touched here.
void frmProductAddEdit::cmdDelExtraLarge_Click()
{
    DeleteExtraLarge = true;
    SaveExtraLarge = false;
    cmdViewExtraLarge->setEnabled(false);
    ProductChanged = true;
}

// The pictures are made by the attachment routine, which reaches this window through the host. The
// range ID and the item's name tell it whose pictures they are.
void frmProductAddEdit::cmdFromExtraLarge_Click()
{
    try {
        EditorImageHost host(*this);
        attachments::MakeImagesFromExtraLarge(host, core::catDb(), categories::CurrentRange().CurrentRangeID,
                                              lblDbName->text().toStdString(), true, false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdFromLarge_Click()
{
    try {
        EditorImageHost host(*this);
        attachments::MakeImagesFromLarge(host, core::catDb(), categories::CurrentRange().CurrentRangeID,
                                         lblDbName->text().toStdString());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// ---------------------------------------------------------------------------
// Movie

void frmProductAddEdit::BrowseMovie()
{
    // With 99 the activation after the file and rename dialogs refreshes nothing, so the item
    // being edited stays in the window.
    entry = 99;
    try {
        const ui::FileResult chosen =
            chooseFile("Movies Files (*.mpg;*.mpeg;*.avi;*.wmv) | *.mpg;*.mpeg;*.avi;*.wmv");
        if (chosen.fullPath.empty())
            return;
        // An unsafe name must be confirmed in the rename dialog; the name
        // typed there is not used, as the save names the movie after the
        // item.
        const std::string& title = chosen.fileTitle;
        // A title of exactly 50 passes and one of 51 asks. The length is counted in bytes, so a
        // letter stored in several bytes counts more than once.
        if (title.size() > 50 || !core::IsValidFileName(title, false)) {
            if (!FrmFileRename::ask(this, title))
                return;
        }
        MovieImageFromBrowse = chosen.fullPath;
        // Set before Open so that they already hold for the movie being opened, which then does
        // not start by itself.
        ActiveMovie1->AllowChangeDisplaySize = false;
        ActiveMovie1->EnableContextMenu = false;
        ActiveMovie1->AutoStart = false;
        ActiveMovie1->Open(QString::fromStdString(chosen.fullPath));
        // Flagged only after Open has returned. An exception from it goes to the handler below
        // with no save requested.
        SaveMovie = true;
        ProductChanged = true;
        cmbKindSelect->setEnabled(false);
    } catch (const ui::CancelError&) {
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmProductAddEdit::ActiveMovie1_OpenStateChange(int NewState)
{
    // The picture size is asked for only in the open state. An empty size leaves the frame's
    // caption as it was; a movie of 640 by 480 gives "640 * 480".
    if (NewState != MoviePlayer::StateOpen)
        return;
    const QSize size = ActiveMovie1->ImageSize();
    if (size.isEmpty())
        return;
    grpMovies->setTitle(QString::number(size.width()) + QStringLiteral(" * ") + QString::number(size.height()));
}

void frmProductAddEdit::ActiveMovie1_Error(int number, const QString& description)
{
    // An error number of 0 shows no message, but the player's settings are put back in either
    // case.
    if (number != 0)
        ui::msgBox("Movie Control error\r\n" + description.toStdString() + "\r\n" + std::to_string(number));
    ActiveMovie1->AllowChangeDisplaySize = false;
    ActiveMovie1->EnableContextMenu = false;
    ActiveMovie1->AutoStart = false;
}

}  // namespace orv::items
