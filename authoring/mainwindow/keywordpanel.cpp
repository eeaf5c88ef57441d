// The keyword sub-panels of the main window's Categories panel: the
// category's context, item-noun and descriptive word lists
// (grp_Keywords_for_Range) with the way to the keyword assignment window, the
// component word lists (grpCompKeywords) where descriptive words are attached
// to a component at a category and detached again, and the buttons through
// which the dictionary's word-use walk continues or ends while it shows a
// category keyword or a category component word.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "authoring/base/ownergone.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/components/listfillersui.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/frmkwdreplace.h"
#include "authoring/keywords/keywordlinks.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/keywords/keywordusequery.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/settings/frmutilities.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

namespace {

// Word types of the lists (tblKeyword.Flags, with or without the part
// phrase bit).
constexpr int ContextWords = 1;
constexpr int NounWords = 2;
constexpr int DescriptiveWords = 8;

// The longest descriptive word the author may type.
constexpr int MaxWordLength = 50;

}  // namespace

void Frm_Select_a_Range::connectKeywordPanels()
{
    const std::pair<QWidget*, const char*> tips[] = {
        {lstSpace, "context keywords for all items in this category and sub-categories"},
        {lstProduct, "noun keywords for all items in this category and sub-categories"},
        {lstStyle, "adjective keywords for all items in this category and sub-categories"},
        {cmdEditKeyWords, "add / edit keywords"},
        {cmdHelpCatItemKwd, "help on this panel"},
        {cmdRKWDnextUse, "next word use"},
        {cmdCancelWordChecks, "cancel keyword checks"},
        {lstRangeComps, "select component to add descriptive keywords to"},
        {lstCompStyleWords,
         "descriptive keyword(s) assigned to selected components of 3D Objects in this category and all "
         "sub-categories"},
        {lstCompStyle, "list of available descriptive keywords for components"},
        {txtNewStyleWord, "add new descriptive keyword(s) for components here "},
        {cmdAddCmpWord, "add descriptive  component keyword"},
        {cmdRemoveWd, "delete component keyword"},
        {cmdRCSnextUse, "show next word use"},
        {cmdProdWordConcel, "cancel check on next word use "},
    };
    for (const auto& [control, tip] : tips)
        control->setToolTip(QString::fromUtf8(tip));

    connect(lstRangeComps, &QListWidget::itemSelectionChanged, this, &Frm_Select_a_Range::lstRangeComps_Click);
    connect(lstCompStyle, &QListWidget::itemSelectionChanged, this, &Frm_Select_a_Range::lstCompStyle_Click);
    connect(lstCompStyleWords, &QListWidget::itemSelectionChanged, this,
            &Frm_Select_a_Range::lstCompStyleWords_Click);
    // Every change, typed or written by the program.
    connect(txtNewStyleWord, &QLineEdit::textChanged, this, [this](const QString&) { txtNewStyleWord_Change(); });
    txtNewStyleWord->installEventFilter(this);
    connect(cmdEditKeyWords, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdEditKeyWords_Click);
    connect(cmdAddCmpWord, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdAddCmpWord_Click);
    connect(cmdRemoveWd, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdRemoveWd_Click);
    connect(cmdRKWDnextUse, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdRKWDnextUse_Click);
    connect(cmdCancelWordChecks, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCancelWordChecks_Click);
    connect(cmdRCSnextUse, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdRCSnextUse_Click);
    connect(cmdProdWordConcel, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdProdWordConcel_Click);
}

// ---------------------------------------------------------------------------
// The category keyword lists

void Frm_Select_a_Range::ShowRangeKeywords(QListWidget& list, int Flags)
{
    std::int32_t parent = 0;
    if (SelectedRangeLevel > 0) {
        if (const categories::RangeLevelEntry* up = levels_.selectedEntry(SelectedRangeLevel - 1))
            parent = up->RangeID;
    }
    list.clear();
    keywords::FillInheritedRangeKeywords(parent, list, Flags);
    keywords::FillEntityKeywordList(categories::CurrentRange().CurrentRangeID, list, Flags,
                                    keywords::KeywordLink::tblKeywordRange, 0);
}

void Frm_Select_a_Range::ShowRangeContextKeywords()
{
    ShowRangeKeywords(*lstSpace, ContextWords);
}

void Frm_Select_a_Range::ShowRangeStyleKeywords()
{
    ShowRangeKeywords(*lstStyle, DescriptiveWords);
}

void Frm_Select_a_Range::ShowRangeNounKeywords()
{
    ShowRangeKeywords(*lstProduct, NounWords);
}

void Frm_Select_a_Range::RefreshRangeKeywordLists()
{
    try {
        ShowRangeContextKeywords();
        ShowRangeStyleKeywords();
        ShowRangeNounKeywords();
    } catch (const dao::Error& e) {
        core::reportError(e);
    }
}

