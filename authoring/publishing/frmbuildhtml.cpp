/*
 * Runs the modal dialogue that collects the file name, titles and server paths of a web page,
 * writes the page and remembers the entries. Form_Activate sets the mode and fills the boxes from
 * stored parameters, or from the catalogue's name when there are none. cmdDoIt_Click then checks
 * the boxes, puts the tidied values back into them, writes the page and saves the parameters.
 * ForWeb decides whether the path boxes count and which parameter set is used; ForMaster decides
 * the wording and the database. The text boxes are the working copy that the writing and the
 * saving both read.
 */
#include "authoring/publishing/frmbuildhtml.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "authoring/base/textchecks.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/windowkit.h"
#include "authoring/publishing/webpage.h"
#include "platform/ui/prompter.h"

namespace orv::publishing {

namespace {

constexpr std::int32_t HtmlHelpTopic = 700000026;

// The texts that differ between the catalogue's page and the master page.
struct ModeTexts {
    const char* topBar;
    const char* prompt;
    const char* relPathLabel;
};
constexpr ModeTexts CatalogueTexts{
    "Build Catalogue Web Page",
    "enter parameters below to allow the automatic creation of the web page that calls your catalogue.",
    "Relative path on your Internet Server between the directory that holds the web page with the catalogue "
    "and your cgi-bin. "};
constexpr ModeTexts MasterTexts{
    "Build Master Web Page",
    "enter parameters below to allow the automatic creation of the web page that calls your catalogues.",
    "Relative path on your Internet Server between the directory that holds the web page with the catalogues "
    "and your cgi-bin. "};

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* tip)
{
    auto* b = core::named(new QToolButton(parent), name, tip);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setIconSize(QSize(24, 24));
    // Clicked, it takes the focus, so a title box being left is cleaned
    // before the click is handled.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QLineEdit* centredBox(QWidget* parent, const char* name, const char* tip)
{
    QLineEdit* b = core::box(parent, name, tip);
    b->setAlignment(Qt::AlignCenter);
    return b;
}

// Auto-exclusive buttons under one parent release each other, so the pair acts as a set of
// options. Auto-default is turned off because a push button in a dialogue could otherwise be
// pressed by the Enter key in a text box.
QPushButton* optionButton(QWidget* parent, const char* name, const char* caption)
{
    QPushButton* b = core::button(parent, name, caption);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setAutoDefault(false);
    return b;
}

// Asks before the page of another name is replaced.
class ReplaceQuestion : public PageQuestions {
public:
    // The second button, No, is the default, so pressing Enter keeps the existing page.
    bool replacePage(const std::string& oldName, const std::string& newName) override
    {
        return ui::msgBox("A HTML file " + oldName + " already exists\r\ndo you want to replace it with " + newName,
                          ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                          "Create HTML file") == ui::Answer::Yes;
    }
};

}  // namespace

FrmBuildHTML::FrmBuildHTML(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmBuildHTML");
    setWindowTitle(QStringLiteral("Build HTML page"));
    setModal(true);

    using core::at;
    grpTopBar = at(core::group(this, "grpTopBar", CatalogueTexts.topBar), 60, 0, 5670, 930);
    cmdDoIt = at(pictureButton(grpTopBar, "cmdDoIt", QStyle::SP_DialogApplyButton, "update these records"), 120,
                 330, 540, 480);
    cmdCancel = at(pictureButton(grpTopBar, "cmdCancel", QStyle::SP_DialogCancelButton, "cancel changes"), 720, 330,
                   540, 480);
    OptCatlogue = at(optionButton(grpTopBar, "OptCatlogue", "Catalogue"), 1560, 375, 1290, 390);
    OptMaster = at(optionButton(grpTopBar, "OptMaster", "Master"), 2910, 375, 1290, 390);
    cmdHTMLHelp = at(pictureButton(grpTopBar, "cmdHTMLHelp", QStyle::SP_DialogHelpButton, "help about this panel"),
                     5010, 330, 540, 480);

    ldbPrompt = at(core::label(this, "ldbPrompt", CatalogueTexts.prompt), 120, 1020, 5550, 450);
    ldbPrompt->setWordWrap(true);
    ldbPrompt->setAlignment(Qt::AlignCenter);

    at(core::label(this, "lblFileName", "File name"), 120, 1590, 1380, 255);
    txFileName = at(centredBox(this, "txFileName",
                               "enter a file name for the web page that will hold your catalogue - (with .htm or "
                               ".html extension)"),
                    1560, 1560, 4110, 315);
    at(core::label(this, "lblPageTitle", "Page title"), 120, 2010, 1380, 255);
    txtPageTitle = at(centredBox(this, "txtPageTitle",
                                 "this is the title that appears on the top of your web page browser"),
                      1560, 1980, 4110, 315);
    at(core::label(this, "lblJavaTitle", "Catalogue title"), 120, 2430, 1380, 255);
    txtJavaTitle = at(centredBox(this, "txtJavaTitle", "this is the title that appears at the top of your catalogue"),
                      1560, 2400, 4110, 315);

    grpCGIPath = at(core::group(this, "grpCGIPath"), 60, 2880, 5670, 1140);
    lblCGIpath = at(core::label(grpCGIPath, "lblCGIpath",
                                "Path to the directory on your Internet site where your cgi executable files are "
                                "held  (usualy in a sub directory called \\cgi-bin)"),
                    90, 120, 5490, 600);
    lblCGIpath->setWordWrap(true);
    txtCGIpath = at(centredBox(grpCGIPath, "txtCGIpath",
                               "this directory holds the cgi search engine executable file - click Help for more "
                               "details"),
                    90, 750, 5490, 315);

    grpRelPath = at(core::group(this, "grpRelPath"), 60, 4110, 5670, 1140);
    lblRelDirPath = at(core::label(grpRelPath, "lblRelDirPath", CatalogueTexts.relPathLabel), 90, 120, 5490, 600);
    lblRelDirPath->setWordWrap(true);
    txtRelDirPath = at(centredBox(grpRelPath, "txtRelDirPath", "click Help  for more details"), 90, 750, 5490, 315);

    core::setFixedSizeTwips(*this, 5790, 5355);

    // The boxes' loss of focus is seen through eventFilter, which cleans these two and no others.
    txtPageTitle->installEventFilter(this);
    txtJavaTitle->installEventFilter(this);
    connect(cmdDoIt, &QToolButton::clicked, this, &FrmBuildHTML::cmdDoIt_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &FrmBuildHTML::cmdCancel_Click);
    connect(cmdHTMLHelp, &QToolButton::clicked, this, &FrmBuildHTML::cmdHTMLHelp_Click);
    // The clicked signal is raised by the user's click and not by setChecked, so showModeTexts can
    // set the option without running these handlers and loading the fields again.
    connect(OptCatlogue, &QPushButton::clicked, this, &FrmBuildHTML::OptCatlogue_Click);
    connect(OptMaster, &QPushButton::clicked, this, &FrmBuildHTML::OptMaster_Click);

    // Load: the page of all catalogues is not offered from here.
    OptCatlogue->setChecked(true);
    OptCatlogue->hide();
    OptMaster->hide();

    // The constructor leaves the text boxes empty; they are filled by Form_Activate, which the
    // tracker calls.
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
}

FrmBuildHTML::~FrmBuildHTML() = default;

// exec does not return until the dialogue is hidden. Both the apply and the cancel button end with
// hide, which leaves the object and its boxes in being; the result of exec is not used to tell
// them apart.
void FrmBuildHTML::ShowModal()
{
    core::centreOnScreen(*this);
    exec();
}

// Loading and saving both come through here, so the parameters go back to the database they were
// read from. For a catalogue, CatDb must have been set by Form_Activate first.
dao::Database& FrmBuildHTML::paramsDb()
{
    return ForMaster ? core::appState().MasterDb : CatDb;
}

void FrmBuildHTML::showModeTexts()
{
    const ModeTexts& t = ForMaster ? MasterTexts : CatalogueTexts;
    grpTopBar->setTitle(QString::fromUtf8(t.topBar));
    ldbPrompt->setText(QString::fromUtf8(t.prompt));
    lblRelDirPath->setText(QString::fromUtf8(t.relPathLabel));
    (ForMaster ? OptMaster : OptCatlogue)->setChecked(true);
}

// Called after the stored parameters are loaded, so that the caller's paths win. CgiPath alone
// decides: when it is empty both boxes keep what they have, even if RelPath is set.
void FrmBuildHTML::applyCallerPaths()
{
    if (CgiPath.empty())
        return;
    txtCGIpath->setText(core::qs(CgiPath));
    txtRelDirPath->setText(core::qs(RelPath));
}

void FrmBuildHTML::Form_Activate()
{
    ForMaster = false;
    showModeTexts();
    // Must come before LoadHtmlParams, which reads through paramsDb and so through CatDb.
    CatDb = core::catDb();
    grpCGIPath->setVisible(ForWeb);
    grpRelPath->setVisible(ForWeb);
    // Nothing is stored yet, so both titles start as the catalogue's name. The file name stays
    // empty, and cmdDoIt_Click refuses to go on until one is entered.
    if (!LoadHtmlParams()) {
        txFileName->clear();
        txtCGIpath->clear();
        txtRelDirPath->clear();
        const QString name = core::qs(core::appState().CurrentCatalogue.CatName);
        txtPageTitle->setText(name);
        txtJavaTitle->setText(name);
    }
    applyCallerPaths();
}

bool FrmBuildHTML::LoadHtmlParams()
{
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    const std::optional<HtmlParams> p = publishing::LoadHtmlParams(paramsDb(), htmlParamSet(ForWeb));
    if (!p) {
        // Cleared so that the name from an earlier load, perhaps of the other mode, is not taken
        // for the page being replaced.
        OrigHtmlName.clear();
        return false;
    }
    txFileName->setText(core::qs(p->FileName));
    OrigHtmlName = p->FileName;
    txtPageTitle->setText(core::qs(p->PageTitle));
    txtJavaTitle->setText(core::qs(p->JavaTitle));
    txtCGIpath->setText(core::qs(p->CGIpath));
    txtRelDirPath->setText(core::qs(p->RelDirPath));
    return true;
}

void FrmBuildHTML::ReportMissingField()
{
    ui::msgBox("All fields need to be filled in", ui::mb::OKOnly | ui::mb::Critical, "Set Up HTML file");
}

void FrmBuildHTML::focusField(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
}

void FrmBuildHTML::cmdDoIt_Click()
{
    // These three are needed in both modes and with or without ForWeb. The focus goes to the first
    // empty one, and the dialogue stays open.
    for (QLineEdit* box : {txFileName, txtPageTitle, txtJavaTitle}) {
        if (box->text().isEmpty()) {
            ReportMissingField();
            focusField(box);
            return;
        }
    }

    // An empty CGI path is allowed and means a page without search, but only after a Yes; the
    // relative path is then not asked for. Once a CGI path is given, the relative path is required
    // as well.
    if (ForWeb) {
        if (!txtCGIpath->text().isEmpty()) {
            // The converted path is put back into the box because the page writer and
            // SaveHtmlParams both read the boxes. The page and the stored parameters then agree.
            txtCGIpath->setText(core::qs(webCgiPath(core::str(txtCGIpath))));
            if (txtRelDirPath->text().isEmpty()) {
                ReportMissingField();
                focusField(txtRelDirPath);
                return;
            }
            txtRelDirPath->setText(core::qs(webRelPath(core::str(txtRelDirPath))));
        } else if (ui::msgBox("Setup web page for NON searchable catalogue",
                              ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                              "Build HTML page") != ui::Answer::Yes) {
            focusField(txtCGIpath);
            return;
        }
    }

    const std::string name = core::str(txFileName);
    // Both problem cases leave before anything is written, so only a name that passed this check
    // reaches pageFileName and the page writer.
    switch (checkPageFileName(name)) {
    case PageNameProblem::None: break;
    case PageNameProblem::Characters:
        core::IsValidFileName(name, true);
        focusField(txFileName);
        return;
    case PageNameProblem::LeavesFolder:
        core::ShowFileNameRules();
        focusField(txFileName);
        return;
    }
    txFileName->setText(core::qs(pageFileName(name)));

    // False covers a caught error as well as a page that was not written. The dialogue stays open
    // with its entries, and no parameters are saved.
    if (!WriteCatalogueWebPage())
        return;
    // Saved only after the page is written, since the stored file name serves as the old name on
    // the next load. A failure to save is reported inside, and the dialogue still closes because
    // the page is there.
    SaveHtmlParams();
    hide();
}

bool FrmBuildHTML::WriteCatalogueWebPage()
{
    const WebPage page{core::str(txtPageTitle), core::str(txtJavaTitle), core::str(txtCGIpath),
                       core::str(txtRelDirPath), ForWeb, ForMaster};
    ReplaceQuestion ask;
    // This runs from a button's slot, and Qt does not support exceptions leaving a slot, so the
    // error is shown here and turned into false.
    try {
        return publishing::WriteCatalogueWebPage(page, core::str(txFileName), OrigHtmlName, ask);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).description);
        return false;
    }
}

