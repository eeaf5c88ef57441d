/*
 * Runs the modal dialog that gets a catalogue into the master list, by one of two routes that
 * share three text boxes. For a new catalogue the typed values are checked, the author confirms,
 * and then the database is made, the viewer placed and the entry listed, in that order. For an
 * existing one a browsed database is probed and compared with the list, and a second button lists
 * it. The textChanged handlers steer which of the two buttons is enabled, and they run for text
 * set by code as well as for typing. Both routes end in AddCatalogueToMasterList, and hiding the
 * window hands NewCatID back through ShowModal.
 */
#include "authoring/core/frmaddcatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/databaseprobe.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/masterlist.h"
#include "authoring/core/newcatalogue.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/viewerplace.h"
#include "authoring/core/windowkit.h"
#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {


// Gives the content as UTF-8, untrimmed, so spaces at either end reach the checks and the master
// list.
std::string text(const QLineEdit* box)
{
    return box->text().toStdString();
}

QLabel* heading(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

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

}  // namespace

FrmAddCatalogue::FrmAddCatalogue(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint)
{
    setObjectName("frmAddCatalogue");
    setWindowTitle(QStringLiteral("Add a catalogue"));
    setModal(true);
    setFixedSizeTwips(*this, 4305, 4020);

    auto* header = raisedPanel(this);
    CmdExit = pictureButton(header, "CmdExit", QStyle::SP_ArrowBack, QStringLiteral("back to categories"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 2, 4, 2);
    headerRow->addWidget(CmdExit);
    headerRow->addStretch(1);

    Label1 = heading(this, "Label1", QStringLiteral("Catalogue title"));
    Label1->setAlignment(Qt::AlignCenter);
    txtNewName = new QLineEdit(this);
    txtNewName->setObjectName("txtNewName");
    txtNewName->setAlignment(Qt::AlignCenter);
    Label2 = heading(this, "Label2",
                     QStringLiteral("     Type path to directory to hold new catalogue data.    (Hint - create a new "
                                    "subdirctory in the Master Catalogue directory below, or locate elsewhere on your "
                                    "network)"));
    txtDbPath = new QLineEdit(this);
    txtDbPath->setObjectName("txtDbPath");
    Label3 = heading(this, "Label3", QStringLiteral("Type a name for the database file (***.mdb)"));
    txtDbName = new QLineEdit(this);
    txtDbName->setObjectName("txtDbName");
    cmdAddCatalogue =
        pictureButton(this, "cmdAddCatalogue", QStyle::SP_DialogApplyButton, QStringLiteral("update all"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtDbName, 1);
    nameRow->addWidget(cmdAddCatalogue);

    auto* footer = raisedPanel(this);
    cmdBrowse = new QPushButton(QStringLiteral("Browse for Existing o|v Hlv/Quennet Catalogue"), footer);
    cmdBrowse->setObjectName("cmdBrowse");
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a text box
    // would then open the file chooser.
    cmdBrowse->setAutoDefault(false);
    cmdInsertCatalogue =
        pictureButton(footer, "cmdInsertCatalogue", QStyle::SP_DialogApplyButton, QStringLiteral("update all"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(4, 2, 4, 2);
    footerRow->addWidget(cmdBrowse, 1);
    footerRow->addWidget(cmdInsertCatalogue);

    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(Label1);
    column->addWidget(txtNewName);
    column->addWidget(Label2);
    column->addWidget(txtDbPath);
    column->addWidget(Label3);
    column->addLayout(nameRow);
    column->addStretch(1);
    column->addWidget(footer);

    connect(CmdExit, &QToolButton::clicked, this, &FrmAddCatalogue::CmdExit_Click);
    // textChanged, unlike textEdited, also fires on setText() and clear(). Form_Activate and
    // cmdBrowse_Click therefore set off these handlers and must order their own steps around them.
    connect(txtNewName, &QLineEdit::textChanged, this, &FrmAddCatalogue::txtNewName_Change);
    connect(txtDbPath, &QLineEdit::textChanged, this, &FrmAddCatalogue::txtDbPath_Change);
    connect(txtDbName, &QLineEdit::textChanged, this, &FrmAddCatalogue::txtDbName_Change);
    connect(cmdAddCatalogue, &QToolButton::clicked, this, &FrmAddCatalogue::cmdAddCatalogue_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &FrmAddCatalogue::cmdBrowse_Click);
    connect(cmdInsertCatalogue, &QToolButton::clicked, this, &FrmAddCatalogue::cmdInsertCatalogue_Click);
}

// The window is shared between showings, so NewCatID can still be read after exec() returns;
// exec() ends when a handler hides the window.
std::int32_t FrmAddCatalogue::ShowModal(QWidget& owner)
{
    FrmAddCatalogue& window = Form<FrmAddCatalogue>();
    // Set before exec(), because showEvent centres the window on it.
    window.owner_ = &owner;
    window.exec();
    return window.NewCatID;
}

void FrmAddCatalogue::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance on restoring a minimised
    // window; starting afresh then would wipe what the author has typed.
    if (event->spontaneous())
        return;
    centreOnWindow(*this, owner_);
    Form_Activate();
}

// Puts the window in its starting state. NewCatID goes back to -1 here, so leaving by any way that
// adds nothing returns -1 and not the id of an earlier showing.
void FrmAddCatalogue::Form_Activate()
{
    NewCatID = -1;
    txtNewName->clear();
    txtDbName->clear();
    cmdAddCatalogue->setEnabled(false);
    cmdInsertCatalogue->setEnabled(false);
    AddExistingDatabase = false;
    // The master catalogue's folder, to which the author adds the new
    // folder's name.
    const RegistryPaths& r = appState().RegPaths;
    // The drive is held without its colon: "C" with path "Data\Main" gives "C:\Data\Main\", and an
    // empty path gives "C:\" with no doubled backslash. The change handler this fires leaves both
    // buttons disabled, as the other two boxes are empty.
    txtDbPath->setText(qs(r.RegDbPath.empty() ? r.RegDbDrive + ":\\" : r.RegDbDrive + ":\\" + r.RegDbPath + "\\"));
}

// Tests only for emptiness; whether the folder and file name are usable is decided in
// cmdAddCatalogue_Click.
bool FrmAddCatalogue::allBoxesFilled() const
{
    return !txtNewName->text().isEmpty() && !txtDbPath->text().isEmpty() && !txtDbName->text().isEmpty();
}

// The title is no part of what the browse checked, so editing it keeps an accepted database. While
// one is accepted the button for a new catalogue stays disabled.
void FrmAddCatalogue::txtNewName_Change()
{
    cmdAddCatalogue->setEnabled(allBoxesFilled() && !AddExistingDatabase);
}

// The acceptance of a browsed database holds for exactly that folder and file name. Changing
// either withdraws it, and the boxes then describe a new catalogue.
void FrmAddCatalogue::txtDbPath_Change()
{
    AddExistingDatabase = false;
    cmdInsertCatalogue->setEnabled(false);
    cmdAddCatalogue->setEnabled(allBoxesFilled());
}

void FrmAddCatalogue::txtDbName_Change()
{
    txtDbPath_Change();
}

// ---------------------------------------------------------------------------
// A new catalogue

void FrmAddCatalogue::cmdAddCatalogue_Click()
{
    const std::string typed = text(txtDbPath);
    if (typed.empty()) {
        ui::msgBox("Give a directory path and name for new catalogue");
        txtDbPath->setFocus();
        return;
    }
    std::string folder;
    try {
        // Works out the folder from the typed text and throws when it cannot use it; from here on
        // the files go by this result, while the question to the author shows the text as typed.
        folder = newCatalogueFolder(typed);
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).numberFirst());
        txtDbPath->setFocus();
        return;
    }
    // A new catalogue needs a folder that does not exist yet. The path offered at the start is the
    // master catalogue's own folder, so a new name has to be added to it.
    if (paths::exists(folder)) {
        ui::msgBox(folder + " Directory already exists.\r\n"
                            "Type a new directory in this to hold this catalogue, or install elsewhere on your Network.");
        txtDbPath->setFocus();
        return;
    }
    const std::string dbName = withMdbExtension(text(txtDbName));
    // Shows the author the name that will really be used. Setting it fires txtDbName_Change, which
    // is harmless here as no browsed database is accepted on this route.
    if (dbName != text(txtDbName))
        txtDbName->setText(qs(dbName));
    try {
        // The result is dropped; the call is made for its exception, so that a bad file name is
        // refused before the question is asked and before anything is created.
        catalogueDatabasePath(folder, dbName);
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).numberFirst());
        txtDbName->setFocus();
        return;
    }

    const std::string title = text(txtNewName);
    // DefaultButton2 makes No the default, so a stray Enter creates nothing.
    const ui::Answer answer =
        ui::msgBox("Create " + title + "\r\nAs " + dbName + "\r\nin " + typed,
                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2, "Create new catalogue");
    if (answer != ui::Answer::Yes)
        return;

    try {
        // On failure the window stays open with the boxes as they are and NewCatID still -1.
        createCatalogueDatabase(appState().RegPaths.RegBlankDb, folder, dbName, title);
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).numberFirst());
        return;
    }
    // Preview starts the viewer of the catalogue's folder. A catalogue
    // without it is still made; the author is told why Preview will fail.
    try {
        PlaceViewer(folder);
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).numberFirst());
    }
    // Listed last, so that the master list gets no entry for a database that could not be made.
    NewCatID = AddCatalogueToMasterList(title, dbName, folder, std::string(NewCatalogueFilePrefix));
    if (NewCatID != -1)
        hide();
}

