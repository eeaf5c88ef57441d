// The keyword sub-panels of the main window's Categories panel: the
// category's context, item-noun and descriptive word lists
// (grp_Keywords_for_Range), the component word lists (grpCompKeywords), and
// the buttons through which the dictionary's word-use walk continues or ends
// while it shows a category keyword or a category component word.

#include <set>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QComboBox>

#include "authoring/categories/currentrange.h"
#include "authoring/components/listfillersui.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/settings/frmutilities.h"
#include "platform/dao/error.h"
#include "platform/text/collate.h"

namespace orv::mainwindow {

namespace {

// Word types of the lists (tblKeyword.Flags, with or without the part
// phrase bit).
constexpr int ContextWords = 1;
constexpr int NounWords = 2;
constexpr int DescriptiveWords = 8;

// The longest descriptive word the author may type.
constexpr int MaxWordLength = 50;

std::string textOr(const dao::Recordset& rs, const char* field)
{
    return rs.isNull(field) ? std::string() : rs.field(field).toText();
}

// The descriptive words of a component as they apply at a category: those
// attached at the category itself plainly, those attached at each category
// above it, nearest first, as "(" word ")", each category's rows in the
// database's order; then the component's own descriptive keywords at the top
// category as "<" word ">". The climb ends at ParentID 0, at a category
// without a row, or at one met before.
core::ListEntries rangeCompStyleEntries(dao::Database& db, std::int32_t rangeId, std::int32_t topRangeId,
                                        std::int32_t componentId)
{
    core::ListEntries out;
    std::set<std::int32_t> visited;
    bool own = true;
    for (std::int32_t r = rangeId; r != 0 && visited.insert(r).second; own = false) {
        dao::Recordset words = db.openRecordset(
            "SELECT tblKeyword.KeyWord, tblKeyword.WordID FROM TblRangeCompStyle INNER JOIN tblKeyword "
            "ON TblRangeCompStyle.WordID = tblKeyword.WordID "
            "WHERE TblRangeCompStyle.RangeID = ? AND TblRangeCompStyle.ComponentID = ?",
            {dao::Value(r), dao::Value(componentId)}, dao::RecordsetType::Snapshot);
        for (; !words.eof(); words.moveNext()) {
            const std::string word = textOr(words, "KeyWord");
            out.push_back({own ? word : "(" + word + ")", words.field("WordID").toInt()});
        }
        dao::Recordset row = db.openRecordset("SELECT ParentID FROM tblSubRange WHERE RangeID = ?", {dao::Value(r)},
                                              dao::RecordsetType::Snapshot);
        r = row.eof() || row.isNull("ParentID") ? 0 : row.field("ParentID").toInt();
    }
    dao::Recordset kept = db.openRecordset(
        "SELECT tblKeyword.KeyWord, tblKeyword.WordID, tblKeyword.Flags FROM tblComponentKeywords "
        "INNER JOIN tblKeyword ON tblComponentKeywords.WordID = tblKeyword.WordID "
        "WHERE tblComponentKeywords.EntityID = ? AND tblComponentKeywords.ComponentID = ?",
        {dao::Value(topRangeId), dao::Value(componentId)}, dao::RecordsetType::Snapshot);
    for (; !kept.eof(); kept.moveNext()) {
        const int flags = kept.isNull("Flags") ? 0 : kept.field("Flags").toInt();
        if ((flags & DescriptiveWords) != 0)
            out.push_back({"<" + textOr(kept, "KeyWord") + ">", kept.field("WordID").toInt()});
    }
    return out;
}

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
    const std::int32_t componentId = picked.front()->data(Qt::UserRole).toInt();
    lstCompStyleWords->clear();
    try {
        const categories::CurrentRangeState& range = categories::CurrentRange();
        core::addEntries(*lstCompStyleWords,
                         rangeCompStyleEntries(core::catDb(), range.CurrentRangeID, range.TopRangeID, componentId));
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
    // The first word not before the typed text, letter case aside, becomes
    // the top visible entry.
    const std::string key = typed.toStdString();
    for (int i = 0; i < lstCompStyle->count(); ++i) {
        QListWidgetItem* entry = lstCompStyle->item(i);
        if (text::compareNoCase(entry->text().toStdString(), key) >= 0) {
            lstCompStyle->scrollToItem(entry, QAbstractItemView::PositionAtTop);
            break;
        }
    }
    EscapeAction = 15;
    KeyPreview = true;
    cmdAddCmpWord->setEnabled(true);
}

void Frm_Select_a_Range::txtNewStyleWord_LostFocus()
{
    core::CheckTextLength(*txtNewStyleWord, MaxWordLength);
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