void FrmBuildHTML::SaveHtmlParams()
{
    const HtmlParams params{core::str(txFileName), core::str(txtPageTitle), core::str(txtJavaTitle),
                            core::str(txtCGIpath), core::str(txtRelDirPath)};
    try {
        publishing::SaveHtmlParams(paramsDb(), htmlParamSet(ForWeb), params, ForWeb);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmBuildHTML::cmdCancel_Click()
{
    hide();
}

void FrmBuildHTML::cmdHTMLHelp_Click()
{
    core::ShowHelpTopic(HtmlHelpTopic);
}

// The master page belongs to no single catalogue, so with nothing stored the titles are emptied
// instead of taking the catalogue's name. ForMaster is set first because the texts and paramsDb
// depend on it.
void FrmBuildHTML::OptMaster_Click()
{
    ForMaster = true;
    showModeTexts();
    if (!LoadHtmlParams()) {
        txFileName->clear();
        txtPageTitle->clear();
        txtJavaTitle->clear();
    }
    applyCallerPaths();
}

void FrmBuildHTML::OptCatlogue_Click()
{
    // Clicking the option that is already chosen raises clicked again. Without this test the
    // reload would overwrite whatever has been typed since.
    if (!ForMaster)
        return;
    ForMaster = false;
    showModeTexts();
    if (!LoadHtmlParams()) {
        txFileName->clear();
        const QString name = core::qs(core::appState().CurrentCatalogue.CatName);
        txtPageTitle->setText(name);
        txtJavaTitle->setText(name);
    }
    applyCallerPaths();
}

void FrmBuildHTML::txtPageTitle_LostFocus()
{
    txtPageTitle->setText(core::qs(core::CleanText(core::str(txtPageTitle))));
}

void FrmBuildHTML::txtJavaTitle_LostFocus()
{
    txtJavaTitle->setText(core::qs(core::CleanText(core::str(txtJavaTitle))));
}

bool FrmBuildHTML::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup, such as the box's own context menu,
        // takes the focus only for a while. The title is left alone then, so it is not changed in
        // the middle of an edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtPageTitle)
                txtPageTitle_LostFocus();
            else if (watched == txtJavaTitle)
                txtJavaTitle_LostFocus();
        }
    }
    // The event is passed on and not swallowed, so the text box still does its own work on losing
    // the focus.
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv::publishing
