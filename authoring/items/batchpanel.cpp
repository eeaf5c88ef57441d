// The item editor's batch image panel: the drive and directory lists, the
// directory's JPEG files with the orientation chosen for each, the preview
// and the buttons that start, stop and leave the batch import.

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include "authoring/attachments/batchimport.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/errorinfo.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/busypointer.h"
#include "authoring/items/editorimagehost.h"
#include "authoring/items/frmproductaddedit.h"
#include "platform/image/photrimview.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::items {

using core::at;
using core::button;
using core::group;
using core::label;
using core::list;
using core::named;
using core::panel;

namespace {

// Directions on the screen, where y grows downwards.
enum class Direction { Up, Right, Down, Left };

// An arrow from the centre of a 16 by 16 picture to its edge.
void drawArrow(QPainter& p, Direction d, const QColor& colour)
{
    const QPointF centre(8, 8);
    QPointF tip, left, right;
    // The tip lies one pixel inside the picture's edge and the head's base four pixels behind it,
    // four to either side of the shaft: for Up, tip (8,1) and base corners (4,5) and (12,5).
    switch (d) {
    case Direction::Up: tip = {8, 1}; left = {4, 5}; right = {12, 5}; break;
    case Direction::Right: tip = {15, 8}; left = {11, 4}; right = {11, 12}; break;
    case Direction::Down: tip = {8, 15}; left = {12, 11}; right = {4, 11}; break;
    case Direction::Left: tip = {1, 8}; left = {5, 12}; right = {5, 4}; break;
    }
    p.setPen(QPen(colour, 2));
    p.drawLine(centre, tip);
    // The head is filled without an outline, as a pen two wide would blunt the tip and push it
    // past the edge.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPointF head[] = {tip, left, right};
    p.drawPolygon(head, 3);
}

// ImageList1: the image's up direction in green, its right direction in
// yellow, as the picture will lie.
std::array<QIcon, 8> orientationPictures()
{
    using D = Direction;
    // Each pair says where the image's up and right sides end. The first four are plain turns,
    // with right a quarter turn clockwise from up; the last four are mirrored, with right
    // anticlockwise from up. {Right, Down} is thus a quarter turn to the right and {Up, Left} a
    // left-to-right mirror. The order is fixed: ApplyBatchOrientation picks an entry by its
    // position.
    const std::pair<D, D> arrows[8] = {{D::Up, D::Right},  {D::Right, D::Down}, {D::Down, D::Left},
                                       {D::Left, D::Up},   {D::Up, D::Left},    {D::Right, D::Up},
                                       {D::Down, D::Right}, {D::Left, D::Down}};
    std::array<QIcon, 8> icons;
    for (int i = 0; i < 8; ++i) {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // Yellow goes first, so that the green up arrow lies on top where the two shafts meet at
        // the centre.
        drawArrow(p, arrows[i].second, QColor(0xe0, 0xc0, 0x00));
        drawArrow(p, arrows[i].first, QColor(0x00, 0xa0, 0x00));
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        icons[static_cast<std::size_t>(i)] = QIcon(picture);
    }
    return icons;
}

// The orientation code stored with a file's row: a rotation in the bits of 12 plus a mirror in the
// bits of 3. A row without the data reads as 0, which is also what Dir1_Change gives a new row.
int tagOf(const QListWidgetItem& item)
{
    return item.data(frmProductAddEdit::BatchTagRole).toInt();
}


}  // namespace

// ---------------------------------------------------------------------------
// Building

