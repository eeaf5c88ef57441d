/*
 * Switches the main window between its task panels and keyword groups, locks and unlocks its
 * controls around an edit, and opens other windows from it. A pick on TabStrip2 goes through
 * TabStrip2_Click to SwitchMainTab, which first settles an open contact edit, then gives up
 * exclusive database access where it can, and then shows the new panel. The global
 * PublishExclusive ties the Publish switch to EndPublishExclusive, and LastAddVisible carries the
 * level buttons' state from DisableMainButtons to EnableMainButtons, so the lock has to come
 * before the unlock. The handlers that open another window hide this one first, and for Utilities
 * an event filter brings it back.
 */
#include "authoring/mainwindow/tabs.h"

#include <string>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/settings/frmutilities.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

using core::reportError;

namespace {

using categories::LevelCount;

using core::catDb;

// The selected entry of a list, -1 when none is.
int listIndex(const QListWidget& list)
{
    // Qt keeps the current item apart from the selection: an item can stay current after it was
    // deselected, and that case counts as no selection here.
    const QListWidgetItem* item = list.currentItem();
    return item != nullptr && item->isSelected() ? list.row(item) : -1;
}

// The Publish tab: the database opened exclusively and the panel set up for
// publishing.
void publishSwitch(Frm_Select_a_Range& w)
{
    core::Globals& g = core::globals();
    try {
        {
            // Checked before exclusive access is asked for, and the block ends the recordset
            // before OpenDatabaseExclusive runs.
            dao::Recordset items = catDb().openRecordset("SELECT * FROM tblProduct", dao::RecordsetType::Snapshot);
            if (items.eof()) {
                items.close();
                ui::msgBox("Create item records to publish");
                // selectTab raises clicked(), so the whole switch to the Categories panel runs
                // inside this call and nothing is left to do but return.
                w.TabStrip2->selectTab(CategoriesTab);
                return;
            }
        }
        OpenDatabaseExclusive();
        // Set after the open has succeeded. If the open throws, the flag keeps its former value,
        // which the error branch below tests.
        g.PublishExclusive = 1;

        // The panels change once access has been granted; a refused open leaves the former panel
        // up until the Categories tab is selected again.
        w.grpSearchTables->hide();
        w.grpRangeInfo->hide();
        w.grpContacts->hide();
        w.grpSearchTables->show();

        w.Text1->clear();
        w.Text2->clear();
        w.Text3->clear();
        // Text1 takes the background of Text2, so a colour given to Text1 alone does not outlast
        // the switch.
        setBackColour(*w.Text1, backColour(*w.Text2));

        w.cmbPublishSet->clear();
        // The data value 0 marks the whole catalogue, while the sets added below carry their
        // PubSetId. Adding this entry first gives the box a valid choice even when no set can be
        // read.
        w.cmbPublishSet->addItem(QStringLiteral("*** ALL ***"), 0);
        w.cmbPublishSet->setCurrentIndex(0);

        core::LoadCurSeekmillState(catDb());
    } catch (const dao::Error& e) {
        // A refusal because the catalogue is open elsewhere ends on the Categories tab with shared
        // access. Other errors are reported below and leave the tab selection as it is.
        if (e.number() == dao::errc::ExclusiveOpenRefused) {
            // The layer's description names who has the catalogue open.
            ui::msgBox("Unique access to the Catalogue database is required for Publishing\r\n"
                       "Get other users to exit o|v preview & data entry before Publishing\r\n" +
                           e.description(),
                       ui::mb::Critical, "Publishing");
            // A failure to reopen is reported but not passed on, so the flag and the tab are still
            // put right.
            try {
                ReopenDatabaseShared();
            } catch (const dao::Error& again) {
                reportError(again);
            }
            // Cleared before the tab is selected: the nested SwitchMainTab would otherwise find
            // the flag set, call EndPublishExclusive and reopen the database a second time.
            g.PublishExclusive = 0;
            w.TabStrip2->selectTab(CategoriesTab);
            return;
        }
        reportError(e);
        // Without exclusive access the database is worked on shared: the
        // handle of before, or a new one when it is not open.
        if (g.PublishExclusive == 0 && !catDb().isOpen()) {
            try {
                ReopenDatabaseShared();
            } catch (const dao::Error& again) {
                reportError(again);
            }
        }
        return;
    }

    // The publishing sets, as far as they can be read.
    try {
        dao::Recordset sets =
            catDb().openRecordset("SELECT * FROM tblPublishingSets ORDER by SetName", dao::RecordsetType::Snapshot);
        for (; !sets.eof(); sets.moveNext()) {
            const dao::Value name = sets.field("SetName");
            // A set with a null name is listed with an empty text, so it can still be picked and
            // its ID is kept.
            w.cmbPublishSet->addItem(QString::fromStdString(name.isNull() ? std::string() : name.toText()),
                                     sets.field("PubSetId").toInt());
        }
    } catch (const dao::Error&) {
        // A database without publishing sets offers the whole catalogue only.
    }
}

// The controls DisableMainButtons and EnableMainButtons switch together.
std::vector<QWidget*> lockedControls(Frm_Select_a_Range& w)
{
    // Locking and unlocking walk this same list, so a control added here is switched by both.
    // Controls whose state after the unlock differs are handled in the two functions themselves,
    // as TxtRangeName is.
    std::vector<QWidget*> controls{
        w.cmdExit,         w.cmdNewAddEditGo, w.cmdMoveItems,    w.cmdEditRangeName,
        w.cmdEditKeyWords, w.cmd_Go_to_frm_Add_Component_to_Range, w.cmdUtilities, w.cmdSystemUtils,
        w.cmdNewCompany,   w.cmbCompany,      w.cmdRemoveWd,     w.cmdAddCmpWord,
        w.txtNewStyleWord, w.TabStrip1,       w.TabStrip2,       w.cmdMdocDel,
        w.cmdViewDoc,      w.cmbRangeDocs,    w.cmdAddManuDocs,  w.cmdRdocDel,
        w.cmdAddDocs,      w.cmdAddDownload,  w.cmdManuDownLoads, w.cmbDownLoadList,
        w.txtDownLoadDescription};
    for (int level = 0; level < LevelCount; ++level)
        controls.push_back(w.cmbRange[level]);
    return controls;
}

// Shows the window it watches again when the window it is installed on is
// hidden (a window opened from the main window being left).
class ReturnOnHide : public QObject {
public:
    // The object name by which cmdUtilities_Click finds out whether a window already has its
    // filter.
    static constexpr const char* Name = "ReturnOnHide";
    explicit ReturnOnHide(QObject* parent) : QObject(parent) { setObjectName(Name); }

protected:
    // Each path returns the base class's result, which is false, so the watched window still
    // receives its events. The cast gives null for windows other than FrmUtilities, and for those
    // the hand-over test is skipped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hidden by the window itself or closed, not minimised.
        // The Utilities window is hidden by its hand-overs (the word-use
        // walk, batch processing) while another window has control.
        if (auto* utilities = qobject_cast<utilities::FrmUtilities*>(watched);
            utilities != nullptr && utilities->HandedOver())
            return QObject::eventFilter(watched, event);
        // While the program ends its windows are hidden as well, and the main window must not come
        // back then.
        if (event->type() == QEvent::Hide && !event->spontaneous() && !core::globals().ProgramEnding) {
            if (core::MainWindowLink* main = core::LoadedMainWindow(); main && main->window().isHidden())
                main->ShowWindow();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool& ContactTabGuard()
{
    // One flag for the whole process, returned by reference so that SwitchMainTab can set and
    // clear it.
    static bool guard = false;
    return guard;
}

void ShowSelectedMainTab(dao::Database& db, Frm_Select_a_Range& w)
{
    SwitchMainTab(db, w, w.TabStrip2->selectedTab());
}

void SwitchMainTab(dao::Database& db, Frm_Select_a_Range& w, int TabIndex)
{
    // TabIndex is not looked at here, so the question comes even when the author picks the
    // Contacts tab again during an edit.
    if (w.ContactsEdit) {
        if (ContactTabGuard())
            return;
        if (ui::msgBox("Abandon changes to contact information", ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                       "Contacts data") != ui::Answer::Yes) {
            // selectTab raises clicked() before it returns and so enters SwitchMainTab again while
            // ContactsEdit is still true. Without the guard the author would be asked the same
            // question a second time.
            ContactTabGuard() = true;
            w.TabStrip2->selectTab(ContactsTab);
            ContactTabGuard() = false;
            return;
        }
        w.EndContactEdit();
    } else {
        ContactTabGuard() = false;
    }

    // EndPublishExclusive keeps the access when Publish is still the selected tab or a keyword
    // check is running, so it can be called here for every TabIndex.
    if (core::globals().PublishExclusive != 0)
        EndPublishExclusive(w);

    switch (TabIndex) {
    case CategoriesTab:
        w.grpSearchTables->hide();
        w.grpContacts->hide();
        w.grpRangeInfo->show();
        break;
    case ContactsTab:
        w.grpSearchTables->hide();
        w.grpRangeInfo->hide();
        w.grpContacts->show();
        // Both flags are reset before ShowContactsPanel runs, so that it does not meet values left
        // from an earlier visit.
        w.NewContact = false;
        w.NewPerson = false;
        w.txtDirectory->setEnabled(false);
        w.ShowContactsPanel(db);
        break;
    case PublishTab:
        publishSwitch(w);
        break;
    default:
        break;
    }
}

void EndPublishExclusive(Frm_Select_a_Range& w)
{
    core::Globals& g = core::globals();
    if (g.KeywordCheckRunning != 0 || w.TabStrip2->selectedTab() == PublishTab)
        return;
    // The flag is cleared after the reopening. If that throws, PublishExclusive stays set and the
    // next tab switch tries again.
    ReopenDatabaseShared();
    g.PublishExclusive = 0;
}

void DisableMainButtons(Frm_Select_a_Range& w)
{
    for (QWidget* c : lockedControls(w))
        c->setEnabled(false);
    w.TxtRangeName->setEnabled(false);
    w.cmdViewRangeDoc->setEnabled(false);
    w.txtURL->setEnabled(false);
    for (int level = 0; level < LevelCount; ++level) {
        // isHidden tells the button's own state, so a hidden parent panel does not make it count
        // as hidden. The levels are walked upwards, so the last number noted is the highest: with
        // the add buttons 0, 1 and 2 showing, LastAddVisible ends at 2. A second lock finds none
        // showing and keeps the number of the first.
        if (!w.CmdAddRange[level]->isHidden()) {
            w.LastAddVisible = static_cast<std::int16_t>(level);
            w.CmdAddRange[level]->hide();
            w.cmd_Delete_Range0[level]->hide();
        }
    }
}

void EnableMainButtons(Frm_Select_a_Range& w)
{
    for (QWidget* c : lockedControls(w))
        c->setEnabled(true);
    w.TxtRangeName->setEnabled(false);
    for (int level = 0; level < LevelCount; ++level) {
        // With LastAddVisible at 2 the add buttons 0, 1 and 2 come back, but the delete buttons 0
        // and 1 alone.
        if (w.LastAddVisible >= level)
            w.CmdAddRange[level]->show();
        if (w.LastAddVisible > level)
            w.cmd_Delete_Range0[level]->show();
    }
    // Without a chosen category (an add or rename cancelled before there
    // was any) the window is back at the catalogue level: Items, 3D and the
    // other buttons of a category, the category tabs and the catalogue's
    // document and download rows as the catalogue level leaves them.
    if (w.cmbRange[0]->currentIndex() < 0) {
        // An error here is reported and not passed on, so the category buttons are still disabled
        // and KeyPreview is still cleared.
        try {
            SelectCatalogueLevel(catDb(), w);
        } catch (const std::exception& e) {
            reportError(e);
        }
        // The loop at the top enabled the category buttons along with the rest, so they have to be
        // disabled after it.
        w.DisableCategoryButtons();
    }
    w.KeyPreview = false;
}

// ---------------------------------------------------------------------------
// The window's members

void Frm_Select_a_Range::connectNavigation()
{
    connect(TabStrip2, &TabStrip::clicked, this, &Frm_Select_a_Range::TabStrip2_Click);
    // TabStrip1 and TabStrip3 share doTab1, so a tab number brings up the same group on either
    // strip.
    connect(TabStrip1, &TabStrip::clicked, this, [this] { doTab1(TabStrip1->selectedTab()); });
    connect(TabStrip3, &TabStrip::clicked, this, [this] { doTab1(TabStrip3->selectedTab()); });
    connect(cmdAbout1, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAbout_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdHelp_Click);
    connect(cmdHelpCatItemKwd, &QPushButton::clicked, this, [] { core::ShowHelpTopic(103030200); });
    connect(cmdHelpCatCompKwd, &QPushButton::clicked, this, [] { core::ShowHelpTopic(103030300); });
    connect(cmdHelpContacts, &QPushButton::clicked, this, [] { core::ShowHelpTopic(104000000); });
    connect(cmdHelpPublish, &QPushButton::clicked, this, [] { core::ShowHelpTopic(105000000); });
    connect(cmdRunViewer, &QPushButton::clicked, this, [] { core::LaunchViewer(); });
    connect(cmdUtilities, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdUtilities_Click);
    connect(cmd_Go_to_frm_Add_Component_to_Range, &QPushButton::clicked, this,
            &Frm_Select_a_Range::cmd_Go_to_frm_Add_Component_to_Range_Click);
    connect(cmdNewAddEditGo, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdNewAddEditGo_Click);
    connect(cmdMoveItems, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdMoveItems_Click);
    connect(cmdCancelKeyWordChecks, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCancelKeyWordChecks_Click);
    connect(cmdCanDocsAndDownloads, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCanDocsAndDownloads_Click);
}

void Frm_Select_a_Range::TabStrip2_Click()
{
    // An exception must not leave a slot and pass through Qt's event loop. Errors that
    // SwitchMainTab throws, from the Contacts panel or from the reopening of the database, end
    // here.
    try {
        ShowSelectedMainTab(catDb(), *this);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// Hides the other two groups before showing the one for Index, so two are not visible together. An
// index outside 1 to 3 changes nothing.
void Frm_Select_a_Range::doTab1(int Index)
{
    switch (Index) {
    case 1:
        grpDefaults->hide();
        grpCompKeywords->hide();
        grp_Keywords_for_Range->show();
        break;
    case 2:
        grp_Keywords_for_Range->hide();
        grpCompKeywords->hide();
        grpDefaults->show();
        break;
    case 3: {
        grpDefaults->hide();
        grp_Keywords_for_Range->hide();
        grpCompKeywords->show();
        // Both word buttons start disabled each time this group is shown. The word field and the
        // style list depend on a component being selected in lstRangeComps.
        cmdAddCmpWord->setEnabled(false);
        cmdRemoveWd->setEnabled(false);
        const bool component = listIndex(*lstRangeComps) >= 0;
        txtNewStyleWord->setEnabled(component);
        lstCompStyle->setEnabled(component);
        break;
    }
    default:
        break;
    }
}

void Frm_Select_a_Range::EnableCategoryButtons()
{
    // The same controls as in DisableCategoryButtons; a button added to one list belongs in the
    // other too, or it would keep its state when the category changes.
    for (QWidget* b : std::initializer_list<QWidget*>{cmdNewAddEditGo, cmdEditRangeName,
                                                      cmd_Go_to_frm_Add_Component_to_Range, cmdEditKeyWords,
                                                      cmdRemoveWd, cmdAddCmpWord})
        b->setEnabled(true);
}

void Frm_Select_a_Range::DisableCategoryButtons()
{
    for (QWidget* b : std::initializer_list<QWidget*>{cmdNewAddEditGo, cmdEditRangeName,
                                                      cmd_Go_to_frm_Add_Component_to_Range, cmdEditKeyWords,
                                                      cmdRemoveWd, cmdAddCmpWord})
        b->setEnabled(false);
}

void Frm_Select_a_Range::cmdHelp_Click()
{
    core::ShowHelpContents();
}

void Frm_Select_a_Range::cmdUtilities_Click()
{
    ActivateAction = 13;
    hide();
    auto& utilities = core::Form<utilities::FrmUtilities>();
    // The filter is a child of the window it watches, so it is destroyed with it and can be found
    // by name. Without this test each click would install one more.
    if (utilities.findChild<QObject*>(ReturnOnHide::Name, Qt::FindDirectChildrenOnly) == nullptr)
        utilities.installEventFilter(new ReturnOnHide(&utilities));
    utilities.show();
    utilities.raise();
}

void Frm_Select_a_Range::cmd_Go_to_frm_Add_Component_to_Range_Click()
{
    ActivateAction = 12;
    frmComponentsAndMaterials::CallingForm() = this;
    hide();
    frmComponentsAndMaterials::Show();
}

void Frm_Select_a_Range::cmdMoveItems_Click()
{
    // When exclusive access is not obtained the main window stays visible and ActivateAction is
    // untouched.
    if (!ReopenDatabaseExclusive())
        return;
    ActivateAction = 50;
    // Taken after the reopening, so that FrmMoveItems gets the database as it was just opened.
    FrmMoveItems::Db() = catDb();
    hide();
    FrmMoveItems::Show();
}

void Frm_Select_a_Range::cmdNewAddEditGo_Click()
{
    if (ResumeParked) {
        // The parked action is restored and the flag cleared before the tab is selected, because
        // selectTab runs the whole Publish switch before it returns.
        ActivateAction = ParkedAction;
        ResumeParked = false;
        TabStrip2->selectTab(PublishTab);
    }
    try {
        hide();
        // SelItem is set before Show, as in SwitchToProductAddEdit, which passes a ProductID where
        // 0 is passed here.
        frmProductAddEdit::SelItem() = 0;
        frmProductAddEdit::Show();
    } catch (const std::exception&) {
        ui::msgBox("Failed to load document viewer form\r\n"
                   "Probably due to Internet Explorer with the Media Player control not being installed.\r\n"
                   "This program requires Internet Explorer 5.x or later with Media Player control to run.\r\n"
                   "Refer to help for further information.");
        // hide() has already run, so without this the author would be left with no window.
        ShowWindow();
    }
}

}  // namespace orv::mainwindow
