// The main window's members through which other windows make it show a
// category: each selects the category in the level boxes exactly as the
// author's picks, level after level, would.

#include <string>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tabstrip.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

namespace {

using core::catDb;

std::int32_t currentRangeId()
{
    return categories::CurrentRange().CurrentRangeID;
}

}  // namespace

// Climbs to the top-level ancestor by recursion through ParentID and selects on the way back, so
// each box is picked before the one below it is searched. FindLevel is the level the next pick
// belongs to, and callers start it at 0. For a category two levels below the top the calls pick
// boxes 0, 1 and 2 and leave FindLevel at 3.
void Frm_Select_a_Range::SetRangesForRangeID(std::int32_t RangeID)
{
    // The block ends the recordset's life before the recursive call, so one lives at a time
    // however deep the category lies.
    std::int32_t parentId = 0;
    {
        auto row = catDb().openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(RangeID)},
                                         dao::RecordsetType::Snapshot);
        if (row.eof()) {
            ui::msgBox("Lost Category record for RangeID " + std::to_string(RangeID));
            return;
        }
        const dao::Value parent = row.field("ParentID");
        parentId = parent.isNull() ? 0 : parent.toInt();
    }
    // The ancestors first, from the top level down.
    if (parentId != 0)
        SetRangesForRangeID(parentId);

    // Read after the recursive call, which has raised FindLevel once for each ancestor.
    const int level = FindLevel;
    if (level >= 0 && level < categories::LevelCount) {
        const auto& entries = levels_.RangeLevels(level);
        // Row i of the box is matched with entry i of the level's list; the smaller count keeps i
        // valid in both.
        const int count = std::min(cmbRange[level]->count(), static_cast<int>(entries.size()));
        for (int i = 0; i < count; ++i) {
            if (entries[static_cast<std::size_t>(i)].RangeID == RangeID) {
                cmbRange[level]->setCurrentIndex(i);
                // Setting a combo box to the index it already has raises no change signal in Qt,
                // so OnSelect is called outright.
                OnSelect(level);
                break;
            }
        }
    }
    // Raised even when the category was not found in its box, so that the next level down is still
    // matched with its own box.
    ++FindLevel;
}

void Frm_Select_a_Range::SetRangesForMaterialsKwds(std::int32_t RangeID)
{
    FindLevel = 0;
    frmComponentsAndMaterials::CallingForm() = this;
    // An ID of 0 stands for no category and leaves the boxes as they are.
    if (RangeID != 0 && RangeID != currentRangeId())
        SetRangesForRangeID(RangeID);
}

void Frm_Select_a_Range::SetDefaultRangeForMatKeywords()
{
    frmComponentsAndMaterials::CallingForm() = this;
    if (cmbRange[0]->currentIndex() < 0 && cmbRange[0]->count() > 0)
        cmbRange[0]->setCurrentIndex(0);
}

void Frm_Select_a_Range::SetRangesForProduct(std::int32_t ProductID)
{
    FindLevel = 0;
    std::int32_t rangeId = 0;
    {
        auto item = catDb().openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(ProductID)},
                                          dao::RecordsetType::Snapshot);
        if (item.eof()) {
            ui::msgBox("Lost Item Record for ProductId " + std::to_string(ProductID));
            return;
        }
        const dao::Value range = item.field("RangeID");
        rangeId = range.isNull() ? 0 : range.toInt();
    }
    if (rangeId != currentRangeId())
        SetRangesForRangeID(rangeId);
}

void Frm_Select_a_Range::SetRangesForRangeKeywords(std::int32_t RangeID)
{
    // selectTab raises clicked() even for a tab already selected, so doTab1 brings up the keyword
    // group whatever was visible before.
    TabStrip1->selectTab(1);
    TabStrip3->selectTab(1);
    cmdRKWDnextUse->show();
    cmdHelpCatItemKwd->hide();
    cmbCompany->setEnabled(false);
    cmdCancelWordChecks->show();
    FindLevel = 0;
    if (RangeID != currentRangeId())
        SetRangesForRangeID(RangeID);
}

void Frm_Select_a_Range::SetRangesForRangeCompKeywords(std::int32_t RangeID, std::int32_t ComponentID)
{
    TabStrip1->selectTab(3);
    cmdRCSnextUse->show();
    cmbCompany->setEnabled(false);
    cmdProdWordConcel->show();
    FindLevel = 0;
    if (RangeID != currentRangeId())
        SetRangesForRangeID(RangeID);
    // Searched after the category walk, so the list is the one the selected category leaves. A
    // component that is not listed leaves the current row alone.
    for (int i = 0; i < lstRangeComps->count(); ++i) {
        if (lstRangeComps->item(i)->data(Qt::UserRole).toInt() == ComponentID) {
            lstRangeComps->setCurrentRow(i);
            break;
        }
    }
}

bool Frm_Select_a_Range::SelTopRange(int Index)
{
    // An index of -1 is refused too, so this cannot be used to clear the box.
    if (Index < 0 || Index >= cmbRange[0]->count())
        return false;
    cmbRange[0]->setCurrentIndex(Index);
    return true;
}

std::string Frm_Select_a_Range::GetTopRangeName() const
{
    return boxText(0);
}

std::string Frm_Select_a_Range::GetCurrentRangeName() const
{
    return categories::CurrentRange().CurrentRangeName;
}

void Frm_Select_a_Range::SetUpRangeFromMove(std::int32_t RangeID)
{
    FindLevel = 0;
    SelLevel = -1;
    // Called without comparing with the current category, so the boxes are picked again even when
    // RangeID is already the current one.
    SetRangesForRangeID(RangeID);
}

void Frm_Select_a_Range::SwitchToProductAddEdit(std::int32_t ProductID)
{
    ReopenDatabaseShared();
    ActivateAction = 1;
    frmProductAddEdit::SelItem() = ProductID;
    frmProductAddEdit::Show();
}

}  // namespace orv::mainwindow
