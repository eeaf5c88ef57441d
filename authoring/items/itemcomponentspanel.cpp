// The item editor's components panel and component style panel: adding and
// removing an item's components, and attaching Style words to one component
// of the item.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/base/ownergone.h"
#include "authoring/cad/productimage.h"
#include "authoring/categories/currentrange.h"
#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/components/listfillersui.h"
#include "authoring/components/materialscode.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemcomponents.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/keywords/keywordusequery.h"
#include "platform/ui/prompter.h"

namespace orv::items {

namespace {

constexpr std::int16_t StyleWords = keywords::word::Style;
// The longest Style word the author may type.
constexpr int MaxStyleWordLength = 50;
// SetProductImageFlag: the item's renders no longer match its components.
constexpr std::int16_t RendersOutOfDate = 4;

// Every entry a list receives, from any filler, carries a check box.
void giveCheckBoxes(QListWidget& list)
{
    // The signal reaches entries from fillers that know nothing of check boxes: three entries
    // added in one call to a list of five arrive as rows 5 to 7. The list is also the context
    // object, which ends the connection with the list, so the captured reference is not used after
    // it.
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, &list, [&list](const QModelIndex&, int first,
                                                                                      int last) {
        for (int row = first; row <= last; ++row) {
            QListWidgetItem* entry = list.item(row);
            // The flag lets the author change the box, but Qt draws one only when a check state is
            // set, so both calls are needed.
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    });
}

bool ticked(const QListWidget& list, int row)
{
    return list.item(row)->checkState() == Qt::Checked;
}

bool listsText(const QListWidget& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == text)
            return true;
    return false;
}

// An entry shown from a category ("(" word ")") or from the component
// ("<" word ">"): not the item's own.
bool inherited(const QString& text)
{
    // The first character decides: "(Oak)" and "<Oak>" count as inherited, "Oak" as the item's
    // own, which is the kind that cmdSubCompStyle_Click may detach.
    return text.startsWith(QLatin1Char('(')) || text.startsWith(QLatin1Char('<'));
}

}  // namespace

void frmProductAddEdit::connectComponents()
{
    // Has to run before the lists are filled, since the hook sees later insertions only. An entry
    // already in the list would have no box and read as not ticked.
    giveCheckBoxes(*lstRangeComps);
    giveCheckBoxes(*lstComponents);
    connect(CmdAddComponents, &QPushButton::clicked, this, &frmProductAddEdit::CmdAddComponents_Click);
    connect(cmdDelComp, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelComp_Click);
    connect(cmdNewComponents, &QPushButton::clicked, this, &frmProductAddEdit::cmdNewComponents_Click);
    connect(lstComponents, &QListWidget::currentRowChanged, this, &frmProductAddEdit::lstComponents_Click);
    connect(lstCompStyle, &QListWidget::currentRowChanged, this, &frmProductAddEdit::lstCompStyle_Click);
    connect(lstStyleForComp, &QListWidget::currentRowChanged, this, &frmProductAddEdit::lstStyleForComp_Click);
    connect(txtNewStyle, &QLineEdit::textChanged, this, &frmProductAddEdit::txtNewStyle_Change);
    // editingFinished comes on Return as well as when the box loses the focus.
    connect(txtNewStyle, &QLineEdit::editingFinished, this, &frmProductAddEdit::txtNewStyle_LostFocus);
    connect(cmdAddCompStyle, &QPushButton::clicked, this, &frmProductAddEdit::cmdAddCompStyle_Click);
    connect(cmdSubCompStyle, &QPushButton::clicked, this, &frmProductAddEdit::cmdSubCompStyle_Click);
}

// ---------------------------------------------------------------------------
// Components

