/*
 * Lets the author change the catalogue title, register another database file, keep drive-letter
 * maps and a blank-database path, and remove orphan rows. The title, map and blank-database panels
 * share one pattern: a change calls startEdit, which enables the panel's update and cancel
 * buttons; update stores, cancel reloads, and both finish in endEdit. An enabled update button is
 * therefore the mark of a pending edit, and PendingEditsAnswered reads it before the window is
 * left or the database is switched. Registering a database writes its location, runs StartUp and
 * loads the main window again. Form_Activate refills the boxes from shared state whenever the
 * program shows the window.
 */
#include "authoring/core/frmsystemutils.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/databasebrowse.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/databaseprobe.h"
#include "authoring/core/drivemapsettings.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmrenamecatloguedir.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/masterlist.h"
#include "authoring/core/mastersearches.h"
#include "authoring/core/startup.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/windowkit.h"
#include "authoring/schema/owners.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {

// Red is the lowest byte in this order, so 0x0000FF is pure red; read as RGB it would be blue.
constexpr std::int32_t Red = 0x0000FF;               // &HBBGGRR
// The top bit marks a system colour, with 0x0F as its index, and makes the stored signed value
// negative.
constexpr std::int32_t ButtonFace = 0x8000000F;      // the system's button-face colour
constexpr int TitleMaxLength = 50;
constexpr std::int32_t SystemHelpContext = 600000000;
constexpr std::int32_t DriveMapHelpContext = 600000050;
// The title that stands for none given; ShowCatalogueTitle compares with it and shows an empty box
// in its place.
constexpr const char* NotSetUp = "Not Set Up";


// A QToolButton takes the focus by Tab alone unless told otherwise. The policy set here is what
// makes a click on such a button send the title box the FocusOut that eventFilter waits for.
QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(tip);
    // A click takes the focus, so the box being edited loses it (and is
    // checked) before the button acts.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption, const QString& tip = {})
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QLineEdit* centredBox(QWidget* parent, const char* name, const QString& tip)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(tip);
    return box;
}

// A label normally lets its parent show through, so the palette colour would not be seen without
// the auto-fill.
void setBackColour(QLabel& label, std::int32_t bgr)
{
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(bgr));
    label.setPalette(palette);
}

// Names a control as an array element: "txtLocal" with index 3 gives "txtLocal(3)".
QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A failed settings write is reported; the handler goes on.
void reportSettingsFailure(const std::exception& e)
{
    ui::msgBox(e.what());
}

}  // namespace

