#include "authoring/mainwindow/frm_select_a_range.h"

#include <optional>

#include <QFont>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/deleterange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/frmaddcatalogue.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/windowkit.h"
#include "authoring/items/attachmentcontrols.h"
#include "authoring/items/attachmentdialogs.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/categoryedit.h"
#include "authoring/mainwindow/contactspanel.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/keypreview.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/seekmillhost.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/core/frmmodifydatabase.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/schema/params.h"
#include "authoring/schema/widefilenames.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::mainwindow {

using core::reportError;

namespace {

using categories::LastLevel;
using categories::LevelCount;

// The close request's modes: the close box, and the program closing the
// window itself.
constexpr int FormControlMenu = 0;
constexpr int FormCode = 1;

using core::catDb;

// The catalogue title of a database; nothing when it has no title row.
std::optional<std::string> catalogueTitle(dao::Database& db)
{
    const schema::Params params(db);
    if (!params.exists(schema::params::CatalogueTitle.name))
        return std::nullopt;
    return params.read(schema::params::CatalogueTitle);
}

std::int32_t defaultEmailContact(dao::Database& db)
{
    return schema::Params(db).read(schema::params::DefaultEmailContact);
}

using core::qs;

template <class W>
W* named(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* w = new W(parent);
    w->setObjectName(name);
    if constexpr (std::is_base_of_v<QPushButton, W> || std::is_base_of_v<QLabel, W> ||
                  std::is_base_of_v<QCheckBox, W> || std::is_base_of_v<QRadioButton, W>)
        w->setText(text);
    if constexpr (std::is_base_of_v<QGroupBox, W>)
        w->setTitle(text);
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QString& tip = {})
{
    auto* b = named<QPushButton>(parent, name, text);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Frm_Select_a_Range::Frm_Select_a_Range()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                           Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Frm_Select_a_Range");
    // The window keeps its fixed size; a compact font lets the button bar's
    // captions and the panels' texts fit it.
    QFont compact = font();
    compact.setPointSizeF(8);
    setFont(compact);
    buildControls();
    // Rows sit close together, so that the tallest panel state stays near
    // the design height with every control at its minimum size.
    for (QLayout* layout : findChildren<QLayout*>()) {
        layout->setSpacing(3);
        if (layout->contentsMargins() != QMargins())
            layout->setContentsMargins(4, 4, 4, 4);
    }
    keyPreview_ = new KeyPreviewFilter(*this);
    // A category that any window's refusal found gone leaves the boxes;
    // a refusal a handler reports as an error is worded as the others.
    categories::SetCategoryGoneListener([this](std::int32_t RangeID) { levels_.DropGoneCategory(RangeID); });
    core::setOwnerGoneReporter([](const core::OwnerGone& gone, int style, std::string_view title) {
        categories::RefuseUnderGoneOwner(gone, "change", {}, style, title);
    });
}

Frm_Select_a_Range::~Frm_Select_a_Range()
{
    core::setOwnerGoneReporter({});
    categories::SetCategoryGoneListener({});
}

void Frm_Select_a_Range::buildControls()
{
    // ---- the button bar
    grpAddItemHelpExit = named<QFrame>(this, "grpAddItemHelpExit");
    cmdNewAddEditGo = button(grpAddItemHelpExit, "cmdNewAddEditGo", "Items", "add or edit items");
    cmd_Go_to_frm_Add_Component_to_Range =
        button(grpAddItemHelpExit, "cmd_Go_to_frm_Add_Component_to_Range", "3D", "components and materials");
    cmdMoveItems = button(grpAddItemHelpExit, "cmdMoveItems", "Organise", "move and delete items and categories");
    cmdUtilities = button(grpAddItemHelpExit, "cmdUtilities", "Utilities");
    cmdSystemUtils = button(grpAddItemHelpExit, "cmdSystemUtils", "System", "System Settings");
    cmdRunViewer = button(grpAddItemHelpExit, "cmdRunViewer", "Preview", "preview the catalogue in the viewer");
    cmdHelp = button(grpAddItemHelpExit, "cmdHelp", "Help");
    cmdAbout = button(grpAddItemHelpExit, "cmdAbout", "About");
    cmdExit = button(grpAddItemHelpExit, "cmdExit", "E&xit", "exit application");
    auto* bar = new QHBoxLayout(grpAddItemHelpExit);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    for (QPushButton* b : {cmdNewAddEditGo, cmd_Go_to_frm_Add_Component_to_Range, cmdMoveItems, cmdUtilities,
                           cmdSystemUtils, cmdRunViewer, cmdHelp, cmdAbout, cmdExit}) {
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 0px; }"));
        QFont narrow = b->font();
        narrow.setStretch(QFont::Condensed);
        b->setFont(narrow);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bar->addWidget(b);
    }

    // ---- the Categories panel
    grpRangeInfo = named<QFrame>(this, "grpRangeInfo");
    auto* panel = new QVBoxLayout(grpRangeInfo);
    lblTitleOfDatabase = named<QLabel>(grpRangeInfo, "lblTitleOfDatabase");
    lblTitleOfDatabase->setAlignment(Qt::AlignCenter);
    lblTitleOfDatabase->setWordWrap(true);
    QFont titleFont = lblTitleOfDatabase->font();
    titleFont.setBold(true);
    lblTitleOfDatabase->setFont(titleFont);
    cmbCompany = named<QComboBox>(grpRangeInfo, "cmbCompany");
    cmdNewCompany = button(grpRangeInfo, "cmdNewCompany", "New catalogue", "add a catalogue");
    lblRangePrompt1 = named<QLabel>(grpRangeInfo, indexed("lblRangePrompt", 1), "Click + to Create Category");
    cmdSetupManuDocs = button(grpRangeInfo, "cmdSetupManuDocs", "Docs");
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(lblTitleOfDatabase, 1);
    titleRow->addWidget(cmdSetupManuDocs);
    panel->addLayout(titleRow);
    panel->addWidget(cmbCompany);
    panel->addWidget(cmdNewCompany);
    panel->addWidget(lblRangePrompt1);

    auto* grid = new QGridLayout;
    for (int level = 0; level < LevelCount; ++level) {
        auto* box = new LevelBox(grpRangeInfo);
        box->setObjectName(indexed("cmbRange", level));
        box->installEventFilter(this);
        cmbRange[level] = box;
        txtNewName[level] = named<QLineEdit>(grpRangeInfo, indexed("txtNewName", level));
        txtNewName[level]->setAlignment(Qt::AlignCenter);
        txtNewName[level]->setToolTip(QStringLiteral("add category name"));
        setBackColour(*txtNewName[level], NewNameColour);
        cmdRangeCreate[level] = button(grpRangeInfo, indexed("cmdRangeCreate", level), "OK", "Update");
        cmdCanRange[level] = button(grpRangeInfo, indexed("cmdCanRange", level), "X", "Cancel");
        cmdRangeCreate[level]->setFixedWidth(ui::windowPixels(375));
        cmdCanRange[level]->setFixedWidth(ui::windowPixels(375));
        CmdAddRange[level] = button(grpRangeInfo, indexed("CmdAddRange", level), "+", "add category");
        cmd_Delete_Range0[level] = button(grpRangeInfo, indexed("cmd_Delete_Range0", level), "-", "delete category");
        CmdAddRange[level]->setFixedWidth(ui::windowPixels(375));
        cmd_Delete_Range0[level]->setFixedWidth(ui::windowPixels(375));
        grid->addWidget(box, level, 0);
        grid->addWidget(txtNewName[level], level, 0);
        grid->addWidget(CmdAddRange[level], level, 1);
        grid->addWidget(cmd_Delete_Range0[level], level, 2);
        grid->addWidget(cmdRangeCreate[level], level, 1);
        grid->addWidget(cmdCanRange[level], level, 2);
        // The name boxes and their buttons appear only while a name is typed.
        txtNewName[level]->hide();
        cmdRangeCreate[level]->hide();
        cmdCanRange[level]->hide();
        connect(box, &LevelBox::clicked, this, [this, level](int) { cmbRange_Click(level); });
        connect(cmd_Delete_Range0[level], &QPushButton::clicked, this, [this, level] { cmd_Delete_Range0_Click(level); });
    }
    grid->setColumnStretch(0, 1);
    panel->addLayout(grid);

