#include "authoring/mainwindow/frm_select_a_range.h"

#include <optional>

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/core/windowkit.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/schema/frmmodifydatabase.h"
#include "authoring/schema/widefilenames.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::mainwindow {

namespace {

constexpr std::string_view paramQuery = "SELECT * FROM tblParams WHERE Parameter = ?";

dao::Database& catDb()
{
    return core::appState().CurrentCatalogue.CatDb;
}

// The catalogue title of a database; nothing when it has no title row.
std::optional<std::string> catalogueTitle(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(paramQuery, {dao::Value("CatalogueTitle")}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    const dao::Value v = rs.field("StrVal");
    return v.isNull() ? std::string() : v.toText();
}

std::int32_t defaultEmailContact(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(paramQuery, {dao::Value("DefaultEmailContact")}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return 0;
    const dao::Value v = rs.field("IntVal");
    return v.isNull() ? 0 : v.toInt();
}

// A database error in a handler of the window: the number and the
// description.
void reportError(const dao::Error& e)
{
    ui::msgBox(std::to_string(e.number()) + " " + e.description(), ui::mb::OKOnly);
}

}  // namespace

Frm_Select_a_Range::Frm_Select_a_Range() : QWidget(nullptr, Qt::Window)
{
    setObjectName("Frm_Select_a_Range");
    resize(ui::twipsToPixels(9600), ui::twipsToPixels(7200));

    lblTitleOfDatabase = new QLabel(this);
    lblTitleOfDatabase->setObjectName("lblTitleOfDatabase");
    lblTitleOfDatabase->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitleOfDatabase->font();
    titleFont.setPointSizeF(13.5);
    titleFont.setBold(true);
    lblTitleOfDatabase->setFont(titleFont);

    lblPrompt = new QLabel(QStringLiteral("Add or Select Catalogue"), this);
    lblPrompt->setObjectName("lblPrompt");
    lblPrompt->setAlignment(Qt::AlignCenter);

    cmbCompany = new QComboBox(this);
    cmbCompany->setObjectName("cmbCompany");
    txtPath = new QLineEdit(this);
    txtPath->setObjectName("txtPath");
    txtPath->setReadOnly(true);
    TxtRangeName = new QLineEdit(this);
    TxtRangeName->setObjectName("TxtRangeName");

    cmdAbout = new QPushButton(QStringLiteral("About"), this);
    cmdAbout->setObjectName("cmdAbout");
    cmdSystemUtils = new QPushButton(QStringLiteral("System"), this);
    cmdSystemUtils->setObjectName("cmdSystemUtils");
    cmdSystemUtils->setToolTip(QStringLiteral("System Settings"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName("cmdExit");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAbout);
    buttons->addWidget(cmdSystemUtils);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);

    auto* column = new QVBoxLayout(this);
    column->addWidget(lblTitleOfDatabase);
    column->addWidget(cmbCompany);
    column->addWidget(lblPrompt);
    column->addWidget(txtPath);
    column->addWidget(TxtRangeName);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(cmbCompany, &QComboBox::currentIndexChanged, this, &Frm_Select_a_Range::cmbCompany_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdExit_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAbout_Click);
    connect(cmdSystemUtils, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdSystemUtils_Click);
}

void Frm_Select_a_Range::Form_Load()
{
    core::Globals& g = core::globals();
    cmbCompany->hide();
    lblPrompt->hide();
    txtPath->hide();
    TxtRangeName->hide();
    dbOpen_ = false;
    g.CatDbOpen = false;

    if (g.NoDatabase) {
        ui::msgBox("Application requires a database\r\nExiting the appication", ui::mb::Critical, "No database open");
        core::EndProgram(0);
        return;
    }
    dbOpen_ = true;
    core::SetUpSingleManu();

    std::optional<std::string> title = catalogueTitle(catDb());
    while (!title) {
        core::FrmSetUpCatalogueData dialog(this);
        dialog.Db = catDb();
        dialog.exec();
        if (g.ProgramEnding)
            return;
        title = catalogueTitle(catDb());
    }
    showTitle(*title);
    DefaultEmailContact = defaultEmailContact(catDb());
    core::LoadCurSeekmillState(catDb());
    g.HelpFile = core::DefaultHelpFile();
}

void Frm_Select_a_Range::ShowWindow()
{
    if (core::globals().ProgramEnding)
        return;
    show();
    raise();
    activateWindow();
}

void Frm_Select_a_Range::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!activated_) {
        activated_ = true;
        core::centreOnScreen(*this);
        QTimer::singleShot(0, this, &Frm_Select_a_Range::Form_Activate);
    }
}