void frmProductAddEdit::AddSelectedComponents(dao::Database& db)
{
    const std::int32_t top = categories::CurrentRange().TopRangeID;
    for (int i = 0; i < lstRangeComps->count(); ++i) {
        // Components are compared by their shown text, so one that is already listed is not added
        // twice.
        if (!ticked(*lstRangeComps, i) || listsText(*lstComponents, lstRangeComps->item(i)->text()))
            continue;
        const auto componentId = static_cast<std::int16_t>(core::itemData(*lstRangeComps, i));
        if (NewRec) {
            // Written by the save, once the item has its row.
            core::addEntries(*lstComponents, {{lstRangeComps->item(i)->text().toStdString(), componentId}});
            continue;
        }
        // Without choices the author is told and nothing is written.
        components::AddComponentOptions(db, top, CurrProdID, componentId);
        cad::SetProductImageFlag(db, CurrProdID, RendersOutOfDate);
    }
    // For a stored item the loop leaves the list alone. It is read back from the database here, so
    // a component for which nothing was written does not appear.
    if (!NewRec)
        components::FillProductComponentList(db, *lstComponents, selectedProductID());
    cmbKindSelect->setEnabled(false);
}

void frmProductAddEdit::RemoveSelectedComponents(dao::Database& db)
{
    // Runs from the last row down because takeItem moves the rows behind it up: with rows 1 and 2
    // ticked, taking row 1 first would bring the other to row 1, and an upward loop would step
    // over it.
    for (int i = lstComponents->count() - 1; i >= 0; --i) {
        if (!ticked(*lstComponents, i))
            continue;
        if (!NewRec) {
            const auto componentId = static_cast<std::int16_t>(core::itemData(*lstComponents, i));
            // Options, style words and the image flag of one component change together. Each
            // component has its own transaction, so an error at the second one leaves the first
            // one deleted.
            dao::Transaction change(db);
            DeleteComponentOptions(db, CurrProdID, componentId);
            DeleteComponentStyles(db, CurrProdID, componentId);
            cad::SetProductImageFlag(db, CurrProdID, RendersOutOfDate);
            change.commit();
        }
        // Comes after the commit, so a component whose rows could not be deleted stays in the
        // list. takeItem gives up ownership, hence the delete.
        delete lstComponents->takeItem(i);
    }
    // Cleared after the loop, because taking out the current row can make another one current, and
    // lstComponents_Click then refills the style words.
    lstCompStyle->clear();
}