    lblPrompt = named<QLabel>(grpRangeInfo, "lblPrompt");
    cmdCreateRange = button(grpRangeInfo, "cmdCreateRange", "Create", "update");
    cmdCreateSRdir = button(grpRangeInfo, "cmdCreateSRdir", "Create", "update");
    GrpRangeAddCancel = named<QFrame>(grpRangeInfo, "GrpRangeAddCancel");
    cmdCancelCreate = button(GrpRangeAddCancel, "cmdCancelCreate", "Cancel", "cancel");
    cmdSrDirCan = button(GrpRangeAddCancel, "cmdSrDirCan", "Cancel", "cancel");
    auto* addCancel = new QHBoxLayout(GrpRangeAddCancel);
    addCancel->setContentsMargins(0, 0, 0, 0);
    addCancel->addWidget(cmdCancelCreate);
    addCancel->addWidget(cmdSrDirCan);
    auto* create = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrompt, cmdCreateRange, cmdCreateSRdir, GrpRangeAddCancel})
        create->addWidget(w);
    panel->addLayout(create);

    txtPath = named<QLineEdit>(grpRangeInfo, "txtPath");
    txtPath->setReadOnly(true);
    txtPath->setEnabled(false);
    txtPath->setToolTip(QStringLiteral("path to category directory"));
    TxtRangeName = named<QLineEdit>(grpRangeInfo, "TxtRangeName");
    TxtRangeName->setEnabled(false);
    TxtRangeName->setToolTip(QStringLiteral("enter directory name"));
    cmdEditDir = button(grpRangeInfo, "cmdEditDir", "Dir", "edit directory name");
    cmdEditRangeName = button(grpRangeInfo, "cmdEditRangeName", "Name", "edit category name");
    cmdDirNameUpdate = button(grpRangeInfo, "cmdDirNameUpdate", "Update", "Update");
    cmdDirNameCancel = button(grpRangeInfo, "cmdDirNameCancel", "Cancel", "cancel edit");
    txtURL = named<QLineEdit>(grpRangeInfo, "txtURL");
    panel->addWidget(txtPath);
    auto* dirRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{TxtRangeName, cmdEditDir, cmdEditRangeName, cmdDirNameUpdate,
                                                      cmdDirNameCancel})
        dirRow->addWidget(w);
    panel->addLayout(dirRow);
    panel->addWidget(txtURL);

    // documents and downloads
    grpDandDBackgroud = named<QFrame>(grpRangeInfo, "grpDandDBackgroud");
    grpDandDBackgroud->setAutoFillBackground(true);
    auto* dd = new QVBoxLayout(grpDandDBackgroud);
    grpCategoryDocs = named<QGroupBox>(grpDandDBackgroud, "grpCategoryDocs", "HTML document(s) about catalogue");
    cmbRangeDocs = named<QComboBox>(grpCategoryDocs, "cmbRangeDocs");
    cmdAddDocs = button(grpCategoryDocs, "cmdAddDocs", "Add");
    cmdRdocDel = button(grpCategoryDocs, "cmdRdocDel", "Delete");
    cmdViewRangeDoc = button(grpCategoryDocs, "cmdViewRangeDoc", "View");
    cmdAddManuDocs = button(grpCategoryDocs, "cmdAddManuDocs", "Add");
    cmdMdocDel = button(grpCategoryDocs, "cmdMdocDel", "Delete");
    cmdViewDoc = button(grpCategoryDocs, "cmdViewDoc", "View");
    // One row: the list, then the level's add, delete and view buttons
    // (the two levels' buttons share their places).
    auto* docs = new QGridLayout(grpCategoryDocs);
    docs->addWidget(cmbRangeDocs, 0, 0);
    docs->addWidget(cmdAddDocs, 0, 1);
    docs->addWidget(cmdRdocDel, 0, 2);
    docs->addWidget(cmdViewRangeDoc, 0, 3);
    docs->addWidget(cmdAddManuDocs, 0, 1);
    docs->addWidget(cmdMdocDel, 0, 2);
    docs->addWidget(cmdViewDoc, 0, 3);
    docs->setColumnStretch(0, 1);
    GrpRangeDownloads = named<QGroupBox>(grpDandDBackgroud, "GrpRangeDownloads", "attached file(s)about catalogue");
    cmbDownLoadList = named<QComboBox>(GrpRangeDownloads, "cmbDownLoadList");
    txtDownLoadDescription = named<QPlainTextEdit>(GrpRangeDownloads, "txtDownLoadDescription");
    cmdAddDownload = button(GrpRangeDownloads, "cmdAddDownload", "Add");
    cmdDeleteDownload = button(GrpRangeDownloads, "cmdDeleteDownload", "Delete");
    cmdManuDownLoads = button(GrpRangeDownloads, "cmdManuDownLoads", "Add");
    cmdManuDownloadDel = button(GrpRangeDownloads, "cmdManuDownloadDel", "Delete");
    cmdUpdateDownloadDescription = button(GrpRangeDownloads, "cmdUpdateDownloadDescription", "Update");
    cmdCancelDownloadDescription = button(GrpRangeDownloads, "cmdCancelDownloadDescription", "Cancel");
    // The list with the level's add and delete buttons; under it the
    // description with its update and cancel buttons beside it.
    auto* downloads = new QGridLayout(GrpRangeDownloads);
    downloads->addWidget(cmbDownLoadList, 0, 0);
    downloads->addWidget(cmdAddDownload, 0, 1);
    downloads->addWidget(cmdDeleteDownload, 0, 2);
    downloads->addWidget(cmdManuDownLoads, 0, 1);
    downloads->addWidget(cmdManuDownloadDel, 0, 2);
    downloads->addWidget(txtDownLoadDescription, 1, 0, 2, 1);
    downloads->addWidget(cmdUpdateDownloadDescription, 1, 1, 1, 2);
    downloads->addWidget(cmdCancelDownloadDescription, 2, 1, 1, 2);
    downloads->setColumnStretch(0, 1);
    dd->addWidget(grpCategoryDocs);
    dd->addWidget(GrpRangeDownloads);
    panel->addWidget(grpDandDBackgroud);

    // the sub-panels of the Categories tab, under one of two tab strips at
    // the same place
    TabStrip1 = new TabStrip({"Categry. Kwds", "\u00a3 | Size | Date | \u00a9", "Component Kwds"}, grpRangeInfo);
    TabStrip1->setObjectName("TabStrip1");
    TabStrip3 = new TabStrip({"Category Keywords", "Size | Date | Price"}, grpRangeInfo);
    TabStrip3->setObjectName("TabStrip3");
    panel->addWidget(TabStrip1);
    panel->addWidget(TabStrip3);
    grpCompKeywords = named<QGroupBox>(grpRangeInfo, "grpCompKeywords", "Component Keywords");
    lstRangeComps = named<QListWidget>(grpCompKeywords, "lstRangeComps");
    lstCompStyleWords = named<QListWidget>(grpCompKeywords, "lstCompStyleWords");
    lstCompStyle = named<QListWidget>(grpCompKeywords, "lstCompStyle");
    cmdRemoveWd = button(grpCompKeywords, "cmdRemoveWd", "Remove");
    txtNewStyleWord = named<QLineEdit>(grpCompKeywords, "txtNewStyleWord");
    cmdAddCmpWord = button(grpCompKeywords, "cmdAddCmpWord", "Add");
    cmdHelpCatCompKwd = button(grpCompKeywords, "cmdHelpCatCompKwd", "?");
    cmdRCSnextUse = button(grpCompKeywords, "cmdRCSnextUse", "Next");
    cmdProdWordConcel = button(grpCompKeywords, "cmdProdWordConcel", "Cancel");
    auto* comp = new QVBoxLayout(grpCompKeywords);
    for (QWidget* w : std::initializer_list<QWidget*>{lstRangeComps, lstCompStyleWords, lstCompStyle, cmdRemoveWd,
                                                      txtNewStyleWord, cmdAddCmpWord, cmdHelpCatCompKwd,
                                                      cmdRCSnextUse, cmdProdWordConcel})
        comp->addWidget(w);
    grpDefaults = named<QGroupBox>(grpRangeInfo, "grpDefaults", "Defaults");
    Lst_Units = named<QListWidget>(grpDefaults, "Lst_Units");
    lblCurrency = named<QLabel>(grpDefaults, "lblCurrency", "?");
    txtX = named<QLineEdit>(grpDefaults, "txtX");
    txtY = named<QLineEdit>(grpDefaults, "txtY");
    txtZ = named<QLineEdit>(grpDefaults, "txtZ");
    grp_Keywords_for_Range = named<QGroupBox>(grpRangeInfo, "grp_Keywords_for_Range", "Category Keywords");
    lstSpace = named<QListWidget>(grp_Keywords_for_Range, "lstSpace");
    lstProduct = named<QListWidget>(grp_Keywords_for_Range, "lstProduct");
    lstStyle = named<QListWidget>(grp_Keywords_for_Range, "lstStyle");
    cmdEditKeyWords = button(grp_Keywords_for_Range, "cmdEditKeyWords", "Edit");
    cmdHelpCatItemKwd = button(grp_Keywords_for_Range, "cmdHelpCatItemKwd", "?");
    cmdRKWDnextUse = button(grp_Keywords_for_Range, "cmdRKWDnextUse", "Next");
    cmdCancelWordChecks = button(grp_Keywords_for_Range, "cmdCancelWordChecks", "Cancel");
    auto* keywords = new QVBoxLayout(grp_Keywords_for_Range);
    for (QWidget* w : std::initializer_list<QWidget*>{lstSpace, lstProduct, lstStyle, cmdEditKeyWords,
                                                      cmdHelpCatItemKwd, cmdRKWDnextUse, cmdCancelWordChecks})
        keywords->addWidget(w);
    panel->addWidget(grpCompKeywords);
    panel->addWidget(grpDefaults);
    panel->addWidget(grp_Keywords_for_Range);
    panel->addStretch(1);

    // ---- the Contacts panel
    grpContacts = named<QFrame>(this, "grpContacts");
    txtDirectory = named<QLineEdit>(grpContacts, "txtDirectory");
    txtDirectory->setToolTip(QStringLiteral("path to catalogue directory"));
    txtDirectory->installEventFilter(this);
    txtIDENT = named<QLineEdit>(grpContacts, "txtIDENT");
    txtIDENT->setReadOnly(true);
    txtIDENT->setToolTip(QStringLiteral("unique catalog ID"));
    chkManuForEmail = named<QCheckBox>(grpContacts, "chkManuForEmail", "Default Address for Emails");
    cmdHelpContacts = button(grpContacts, "cmdHelpContacts", "?", "help on adding contacts");
    auto* contacts = new QVBoxLayout(grpContacts);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdHelpContacts, txtDirectory, txtIDENT, chkManuForEmail})
        contacts->addWidget(w);
    contacts->addStretch(1);

    // The defaults sub-panel around its unit list and size boxes, and the
    // address book above the catalogue's path and id.
    Defaults = new DefaultsPanel(*this);
    Contacts = new ContactsPanel(*this);

    // ---- the Publish panel
    grpSearchTables = named<QFrame>(this, "grpSearchTables");
    cmdAbout1 = button(grpSearchTables, "cmdAbout1", "About");
    cmdHelpPublish = button(grpSearchTables, "cmdHelpPublish", "?");
    cmbPublishSet = named<QComboBox>(grpSearchTables, "cmbPublishSet");
    Text1 = named<QLineEdit>(grpSearchTables, "Text1");
    Text2 = named<QLineEdit>(grpSearchTables, "Text2");
    Text3 = named<QLineEdit>(grpSearchTables, "Text3");
    for (QLineEdit* progress : {Text1, Text2, Text3})
        progress->setReadOnly(true);
    grpMatsForCompsCheck = named<QFrame>(grpSearchTables, "grpMatsForCompsCheck");
    cmdMasterCopy = button(grpSearchTables, "cmdMasterCopy", "Master copy");
    CmdDelCatFromKwds = button(grpSearchTables, "CmdDelCatFromKwds", "Remove from master");
    cmdDeleteMasterKwdSearches = button(grpSearchTables, "cmdDeleteMasterKwdSearches", "Delete master searches");
    cmdUtilSetMast = button(grpSearchTables, "cmdUtilSetMast", "Master settings");
    chkTabledeletes = named<QCheckBox>(grpSearchTables, "chkTabledeletes", "Delete tables");
    OptSingleCatCd = named<QRadioButton>(grpSearchTables, "OptSingleCatCd", "Single catalogue CD");
    OptMultiCatCD = named<QRadioButton>(grpSearchTables, "OptMultiCatCD", "Multi catalogue CD");
    cmdCheckKeywordSetups = button(grpSearchTables, "cmdCheckKeywordSetups", "Check keywords");
    cmdFindFile = button(grpSearchTables, "cmdFindFile", "Find file");
    cmdDeleteReferences = button(grpSearchTables, "cmdDeleteReferences", "Delete references");
    cmdCanDocsAndDownloads = button(grpSearchTables, "cmdCanDocsAndDownloads", "Cancel");
    cmdCancelImageChecks = button(grpMatsForCompsCheck, "cmdCancelImageChecks", "Cancel");
    buildPublishControls();
    buildDocCheckPanel();
    auto* publishHeader = new QHBoxLayout;
    publishHeader->addStretch(1);
    publishHeader->addWidget(cmdHelpPublish);
    publishHeader->addWidget(cmdAbout1);
    auto* publish = new QVBoxLayout(grpSearchTables);
    publish->addLayout(publishHeader);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmbPublishSet, grpProgress, cmdIcontact, cmdIbuild, cmdBuild, cmdMasterCopy, CmdDelCatFromKwds,
             cmdDeleteMasterKwdSearches, cmdUtilSetMast, chkTabledeletes, cmdCheckKeywordSetups, CmdCheckKeyWordCounts,
             cmdCheckAllImages, grpMatsForCompsCheck, grpDocChecks, utilDrive, utildir, txtNewDir, cmdUtilNewDir,
             OptSingleCatCd, OptMultiCatCD, cmdUtilRelease, cmdBuildHtml, cmdFtpCopy})
        publish->addWidget(w);
    publish->addStretch(1);

    // ---- the bottom of the window: the panels' tab strip, and in its place
    // the cancel of a running check walk
    grpMainOptions = named<QFrame>(this, "grpMainOptions");
    TabStrip2 = new TabStrip({"&Categories", "Co&ntacts", "&Publish "}, grpMainOptions);
    TabStrip2->setObjectName("TabStrip2");
    auto* options = new QHBoxLayout(grpMainOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(TabStrip2);
    grpCancelKeyWords = named<QFrame>(this, "grpCancelKeyWords");
    cmdCancelKeyWordChecks = button(grpCancelKeyWords, "cmdCancelKeyWordChecks", "Cancel checks");
    auto* cancels = new QHBoxLayout(grpCancelKeyWords);
    cancels->setContentsMargins(0, 0, 0, 0);
    cancels->addWidget(cmdCancelKeyWordChecks);

    // ---- the window: one panel wide
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grpAddItemHelpExit);
    column->addWidget(grpRangeInfo, 1);
    column->addWidget(grpContacts, 1);
    column->addWidget(grpSearchTables, 1);
    column->addWidget(grpMainOptions);
    column->addWidget(grpCancelKeyWords);

    connect(cmbCompany, &QComboBox::currentIndexChanged, this, [this](int) { cmbCompany_Click(); });
    connect(cmdNewCompany, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdNewCompany_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdExit_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAbout_Click);
    connect(cmdSystemUtils, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdSystemUtils_Click);
    connectNavigation();
    connectCategoryEditing();
    connectAttachments();
    connectDocumentsPanel();
    connectKeywordPanels();
    connectChecks();
}

