/*
 * Lists the drawings recorded for one component in two combo boxes filled in step, so that a row
 * number stands for the same record in both. Insert and edit turn the chosen file name into a
 * path, write it to the shared item or CAD link state, release the waiting CAD client with a
 * command code and go back to the workbench window. Rename and delete work on tblCompDrawings
 * through the chosen file name. The dialog is in either list mode or rename mode, and whether
 * cmdUpName is hidden tells which.
 */
#include "authoring/cad/frm_insertcomponent.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/utility.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::cad {

namespace {

// A handler's failure is reported; the dialog stays usable.
template <class F>
void runGuarded(F f)
{
    // Qt does not support exceptions that leave a slot, so they have to be caught here, before
    // control returns to the signal's sender.
    try {
        f();
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Fetched at each use instead of being stored, so this dialog holds no pointer to the other
// window.
Frm_Apply_Records_to_Drawing& workbench()
{
    return core::Form<Frm_Apply_Records_to_Drawing>();
}

}  // namespace

Frm_InsertComponent::Frm_InsertComponent(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Frm_InsertComponent");
    // Activate runs when the window is shown and when it becomes the active
    // window of the program again (not for a drop-down list or a box closing
    // over it).
    new core::ActivationTracker(*this, [this] { Activate(); });
    setWindowTitle(QStringLiteral("Insert Components"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto* grid = new QGridLayout(this);
    cmdUpName = core::button(this, "cmdUpName", "Update", "update");
    txtCompID = new QLineEdit(this);
    txtCompID->setObjectName("txtCompID");
    txtCompID->setToolTip(QStringLiteral("component name"));
    cmdEditName = core::button(this, "cmdEditName", "Edit", "edit component name");
    cmdCanName = core::button(this, "cmdCanName", "Cancel", "cancel name edit");
    cmdDelComp = core::button(this, "cmdDelComp", "Delete", "delete component name");
    grid->addWidget(cmdUpName, 0, 0);
    grid->addWidget(txtCompID, 0, 1);
    grid->addWidget(cmdEditName, 0, 2);
    grid->addWidget(cmdCanName, 0, 3);
    grid->addWidget(cmdDelComp, 0, 4);
    CmbComponents = new QComboBox(this);
    CmbComponents->setObjectName("CmbComponents");
    CmbComponents->setToolTip(QStringLiteral("list of components"));
    CmbComponents->setMinimumContentsLength(20);
    txtCompName = new QLineEdit(this);
    txtCompName->setObjectName("txtCompName");
    txtCompName->setToolTip(QStringLiteral("component description"));
    ui::markStacked(*CmbComponents);
    ui::markStacked(*txtCompName);
    // The list and the text box share one grid cell. cmdEditName_Click and cmdCanName_Click hide
    // one whenever they show the other; with both visible they would lie on top of each other.
    grid->addWidget(CmbComponents, 1, 0, 1, 5);
    grid->addWidget(txtCompName, 1, 0, 1, 5);
    auto* label = new QLabel(QStringLiteral("File Name"), this);
    label->setObjectName("Label2");
    grid->addWidget(label, 2, 0, 1, 5);
    cmbFnames = new QComboBox(this);
    cmbFnames->setObjectName("cmbFnames");
    cmbFnames->setPlaceholderText(QStringLiteral("file name(s)"));
    grid->addWidget(cmbFnames, 3, 0, 1, 5);
    auto* insert = core::button(this, "CmdInsert", "Insert Into Drawing");
    auto* edit = core::button(this, "CmdEditComp", "Edit Component");
    auto* cancel = core::button(this, "CmdCancel", "Cancel Insert");
    grid->addWidget(insert, 4, 0, 1, 2);
    grid->addWidget(edit, 4, 2, 1, 2);
    grid->addWidget(cancel, 4, 4);

    // Connects a button to a member function through runGuarded, so a new button added with it
    // gets the error reporting too. The member pointer is captured by value because the parameters
    // of this helper are gone when the click comes.
    auto on = [this](QPushButton* b, void (Frm_InsertComponent::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    on(insert, &Frm_InsertComponent::CmdInsert_Click);
    on(edit, &Frm_InsertComponent::CmdEditComp_Click);
    on(cancel, &Frm_InsertComponent::cmdCancel_Click);
    on(cmdEditName, &Frm_InsertComponent::cmdEditName_Click);
    on(cmdUpName, &Frm_InsertComponent::cmdUpName_Click);
    on(cmdCanName, &Frm_InsertComponent::cmdCanName_Click);
    on(cmdDelComp, &Frm_InsertComponent::cmdDelComp_Click);
    // A choice of description chooses its file; not the other way round.
    connect(CmbComponents, &QComboBox::currentIndexChanged, this,
            [this](int row) { cmbFnames->setCurrentIndex(row); });
    // Sets list mode before the first show, since all the widgets of both modes have been created
    // by now.
    cmdCanName_Click();
}

void Frm_InsertComponent::FillCompLists()
{
    CmbComponents->clear();
    cmbFnames->clear();
    bool ok = false;
    // A text that is not a whole number leaves ok false and the query asks for component -1: "12"
    // looks for 12, "12a" for -1.
    const int component = txtCompID->text().toInt(&ok);
    dao::Recordset rs = core::catDb().openRecordset(
        "SELECT * FROM tblCompDrawings WHERE ComponentID = ? AND (RangeID = ? OR RangeFl = 1)",
        {dao::Value(ok ? component : -1), dao::Value(categories::CurrentRange().TopRangeID)},
        dao::RecordsetType::Snapshot);
    // Both lists were cleared above, so they stay empty after this message.
    if (rs.eof()) {
        ui::msgBox("No Records Found");
        return;
    }
    // One record adds a row to each list in the same pass. The connection that copies the row
    // number from CmbComponents to cmbFnames relies on this pairing.
    for (; !rs.eof(); rs.moveNext()) {
        CmbComponents->addItem(core::qs(rs.field("Variant_Description").toText()));
        cmbFnames->addItem(core::qs(rs.field("File").toText()));
    }
    // A combo box may make its first row current while it is being filled; both are set back so
    // that the user has to choose.
    CmbComponents->setCurrentIndex(-1);
    cmbFnames->setCurrentIndex(-1);
}

// A rename under way is left without being stored, because the refill replaces the rows it refers
// to. The refill is guarded here since activation does not come through the button connections.
void Frm_InsertComponent::Activate()
{
    core::MoveFormToCorner(*this);
    cmdCanName_Click();
    runGuarded([this] { FillCompLists(); });
}

// A close asked for by the window system becomes a cancel, which may ask about an open rename and
// brings the workbench back. While the program is ending, or when close() is called from code, the
// event goes to QWidget as usual.
void Frm_InsertComponent::closeEvent(QCloseEvent* e)
{
    if (e->spontaneous() && !core::globals().ProgramEnding) {
        e->ignore();
        cmdCancel_Click();
        return;
    }
    QWidget::closeEvent(e);
}

void Frm_InsertComponent::backToWorkbench()
{
    hide();
    workbench().show();
}

// The file name and path are stored in the current item before ReleaseCadWait passes the command
// on. The dialog is left last, so a failure earlier on keeps it open.
void Frm_InsertComponent::CmdInsert_Click()
{
    core::ItemState& item = core::appState().CurrentItem;
    const std::string file = cmbFnames->currentText().toStdString();
    const std::string path = GetCompDrawingPath(file, false);
    // Without a drawing there is nothing to insert: the client keeps
    // waiting.
    if (path.empty())
        return;
    item.CadBlockFileName = file;
    item.CadBlockName = path;
    HideCadButtons();
    Frm_Apply_Records_to_Drawing& w = workbench();
    w.Changed = true;
    // Shown after HideCadButtons, so that the general hide cannot take it away again. The widget
    // is found by its object name, which must match the one given in the workbench.
    w.findChild<QWidget*>("cmdInsertComp")->show();
    core::ReleaseCadWait(9);
    backToWorkbench();
}

void Frm_InsertComponent::CmdEditComp_Click()
{
    core::CadLinkState& link = core::cadLink();
    const std::string path = GetCompDrawingPath(cmbFnames->currentText().toStdString(), true);
    // Without a drawing the client would open a new, empty one as the
    // component: it keeps waiting instead.
    if (path.empty())
        return;
    link.CadDrawingFile = path;
    Frm_Apply_Records_to_Drawing& w = workbench();
    w.findChild<QPushButton*>("CmdSave")->setText(QStringLiteral("Save Component"));
    core::appState().CurrentItem.CadModelState = 2;
    HideCadButtons();
    w.findChild<QWidget*>("cmdInsertComp")->show();
    w.findChild<QWidget*>("cmdSetXdata")->setEnabled(true);
    w.findChild<QWidget*>("cmdGetXdata")->setEnabled(true);
    w.TabAcadClick(2);
    // Replaces the queue with a single command: slot 0 is both the current and the last position.
    // It has to be complete before ReleaseCadWait below.
    link.CadCommandQueue[0] = 48;
    link.CadQueueLast = 0;
    link.CadQueuePos = 0;
    link.CadQueueActive = -1;
    core::ReleaseCadWait(17);
    backToWorkbench();
}

// Does nothing without a chosen row. The box starts with the present description, so a text left
// from an abandoned rename never reappears.
void Frm_InsertComponent::cmdEditName_Click()
{
    if (CmbComponents->currentIndex() < 0)
        return;
    CmbComponents->hide();
    cmdEditName->hide();
    cmdDelComp->hide();
    txtCompName->setText(CmbComponents->currentText());
    txtCompName->show();
    cmdUpName->show();
    cmdCanName->show();
}

void Frm_InsertComponent::cmdUpName_Click()
{
    // Returning here keeps rename mode, which cmdCancel_Click takes as a sign that the save did
    // not happen.
    if (txtCompName->text().isEmpty()) {
        ui::msgBox("Descriptive Name Required");
        return;
    }
    dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblCompDrawings WHERE File = ?",
                                                    {dao::Value(cmbFnames->currentText().toStdString())});
    if (rs.eof()) {
        ui::msgBox("Lost ComponentRecord");
    } else {
        // DAO needs edit() before a field is set and update() to store it. The list row is changed
        // after that, so a failed update leaves the old text showing.
        rs.edit();
        rs.setField("Variant_Description", core::str(txtCompName));
        rs.update();
        CmbComponents->setItemText(CmbComponents->currentIndex(), txtCompName->text());
    }
    cmdCanName_Click();
}

void Frm_InsertComponent::cmdCanName_Click()
{
    CmbComponents->show();
    cmdEditName->show();
    cmdDelComp->show();
    txtCompName->hide();
    cmdUpName->hide();
    cmdCanName->hide();
}

void Frm_InsertComponent::cmdDelComp_Click()
{
    dao::Database& db = core::catDb();
    const std::string file = cmbFnames->currentText().toStdString();
    // Looks for products whose tblAutodesk row names this file; a single one is enough to refuse
    // the deletion.
    dao::Recordset uses = db.openRecordset(
        "SELECT tblProduct.DbName, tblProduct.ProductID FROM tblAutodesk INNER JOIN tblProduct "
        "ON tblAutodesk.ProductID = tblProduct.ProductID WHERE tblAutodesk.FileName = ?",
        {dao::Value(file)}, dao::RecordsetType::Snapshot);
    if (!uses.eof()) {
        workbench().SetDelSnaps(uses, 2);
        ui::msgBox("Component In Use\r\nCan't Delete", ui::mb::OKOnly | ui::mb::Critical, "Delete Of Component");
        return;
    }
    uses.close();
    // The second button, No, is the default, so pressing Enter keeps the drawing.
    if (ui::msgBox("Delete This Component Drawing", ui::mb::YesNo | ui::mb::DefaultButton2) != ui::Answer::Yes)
        return;
    dao::Recordset rows = db.openRecordset("SELECT * FROM tblCompDrawings WHERE File = ?", {dao::Value(file)});
    if (rows.eof())
        return;
    const std::string path = GetCompDrawingPath(file, false);
    // The file goes before its record: if deleting it throws, the record stays and the drawing is
    // still listed. A file that is already missing does not stop the record from being deleted.
    if (!path.empty() && paths::isFile(path))
        paths::deleteFile(path);
    rows.deleteRecord();
    rows.close();
    FillCompLists();
}

void Frm_InsertComponent::cmdCancel_Click()
{
    // A drawing's name typed and not updated is asked about first.
    if (!core::CheckSaveAll({{"Component Edit", [this] { return !cmdUpName->isHidden(); },
                              [this] {
                                  // The guard swallows a failure after reporting it, so success is
                                  // read from the button: still in rename mode means not saved,
                                  // and the dialog stays open.
                                  runGuarded([this] { cmdUpName_Click(); });
                                  return cmdUpName->isHidden();
                              },
                              [this] { cmdCanName_Click(); }}}))
        return;
    backToWorkbench();
}

}  // namespace orv::cad