void frmProductAddEdit::buildBatchPanel()
{
    QWidget* b = grpBatch;
    grp0BatchXLargeLocation = at(panel(b, "grp0BatchXLargeLocation"), 60, 240, 6480, 480);
    Label2 = at(label(grp0BatchXLargeLocation, "Label2", "Select Images to Batch"), 60, 90, 2520, 300);
    cmdImport = at(button(grp0BatchXLargeLocation, "cmdImport", "Import",
                          "GO! - batch create new records from selected images"),
                   2640, 60, 1200, 360);
    cmdCancelJpgBatch =
        at(button(grp0BatchXLargeLocation, "cmdCancelJpgBatch", "Stop", "cancel batch"), 3900, 60, 1200, 360);
    cmdExitBatch =
        at(button(grp0BatchXLargeLocation, "cmdExitBatch", "Exit", "back to item panel"), 5160, 60, 1260, 360);

    Drive1 = at(named(new QComboBox(b), "Drive1", "select drive"), 60, 780, 2700, 330);
    Dir1 = at(named(new DirectoryList(b), "Dir1", "select directory"), 60, 1170, 2700, 1560);
    JpgFileListView = at(list(b, "JpgFileListView"), 60, 2790, 2700, 2400);
    JpgFileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    JpgFileListView->setIconSize(QSize(16, 16));
    Label3 = at(label(b, "Label3", "double click file name to view image"), 60, 5220, 2700, 450);
    Label3->setWordWrap(true);

    struct Orientation {
        QPushButton** control;
        const char* name;
        const char* caption;
        const char* tip;
    };
    // The table holds the addresses of the member pointers, so the loop below can create each
    // button and store it in its member.
    const Orientation buttons[] = {
        {&cmdNoRotates, "cmdNoRotates", "0", "no rotation or mirror"},
        {&cmdVmirror, "cmdVmirror", "V", "mirror about horizontal axis during batch"},
        {&cmdHmirror, "cmdHmirror", "H", "mirror about vertical axis during batch"},
        {&cmdRightRotate, "cmdRightRotate", "R", "rotate 90 right during batch"},
        {&cmdLeftRotate, "cmdLeftRotate", "L", "rotate 90 left during batch"},
        {&cmdInvert, "cmdInvert", "I", "rotate 180 during batch"}};
    // Buttons 600 wide at steps of 620 leave gaps of 20. The sixth starts at 2820 + 5 * 620 = 5920
    // and ends at 6520, just inside the preview's right edge at 6540.
    for (int i = 0; i < 6; ++i)
        *buttons[i].control = at(button(b, buttons[i].name, buttons[i].caption, buttons[i].tip), 2820 + i * 620,
                                 780, 600, 360);
    grpJpgImage = at(group(b, "grpJpgImage"), 2820, 1200, 3720, 4020);
    // The error list covers exactly the rectangle of the preview group, so the handlers show one
    // and hide the other.
    lstErrors = at(list(b, "lstErrors", "lists any batch errors"), 2820, 1200, 3720, 4020);
    lstErrors->hide();
    lblImageFile = at(label(b, "lblImageFile", "", "name of image"), 2820, 5250, 3720, 330);

    ImageList1 = orientationPictures();
    // The item's data is the bare letter as a QChar. The findData calls in cmdBatch_Click and
    // Drive1_Change search for that type, so the two must stay alike.
    for (char letter : paths::mappedDrives())
        Drive1->addItem(QString(QChar(letter)) + QLatin1Char(':'), QChar(letter));
    // With no file selected yet there is nothing to turn or import. The selection handlers enable
    // the orientation buttons and Import later.
    for (QPushButton* w : {cmdNoRotates, cmdVmirror, cmdHmirror, cmdRightRotate, cmdLeftRotate, cmdInvert, cmdImport,
                           cmdCancelJpgBatch})
        w->setEnabled(false);
}