void Frm_Select_a_Range::cmdEditKeyWords_Click()
{
    // The three lists are refreshed when the author comes back.
    ActivateAction = 2;
    const categories::CurrentRangeState& range = categories::CurrentRange();
    std::int32_t owner = 0;
    if (SelectedRangeLevel == 1) {
        owner = range.TopRangeID;
    } else if (SelectedRangeLevel > 1) {
        if (const categories::RangeLevelEntry* up = levels_.selectedEntry(SelectedRangeLevel - 1))
            owner = up->RangeID;
    }
    hide();
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();
    assign.ShowPicture(QPixmap());
    assign.MultiProduct = false;
    assign.CalledFor = 1;
    assign.ShowKeywordAssign(keywords::KeywordLink::tblKeywordRange, ContextWords | NounWords | DescriptiveWords,
                             core::appState().CurrentCatalogue.CatName, owner, std::string(), range.CurrentRangeID,
                             this, 0, 1, false);
}

// ---------------------------------------------------------------------------
// The component words

void Frm_Select_a_Range::ShowTopRangeComponents()
{
    // A database error ends the list quietly with the entries read so far.
    components::FillRangeComponentList(core::catDb(), *lstRangeComps, categories::CurrentRange().TopRangeID);
}

void Frm_Select_a_Range::lstRangeComps_Click()
{
    const QList<QListWidgetItem*> picked = lstRangeComps->selectedItems();
    if (picked.isEmpty()) {
        txtNewStyleWord->setEnabled(false);
        lstCompStyle->setEnabled(false);
        cmdAddCmpWord->setEnabled(false);
        return;
    }
    try {
        ShowCompStyleWords(picked.front()->data(Qt::UserRole).toInt());
    } catch (const dao::Error& e) {
        core::reportError(e);
    }
    txtNewStyleWord->setEnabled(true);
    lstCompStyle->setEnabled(true);
    cmdAddCmpWord->setEnabled(!lstCompStyle->selectedItems().isEmpty());
}

void Frm_Select_a_Range::lstCompStyle_Click()
{
    if (lstCompStyle->selectedItems().isEmpty()) {
        cmdAddCmpWord->setEnabled(false);
        return;
    }
    txtNewStyleWord->clear();
    cmdAddCmpWord->setEnabled(true);
}

void Frm_Select_a_Range::lstCompStyleWords_Click()
{
    cmdRemoveWd->setEnabled(!lstCompStyleWords->selectedItems().isEmpty());
}

void Frm_Select_a_Range::txtNewStyleWord_Change()
{
    const QString typed = txtNewStyleWord->text();
    if (typed.isEmpty())
        return;
    lstCompStyle->clearSelection();
    core::ScrollToFirstNotBefore(*lstCompStyle, typed);
    EscapeAction = 15;
    KeyPreview = true;
    cmdAddCmpWord->setEnabled(true);
}

void Frm_Select_a_Range::txtNewStyleWord_LostFocus()
{
    core::CheckTextLength(*txtNewStyleWord, MaxWordLength);
}

std::int32_t Frm_Select_a_Range::selectedComponent() const
{
    const QList<QListWidgetItem*> picked = lstRangeComps->selectedItems();
    return picked.isEmpty() ? -1 : picked.front()->data(Qt::UserRole).toInt();
}

void Frm_Select_a_Range::ShowCompStyleWords(std::int32_t ComponentID)
{
    lstCompStyleWords->clear();
    keywords::FillRangeCompStyleWords(categories::CurrentRange().CurrentRangeID, ComponentID, *lstCompStyleWords,
                                      true);
}

Frm_Select_a_Range::CompWordMove Frm_Select_a_Range::CheckCompStyleUseBelow(std::int32_t WordID,
                                                                            std::int32_t RangeID,
                                                                            std::int32_t ComponentID,
                                                                            const std::string& Word)
{
    const keywords::CompStyleBelow below = keywords::FindCompStyleBelow(core::catDb(), WordID, RangeID, ComponentID);
    if (!below.any())
        return CompWordMove::AttachHere;
    ActivateAction = 1;
    if (!keywords::frmKwdReplace::ask(this, Word, below.msg()))
        return CompWordMove::Declined;
    return CompWordMove::MoveUp;
}