// ---------------------------------------------------------------------------
// Loading and the catalogue

void Frm_Select_a_Range::Form_Load()
{
    core::Globals& g = core::globals();
    dbOpen_ = false;
    g.CatDbOpen = false;

    ui::keepFixedSize(*this, 4695, 10425);
    cmbPublishSet->show();
    grpContacts->hide();
    grpSearchTables->hide();
    grpRangeInfo->show();
    grpCompKeywords->hide();
    grpDefaults->hide();
    grp_Keywords_for_Range->hide();

    cmdDirNameUpdate->hide();
    cmdDirNameCancel->hide();
    cmdEditDir->setEnabled(false);
    EscapeBehind = 0;

    ActivateAction = -1;

    for (QWidget* w : std::initializer_list<QWidget*>{cmbCompany, cmdNewCompany, cmdMasterCopy, CmdDelCatFromKwds,
                                                      cmdDeleteMasterKwdSearches, cmdUtilSetMast, chkTabledeletes,
                                                      OptSingleCatCd, OptMultiCatCD, chkManuForEmail})
        w->hide();
    for (int i = 0; i < LevelCount; ++i) {
        txtNewName[i]->hide();
        cmd_Delete_Range0[i]->hide();
    }
    grpCancelKeyWords->hide();
    // Tab 2 then tab 1, so that the sub-panel of tab 1 is shown whichever
    // tab was selected before.
    TabStrip1->selectTab(2);
    TabStrip1->selectTab(1);
    TabStrip1->setEnabled(false);
    TabStrip3->setEnabled(false);
    TabStrip3->hide();

    for (QWidget* w : std::initializer_list<QWidget*>{cmdCreateRange, cmdCreateSRdir, cmdCancelCreate, cmdSrDirCan,
                                                      lblPrompt})
        w->hide();
    OnselSkip = false;

    cmdRKWDnextUse->hide();
    cmdRCSnextUse->hide();
    cmdProdWordConcel->hide();
    cmdHelpCatItemKwd->show();
    cmdCheckKeywordSetups->show();
    cmdCancelWordChecks->hide();
    cmdCancelImageChecks->hide();
    cmdCancelWordChecks->setCursor(Qt::ArrowCursor);
    cmdCancelImageChecks->setCursor(Qt::ArrowCursor);
    cmdFindFile->setEnabled(false);
    cmdDeleteReferences->setEnabled(false);
    cmdCanDocsAndDownloads->setEnabled(false);
    txtDownLoadDescription->clear();

    SelectCatalogueLevel(catDb(), *this);
    DisableDocumentButtons();

    if (g.NoDatabase) {
        ui::msgBox("Application requires a database\r\nExiting the appication", ui::mb::Critical, "No database open");
        core::EndProgram(0);
        return;
    }

    dbOpen_ = true;
    cmdNewCompany->hide();
    SetUpSingleManu();
    cmdAddManuDocs->show();
    cmdMdocDel->show();
    cmdViewDoc->show();
    SetUp3DControls();
    SelectCatalogueLevel(catDb(), *this);

    std::optional<std::string> title = catalogueTitle(catDb());
    // A prepared installation's first start asks once, title filled in.
    bool firstStart = title && core::AskCatalogueSettingsAtStart();
    while (!title || firstStart) {
        core::FrmSetUpCatalogueData dialog(this);
        dialog.Db = catDb();
        if (title)
            dialog.txtManuTitle->setPlainText(qs(*title));
        dialog.exec();
        if (g.ProgramEnding)
            return;
        title = catalogueTitle(catDb());
        firstStart = false;
    }
    showTitle(*title);

    SetUpPricingUnits();
    core::LoadCurSeekmillState(catDb());
    DefaultEmailContact = defaultEmailContact(catDb());
    g.HelpFile = core::DefaultHelpFile();

    txtX->clear();
    txtY->clear();
    txtZ->clear();
    setDocumentsBackground(CatalogueLevelColour);

    ActivateAction = 0;

    // The CD release directory starts at the root of its drive.
    const QString drive = utilDrive->currentText();
    if (drive.size() >= 2)
        utildir->setPath(drive.left(2).toStdString() + "\\");
}