// Creates the controls, connects them to the handlers, installs the event filter on the children
// and hides the panels that are not offered. The boxes are still empty afterwards; Form_Activate
// fills them when the window is shown.
FrmSystemUtils::FrmSystemUtils(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("frmSystemUtils");
    setWindowTitle(QStringLiteral("System Settings"));
    // An accepted close deletes the object, while hide(), which leaveToMainWindow uses, keeps it
    // for the next showing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSizeTwips(*this, 4695, 10050);

    // ---- header panel: back at the left, help at the right
    grpSystemHelpExit = new QLabel(QStringLiteral("System Settings"), this);
    grpSystemHelpExit->setObjectName("grpSystemHelpExit");
    grpSystemHelpExit->setAlignment(Qt::AlignCenter);
    grpSystemHelpExit->setFrameShape(QFrame::Panel);
    grpSystemHelpExit->setFrameShadow(QFrame::Raised);
    grpSystemHelpExit->setMinimumHeight(ui::windowPixels(600));
    QFont headerFont = grpSystemHelpExit->font();
    headerFont.setBold(true);
    grpSystemHelpExit->setFont(headerFont);
    cmdReturnToRangeSelect = pictureButton(grpSystemHelpExit, "cmdReturnToRangeSelect", QStyle::SP_ArrowBack,
                                           QStringLiteral("return to categories panel"));
    cmdSystemHelp = pictureButton(grpSystemHelpExit, "cmdSystemHelp", QStyle::SP_DialogHelpButton,
                                  QStringLiteral("help on this panel"));
    // The layout sits on the label itself, so the two buttons lie over its centred caption, pushed
    // to the ends by the stretch.
    auto* headerRow = new QHBoxLayout(grpSystemHelpExit);
    headerRow->setContentsMargins(4, 4, 4, 4);
    headerRow->addWidget(cmdReturnToRangeSelect);
    headerRow->addStretch(1);
    headerRow->addWidget(cmdSystemHelp);

    // ---- catalogue title
    lblOrgTitle = new QLabel(QStringLiteral("Catalogue Title"), this);
    lblOrgTitle->setObjectName("lblOrgTitle");
    lblOrgTitle->setAlignment(Qt::AlignCenter);
    txtManuTitle = centredBox(this, "txtManuTitle", QStringLiteral("type to change"));
    CmdUpDateTitle = pictureButton(this, "CmdUpDateTitle", QStyle::SP_DialogApplyButton,
                                   QStringLiteral("update organisation and database location details"));
    cmdCancelTitle =
        pictureButton(this, "cmdCancelTitle", QStyle::SP_DialogCancelButton, QStringLiteral("cancel changes"));
    cmdDeleteCatalogue = captionButton(this, "cmdDeleteCatalogue", QStringLiteral("Delete this Catalogue"));
    auto* titleButtons = new QHBoxLayout;
    titleButtons->addWidget(cmdDeleteCatalogue);
    titleButtons->addStretch(1);
    titleButtons->addWidget(CmdUpDateTitle);
    titleButtons->addWidget(cmdCancelTitle);

    // ---- database location
    lblDbName = new QLabel(QStringLiteral("Path to and name of database file (.mdb)"), this);
    lblDbName->setObjectName("lblDbName");
    lblDbName->setAlignment(Qt::AlignCenter);
    lblDbName->setWordWrap(true);
    lblDbName->setMinimumHeight(ui::windowPixels(495));
    txtDbPathAndName = centredBox(this, "txtDbPathAndName",
                                  QStringLiteral("displays the registered location and name for the catalogue database"));
    // Read-only, so the path that cmdUpdateRegistry_Click takes from this box was put there by
    // code and not typed.
    txtDbPathAndName->setReadOnly(true);
    cmdBrowseDatabase = captionButton(this, "cmdBrowseDatabase", QStringLiteral("Browse for Database"),
                                      QStringLiteral("browse to database location"));
    cmdUpdateRegistry = pictureButton(this, "cmdUpdateRegistry", QStyle::SP_DialogApplyButton,
                                      QStringLiteral("update organisation and database location details"));
    cmdEmailSetUp = captionButton(this, "cmdEmailSetUp", QStringLiteral("Email Setup"));
    cmdRemoveOrphanRows =
        captionButton(this, "cmdRemoveOrphanRows", QStringLiteral("Remove Orphan Rows"),
                      QStringLiteral("delete the rows left under a category, item or company that is gone"));
    auto* locationButtons = new QHBoxLayout;
    locationButtons->addWidget(cmdBrowseDatabase);
    locationButtons->addStretch(1);
    locationButtons->addWidget(cmdUpdateRegistry);

    // ---- drive-letter maps: two column pairs of 13 rows, the buttons between
    grpDriveMap = new QGroupBox(QStringLiteral("Drive Mappings"), this);
    grpDriveMap->setObjectName("grpDriveMap");
    auto* mapGrid = new QGridLayout(grpDriveMap);
    mapGrid->setVerticalSpacing(1);
    for (int pair = 0; pair < 2; ++pair) {
        // Pair 0 uses grid columns 0 and 1, pair 1 uses 3 and 4; column 2 stays free for the
        // buttons.
        const int column = pair * 3;
        auto* serverHead = new QLabel(QStringLiteral("Server View"), grpDriveMap);
        auto* localHead = new QLabel(QStringLiteral("Local View"), grpDriveMap);
        mapGrid->addWidget(serverHead, 0, column);
        mapGrid->addWidget(localHead, 0, column + 1);
    }
    for (int k = 0; k < DriveLetterCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        lblMast[i] = new QLabel(grpDriveMap);
        lblMast[i]->setObjectName(indexed("lblMast", k));
        lblMast[i]->setFrameShape(QFrame::Box);
        lblMast[i]->setAlignment(Qt::AlignCenter);
        lblMast[i]->setToolTip(QStringLiteral("the directory the server is holding the catalog"));
        txtLocal[i] = new QLineEdit(grpDriveMap);
        txtLocal[i]->setObjectName(indexed("txtLocal", k));
        txtLocal[i]->setAlignment(Qt::AlignCenter);
        txtLocal[i]->setFixedWidth(ui::windowPixels(375));
        txtLocal[i]->setToolTip(QStringLiteral("local computers network drive letter for server drive"));
        const int column = k < 13 ? 0 : 3;
        // Row 0 holds the headings. With k = 12 the boxes land in column 0, row 13, and with k =
        // 13 in column 3, row 1. A k of 26 would fall on the cells of 13 again, so the grid holds
        // 26 letters at most.
        const int row = 1 + k % 13;
        mapGrid->addWidget(lblMast[i], row, column);
        mapGrid->addWidget(txtLocal[i], row, column + 1);
    }
    cmdCancelDriveMappings = pictureButton(grpDriveMap, "cmdCancelDriveMappings", QStyle::SP_DialogCancelButton,
                                           QStringLiteral("cancel changes"));
    cmdDrvMapHelp = pictureButton(grpDriveMap, "cmdDrvMapHelp", QStyle::SP_DialogHelpButton, {});
    cmdUpdateDriveMappings = pictureButton(grpDriveMap, "cmdUpdateDriveMappings", QStyle::SP_DialogApplyButton,
                                           QStringLiteral("update drive mapping"));
    mapGrid->addWidget(cmdCancelDriveMappings, 4, 2);
    mapGrid->addWidget(cmdDrvMapHelp, 7, 2);
    mapGrid->addWidget(cmdUpdateDriveMappings, 10, 2);

    // ---- blank database
    grpBlankDatabase = new QGroupBox(QStringLiteral("  Use this Standard Blank Database for a New Catalogue"), this);
    grpBlankDatabase->setObjectName("grpBlankDatabase");
    txtBlankDatabase = new QLineEdit(grpBlankDatabase);
    txtBlankDatabase->setObjectName("txtBlankDatabase");
    cmdBrowseBlank = captionButton(grpBlankDatabase, "cmdBrowseBlank", QStringLiteral("Browse "));
    cmdBlankUpdate =
        pictureButton(grpBlankDatabase, "cmdBlankUpdate", QStyle::SP_DialogApplyButton, QStringLiteral("Update"));
    cmdCancelBlank = pictureButton(grpBlankDatabase, "cmdCancelBlank", QStyle::SP_DialogCancelButton,
                                   QStringLiteral("cancel changes"));
    auto* blankButtons = new QHBoxLayout;
    blankButtons->addWidget(cmdBrowseBlank);
    blankButtons->addStretch(1);
    blankButtons->addWidget(cmdBlankUpdate);
    blankButtons->addWidget(cmdCancelBlank);
    auto* blankColumn = new QVBoxLayout(grpBlankDatabase);
    blankColumn->addWidget(txtBlankDatabase);
    blankColumn->addLayout(blankButtons);

    // The calls below give the order on the screen from top to bottom. Hidden panels take up no
    // room in a layout, and the stretch at the end takes the height they leave.
    auto* column = new QVBoxLayout(this);
    column->addWidget(grpSystemHelpExit);
    column->addWidget(lblOrgTitle);
    column->addWidget(txtManuTitle);
    column->addLayout(titleButtons);
    column->addSpacing(ui::windowPixels(240));
    column->addWidget(lblDbName);
    column->addWidget(txtDbPathAndName);
    column->addLayout(locationButtons);
    column->addWidget(cmdEmailSetUp, 0, Qt::AlignHCenter);
    column->addWidget(cmdRemoveOrphanRows, 0, Qt::AlignHCenter);
    column->addWidget(grpDriveMap);
    column->addWidget(grpBlankDatabase);
    column->addStretch(1);

    connect(cmdReturnToRangeSelect, &QToolButton::clicked, this, &FrmSystemUtils::cmdReturnToRangeSelect_Click);
    connect(cmdSystemHelp, &QToolButton::clicked, this, &FrmSystemUtils::cmdSystemHelp_Click);
    connect(txtManuTitle, &QLineEdit::textChanged, this, &FrmSystemUtils::txtManuTitle_Change);
    connect(CmdUpDateTitle, &QToolButton::clicked, this, &FrmSystemUtils::CmdUpDateTitle_Click);
    connect(cmdCancelTitle, &QToolButton::clicked, this, &FrmSystemUtils::cmdCancelTitle_Click);
    connect(cmdDeleteCatalogue, &QPushButton::clicked, this, &FrmSystemUtils::cmdDeleteCatalogue_Click);
    connect(cmdBrowseDatabase, &QPushButton::clicked, this, &FrmSystemUtils::cmdBrowseDatabase_Click);
    connect(cmdUpdateRegistry, &QToolButton::clicked, this, &FrmSystemUtils::cmdUpdateRegistry_Click);
    connect(cmdEmailSetUp, &QPushButton::clicked, this, &FrmSystemUtils::cmdEmailSetUp_Click);
    connect(cmdRemoveOrphanRows, &QPushButton::clicked, this, &FrmSystemUtils::cmdRemoveOrphanRows_Click);
    connect(cmdCancelDriveMappings, &QToolButton::clicked, this, &FrmSystemUtils::cmdCancelDriveMappings_Click);
    connect(cmdDrvMapHelp, &QToolButton::clicked, this, &FrmSystemUtils::cmdDrvMapHelp_Click);
    connect(cmdUpdateDriveMappings, &QToolButton::clicked, this, &FrmSystemUtils::cmdUpdateDriveMappings_Click);
    connect(cmdBrowseBlank, &QPushButton::clicked, this, &FrmSystemUtils::cmdBrowseBlank_Click);
    connect(cmdBlankUpdate, &QToolButton::clicked, this, &FrmSystemUtils::cmdBlankUpdate_Click);
    connect(cmdCancelBlank, &QToolButton::clicked, this, &FrmSystemUtils::cmdCancelBlank_Click);

    // Key preview and the drive boxes' key presses, the focus leaving the
    // title box.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Load: the blank-database and drive-letter panels, the removal and the
    // e-mail set-up are not offered on the screen.
    grpBlankDatabase->hide();
    grpDriveMap->hide();
    cmdDeleteCatalogue->hide();
    cmdEmailSetUp->hide();
    lblOrgTitle->show();
}