void frmProductAddEdit::CmdAddComponents_Click()
{
    try {
        AddSelectedComponents(core::catDb());
        // Not reached when the work above throws, as the exception goes straight to the report.
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdDelComp_Click()
{
    try {
        RemoveSelectedComponents(core::catDb());
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdNewComponents_Click()
{
    entry = 1;
    auto& window = core::Form<components::frmComponentsAndMaterials>();
    window.CallingForm = this;
    hide();
    window.Show();
}

// ---------------------------------------------------------------------------
// Component style words

void frmProductAddEdit::RefillComponentStyles()
{
    lstCompStyle->clear();
    const int row = lstComponents->currentRow();
    if (row < 0)
        return;
    const std::int32_t componentId = core::itemData(*lstComponents, row);
    // The item's own words are filled in first, then those of the category. With no component
    // current the list has stayed empty.
    keywords::FillProductCompStyleWords(CurrProdID, componentId, *lstCompStyle);
    keywords::FillRangeCompStyleWords(categories::CurrentRange().CurrentRangeID, componentId, *lstCompStyle, false);
}

void frmProductAddEdit::lstComponents_Click()
{
    if (lstComponents->currentRow() >= 0) {
        try {
            RefillComponentStyles();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
        txtNewStyle->setEnabled(true);
        // Adding needs both a component and a word. A typed word enables the button through
        // txtNewStyle_Change instead.
        cmdAddCompStyle->setEnabled(lstStyleForComp->currentRow() >= 0);
    } else {
        cmdAddCompStyle->setEnabled(false);
    }
    // Another component means another set of words, so removal waits until lstCompStyle_Click sees
    // a new pick.
    cmdSubCompStyle->setEnabled(false);
}

void frmProductAddEdit::lstCompStyle_Click()
{
    const QListWidgetItem* picked = lstCompStyle->currentItem();
    cmdSubCompStyle->setEnabled(picked != nullptr && !inherited(picked->text()));
}

void frmProductAddEdit::lstStyleForComp_Click()
{
    // Also runs when txtNewStyle_Change drops the current row. Returning here keeps the typed
    // text, which the end of this method would clear.
    if (lstStyleForComp->currentRow() < 0) {
        cmdAddCompStyle->setEnabled(false);
        return;
    }
    cmdAddCompStyle->setEnabled(lstComponents->currentRow() >= 0);
    // A word picked from the list replaces a typed one.
    txtNewStyle->clear();
}

void frmProductAddEdit::txtNewStyle_Change()
{
    const QString typed = txtNewStyle->text();
    // An empty text also comes from the clear in lstStyleForComp_Click. Going on would drop the
    // word the author has just picked there.
    if (typed.isEmpty())
        return;
    lstStyleForComp->setCurrentRow(-1);
    lstStyleForComp->clearSelection();
    core::ScrollToFirstNotBefore(*lstStyleForComp, typed);
    // Has to come last, because setting the row to -1 above can run lstStyleForComp_Click, which
    // disables the button. Whether a component is current is left to cmdAddCompStyle_Click.
    cmdAddCompStyle->setEnabled(true);
}

void frmProductAddEdit::txtNewStyle_LostFocus()
{
    core::CheckTextLength(*txtNewStyle, MaxStyleWordLength);
}

void frmProductAddEdit::cmdAddCompStyle_Click()
{
    const int component = lstComponents->currentRow();
    if (component < 0)
        return;
    try {
        dao::Database& db = core::catDb();
        const std::int32_t componentId = core::itemData(*lstComponents, component);
        const std::string partNo = txtProductID->text().toStdString();
        std::int32_t wordId = 0;
        bool attached = false;
        if (!txtNewStyle->text().isEmpty()) {
            // A new word is stored with its link in one write: an item
            // another author deleted meanwhile leaves the dictionary as it
            // was.
            keywords::KeywordUseDialog ask(this);
            const keywords::KeywordEntry typed =
                keywords::EnterKeyword(*txtNewStyle, StyleWords, ask, [&](std::int32_t id) {
                    AttachItemCompStyle(db, CurrProdID, componentId, id, partNo);
                });
            switch (typed.outcome) {
            case keywords::EntryOutcome::Refused:
                // Refused keeps the typed text, since this return passes by the clear at the end.
                // Declined goes on with wordId 0, which attaches nothing but does clear the box.
                return;
            case keywords::EntryOutcome::Declined:
                break;
            case keywords::EntryOutcome::Added:
                keywords::FillKeywordList(*lstStyleForComp, StyleWords);
                // The callback has written the link, so a new word skips both the search in the
                // shown list and the second attach below. An existing word goes through both.
                attached = true;
                [[fallthrough]];
            case keywords::EntryOutcome::Existing:
                // 0 when the dictionary refused the word (told there).
                wordId = typed.wordId;
                break;
            }
        } else if (lstStyleForComp->currentRow() >= 0) {
            wordId = core::itemData(*lstStyleForComp, lstStyleForComp->currentRow());
        }
        if (wordId != 0) {
            // Shown already, the item's own or inherited: nothing to do.
            if (!attached && core::findItemData(*lstCompStyle, wordId) >= 0) {
                txtNewStyle->clear();
                return;
            }
            if (!attached)
                AttachItemCompStyle(db, CurrProdID, componentId, wordId, partNo);
            RefillComponentStyles();
            cmdSubCompStyle->setEnabled(false);
            cmdAddCompStyle->setEnabled(false);
        }
        txtNewStyle->clear();
        core::StepSeekmillState();
    } catch (const core::OwnerGone& gone) {
        // Nothing is stored; the typed word stays in its box.
        ui::msgBox(gone.refusal("style word", "editor"));
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdSubCompStyle_Click()
{
    const int component = lstComponents->currentRow();
    const QListWidgetItem* picked = lstCompStyle->currentItem();
    if (component >= 0 && picked != nullptr) {
        try {
            dao::Database& db = core::catDb();
            // Tested here as well as when the button is enabled, so an inherited word is left
            // alone. The list is read again when a row was in fact deleted.
            if (!inherited(picked->text()) &&
                DetachItemCompStyle(db, CurrProdID, core::itemData(*lstComponents, component),
                                    picked->data(Qt::UserRole).toInt()))
                RefillComponentStyles();
            core::StepSeekmillState();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    // Whatever happened above, the next removal waits for a new pick.
    cmdSubCompStyle->setEnabled(false);
}

}  // namespace orv::items