void Frm_Select_a_Range::SetUpSingleManu()
{
    core::Globals& g = core::globals();
    const core::RegistryPaths& reg = core::appState().RegPaths;
    g.CatalogueOpen = true;
    txtDirectory->setText(qs(reg.RegDbDrive + ":\\" + reg.RegDbPath));
    TabStrip1->setEnabled(true);
    TabStrip3->setEnabled(true);
    core::SetUpSingleManu();
    txtIDENT->setText(qs(core::appState().CurrentCatalogue.CatIdent));
    SetUpForManufacturer();
}

void Frm_Select_a_Range::SetUpForManufacturer()
{
    const std::string root = core::catalogueDirectory();
    try {
        for (const char* sub : {"Documents", "DownLoad"}) {
            const std::string dir = paths::join(root, sub);
            if (!paths::isDirectory(dir))
                paths::createDirectory(dir);
        }
    } catch (const paths::PathError& e) {
        reportError(e);
    }

    ResetTopRangeCombo();
    DisableCategoryButtons();

    txtPath->clear();
    txtURL->clear();
    TxtRangeName->clear();
    cmdEditDir->setEnabled(false);
    SelLevel = -1;

    for (QWidget* w : std::initializer_list<QWidget*>{cmdRdocDel, cmdMdocDel, cmdViewDoc, cmdViewRangeDoc,
                                                      cmdCreateSRdir, cmdCreateRange})
        w->hide();

    FillKeywordList(*lstCompStyle, 8);

    for (int i = 1; i < LevelCount; ++i) {
        cmbRange[i]->hide();
        CmdAddRange[i]->hide();
    }
    cmdUtilities->setEnabled(true);
    frmProductAddEdit::SetUpKinds();

    for (int i = 0; i < LevelCount; ++i)
        cmd_Delete_Range0[i]->hide();
}