// Uses the caption above the path box for the message. Form_Activate does not touch this label, so
// text and colour outlast a hide and show; cmdUpdateRegistry_Click sets both back once a database
// has started.
void FrmSystemUtils::ShowDbNameFailure(const std::string& text)
{
    setBackColour(*lblDbName, Red);
    lblDbName->setText(qs(text));
}

// ---------------------------------------------------------------------------
// Showing, activation, leaving

void FrmSystemUtils::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Refilling the boxes then would wipe out an edit in progress.
    if (event->spontaneous())
        return;
    centreOnScreen(*this);
    Form_Activate();
}

// Reloads every panel and marks it idle. An edit still open is dropped without a question, so
// whoever leads back to this window has to settle pending edits beforehand. The buttons are
// disabled after the filling because a changed title text starts an edit of its own.
void FrmSystemUtils::Form_Activate()
{
    txtDbPathAndName->setText(qs(registeredDatabaseText(appState().RegPaths)));
    ShowCatalogueTitle();
    txtBlankDatabase->setText(qs(appState().RegPaths.RegBlankDb));
    ShowDriveMaps(*this);
    for (QToolButton* b : {CmdUpDateTitle, cmdCancelTitle, cmdUpdateRegistry, cmdUpdateDriveMappings,
                           cmdCancelDriveMappings, cmdBlankUpdate, cmdCancelBlank})
        b->setEnabled(false);
    // Every panel is idle after a showing, the title's own refresh included.
    KeyPreview = false;
}