// Needs the controls that buildBatchPanel creates, so it has to run after it. Filling the drive
// list there therefore does not reach Drive1_Change.
void frmProductAddEdit::connectBatchPanel()
{
    connect(cmdBatch, &QPushButton::clicked, this, &frmProductAddEdit::cmdBatch_Click);
    connect(Drive1, &QComboBox::currentIndexChanged, this, &frmProductAddEdit::Drive1_Change);
    connect(Dir1, &DirectoryList::changed, this, &frmProductAddEdit::Dir1_Change);
    // The order matters. The first handler sets the orientation buttons by the number of selected
    // rows; the second then loads the chosen row's orientation and has the last word on Import.
    connect(JpgFileListView, &QListWidget::itemSelectionChanged, this, [this] {
        JpgFileListView_ItemClick();
        JpgFileListView_Click();
    });
    connect(JpgFileListView, &QListWidget::itemDoubleClicked, this, &frmProductAddEdit::JpgFileListView_DblClick);
    const std::pair<QPushButton*, OrientationButton> orientation[] = {
        {cmdNoRotates, OrientationButton::NoRotates},    {cmdVmirror, OrientationButton::Vmirror},
        {cmdHmirror, OrientationButton::Hmirror},        {cmdRightRotate, OrientationButton::RightRotate},
        {cmdLeftRotate, OrientationButton::LeftRotate}, {cmdInvert, OrientationButton::Invert}};
    // The button's meaning is copied into the lambda, because the table is a local that is gone by
    // the time of a click.
    for (const auto& [control, which] : orientation)
        connect(control, &QPushButton::clicked, this, [this, which = which] { cmdOrientation_Click(which); });
    connect(cmdImport, &QPushButton::clicked, this, &frmProductAddEdit::cmdImport_Click);
    connect(cmdCancelJpgBatch, &QPushButton::clicked, this, &frmProductAddEdit::cmdCancelJpgBatch_Click);
    connect(cmdExitBatch, &QPushButton::clicked, this, &frmProductAddEdit::cmdExitBatch_Click);
}

// ---------------------------------------------------------------------------
// Opening, drive and directory

void frmProductAddEdit::cmdBatch_Click()
{
    lstErrors->hide();
    grpJpgImage->show();
    if (Dir1->Path().empty()) {
        // The first opening starts in the catalogue's directory.
        const std::string start = core::catalogueDirectory();
        // An unmapped drive gives -1, which leaves the drive list without a selection.
        const int drive = Drive1->findData(QChar(paths::driveLetter(start)));
        {
            // Without the blocker, the new index would run Drive1_Change, which goes to the
            // drive's root and may show a message.
            const QSignalBlocker quiet(Drive1);
            Drive1->setCurrentIndex(drive);
        }
        try {
            // When the directory does not exist, the drive's root is taken instead: "C:\Cat"
            // becomes "C:\".
            Dir1->setPath(paths::isDirectory(start) ? start : start.substr(0, 2) + "\\");
        } catch (const std::exception&) {
            // An unmapped catalogue drive: the author picks a drive.
        }
    }
    try {
        SwitchItemKind(core::catDb(), 99);
    } catch (const std::exception& e) {
        // Errors are reported here because an exception must not leave a slot and pass through
        // Qt's event loop.
        core::reportError(e);
    }
}

// Moves the directory list to the root of the picked drive. On failure the drive list is put back
// to the directory's drive and the preview is left as it was.
void frmProductAddEdit::Drive1_Change()
{
    const int index = Drive1->currentIndex();
    // An index of -1 means no drive is selected.
    if (index < 0)
        return;
    const std::string root = Drive1->itemData(index).toChar().toLatin1() + std::string(":\\");
    try {
        // Thrown into the handler just below, so that a missing drive and a failing setPath are
        // answered in the same way.
        if (!paths::isDirectory(root))
            throw paths::PathError(paths::PathError::Kind::InvalidDrive, "Device unavailable");
        Dir1->setPath(root);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).description);
        // The drive list follows the directory, which keeps its path.
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentIndex(Drive1->findData(QChar(paths::driveLetter(Dir1->Path()))));
        return;
    }
    EditorImageHost host(*this);
    attachments::ClearBatchImage(host);
}

// The directory with a separator at its end, ready for a file name. "C:\" stays as it is;
// "C:\Photos" becomes "C:\Photos/".
std::string frmProductAddEdit::batchDirectory() const
{
    std::string directory = Dir1->Path();
    if (directory.empty() || (directory.back() != '\\' && directory.back() != '/'))
        directory += '/';
    return directory;
}