void Frm_Select_a_Range::ResetTopRangeCombo()
{
    try {
        levels_.ResetTopRangeCombo(catDb());
    } catch (const dao::Error& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::SetUpManuList()
{
    core::globals().CatalogueOpen = false;
    {
        const QSignalBlocker quiet(cmbCompany);
        cmbCompany->clear();
        try {
            dao::Recordset rs = core::appState().MasterDb.openRecordset(
                "SELECT * FROM tblCatlogueData ORDER BY CatalogueName", dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext()) {
                const dao::Value name = rs.field("CatalogueName");
                cmbCompany->addItem(qs(name.isNull() ? std::string() : name.toText()),
                                    rs.field("ManufacturerID").toInt());
            }
        } catch (const dao::Error& e) {
            reportError(e);
        }
        cmbCompany->setCurrentIndex(-1);
        companyShown_ = -1;
    }
    // In catalogue-list mode the list is offered, so the author can choose.
    cmbCompany->show();
    setWindowTitle(QString());
    lblTitleOfDatabase->clear();
    txtPath->clear();
    TxtRangeName->clear();
    cmdUtilities->setEnabled(false);
    DisableCategoryButtons();
    lblRangePrompt1->setText(QStringLiteral("Add or Select Catalogue"));
    for (int i = 0; i < LevelCount; ++i)
        cmbRange[i]->hide();
    CmdAddRange[0]->hide();
}

void Frm_Select_a_Range::ShowStartUpCatalogue()
{
    {
        const QSignalBlocker quiet(cmbCompany);
        cmbCompany->setCurrentIndex(-1);
        companyShown_ = -1;
    }
    try {
        showCurrentCatalogue();
        SetUpSingleManu();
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

void Frm_Select_a_Range::cmbCompany_Click()
{
    if (cmbCompany->currentIndex() != companyShown_ && companyShown_ >= 0 && !PendingEditsAnswered()) {
        const QSignalBlocker quiet(cmbCompany);
        cmbCompany->setCurrentIndex(companyShown_);
        return;
    }
    companyShown_ = cmbCompany->currentIndex();
    core::Globals& g = core::globals();
    g.StepListsSet = g.StepUsedInSet = g.StepSnapSet = g.StepOrientSet = 0;
    TxtRangeName->clear();
    categories::CurrentRange().CurrentRangeID = 0;
    g.OrganiserReload = true;

    const int index = cmbCompany->currentIndex();
    if (index < 0)
        return;
    const std::int32_t id = cmbCompany->itemData(index).toInt();

    bool opened = false;
    try {
        dao::Recordset row = core::appState().MasterDb.openRecordset(
            "SELECT * FROM tblCatlogueData WHERE ManufacturerID = ?", {dao::Value(id)});
        if (!row.eof() && core::OpenCatalogue(row)) {
            opened = true;
            lblRangePrompt1->setText(QStringLiteral("Click + to Create Category"));
            cmdRdocDel->hide();
            cmdAddDocs->hide();
            cmdViewRangeDoc->hide();
            cmdAddManuDocs->show();
            cmdMdocDel->show();
            cmdViewDoc->show();
            SetUpForManufacturer();
            const dao::Value ident = row.field("Ident");
            txtIDENT->setText(qs(ident.isNull() ? std::string() : ident.toText()));
            const dao::Value directory = row.field("Directory");
            std::string local = directory.isNull() ? std::string() : directory.toText();
            core::TranslateStoredPath(local, true, false, core::currentStoredPathRoots());
            txtDirectory->setText(qs(local));
            txtPath->setText(qs(local));
            const std::string name = core::appState().CurrentCatalogue.CatName;
            g.CatTitle = name;
            lblTitleOfDatabase->setText(qs(name));
            setWindowTitle(qs(name));
            g.CatalogueOpen = true;
            for (TabStrip* strip : {TabStrip1, TabStrip3}) {
                strip->selectTab(1);
                strip->setEnabled(false);
            }
            SetUp3DControls();
            SetUpPricingUnits();
            core::ReadImageParams(catDb());
            core::LoadCurSeekmillState(catDb());
            DefaultEmailContact = defaultEmailContact(catDb());
            cmdMoveItems->setEnabled(true);
            CheckDatabaseVersion();
        }
    } catch (const dao::Error& e) {
        reportError(e);
    }

    if (!opened) {
        g.CatalogueOpen = false;
        for (QWidget* w : std::initializer_list<QWidget*>{cmdMdocDel, cmdViewDoc, cmdViewRangeDoc, cmdAddManuDocs,
                                                          cmdAddDocs, cmdRdocDel})
            w->hide();
        for (TabStrip* strip : {TabStrip1, TabStrip3}) {
            strip->selectTab(1);
            strip->setEnabled(false);
        }
        cmdUtilities->setEnabled(false);
        for (int i = 0; i < LevelCount; ++i) {
            cmbRange[i]->hide();
            CmdAddRange[i]->hide();
        }
        DisableDocumentButtons();
        SetUpManuList();
        lblRangePrompt1->setText(QStringLiteral("Add or Select a Catalogue"));
        cmdMoveItems->setEnabled(false);
    }
    SelectCatalogueLevel(catDb(), *this);
    setDocumentsBackground(CatalogueLevelColour);
}

void Frm_Select_a_Range::cmdNewCompany_Click()
{
    const std::string& blank = core::appState().RegPaths.RegBlankDb;
    if (blank.empty() || !paths::isFile(blank)) {
        ui::msgBox("Set up directory path and name of blank database in system form\r\n"
                   "Usually standard.mdb in same directory as manufact.mdb");
        return;
    }
    const std::int32_t newCatId = core::FrmAddCatalogue::ShowModal(*this);
    if (newCatId == -1)
        return;
    SetUpManuList();
    const int entry = cmbCompany->findData(newCatId);
    if (entry >= 0)
        cmbCompany->setCurrentIndex(entry);
}

void Frm_Select_a_Range::SetUp3DControls()
{
    bool has3D = true;
    try {
        has3D = !catDb()
                     .openRecordset("SELECT * FROM tblSetOfKinds WHERE KindID = ?", {dao::Value(1)},
                                    dao::RecordsetType::Snapshot)
                     .eof();
        Has3DKind = has3D;
    } catch (const dao::Error&) {
        // The controls show as for a catalogue with 3D items; Has3DKind stays.
    }
    TabStrip1->setVisible(has3D);
    TabStrip3->setVisible(!has3D);
    grpMatsForCompsCheck->setVisible(has3D);
    cmd_Go_to_frm_Add_Component_to_Range->setVisible(has3D);
}

void Frm_Select_a_Range::DisableDocumentButtons()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmdAddManuDocs, cmdMdocDel, cmdViewDoc, cmdAddDocs, cmdRdocDel, cmdAddDownload, cmdViewRangeDoc,
             cmdManuDownLoads, cmdUpdateDownloadDescription, cmdCancelDownloadDescription, cmdDeleteDownload,
             cmdManuDownloadDel, txtDownLoadDescription})
        w->setEnabled(false);
}

void Frm_Select_a_Range::SetUpPricingUnits()
{
    Lst_Units->clear();
    try {
        dao::Recordset rs = catDb().openRecordset("SELECT * FROM tblUnitsForPriceing ORDER BY UnitsDescription",
                                                  dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const dao::Value text = rs.field("UnitsDescription");
            auto* item = new QListWidgetItem(qs(text.isNull() ? std::string() : text.toText()), Lst_Units);
            item->setData(Qt::UserRole, rs.field("UnitsID").toInt());
        }
        const schema::Params params(catDb());
        if (params.exists(schema::params::CurrencySymbol.name))
            lblCurrency->setText(qs(params.read(schema::params::CurrencySymbol)));
    } catch (const dao::Error& e) {
        reportError(e);
        return;
    }
    if (cmbRange[0]->currentIndex() >= 0)
        ShowRangePrice();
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
    lblTitleOfDatabase->setText(qs(title));
    setWindowTitle(qs(title));
}

void Frm_Select_a_Range::SetUpCatlogueTitle(const std::string& Title)
{
    schema::Params(catDb()).write(schema::params::CatalogueTitle, Title);
    showTitle(Title);
}

// ---------------------------------------------------------------------------
// Showing, activation and the end of the program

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
    if (!shownBefore_) {
        shownBefore_ = true;
        core::centreOnScreen(*this);
    }
    // The activation runs once the window is up, as each showing of the
    // window activates it.
    if (!activationPending_) {
        activationPending_ = true;
        QTimer::singleShot(0, this, [this] {
            activationPending_ = false;
            if (isVisible())
                Form_Activate();
        });
    }
}