void Frm_Select_a_Range::Form_Activate()
{
    if (dbOpen_ && !versionChecked_) {
        versionChecked_ = true;
        CheckDatabaseVersion();
    }
}

void Frm_Select_a_Range::CheckDatabaseVersion()
{
    try {
        schema::CheckDatabaseVersion(catDb(), [this](dao::Database& db) {
            schema::FrmModifyDatabase rebuild(this);
            rebuild.theDb = db;
            rebuild.exec();
            return rebuild.succeeded();
        });
    } catch (const dao::Error& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::showTitle(const std::string& title)
{
    core::globals().CatTitle = title;
    core::appState().CurrentCatalogue.CatName = title;
    lblTitleOfDatabase->setText(QString::fromStdString(title));
    setWindowTitle(QString::fromStdString(title));
}

void Frm_Select_a_Range::SetUpCatlogueTitle(const std::string& Title)
{
    dao::Recordset rs = catDb().openRecordset(paramQuery, {dao::Value("CatalogueTitle")});
    if (rs.eof()) {
        rs.addNew();
        rs.setField("Parameter", "CatalogueTitle");
    } else {
        rs.edit();
    }
    rs.setField("StrVal", Title);
    rs.update();
    showTitle(Title);
}

void Frm_Select_a_Range::SetUpManuList()
{
    const QSignalBlocker quiet(cmbCompany);
    cmbCompany->clear();
    try {
        dao::Recordset rs = core::appState().MasterDb.openRecordset("SELECT * FROM tblCatlogueData ORDER BY CatalogueName",
                                                                    dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const dao::Value name = rs.field("CatalogueName");
            cmbCompany->addItem(QString::fromStdString(name.isNull() ? std::string() : name.toText()),
                                rs.field("ManufacturerID").toInt());
        }
    } catch (const dao::Error& e) {
        reportError(e);
    }
    cmbCompany->setCurrentIndex(-1);
    setWindowTitle(QString());
    txtPath->clear();
    TxtRangeName->clear();
    lblPrompt->show();
}

void Frm_Select_a_Range::ShowStartUpCatalogue()
{
    {
        const QSignalBlocker quiet(cmbCompany);
        cmbCompany->setCurrentIndex(-1);
    }
    try {
        showCurrentCatalogue();
    } catch (const dao::Error& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::showCurrentCatalogue()
{
    showTitle(catalogueTitle(catDb()).value_or(std::string()));
    DefaultEmailContact = defaultEmailContact(catDb());
    core::LoadCurSeekmillState(catDb());
}

void Frm_Select_a_Range::cmbCompany_Click(int index)
{
    if (index < 0)
        return;
    const std::int32_t id = cmbCompany->itemData(index).toInt();
    try {
        dao::Recordset row = core::appState().MasterDb.openRecordset(
            "SELECT * FROM tblCatlogueData WHERE ManufacturerID = ?", {dao::Value(id)});
        if (!row.eof() && core::OpenCatalogue(row)) {
            showTitle(core::appState().CurrentCatalogue.CatName);
            lblPrompt->hide();
            core::ReadImageParams(catDb());
            core::LoadCurSeekmillState(catDb());
            CheckDatabaseVersion();
            return;
        }
    } catch (const dao::Error& e) {
        reportError(e);
    }
    // No catalogue is open.
    lblTitleOfDatabase->clear();
    setWindowTitle(QString());
    lblPrompt->show();
}

void Frm_Select_a_Range::cmdExit_Click()
{
    if (core::globals().AutomationMode == 1)
        return;
    hide();
    core::EndProgram(0);
}

void Frm_Select_a_Range::closeEvent(QCloseEvent* event)
{
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    event->ignore();
    if (ExitAllowed)
        cmdExit_Click();
}

void Frm_Select_a_Range::cmdAbout_Click()
{
    core::FrmAbout about(this);
    about.exec();
}

void Frm_Select_a_Range::cmdSystemUtils_Click()
{
    hide();
    core::FrmSystemUtils& settingsWindow = core::Form<core::FrmSystemUtils>();
    settingsWindow.show();
    settingsWindow.raise();
}

}  // namespace orv::mainwindow
