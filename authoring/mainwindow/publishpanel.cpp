// The Publish panel of the main window: its buttons, the progress group, the
// lock that long Publish operations hold, and the two recordset builds.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/items/directorylist.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/publishstatus.h"
#include "authoring/mainwindow/seekmillhost.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/publishing/contacts.h"
#include "authoring/publishing/publishcatalogue.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"

namespace orv::mainwindow {

namespace {

// The caption is empty, so the tooltip is the only wording this button carries.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* tip)
{
    QPushButton* b = core::button(parent, name, "", tip);
    b->setIcon(parent->style()->standardIcon(picture));
    return b;
}

}  // namespace

void PublishStatus::setText(std::string_view utf8)
{
    box_.setText(core::qs(std::string(utf8)));
    // A text longer than the line (a build's end naming the rows it
    // skipped): its first words in view, the whole text as the tip.
    if (box_.fontMetrics().horizontalAdvance(box_.text()) > box_.contentsRect().width()) {
        // QLineEdit leaves its cursor at the end after setText, which scrolls long text to its
        // tail; moving the cursor to 0 brings the start back into view.
        box_.setCursorPosition(0);
        box_.setToolTip(box_.text());
    }
}

void PublishStatus::setBackColour(std::int32_t bgr)
{
    // The namespace must be spelled out: inside this class the plain name finds the one-argument
    // member, which hides the free function, and the call would not compile.
    mainwindow::setBackColour(box_, bgr);
    // A failure (its text is set first), as the keyword build shows one: its
    // first words in view, the whole text as the tip.
    if (bgr == publishing::FailureColour) {
        // Done whatever the text's width, unlike the test in setText. The tip copies what the box
        // holds now, so a colour set before its text would keep the previous text as the tip.
        box_.setCursorPosition(0);
        box_.setToolTip(box_.text());
    }
}

void PublishStatus::refresh()
{
    // repaint draws this line at once; the event turn below lets the rest of the window catch up.
    // That turn can run other handlers before the build goes on, so a build must start with the
    // panel already locked.
    box_.repaint();
    // Inside a build's write transaction (the category walk's) the windows
    // repaint and timers run, but the author's clicks and keys wait until it
    // has ended: nothing the author starts may write into the build's
    // transaction, nor bring up a box while it is open.
    QCoreApplication::processEvents(dao::writeTransactionOpen() ? QEventLoop::ExcludeUserInputEvents
                                                                : QEventLoop::AllEvents);
}

// Makes the panel's further controls, captions those already there and connects the clicks last,
// when the controls made here exist. Text1, cmdMasterCopy and the others it uses without creating
// must exist before the call, since they are used without a null test.
void Frm_Select_a_Range::buildPublishControls()
{
    QWidget* panel = grpSearchTables;
    // Making the host also installs it as the core's master searches control, but the control's
    // library is loaded only when something first asks for it.
    seekmill1_ = std::make_unique<SeekmillHost>(*this);
    cmdBuild = core::button(panel, "cmdBuild", "Build Keyword Tables", "build keyword search tables for this catalogue");
    cmdIbuild = core::button(panel, "cmdIbuild", "Build Publishing Recordset", "build category and item tables");
    cmdIcontact = core::button(panel, "cmdIcontact", "Build Contacts Recordset", "build contacts tables");
    CmdCheckKeyWordCounts = core::button(panel, "CmdCheckKeyWordCounts", "Check Keyword Counts");
    cmdCheckAllImages = core::button(panel, "cmdCheckAllImages", "Check All Item Image Files Exist");
    cmdMatsForCompChk =
        core::button(grpMatsForCompsCheck, "cmdMatsForCompChk", "Check All Component Materials Images Exist");
    cmdCheckDocuments = core::button(panel, "cmdCheckDocuments", "Check Documents");
    cmdCheckDownloads = core::button(panel, "cmdCheckDownloads", "Check Downloads");
    lblDocAndDownloadError = new QPlainTextEdit(panel);
    core::nameControl(*lblDocAndDownloadError, "lblDocAndDownloadError", nullptr);
    lblDocAndDownloadError->setReadOnly(true);
    lblDocAndDownloadError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblDocAndDownloadError->setFixedHeight(lblDocAndDownloadError->minimumSizeHint().height());
    cmdUtilNewDir =
        core::button(panel, "cmdUtilNewDir", "Add Directory", "add diectory name to selected drive / directory");
    cmdUtilRelease =
        pictureButton(panel, "cmdUtilRelease", QStyle::SP_MediaPlay, "Go! Copy to selected drive/directory");
    cmdBuildHtml = core::button(panel, "cmdBuildHtml", "Set Params for o|v Java Viewer on CD");
    cmdFtpCopy = pictureButton(panel, "cmdFtpCopy", QStyle::SP_ArrowUp, "go to upload form");
    // The release panel's drive list holds the letters of the drive table.
    utilDrive = new QComboBox(panel);
    core::nameControl(*utilDrive, "utilDrive", nullptr);
    // Each letter becomes a lower-case entry with a colon, so C is listed as c:.
    for (const char letter : paths::mappedDrives())
        utilDrive->addItem(QString(QChar(letter).toLower()) + QStringLiteral(":"));
    utildir = new items::DirectoryList(panel);
    core::nameControl(*utildir, "utildir", nullptr);
    txtNewDir = new QLineEdit(panel);
    core::nameControl(*txtNewDir, "txtNewDir", "enter directory name for catalogue");

    // The controls the panel had before take their captions and tips.
    cmdMasterCopy->setText("Copy Keywords to Master Database");
    cmdMasterCopy->setToolTip("add search tables to multi-catalogue search");
    cmdUtilSetMast->setText("Create New Master");
    cmdUtilSetMast->setToolTip("Set up an empty ");
    CmdDelCatFromKwds->setText("Delete Catalogue from searches");
    cmdCheckKeywordSetups->setText("Check Keyword assignment");
    cmdFindFile->setText("Find Original File");
    cmdDeleteReferences->setText("Delete Use from Database");
    OptSingleCatCd->setText("Single Catalogue");
    OptSingleCatCd->setToolTip("Copy this catalogue for publishing on its own");
    OptMultiCatCD->setText("Multi Catalogue");
    OptMultiCatCD->setToolTip("Copy this catalogue for a multi-catalogue CD (adds directory)");

    auto* mats = new QVBoxLayout(grpMatsForCompsCheck);
    mats->setContentsMargins(0, 0, 0, 0);
    mats->addWidget(cmdMatsForCompChk);

    // The progress group: the status line and the two counts, with the
    // image check's cancel.
    grpProgress = core::panel(panel, "grpProgress");
    Text1->setAlignment(Qt::AlignCenter);
    mainwindow::setBackColour(*Text1, 0xE0E0E0);
    // Adding Text1 to this layout moves it under grpProgress, whatever its parent was. The two
    // counts and the cancel button follow when addLayout attaches their row, because counts
    // belongs to no widget until then.
    auto* progress = new QVBoxLayout(grpProgress);
    progress->addWidget(Text1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(Text2);
    counts->addWidget(Text3);
    counts->addWidget(cmdCancelImageChecks);
    progress->addLayout(counts);

    connect(cmdIbuild, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdIbuild_Click);
    connect(cmdIcontact, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdIcontact_Click);
    connectPublishActions();
}

// Takes the lock and wipes what the last operation reported. The builds turn the event loop while
// they run, so the disabled buttons are what keeps a second click from starting another build
// inside the first. There is no nesting count: one EnablePublishPanel ends the lock however often
// it was taken.
void Frm_Select_a_Range::DisablePublishPanel()
{
    setCursor(Qt::BusyCursor);
    for (QWidget* w : std::initializer_list<QWidget*>{
             TabStrip2, cmdMasterCopy, cmdBuild, cmdIbuild, cmdIcontact, cmdCheckAllImages, cmdCheckKeywordSetups,
             CmdCheckKeyWordCounts, cmdMatsForCompChk, cmdCheckDocuments, cmdCheckDownloads, Text1, Text2, Text3,
             cmdExit, cmdFtpCopy, utilDrive, utildir, cmdUtilNewDir, cmdUtilRelease, cmdUtilSetMast,
             cmdDeleteMasterKwdSearches, CmdDelCatFromKwds, OptSingleCatCd, OptMultiCatCD})
        w->setEnabled(false);
    Text1->clear();
    Text1->setToolTip(QString());
    // Text1 may still be red from an earlier failure; borrowing the colour Text2 has now removes
    // that before the new operation reports.
    mainwindow::setBackColour(*Text1, backColour(*Text2));
    Text2->clear();
    Text2->setToolTip(QString());
    Text3->clear();
    lblDocAndDownloadError->clear();
    setPanelColour(*grpProgress, BusyPanelColour);
    cmdBuildHtml->setEnabled(false);
    ExitAllowed = false;
}

// Resets the three lines, their tips and Text1's colour, but leaves the enabled states, the cursor
// and ExitAllowed alone, so it neither takes nor releases the panel's lock.
void Frm_Select_a_Range::OrphanRowsRemoved()
{
    for (QLineEdit* line : {Text1, Text2, Text3}) {
        line->clear();
        line->setToolTip(QString());
    }
    mainwindow::setBackColour(*Text1, backColour(*Text2));
}

// Not an exact mirror of DisablePublishPanel: it also puts cmdCheckAllImages back in place of
// cmdCancelImageChecks, and leaves cmdFindFile, cmdDeleteReferences and cmdCanDocsAndDownloads
// disabled. The progress texts and Text1's colour are kept, so the last message or failure stays
// readable after the unlock.
void Frm_Select_a_Range::EnablePublishPanel()
{
    setCursor(Qt::ArrowCursor);
    TabStrip2->setEnabled(true);
    cmdCancelImageChecks->hide();
    cmdCheckAllImages->show();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBuild, cmdIbuild, cmdIcontact, cmdMasterCopy,
                                                      cmdCheckAllImages, cmdCheckKeywordSetups, CmdCheckKeyWordCounts,
                                                      cmdMatsForCompChk})
        w->setEnabled(true);
    cmdFindFile->setEnabled(false);
    cmdDeleteReferences->setEnabled(false);
    cmdCheckDocuments->setEnabled(true);
    cmdCheckDownloads->setEnabled(true);
    cmdCanDocsAndDownloads->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, cmdExit, cmdFtpCopy, utilDrive, utildir,
                                                      cmdUtilNewDir, cmdUtilRelease, cmdUtilSetMast,
                                                      cmdDeleteMasterKwdSearches, CmdDelCatFromKwds, OptSingleCatCd,
                                                      OptMultiCatCD})
        w->setEnabled(true);
    setSystemPanelColour(*grpProgress);
    cmdBuildHtml->setEnabled(true);
    ExitAllowed = true;
}

void Frm_Select_a_Range::cmdIbuild_Click()
{
    DisablePublishPanel();
    // Must follow DisablePublishPanel, which sets the busy cursor and would otherwise replace this
    // one. EnablePublishPanel brings back the arrow.
    setCursor(Qt::WaitCursor);
    PublishStatus status(*Text1);
    // With nothing chosen currentIndex is -1 and the build gets 0; otherwise it gets the number
    // stored as the entry's data, not its place in the list. Data that does not convert to a
    // number also comes out as 0.
    const std::int32_t pubSetId = cmbPublishSet->currentIndex() < 0 ? 0 : cmbPublishSet->currentData().toInt();
    publishing::RunPublishingRecordsetBuild(core::catDb(), status, pubSetId);
    EnablePublishPanel();
}

// The lock comes first because it clears Text1; taken later, it would wipe messages the build had
// already written there. The busy cursor it sets stays, as no wait cursor is put over it.
void Frm_Select_a_Range::cmdIcontact_Click()
{
    DisablePublishPanel();
    PublishStatus status(*Text1);
    publishing::InternetFileBuilder builder;
    publishing::BuildContactsRecordset(builder, core::catDb(), status);
    EnablePublishPanel();
}

}  // namespace orv::mainwindow