void Frm_Select_a_Range::cmdExit_Click()
{
    // Pending events first: a waiting CAD client may have been released.
    QCoreApplication::processEvents();
    const core::CadLinkState& link = core::cadLink();
    if (link.CadWaiting != 0) {
        core::ReleaseCadWait(0);
        return;
    }
    if (link.AutomationMode != 0)
        return;
    if (!PendingEditsAnswered())
        return;
    hide();
    core::EndProgram(0);
}

namespace {

// The control's own enabled flag: a pending edit stays pending while a
// group around it is locked.
bool ownEnabled(const QWidget& control)
{
    return !control.testAttribute(Qt::WA_Disabled);
}

}  // namespace

bool Frm_Select_a_Range::PendingEditsAnswered()
{
    // A category's name being typed (new or renamed): the level whose name
    // box offers its Update.
    const auto nameLevel = [this] {
        for (int level = 0; level < categories::LevelCount; ++level)
            if (!cmdRangeCreate[static_cast<std::size_t>(level)]->isHidden())
                return level;
        return -1;
    };
    const auto directoryStep = [this] { return !cmdCreateRange->isHidden() || !cmdCreateSRdir->isHidden(); };
    // Each edit is stored through its own Update; the handler's state after
    // it tells whether it stored (a refusal or failure leaves it open). A new
    // category's name goes on to its directory step, as Enter does, and the
    // window stays there: the category is stored by that step.
    return core::CheckSaveAll({
        {"Category Edit", [nameLevel] { return nameLevel() >= 0; },
         [this, nameLevel, directoryStep] {
             try {
                 ApplyRangeName(catDb(), nameLevel(), *this);
             } catch (const std::exception& e) {
                 reportError(e);
             }
             return nameLevel() < 0 && !directoryStep();
         },
         {}},
        {"Category Edit", directoryStep,
         [this, directoryStep] {
             try {
                 if (!cmdCreateRange->isHidden())
                     CreateTopRange(catDb(), *this);
                 else
                     CreateSubRange(catDb(), *this);
             } catch (const std::exception& e) {
                 reportError(e);
             }
             return !directoryStep();
         },
         {}},
        {"Default price setup", [this] { return ownEnabled(*Defaults->cmdRangePriceCancel); },
         [this] {
             Defaults->cmdUpdateRangePrice_Click();
             return !ownEnabled(*Defaults->cmdRangePriceCancel);
         },
         {}},
        {"Default Size Setup", [this] { return ownEnabled(*Defaults->cmdCancelRangeSize); },
         [this] {
             Defaults->cmdUpdateRangeSize_Click();
             return !ownEnabled(*Defaults->cmdCancelRangeSize);
         },
         {}},
        {"Contact Edit", [this] { return ContactsEdit && ownEnabled(*Contacts->cmdUpdateContact); },
         [this] {
             Contacts->cmdUpdateContact_Click();
             return !ContactsEdit;
         },
         {}},
        {"Download Edit", [this] { return ownEnabled(*cmdUpdateDownloadDescription); },
         [this] {
             cmdUpdateDownloadDescription_Click();
             return !ownEnabled(*cmdUpdateDownloadDescription);
         },
         {}},
        {"Directory Edit", [this] { return !cmdDirNameUpdate->isHidden(); },
         [this] {
             try {
                 RenameRangeDirectory(catDb(), *this);
             } catch (const std::exception& e) {
                 reportError(e);
             }
             return cmdDirNameUpdate->isHidden();
         },
         {}},
    });
}

void Frm_Select_a_Range::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    if (UnloadMode == FormControlMenu) {
        Cancel = 1;
        if (ExitAllowed)
            cmdExit_Click();
        return;
    }
    if (!ExitAllowed)
        Cancel = 1;
}