// Refills the file list for the new directory. Orientations chosen in the previous directory are
// lost, since they live in the rows that are cleared here.
void frmProductAddEdit::Dir1_Change()
{
    EditorImageHost host(*this);
    attachments::ClearBatchImage(host);
    // Blocks the selection handlers while rows go and come, which is why Import is disabled by
    // hand below.
    const QSignalBlocker quiet(JpgFileListView);
    JpgFileListView->clear();
    cmdImport->setEnabled(false);
    std::vector<std::string> files;
    try {
        // If reading fails, the error is reported and the list stays empty.
        files = paths::listDirectory(Dir1->Path(), "*.jpg", paths::Files);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // Positions are counted in 32 bits: a directory of any size is listed.
    std::int32_t position = 0;
    for (const std::string& name : files) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), JpgFileListView);
        // Keys follow the listing order from zero: P0, P1, P2.
        item->setData(BatchKeyRole, QStringLiteral("P%1").arg(position++));
        item->setData(BatchTagRole, 0);
    }
    // No row has the index -1, so a turn chosen now cannot be applied to a picture loaded from the
    // previous directory.
    BatchShownIndex = -1;
}

// ---------------------------------------------------------------------------
// The file list

QListWidgetItem* frmProductAddEdit::batchSelectedItem() const
{
    // In an extended selection the current row can be unselected, for example after a Ctrl+click
    // on it. Then the first of the selected rows stands in; the result is null when there is none.
    QListWidgetItem* current = JpgFileListView->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QListWidgetItem*> selected = JpgFileListView->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Orientation buttons are enabled for exactly one selected row. The count stops at the second, as
// more rows change nothing.
void frmProductAddEdit::JpgFileListView_ItemClick()
{
    int selected = 0;
    for (int i = 0; i < JpgFileListView->count(); ++i) {
        if (!JpgFileListView->item(i)->isSelected())
            continue;
        if (++selected == 1) {
            cmdImport->setEnabled(true);
        } else {
            DisableBatchRotationButtons();
            return;
        }
    }
    if (selected == 1)
        EnableBatchRotationButtons();
    else
        DisableBatchRotationButtons();
}

// Takes over the orientation stored with the selected row, so that the next orientation button
// builds on that file's state and not on that of the file before.
void frmProductAddEdit::JpgFileListView_Click()
{
    cmdImport->setEnabled(false);
    // Nothing selected (an empty list among others): nothing to read.
    const QListWidgetItem* item = batchSelectedItem();
    if (!item) {
        DisableBatchRotationButtons();
        return;
    }
    // The masks split the code: 9 gives rotation 8 and mirror 1. A plain quarter turn to the right
    // is 8, with mirror 0.
    BatchRotation = static_cast<std::int16_t>(tagOf(*item) & 12);
    BatchMirror = static_cast<std::int16_t>(tagOf(*item) & 3);
    cmdImport->setEnabled(true);
}

void frmProductAddEdit::JpgFileListView_DblClick()
{
    QListWidgetItem* item = batchSelectedItem();
    if (!item)
        return;
    grpJpgImage->show();
    lstErrors->hide();
    const std::string path = batchDirectory() + item->text().toStdString();
    // Any result but 0 is a failed load. The emptied label then tells ApplyBatchOrientation that
    // there is no preview to turn, whatever BatchShownIndex still holds.
    if (Photrim1->LoadFromJpg(path) != 0) {
        lblImageFile->clear();
        return;
    }
    BatchShownIndex = JpgFileListView->row(item);
    // The numbers are filled in before the name is joined on, so a "%1" within a file name stays
    // untouched. The label reads like "lamp.jpg 4000 * 3000".
    lblImageFile->setText(item->text() + QStringLiteral(" %1 * %2").arg(Photrim1->GetOrigX()).arg(Photrim1->GetOrigY()));
    BatchRotation = static_cast<std::int16_t>(tagOf(*item) & 12);
    BatchMirror = static_cast<std::int16_t>(tagOf(*item) & 3);
    // Shows the fresh preview in the orientation already chosen for the file; the row gets back
    // the code it had.
    ApplyBatchOrientation();
}

void frmProductAddEdit::EnableBatchRotationButtons()
{
    for (QPushButton* b : {cmdNoRotates, cmdVmirror, cmdHmirror, cmdRightRotate, cmdLeftRotate, cmdInvert})
        b->setEnabled(true);
}

void frmProductAddEdit::DisableBatchRotationButtons()
{
    for (QPushButton* b : {cmdNoRotates, cmdVmirror, cmdHmirror, cmdRightRotate, cmdLeftRotate, cmdInvert})
        b->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Orientation

void frmProductAddEdit::cmdOrientation_Click(OrientationButton button)
{
    // Rotation and mirror use separate bits, so their sum is the whole code and the masks below
    // take it apart again without loss.
    const int code = nextOrientation(BatchRotation + BatchMirror, button);
    BatchRotation = static_cast<std::int16_t>(code & 12);
    BatchMirror = static_cast<std::int16_t>(code & 3);
    ApplyBatchOrientation();
}

// Carries BatchRotation and BatchMirror to the selected row, its icon and, if that row's file is
// the one on view, the preview.
void frmProductAddEdit::ApplyBatchOrientation()
{
    const BusyPointer busy;
    QListWidgetItem* item = batchSelectedItem();
    if (!item)
        return;
    const int code = BatchRotation + BatchMirror;
    // The selection can move on while an earlier file is still shown; that picture must not turn
    // with another file's choice.
    if (!lblImageFile->text().isEmpty() && JpgFileListView->row(item) == BatchShownIndex)
        Photrim1->SetRotation(code);
    // The import takes each file's orientation from this tag; the icon is just for the author to
    // see.
    item->setData(BatchTagRole, code);
    // Pictures count from 1, so 1 to 8 map to entries 0 to 7. Zero removes the icon and a negative
    // result leaves the present one.
    const int picture = orientationPicture(code);
    if (picture == 0)
        item->setIcon(QIcon());
    else if (picture > 0)
        item->setIcon(ImageList1[static_cast<std::size_t>(picture - 1)]);
}

// ---------------------------------------------------------------------------
// Import, cancel, leave

void frmProductAddEdit::cmdImport_Click()
{
    if (cmbKindSelect->currentIndex() < 0) {
        ui::msgBox("Select an item type First", ui::mb::Critical, "Batch Import");
        cmbKindSelect->showPopup();
        return;
    }
    // The batch panel itself is not in this list, so its own buttons are not locked by it during
    // the run.
    const std::initializer_list<QWidget*> locked = {
        cmbKindSelect, grpImageAddCopyBatch, grpAddDelEditHelpExit, grpHelpAbaout, grpDateCopyright,
        grpPriceInfo,  grpDownLoads,         grpNotes};
    for (QWidget* w : locked)
        w->setEnabled(false);
    dao::Database& db = core::catDb();
    {
        EditorImageHost host(*this);
        attachments::BatchImportImages(host, db, Dir1->Path());
    }
    for (QWidget* w : locked)
        w->setEnabled(true);
    InBatcImport = false;
    cmbKindSelect->setEnabled(true);
    // After a stop or an error the panel stays open with the error list in the preview's place. A
    // run without either goes on below to end the edit and set up the editor afresh.
    if (JpgBatchCancel || lstErrors->count() > 0) {
        grpJpgImage->hide();
        lstErrors->show();
        // The saves of the run leave the item list to be refilled here.
        try {
            // SelSkip is set just for the refill and cleared after the catch block, so a failed
            // refill does not leave it set.
            SelSkip = true;
            FillCategoryItemList(db, *lstProductID, categories::CurrentRange().CurrentRangeID);
        } catch (const std::exception& e) {
            core::reportError(e);
        }
        SelSkip = false;
        return;
    }
    try {
        EndItemEdit(db);
        entry = 0;
        SetUpItemEditor(db);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Only sets flags and returns. cmdImport_Click looks at JpgBatchCancel once the run is over, and
// then keeps the panel open.
void frmProductAddEdit::cmdCancelJpgBatch_Click()
{
    JpgBatchCancel = true;
    KeyPreview = false;
}

// Leaves the panel without importing: it is hidden first, then the editor is set up again with
// entry at 0, as after a completed import.
void frmProductAddEdit::cmdExitBatch_Click()
{
    grpBatch->hide();
    entry = 0;
    try {
        SetUpItemEditor(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

}  // namespace orv::items