// Turns an exception into a message and -1, so both callers need only test the id: -1 keeps the
// window open for another try.
std::int32_t FrmAddCatalogue::AddCatalogueToMasterList(const std::string& Title, const std::string& DbName,
                                                       const std::string& Directory, const std::string& Ident)
{
    try {
        return MasterList(appState().MasterDb, currentStoredPathRoots()).add(Title, DbName, Directory, Ident);
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).numberFirst());
        return -1;
    }
}

// ---------------------------------------------------------------------------
// An existing catalogue

void FrmAddCatalogue::cmdBrowse_Click()
{
    // An earlier acceptance ends as soon as a new browse starts. After a cancel or a refusal both
    // buttons therefore stay disabled, until a text box changes or another browse succeeds.
    AddExistingDatabase = false;
    cmdAddCatalogue->setEnabled(false);
    cmdInsertCatalogue->setEnabled(false);
    try {
        ui::FileRequest request;
        request.filter = "Database Files (*.mdb)|*.mdb";
        // Giving up the choice is met in two forms, an empty path here and CancelError in the
        // handler below; both end without a message.
        const ui::FileResult chosen = ui::openFileDialog(request);
        if (chosen.fullPath.empty())
            return;

        dao::Database db = dao::Database::open(chosen.fullPath, false, false, dao::defaultConnect());
        // The refused kinds return before any text box is touched, so the author's earlier entries
        // survive.
        switch (probeExistingCatalogue(db)) {
        case ExistingCatalogueType::NotCatalogue:
            ui::msgBox("Not a Orvanta database");
            return;
        case ExistingCatalogueType::ReducedEdition:
            ui::msgBox("Can't include a sibbon database in a halvern catalogue.");
            return;
        case ExistingCatalogueType::Catalogue:
            break;
        }
        const schema::Params params(db);
        // Both values must be read before the database is closed. A missing title leaves the box
        // empty, which cmdInsertCatalogue_Click refuses; a missing prefix becomes "00_".
        txtNewName->setText(qs(params.textValue(schema::params::CatalogueTitle.name).value_or("")));
        ExistingFilePrefix = params.textValue(schema::params::FilePrefix.name).value_or("00_");
        db.close();

        const std::string folder = ParentDirectory(chosen.fullPath);
        txtDbPath->setText(qs(folder));
        MasterList list(appState().MasterDb, currentStoredPathRoots());
        // The check below takes the directory in the form storedDirectory returns, while the
        // listing itself is later given the plain folder from txtDbPath.
        const std::string storedDir = list.storedDirectory(folder);
        txtDbName->setText(qs(chosen.fileTitle));
        // With title, folder and file name all filled, the change handlers have just enabled this
        // button; undo that, as this database already exists.
        cmdAddCatalogue->setEnabled(false);

        const MasterList::ListingCheck check = list.check(chosen.fileTitle, storedDir);
        // AddExistingDatabase is false at this point, so only the outcomes that accept the
        // database have to set it. A file of the same name in another directory may be a backup,
        // so the author decides, with No as the default.
        switch (check.listing) {
        case MasterList::Listing::AlreadyListed:
            ui::msgBox("Database already in master catalogue");
            break;
        case MasterList::Listing::SameNameElsewhere:
            if (ui::msgBox("Database of same name found in the master catalogue\r\n"
                           "But in a different directory; possible backup?\r\n\r\n" +
                               check.listedPath + "\r\n\r\nAdd to master catalogue",
                           ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2) == ui::Answer::Yes)
                AddExistingDatabase = true;
            break;
        case MasterList::Listing::DirectoryTaken:
            ui::msgBox("Database already defined in this directory, have you selected a database backup?");
            break;
        case MasterList::Listing::Free:
            AddExistingDatabase = true;
            break;
        }
        // Must come after the last setText() above, since txtDbPath_Change would clear the flag
        // and disable the button again.
        if (AddExistingDatabase)
            cmdInsertCatalogue->setEnabled(true);
    } catch (const ui::CancelError&) {
        return;
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).descriptionFirst());
    }
}

void FrmAddCatalogue::cmdInsertCatalogue_Click()
{
    const std::string title = text(txtNewName);
    // The title can be emptied after a database was accepted, because txtNewName_Change leaves
    // this button enabled.
    if (title.empty()) {
        ui::msgBox("Set up catalogue title", ui::mb::Critical, "Insert Catalogue");
        txtNewName->setFocus();
        return;
    }
    // Folder and file name are still the browsed ones, as an edit to either would have disabled
    // this button. The prefix is the one read from that database.
    NewCatID = AddCatalogueToMasterList(title, text(txtDbName), text(txtDbPath), ExistingFilePrefix);
    if (NewCatID != -1)
        hide();
}

void FrmAddCatalogue::CmdExit_Click()
{
    // NewCatID is still -1 from Form_Activate, which tells the caller that nothing was added.
    hide();
}

}  // namespace orv::core