void Frm_Select_a_Range::closeEvent(QCloseEvent* event)
{
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, event->spontaneous() ? FormControlMenu : FormCode);
    if (cancel != 0) {
        event->ignore();
        return;
    }
    // Closed by the system (the session ending): what is typed and not
    // stored is asked about first, as at Exit.
    if (core::cadLink().AutomationMode == 0 && !PendingEditsAnswered()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window closed by the program or the system: nothing is left
    // to work with, so the program ends.
    if (!core::globals().ProgramEnding)
        core::EndProgram(0);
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

// ---------------------------------------------------------------------------
// The catalogue directory

bool Frm_Select_a_Range::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box, not the window losing the focus to another
        // program or to one of our own boxes.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtDirectory)
                QTimer::singleShot(0, this, &Frm_Select_a_Range::txtDirectory_LostFocus);
            // These two are checked before the control that takes the focus
            // acts, so a button pressed next sees the cleaned text.
            else if (watched == txtDownLoadDescription)
                txtDownLoadDescription_LostFocus();
            else if (watched == txtNewStyleWord)
                txtNewStyleWord_LostFocus();
        }
    } else if (event->type() == QEvent::FocusIn) {
        for (int level = 0; level < LevelCount; ++level) {
            if (watched == cmbRange[level])
                cmbRange_GotFocus(level);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Frm_Select_a_Range::txtDirectory_LostFocus()
{
    if (checkingDirectory_)
        return;
    checkingDirectory_ = true;
    std::string text = txtDirectory->text().toStdString();
    bool focusBack = false;
    try {
        focusBack = CheckCatalogueDirectory(text, *FreeSpace);
    } catch (const std::exception& e) {
        ui::msgBox(std::string("txtDirectory ") + e.what());
    }
    txtDirectory->setText(qs(text));
    if (focusBack)
        txtDirectory->setFocus(Qt::OtherFocusReason);
    checkingDirectory_ = false;
}

// ---------------------------------------------------------------------------
// The category boxes

void Frm_Select_a_Range::cmbRange_Click(int Index)
{
    if (cmbRange[Index]->currentIndex() < 0) {
        cmdEditRangeName->setEnabled(false);
        setDocumentsBackground(CatalogueLevelColour);
        return;
    }
    cmdEditRangeName->setEnabled(true);
    setDocumentsBackground(CategoryLevelColour);
    if (Index > 0) {
        OnSelect(Index);
        return;
    }
    if (cmbRange[0]->currentText().isEmpty())
        return;
    SetDocPanelForRange(*this);
    TabStrip1->setEnabled(true);
    TabStrip3->setEnabled(true);
    EnableCategoryButtons();
    OnSelect(0);
    ShowTopRangeComponents();
}

void Frm_Select_a_Range::OnSelect(int Index)
{
    if (OnselSkip)
        return;
    SelectedRangeLevel = static_cast<std::int16_t>(Index);
    if (cmbRange[Index]->currentText().isEmpty())
        return;
    cmd_Delete_Range0[Index]->show();
    try {
        levels_.SelectCategoryAtLevel(catDb(), Index);

        ShowRangeContextKeywords();
        ShowRangeStyleKeywords();
        lstRangeComps->clearSelection();
        lstCompStyleWords->clear();
        cmdRemoveWd->setEnabled(false);
        ShowRangeNounKeywords();

        FillRangeDocuments(catDb(), *this);
        FillRangeDownloads(catDb(), *this);

        ShowRangePrice();
        ShowRangeSize();
        SetUpRangeDates();
        SetUpRangeCopyright();
    } catch (const dao::Error& e) {
        reportError(e);
        return;
    }
    if (cmbRange[Index]->isVisibleTo(this) && cmbRange[Index]->isEnabled())
        cmbRange[Index]->setFocus(Qt::OtherFocusReason);
}

void Frm_Select_a_Range::cmbRange_GotFocus(int Index)
{
    SelLevel = static_cast<std::int16_t>(Index);
    cmdEditRangeName->setEnabled(cmbRange[Index]->currentIndex() >= 0);
}

void Frm_Select_a_Range::cmd_Delete_Range0_Click(int Index)
{
    try {
        categories::DeleteRangeAtLevel(catDb(), levels_, Index);
    } catch (const dao::Error& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::setDocumentsBackground(std::int32_t bgr)
{
    QPalette palette = grpDandDBackgroud->palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(bgr));
    grpDandDBackgroud->setPalette(palette);
}

// ---- categories::CategoryWindow

void Frm_Select_a_Range::clearBox(int level)
{
    const QSignalBlocker quiet(cmbRange[level]);
    cmbRange[level]->clear();
    cmbRange[level]->setCurrentIndex(-1);
}

void Frm_Select_a_Range::addBoxEntry(int level, const std::string& text, std::int32_t itemData)
{
    LevelBox* box = cmbRange[level];
    const QSignalBlocker quiet(box);
    const int selected = box->currentIndex();
    box->addItem(qs(text), itemData);
    // Adding to an empty box would select the entry; a box is filled
    // without a selection.
    box->setCurrentIndex(selected);
}

void Frm_Select_a_Range::removeBoxEntry(int level, int index)
{
    LevelBox* box = cmbRange[level];
    const QSignalBlocker quiet(box);
    const int selected = box->currentIndex();
    box->removeItem(index);
    box->setCurrentIndex(selected == index ? -1 : selected > index ? selected - 1 : selected);
    if (selected == index)
        cmdEditRangeName->setEnabled(false);
}

int Frm_Select_a_Range::boxCount(int level) const
{
    return cmbRange[level]->count();
}

int Frm_Select_a_Range::boxListIndex(int level) const
{
    return cmbRange[level]->currentIndex();
}

void Frm_Select_a_Range::setBoxListIndex(int level, int index)
{
    cmbRange[level]->setCurrentIndex(index);
}

std::string Frm_Select_a_Range::boxText(int level) const
{
    const int i = cmbRange[level]->currentIndex();
    return i < 0 ? std::string() : cmbRange[level]->itemText(i).toStdString();
}

std::int32_t Frm_Select_a_Range::boxItemData(int level, int index) const
{
    return cmbRange[level]->itemData(index).toInt();
}

void Frm_Select_a_Range::setBoxShown(int level, bool shown)
{
    cmbRange[level]->setVisible(shown);
}

void Frm_Select_a_Range::setBoxEnabled(int level, bool enabled)
{
    cmbRange[level]->setEnabled(enabled);
}

void Frm_Select_a_Range::focusBoxIfShowing(int level)
{
    if (isVisible() && grpRangeInfo->isVisible())
        cmbRange[level]->setFocus(Qt::OtherFocusReason);
}

void Frm_Select_a_Range::setAddShown(int level, bool shown)
{
    CmdAddRange[level]->setVisible(shown);
}

void Frm_Select_a_Range::setDeleteShown(int level, bool shown)
{
    cmd_Delete_Range0[level]->setVisible(shown);
}

void Frm_Select_a_Range::showRangeDirectory(const std::string& parent, const std::string& name, bool found)
{
    TxtRangeName->setEnabled(false);
    txtPath->setText(qs(parent));
    TxtRangeName->setText(qs(name));
    cmdEditDir->setEnabled(found);
}

void Frm_Select_a_Range::enableRangeAttachmentButtons()
{
    cmdAddDocs->setEnabled(true);
    cmdAddDownload->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The neighbouring panels (the keyword lists: keywordpanel.cpp)

// The category's default price, size, dates and copyright (the defaults panel).
void Frm_Select_a_Range::ShowRangePrice()
{
    Defaults->ShowRangePrice(catDb());
}

void Frm_Select_a_Range::ShowRangeSize()
{
    Defaults->ShowRangeSize(catDb());
}

void Frm_Select_a_Range::SetUpRangeDates()
{
    Defaults->SetUpRangeDates();
}

void Frm_Select_a_Range::SetUpRangeCopyright()
{
    Defaults->SetUpRangeCopyright();
}

void Frm_Select_a_Range::cmdRangePriceCancel_Click()
{
    Defaults->cmdRangePriceCancel_Click();
}

void Frm_Select_a_Range::cmdCancelRangeSize_Click()
{
    Defaults->cmdCancelRangeSize_Click();
}

// The companies and persons of the Contacts panel.
void Frm_Select_a_Range::ShowContactsPanel(dao::Database& db)
{
    Contacts->ShowContactsPanel(db);
}

void Frm_Select_a_Range::EndContactEdit()
{
    Contacts->EndContactEdit();
}

void SelectCatalogueLevel(dao::Database& db, Frm_Select_a_Range& w)
{
    categories::CurrentRange().CurrentRangeID = 0;
    w.cmbRange[0]->setCurrentIndex(-1);
    for (QWidget* b : std::initializer_list<QWidget*>{w.cmdAddDocs, w.cmdRdocDel, w.cmdAddDownload,
                                                      w.cmdDeleteDownload, w.cmdViewRangeDoc})
        b->hide();
    for (QWidget* b : std::initializer_list<QWidget*>{w.cmdAddManuDocs, w.cmdMdocDel, w.cmdViewDoc,
                                                      w.cmdManuDownLoads, w.cmdManuDownloadDel})
        b->show();
    w.cmdNewAddEditGo->setEnabled(false);
    w.TabStrip1->selectTab(1);
    w.TabStrip1->setEnabled(false);
    // The strip of a catalogue without 3-D items leads to the defaults as
    // well: no category, nothing to keep them for.
    w.TabStrip3->selectTab(1);
    w.TabStrip3->setEnabled(false);
    w.lstSpace->clear();
    w.lstProduct->clear();
    w.lstStyle->clear();
    w.cmdEditKeyWords->setEnabled(false);
    for (int i = 1; i < LevelCount; ++i) {
        w.CmdAddRange[i]->hide();
        w.cmbRange[i]->hide();
        w.cmd_Delete_Range0[i]->hide();
    }
    w.grpCategoryDocs->setTitle(QStringLiteral("HTML document(s) about catalogue"));
    w.GrpRangeDownloads->setTitle(QStringLiteral("attached file(s)about catalogue"));
    if (core::globals().CatalogueOpen) {
        FillCatalogueDocuments(db, w);
        FillCatalogueDownloads(db, w);
        w.cmdAddManuDocs->setEnabled(true);
        w.cmdManuDownLoads->setEnabled(true);
    }
}

void SetDocPanelForRange(Frm_Select_a_Range& w)
{
    for (QWidget* b : std::initializer_list<QWidget*>{w.cmdAddManuDocs, w.cmdMdocDel, w.cmdViewDoc,
                                                      w.cmdManuDownLoads, w.cmdManuDownloadDel})
        b->hide();
    for (QWidget* b : std::initializer_list<QWidget*>{w.cmdAddDocs, w.cmdRdocDel, w.cmdAddDownload,
                                                      w.cmdDeleteDownload, w.cmdViewRangeDoc})
        b->show();
    w.grpCategoryDocs->setTitle(QStringLiteral("HTML document(s) about category"));
    w.GrpRangeDownloads->setTitle(QStringLiteral("attached file(s) for download"));
}

void ClearRangeAttachmentControls(Frm_Select_a_Range& w)
{
    w.cmbRangeDocs->clear();
    w.cmbDownLoadList->clear();
    w.txtDownLoadDescription->clear();
    for (QWidget* b : std::initializer_list<QWidget*>{w.cmdAddDocs, w.cmdAddDownload, w.cmdUpdateDownloadDescription,
                                                      w.cmdCancelDownloadDescription})
        b->setEnabled(false);
}

namespace {

// The window's document and download controls as the attachment routines
// see them.
class AttachmentControls : public items::AttachmentControls {
public:
    AttachmentControls(dao::Database& db, Frm_Select_a_Range& w)
        : items::AttachmentControls(db, widgets(w)), description_(*w.txtDownLoadDescription)
    {
        topCategory = [&w] { return w.cmbRange[0]->currentText().toStdString(); };
    }

    // The main window's description box holds several lines.
    std::string downloadDescription() const override { return description_.toPlainText().toStdString(); }
    void setDownloadDescription(const std::string& text) override { description_.setPlainText(qs(text)); }
    void setDownloadDescriptionEnabled(bool enabled) override { description_.setEnabled(enabled); }

private:
    QPlainTextEdit& description_;

    static items::AttachmentWidgets widgets(Frm_Select_a_Range& w)
    {
        items::AttachmentWidgets c;
        c.downloads = w.cmbDownLoadList;
        c.updateDescription = w.cmdUpdateDownloadDescription;
        c.cancelDescription = w.cmdCancelDownloadDescription;
        c.deleteDownload = w.cmdDeleteDownload;
        c.manuDownloadDelete = w.cmdManuDownloadDel;
        c.documents = w.cmbRangeDocs;
        c.documentDelete[0] = w.cmdMdocDel;
        c.documentView[0] = w.cmdViewDoc;
        c.documentDelete[1] = w.cmdRdocDel;
        c.documentView[1] = w.cmdViewRangeDoc;
        return c;
    }
};

}  // namespace

void FillRangeDocuments(dao::Database& db, Frm_Select_a_Range& w)
{
    AttachmentControls controls(db, w);
    attachments::FillRangeDocuments(db, controls);
}

void FillRangeDownloads(dao::Database& db, Frm_Select_a_Range& w)
{
    AttachmentControls controls(db, w);
    attachments::FillRangeDownloads(db, controls);
}

void FillCatalogueDocuments(dao::Database& db, Frm_Select_a_Range& w)
{
    AttachmentControls controls(db, w);
    attachments::FillCatalogueDocuments(db, controls);
}

void FillCatalogueDownloads(dao::Database& db, Frm_Select_a_Range& w)
{
    AttachmentControls controls(db, w);
    attachments::FillCatalogueDownloads(db, controls);
}

void Frm_Select_a_Range::connectAttachments()
{
    connect(cmdAddManuDocs, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAddManuDocs_Click);
    connect(cmdAddDocs, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAddDocs_Click);
    connect(cmdViewDoc, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdViewDoc_Click);
    connect(cmdViewRangeDoc, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdViewRangeDoc_Click);
    connect(cmdMdocDel, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdMdocDel_Click);
    connect(cmdRdocDel, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdRdocDel_Click);
    connect(cmdManuDownLoads, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdManuDownLoads_Click);
    connect(cmdAddDownload, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAddDownload_Click);
    connect(cmdManuDownloadDel, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdManuDownloadDel_Click);
    connect(cmdDeleteDownload, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdDeleteDownload_Click);
    connect(cmbDownLoadList, &QComboBox::activated, this, [this](int) { cmbDownLoadList_Click(); });
    // Every change, typed or written by the program.
    connect(txtDownLoadDescription, &QPlainTextEdit::textChanged, this,
            &Frm_Select_a_Range::txtDownLoadDescription_Change);
    connect(cmdUpdateDownloadDescription, &QPushButton::clicked, this,
            &Frm_Select_a_Range::cmdUpdateDownloadDescription_Click);
    connect(cmdCancelDownloadDescription, &QPushButton::clicked, this,
            &Frm_Select_a_Range::cmdCancelDownloadDescription_Click);
}

// Each attachment handler runs one routine; a database error is shown and
// what was written before it stays.
// The preview window's caption: the catalogue's or the category's name.
static void setPreviewCaption(const QString& caption)
{
    core::Form<items::frmExtraLargeAndDocs>().setWindowTitle(caption);
}

namespace {

// Adds a document at the level: the document window is made ready with its
// caption first, then the routine asks for the file. False when the handler
// stopped on an error it reported (or the author cancelled).
bool addDocument(Frm_Select_a_Range& w, const QString& caption, attachments::AttachLevel level)
{
    try {
        if (w.LoadDocumentWindow)
            w.LoadDocumentWindow(caption);
        else
            setPreviewCaption(caption);
    } catch (const std::exception&) {
        ui::msgBox("Failed to load document viewer form\r\n"
                   "Probably due to Internet Explorer with the Media Player control not being installed.\r\n"
                   "This program requires Internet Explorer 5.x or later with Media Player control to run.\r\n"
                   "Refer to help for further information.",
                   ui::mb::OKOnly);
        return false;
    }
    try {
        AttachmentControls controls(catDb(), w);
        items::AttachmentDialogs ask(&w);
        attachments::AddDocumentFile(catDb(), controls, level, ask);
    } catch (const ui::CancelError&) {
        return false;
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst(), ui::mb::OKOnly);
        return false;
    }
    return true;
}

}  // namespace

void Frm_Select_a_Range::cmdAddManuDocs_Click()
{
    if (addDocument(*this, cmbCompany->currentText(), attachments::AttachLevel::Catalogue))
        core::SetSeekmillState(false);
}

void Frm_Select_a_Range::cmdAddDocs_Click()
{
    addDocument(*this, qs(categories::CurrentRange().CurrentRangeName), attachments::AttachLevel::Category);
}

void Frm_Select_a_Range::cmdViewDoc_Click()
{
    if (cmbRangeDocs->currentIndex() < 0)
        return;
    try {
        setPreviewCaption(cmbCompany->currentText());
        AttachmentControls controls(catDb(), *this);
        items::AttachmentDialogs ask(this);
        attachments::ViewDocument(catDb(), controls, attachments::AttachLevel::Catalogue, ask);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdViewRangeDoc_Click()
{
    if (cmbRangeDocs->currentIndex() < 0)
        return;
    try {
        setPreviewCaption(qs(categories::CurrentRange().CurrentRangeName));
        AttachmentControls controls(catDb(), *this);
        items::AttachmentDialogs ask(this);
        attachments::ViewDocument(catDb(), controls, attachments::AttachLevel::Category, ask);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdMdocDel_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::DeleteDocumentLink(catDb(), controls, attachments::AttachLevel::Catalogue);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdRdocDel_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::DeleteDocumentLink(catDb(), controls, attachments::AttachLevel::Category);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdManuDownLoads_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        items::AttachmentDialogs ask(this);
        attachments::AddDownloadFile(catDb(), controls, attachments::AttachLevel::Catalogue, ask);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdAddDownload_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        items::AttachmentDialogs ask(this);
        attachments::AddDownloadFile(catDb(), controls, attachments::AttachLevel::Category, ask);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdManuDownloadDel_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::DeleteDownloadLink(catDb(), controls, attachments::AttachLevel::Catalogue);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdDeleteDownload_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::DeleteDownloadLink(catDb(), controls, attachments::AttachLevel::Category);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmbDownLoadList_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::ShowDownloadDescription(catDb(), controls);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::txtDownLoadDescription_Change()
{
    cmdUpdateDownloadDescription->setEnabled(true);
    cmdCancelDownloadDescription->setEnabled(true);
}

void Frm_Select_a_Range::cmdUpdateDownloadDescription_Click()
{
    try {
        AttachmentControls controls(catDb(), *this);
        attachments::SaveDownloadDescription(catDb(), controls);
        cmdUpdateDownloadDescription->setEnabled(false);
        cmdCancelDownloadDescription->setEnabled(false);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void Frm_Select_a_Range::cmdCancelDownloadDescription_Click()
{
    cmbDownLoadList_Click();
}

// The dictionary's words of a type, from the keyword lists.
void FillKeywordList(QListWidget& list, int Flags)
{
    keywords::FillKeywordList(list, Flags);
}

}  // namespace orv::mainwindow