void Frm_Select_a_Range::cmdAddCmpWord_Click()
{
    const std::int32_t componentId = selectedComponent();
    if (componentId < 0)
        return;
    const std::int32_t rangeId = categories::CurrentRange().CurrentRangeID;
    const std::string rangeName = categories::CurrentRange().CurrentRangeName;
    try {
        std::int32_t wordId = -1;
        std::string word;
        bool attached = false;
        const QList<QListWidgetItem*> picked = lstCompStyle->selectedItems();
        if (!txtNewStyleWord->text().isEmpty()) {
            // A typed word goes before a picked one; an unknown spelling
            // becomes a descriptive word of the dictionary here, stored with
            // its link in one write (a new word is attached nowhere below,
            // so nothing is asked between them): a category another author
            // deleted meanwhile leaves the dictionary as it was.
            keywords::KeywordUseDialog ask(this);
            const keywords::KeywordEntry entry =
                keywords::EnterKeyword(*txtNewStyleWord, DescriptiveWords, ask, [&](std::int32_t id) {
                    keywords::AttachRangeCompStyle(core::catDb(), rangeId, componentId, id, false, rangeName);
                });
            switch (entry.outcome) {
            case keywords::EntryOutcome::Refused:
                return;
            case keywords::EntryOutcome::Declined:
                txtNewStyleWord->clear();
                return;
            case keywords::EntryOutcome::Added:
                keywords::FillKeywordList(*lstCompStyle, DescriptiveWords);
                attached = true;
                break;
            case keywords::EntryOutcome::Existing:
                break;
            }
            word = txtNewStyleWord->text().toStdString();
            // A word the dictionary could not store (told there) has no id.
            if (entry.wordId == 0) {
                txtNewStyleWord->clear();
                return;
            }
            wordId = entry.wordId;
        } else if (!picked.isEmpty()) {
            wordId = picked.front()->data(Qt::UserRole).toInt();
            word = picked.front()->text().toStdString();
        }
        if (wordId == -1)
            return;
        if (!attached) {
            // Shown already (here, from above or kept on the component):
            // nothing to do and nothing to say.
            for (int i = 0; i < lstCompStyleWords->count(); ++i)
                if (lstCompStyleWords->item(i)->data(Qt::UserRole).toInt() == wordId) {
                    txtNewStyleWord->clear();
                    return;
                }
            // The question first, then the write.
            const CompWordMove move = CheckCompStyleUseBelow(wordId, rangeId, componentId, word);
            if (move != CompWordMove::Declined)
                keywords::AttachRangeCompStyle(core::catDb(), rangeId, componentId, wordId,
                                               move == CompWordMove::MoveUp, rangeName);
        }
        txtNewStyleWord->clear();
        ShowCompStyleWords(componentId);
        core::StepSeekmillState();
    } catch (const core::OwnerGone& gone) {
        // Nothing is stored; the typed word stays in its box.
        categories::RefuseUnderGoneOwner(gone, "style word", "window");
    } catch (const dao::Error& e) {
        core::reportError(e);
    }
}

void Frm_Select_a_Range::cmdRemoveWd_Click()
{
    const std::int32_t componentId = selectedComponent();
    const QList<QListWidgetItem*> picked = lstCompStyleWords->selectedItems();
    if (componentId < 0 || picked.isEmpty())
        return;
    // A word in parentheses is removed where it was attached, above.
    if (picked.front()->text().startsWith(QLatin1Char('(')))
        return;
    try {
        // A word kept on the component ("<" word ">") has no row here.
        if (keywords::DetachRangeCompStyle(core::catDb(), categories::CurrentRange().CurrentRangeID, componentId,
                                           picked.front()->data(Qt::UserRole).toInt())) {
            ShowCompStyleWords(componentId);
            cmdRemoveWd->setEnabled(false);
        }
        core::StepSeekmillState();
    } catch (const dao::Error& e) {
        core::reportError(e);
    }
}

// ---------------------------------------------------------------------------
// The word-use walk's buttons: each puts the panel back as it was before the
// walk showed it here, then hands over to the walk.

void Frm_Select_a_Range::cmdRKWDnextUse_Click()
{
    cmdRKWDnextUse->hide();
    cmdCancelWordChecks->hide();
    cmdHelpCatItemKwd->show();
    cmbCompany->setEnabled(true);
    core::Form<utilities::FrmUtilities>().NextWordUse();
}

void Frm_Select_a_Range::cmdCancelWordChecks_Click()
{
    cmdRKWDnextUse->hide();
    cmdCancelWordChecks->hide();
    cmdHelpCatItemKwd->show();
    cmbCompany->setEnabled(true);
    core::Form<utilities::FrmUtilities>().DoCancelChecks();
}

void Frm_Select_a_Range::cmdRCSnextUse_Click()
{
    cmdRCSnextUse->hide();
    cmdProdWordConcel->hide();
    cmbCompany->setEnabled(true);
    core::Form<utilities::FrmUtilities>().NextWordUse();
}

void Frm_Select_a_Range::cmdProdWordConcel_Click()
{
    cmdRCSnextUse->hide();
    cmdProdWordConcel->hide();
    cmbCompany->setEnabled(true);
    core::Form<utilities::FrmUtilities>().DoCancelChecks();
}

}  // namespace orv::mainwindow