// Shows the shared title in the box and the window caption. For the "Not Set Up" title the box is
// emptied and the caption stays as it was. When the box's text changes by this, the title panel is
// left in its editing state, which the caller must end.
void FrmSystemUtils::ShowCatalogueTitle()
{
    const std::string& title = globals().CatTitle;
    if (title != NotSetUp) {
        txtManuTitle->setText(qs(title));
        setWindowTitle(qs(title));
    } else {
        txtManuTitle->clear();
    }
    cmdDeleteCatalogue->hide();
}

// Hides instead of closing, so closeEvent with its question does not run and the window is not
// deleted. Nothing is asked here about pending edits.
void FrmSystemUtils::leaveToMainWindow()
{
    hide();
    MainWindow().ShowWindow();
}

void FrmSystemUtils::cmdReturnToRangeSelect_Click()
{
    if (PendingEditsAnswered())
        leaveToMainWindow();
}

// Gives CheckSaveAll one entry for each panel: a heading, a test whether an edit is open, a step
// that stores it and tells whether that worked, and a step that drops it. On false the callers
// stay where they are. A database path chosen but not yet registered is not among the entries.
bool FrmSystemUtils::PendingEditsAnswered()
{
    // Each edit is stored through its own Update, which leaves it open when
    // it refused or failed.
    return CheckSaveAll({
        {"Set up Catalogue Title", [this] { return CmdUpDateTitle->isEnabled(); },
         [this] {
             // The handler returns nothing, so the result is read from its button. On success
             // endEdit has disabled it; an empty title or a failed write returns before endEdit,
             // the button stays enabled and the entry answers false.
             CmdUpDateTitle_Click();
             return !CmdUpDateTitle->isEnabled();
         },
         [this] { cmdCancelTitle_Click(); }},
        {"Drive Map Edit", [this] { return cmdUpdateDriveMappings->isEnabled(); },
         [this] {
             cmdUpdateDriveMappings_Click();
             return !cmdUpdateDriveMappings->isEnabled();
         },
         [this] { cmdCancelDriveMappings_Click(); }},
        {"Blank Database Edit", [this] { return cmdBlankUpdate->isEnabled(); },
         [this] {
             cmdBlankUpdate_Click();
             return !cmdBlankUpdate->isEnabled();
         },
         [this] { cmdCancelBlank_Click(); }},
    });
}

void FrmSystemUtils::closeEvent(QCloseEvent* event)
{
    // The author leaving System Settings by its close box goes back to the
    // main window; with no database open its loading ends the program. A
    // close by the program itself (at its end) leads nowhere.
    if (!globals().ProgramEnding && !PendingEditsAnswered()) {
        // Ignoring the event keeps the window open with its edits. Accepting it would let Qt close
        // the window and, by WA_DeleteOnClose, delete it.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (!globals().ProgramEnding)
        MainWindow().ShowWindow();
}

void FrmSystemUtils::cmdSystemHelp_Click()
{
    ShowHelpTopic(SystemHelpContext);
}

void FrmSystemUtils::cmdDrvMapHelp_Click()
{
    ShowHelpTopic(DriveMapHelpContext);
}

// ---------------------------------------------------------------------------
// The editing pattern and the keys

void FrmSystemUtils::startEdit(Panel panel)
{
    switch (panel) {
    case TitlePanel:
        CmdUpDateTitle->setEnabled(true);
        cmdCancelTitle->setEnabled(true);
        break;
    case DriveMapPanel:
        cmdUpdateDriveMappings->setEnabled(true);
        cmdCancelDriveMappings->setEnabled(true);
        break;
    case BlankDatabasePanel:
        cmdBlankUpdate->setEnabled(true);
        cmdCancelBlank->setEnabled(true);
        break;
    }
    // One panel at a time is the target of Escape, the one edited last. Buttons that an earlier
    // edit enabled in another panel stay enabled, so that edit still counts as pending.
    EditPanel = panel;
    KeyPreview = true;
}

// Disabling the update button is what takes the edit off the pending list. KeyPreview is shared by
// the panels, so after this Escape cancels nothing until the next startEdit.
void FrmSystemUtils::endEdit(QToolButton* update, QToolButton* cancel)
{
    update->setEnabled(false);
    cancel->setEnabled(false);
    KeyPreview = false;
}

bool FrmSystemUtils::Form_KeyPress(int KeyAscii)
{
    // 27 is the character code of Escape. For other keys the false answer lets the key go on to
    // the control it was meant for.
    if (KeyAscii != 27)
        return false;
    switch (EditPanel) {
    case TitlePanel:
        cmdCancelTitle_Click();
        break;
    case DriveMapPanel:
        cmdCancelDriveMappings_Click();
        break;
    // The blank-database panel has no case of its own and is cancelled here.
    default:
        cmdCancelBlank_Click();
        break;
    }
    return true;
}

// Serves both keyPressEvent and eventFilter; true means the key is used up. Escape during an edit
// is tested first, so it cancels the edit even when a drive box has the focus. Any other key meant
// for a drive box goes to txtLocal_KeyPress with the box's index.
bool FrmSystemUtils::keyPress(QObject* target, QKeyEvent* event)
{
    if (KeyPreview && event->key() == Qt::Key_Escape)
        return Form_KeyPress(27);
    for (int k = 0; k < DriveLetterCount; ++k) {
        if (target == txtLocal[static_cast<std::size_t>(k)])
            return txtLocal_KeyPress(k, event->text());
    }
    return false;
}

// Reached by keys sent to the window itself and by those a child widget ignored, which Qt hands up
// to the parent.
void FrmSystemUtils::keyPressEvent(QKeyEvent* event)
{
    if (keyPress(this, event))
        return;
    QWidget::keyPressEvent(event);
}

// Sees the events of the child widgets before they do. Returning true for a used key keeps it from
// the child; otherwise a letter typed in a drive box would be set by txtLocal_KeyPress and then
// inserted a second time by the box. The focus event is only noted and still reaches the title
// box.
bool FrmSystemUtils::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (keyPress(watched, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == txtManuTitle && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box, not the window losing the focus to another
        // program or to one of our own boxes.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            titleCheckPending_ = true;
            // The zero timer runs the check from the event loop, after the focus change is
            // complete. The timer and CmdUpDateTitle_Click can come in either order: the first one
            // to run the check clears the flag, and the other then skips it. With this window as
            // its context, the timer call is dropped if the window is deleted.
            QTimer::singleShot(0, this, [this] {
                if (titleCheckPending_)
                    txtManuTitle_LostFocus();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Catalogue title

void FrmSystemUtils::txtManuTitle_Change()
{
    // Runs for text set by code as well as for typing, so code that fills the title box has to end
    // the edit afterwards.
    startEdit(TitlePanel);
}

bool FrmSystemUtils::txtManuTitle_LostFocus()
{
    // Cleared before the check, so a timer that fires while the check is still running finds
    // nothing left to do.
    titleCheckPending_ = false;
    return CheckTextLength(*txtManuTitle, TitleMaxLength);
}

void FrmSystemUtils::CmdUpDateTitle_Click()
{
    // The check of the box the focus has just left comes first.
    if (titleCheckPending_ && !txtManuTitle_LostFocus())
        return;
    // The title is stored through the main window, so both a loaded window and an open database
    // are needed. Every early return in this handler leaves the buttons enabled and the typed text
    // in place, which PendingEditsAnswered takes as not stored.
    MainWindowLink* main = LoadedMainWindow();
    if (!main || !main->DbOpen()) {
        ui::msgBox("Find the database first", ui::mb::Critical, "Set up Catalogue Title");
        return;
    }
    const std::string title = txtManuTitle->text().toStdString();
    if (title.empty()) {
        ui::msgBox("Catalogue Name Required");
        txtManuTitle->setFocus();
        return;
    }
    try {
        main->SetUpCatlogueTitle(title);
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    // The caption comes from the shared title, the same source ShowCatalogueTitle uses, and not
    // from the box.
    setWindowTitle(qs(globals().CatTitle));
    endEdit(CmdUpDateTitle, cmdCancelTitle);
}

void FrmSystemUtils::cmdCancelTitle_Click()
{
    // Has to come before endEdit: putting the old text back fires txtManuTitle_Change, which would
    // enable the two buttons again.
    ShowCatalogueTitle();
    endEdit(CmdUpDateTitle, cmdCancelTitle);
}

// ---------------------------------------------------------------------------
// Database location

void FrmSystemUtils::cmdBrowseDatabase_Click()
{
    BrowseForDatabase(*this);
}

// Registers the path in the box and starts the program again on it. Pending edits are settled
// first, then a directory name that fails the check brings up the rename prompt, the old location
// is kept aside, the new one is written and StartUp runs. A refusal puts the old location back; a
// failed or ending start-up stops here; otherwise the main window is loaded again and shown.
void FrmSystemUtils::cmdUpdateRegistry_Click()
{
    const std::string chosen = txtDbPathAndName->text().toStdString();
    if (chosen.empty()) {
        ui::msgBox("Browse for the database");
        return;
    }
    // The main window is loaded again on the database registered, and this
    // window shows it afresh: what is typed in either is asked about first,
    // while it can still be stored in the catalogue it was typed for.
    if (!PendingEditsAnswered())
        return;
    if (MainWindowLink* main = LoadedMainWindow(); main != nullptr && !main->PendingEditsAnswered())
        return;
    const DatabaseLocation location = splitDatabasePath(chosen);
    if (!location.directory.empty()) {
        // The drive part comes without a colon, so drive "D" and directory "Cats" give "D:\Cats".
        // A file in the root of a drive has no directory part and skips the check.
        const std::string directory = location.drive + ":\\" + location.directory;
        if (!IsValidDirName(directory)) {
            FrmRenameCatlogueDir& prompt = Form<FrmRenameCatlogueDir>();
            prompt.OldPath = directory;
            prompt.ShowModal(this);
        }
    }
    // The location registered before, put back when the new one is refused.
    const std::string previous[] = {settings::valueOr(settings::DataEntryKey, "dbDrive", ""),
                                    settings::valueOr(settings::DataEntryKey, "dbPath", ""),
                                    settings::valueOr(settings::DataEntryKey, "dbName", "")};
    try {
        writeDatabaseLocation(location);
    } catch (const std::exception& e) {
        reportSettingsFailure(e);
    }
    // Off while the new location is tried; the refused branch below enables it again, since there
    // the same choice can be repeated.
    cmdUpdateRegistry->setEnabled(false);

    StartUpOutcome outcome = StartUpOutcome::Failed;
    try {
        outcome = StartUp();
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    if (outcome == StartUpOutcome::Refused) {
        // Another program holds the database for its sole use: the author
        // stays here on the catalogue in use, registered as before, and may
        // try again.
        try {
            writeDatabaseLocation({previous[0], previous[1], previous[2]});
        } catch (const std::exception& e) {
            reportSettingsFailure(e);
        }
        // Follows the write above, so the settings in memory are filled from the location put back
        // and not from the refused one.
        ReadRegistrySettings(settings::DataEntryKey);
        cmdUpdateRegistry->setEnabled(true);
        return;
    }
    Globals& g = globals();
    // A start-up that failed has shown this window with the reason; the
    // author stays here to choose again.
    if (g.ProgramEnding || g.NoDatabase)
        return;
    // Takes away the red and the message that ShowDbNameFailure may have left from an earlier
    // attempt.
    setBackColour(*lblDbName, ButtonFace);
    lblDbName->setText(QStringLiteral("Database Name"));
    try {
        MainWindow().Form_Load();
    } catch (const std::exception& e) {
        reportError(e);
    }
    // Tested again because the flag may have changed during Form_Load, and a program that is
    // ending must not bring up its main window. An exception from Form_Load alone is reported and
    // the main window is still shown.
    if (g.ProgramEnding)
        return;
    leaveToMainWindow();
}

// ---------------------------------------------------------------------------
// Blank database

void FrmSystemUtils::cmdBrowseBlank_Click()
{
    try {
        ui::FileRequest request;
        request.filter = "Database Files (*.mdb)|*.mdb";
        const ui::FileResult chosen = ui::openFileDialog(request);
        if (chosen.fullPath.empty())
            return;
        dao::Database db = dao::Database::open(chosen.fullPath, false, false, dao::defaultConnect());
        // Only a catalogue database without categories passes. The other two answers return before
        // the box or the editing state is changed.
        switch (probeBlankDatabase(db)) {
        case BlankDatabaseType::NotCatalogue:
            ui::msgBox("NOT CORRECT DATABASE TYPE");
            return;
        case BlankDatabaseType::HasCategories:
            ui::msgBox("Not an empty database");
            return;
        case BlankDatabaseType::Empty:
            break;
        }
        txtBlankDatabase->setText(qs(chosen.fullPath));
        // This box has no change handler as the title box has, so the edit is started explicitly.
        startEdit(BlankDatabasePanel);
    } catch (const ui::CancelError&) {
        // Caught ahead of the general handler, so giving up the file dialog passes without a
        // message.
        return;
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).descriptionFirst());
    }
}

void FrmSystemUtils::cmdBlankUpdate_Click()
{
    const std::string blank = txtBlankDatabase->text().toStdString();
    try {
        settings::setValue(settings::DataEntryKey, "BlankDb", blank);
    } catch (const std::exception& e) {
        // Nothing stored: the edit stays open, the setting in memory as it was.
        reportSettingsFailure(e);
        return;
    }
    // Changed only once the setting is stored, because cmdCancelBlank_Click and Form_Activate show
    // this copy as the stored value.
    appState().RegPaths.RegBlankDb = blank;
    endEdit(cmdBlankUpdate, cmdCancelBlank);
}

void FrmSystemUtils::cmdCancelBlank_Click()
{
    txtBlankDatabase->setText(qs(appState().RegPaths.RegBlankDb));
    endEdit(cmdBlankUpdate, cmdCancelBlank);
}

// ---------------------------------------------------------------------------
// Drive-letter maps

bool FrmSystemUtils::txtLocal_KeyPress(int Index, const QString& typed)
{
    // Keys that carry no text, such as the arrows, and Escape are left to their normal handling
    // and start no edit.
    if (typed.isEmpty() || typed == QStringLiteral("\x1b"))
        return false;
    QLineEdit* box = txtLocal[static_cast<std::size_t>(Index)];
    // Each key replaces the content instead of adding to it: typing k gives "K", and m after that
    // gives "M". Backspace carries an unprintable character, so it leaves the box empty, which
    // counts as an edit too.
    box->clear();
    if (typed.front().isPrint())
        box->setText(typed.toUpper());
    startEdit(DriveMapPanel);
    return true;
}

void FrmSystemUtils::cmdUpdateDriveMappings_Click()
{
    try {
        SaveDriveMaps(*this, settings::DataEntryKey);
    } catch (const std::exception& e) {
        // The edit stays open with what was typed.
        reportSettingsFailure(e);
        return;
    }
    endEdit(cmdUpdateDriveMappings, cmdCancelDriveMappings);
}

void FrmSystemUtils::cmdCancelDriveMappings_Click()
{
    // Setting these boxes from code starts no edit, since a drive edit begins with a key press;
    // the order against endEdit is therefore free here, unlike in cmdCancelTitle_Click.
    ShowDriveMaps(*this);
    endEdit(cmdUpdateDriveMappings, cmdCancelDriveMappings);
}

// ---------------------------------------------------------------------------
// Removal from the master list, e-mail layout

void FrmSystemUtils::cmdDeleteCatalogue_Click()
{
    AppState& s = appState();
    const std::int32_t id = s.CurrentCatalogue.CatManufacturerID;
    // A catalogue that is still part of the searches is turned away before the question is asked,
    // so nothing has been changed at that point.
    if (TestManuInSearches(id)) {
        ui::msgBox("Delete catalogue from searches first - in Publish form", ui::mb::Critical, "Delete a catalogue");
        return;
    }
    // The second button, No, is the default, so pressing Enter without reading removes nothing.
    const ui::Answer answer = ui::msgBox("Remove this Catalogue from the list of Catalogues??\r\n"
                                         "Note this does not delete the Catalogue.\r\n"
                                         "It can be restored by browsing for it with Add New Catalogue",
                                         ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                                         "Delete a catalogue");
    if (answer != ui::Answer::Yes)
        return;
    try {
        // The entry goes first and the list is set up again after it, so the new list is built
        // without it. An exception from either step is reported and the window stays open.
        MasterList(s.MasterDb, currentStoredPathRoots()).remove(id);
        MainWindow().SetUpManuList();
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    leaveToMainWindow();
}

namespace {

// Holds the one opener for the whole program. As a static inside a function it is created on first
// use, so InstallEmailEditor can be called at any point of start-up; until then it is empty.
FrmSystemUtils::EmailEditorOpener& emailEditor()
{
    static FrmSystemUtils::EmailEditorOpener open;
    return open;
}

}  // namespace

// Takes the editor as a callable, so this class needs no knowledge of the form behind it. A second
// call replaces the first opener.
void FrmSystemUtils::InstallEmailEditor(EmailEditorOpener open)
{
    emailEditor() = std::move(open);
}

// Searches, lists what was found, asks, removes and reports the count. Nothing is deleted before
// the answer Yes, and No is the default button. The database is fetched inside the try, so an
// exception from that is reported like one from the removal.
void FrmSystemUtils::cmdRemoveOrphanRows_Click()
{
    constexpr const char* title = "Remove Orphan Rows";
    // Limits the rows spelled out, to keep the message box to a workable height. With 23 rows
    // found, 20 are listed and the last line reads "... and 3 more".
    constexpr std::size_t listed = 20;
    try {
        dao::Database& db = catDb();
        // Asked with no write open; the removal looks for the rows again
        // inside its own transaction.
        const std::vector<schema::OrphanRow> rows = schema::FindOrphanRows(db);
        if (rows.empty()) {
            ui::msgBox("No row is stored under a category, item or company that is gone.",
                       ui::mb::OKOnly | ui::mb::Information, title);
            return;
        }
        std::string text = std::to_string(rows.size()) + (rows.size() == 1 ? " row is" : " rows are") +
                           " stored under a category, item or company that is gone:";
        for (std::size_t i = 0; i < rows.size() && i < listed; ++i)
            text += "\r\n" + schema::OrphanText(rows[i]);
        if (rows.size() > listed)
            text += "\r\n... and " + std::to_string(rows.size() - listed) + " more";
        text += "\r\n\r\nRemove them, and the rows stored under them?";
        if (ui::msgBox(text, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2, title) != ui::Answer::Yes)
            return;
        // The number removed can differ from the number listed, since the rows are searched for
        // again and those stored under them go as well.
        const int removed = schema::RemoveOrphanRows(db);
        // Tells the main window only if one is loaded, and does so before the closing message,
        // which waits for the author.
        if (MainWindowLink* main = LoadedMainWindow())
            main->OrphanRowsRemoved();
        ui::msgBox(std::to_string(removed) + (removed == 1 ? " row" : " rows") + " removed.",
                   ui::mb::OKOnly | ui::mb::Information, title);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void FrmSystemUtils::cmdEmailSetUp_Click()
{
    MainWindowLink* main = LoadedMainWindow();
    if (!main || !main->DbOpen()) {
        ui::msgBox("Select a database first", ui::mb::Critical, "Set Email settings");
        return;
    }
    // Tested before hide(), so without an installed editor this window stays on the screen and the
    // click does nothing.
    if (!emailEditor())
        return;
    hide();
    // The folder is passed with its closing separator, so a file name can be joined straight on:
    // "D:\Cats" goes out as "D:\Cats\".
    emailEditor()(paths::withTrailingSeparator(catalogueDirectory()));
}

}  // namespace orv::core
