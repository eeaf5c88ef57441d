/*
 * Lets the user pick a range by drilling down through up to seven combo boxes. Each pick stores
 * its RangeID and queries tblSubRange for the next level, using the chosen row's Structure as
 * prefix. OK and Cancel both just hide the form, so the outcome is left in RangeSelected and
 * SelRangeID.
 */
#include "authoring/upload/frmrangeselforcopy.h"

#include <QComboBox>
#include <QPushButton>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/activation.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/windowkit.h"

namespace orv::upload {

namespace {
constexpr int BoxHeight = 360;
constexpr int BoxGap = 420;
}  // namespace

frmRangeSelForCopy::frmRangeSelForCopy()
{
    setObjectName("frmRangeSelForCopy");
    setWindowTitle("Select A Range");
    for (int i = 0; i < 7; ++i) {
        cmbRangesel[i] = core::at(core::named(new QComboBox(this), "cmbRangesel"), 120, 120 + i * BoxGap, 4200,
                                  BoxHeight);
        cmbRangesel[i]->setProperty("index", i);
        connect(cmbRangesel[i], &QComboBox::activated, this, [this, i] { cmbRangesel_Click(i); });
    }
    cmdOK = core::at(core::button(this, "cmdOK", "OK", "OK"), 120, 120 + 7 * BoxGap, 2000, 375);
    cmdCancel = core::at(core::button(this, "cmdCancel", "Cancel", "cancel"), 2320, 120 + 7 * BoxGap, 2000, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmRangeSelForCopy::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRangeSelForCopy::cmdCancel_Click);
    core::setFixedSizeTwips(*this, 4560, 120 + 7 * BoxGap + 600);

    // Load.
    cmdOK->setEnabled(false);
    cmbRangesel[0]->clear();
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
}

frmRangeSelForCopy::~frmRangeSelForCopy() = default;

void frmRangeSelForCopy::Form_Activate()
{
    RangeSelected = false;
    // Filling only when empty keeps earlier picks if the form is activated again, while
    // RangeSelected is still reset.
    if (cmbRangesel[0]->count() == 0)
        FillRangeLevel(0);
}

void frmRangeSelForCopy::FillRangeLevel(int L)
{
    std::string pattern = "??";
    if (L > 0) {
        const int chosen = cmbRangesel[L - 1]->currentIndex();
        if (chosen < 0 || chosen >= int(LevelRanges[L - 1].size()))
            return;
        pattern = LevelRanges[L - 1][size_t(chosen)].Structure + ".??";
    }
    cmbRangesel[L]->clear();
    // Must be cleared and filled in step with the combo, because a row's index is used to look up
    // its entry here.
    LevelRanges[L].clear();
    dao::Recordset rows = theDb.openRecordset("SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description",
                                              {dao::Value(pattern)}, dao::RecordsetType::Snapshot);
    if (rows.eof()) {
        cmbRangesel[L]->hide();
    } else {
        cmbRangesel[L]->show();
        for (; !rows.eof(); rows.moveNext()) {
            LevelRanges[L].push_back({core::intOf(rows, "RangeID"), core::textOf(rows, "Structure")});
            cmbRangesel[L]->addItem(QString::fromStdString(core::textOf(rows, "Description")),
                                    core::intOf(rows, "LocationID"));
        }
        // Qt selects the first item added to an empty combo; this undoes that so nothing appears
        // chosen.
        cmbRangesel[L]->setCurrentIndex(-1);
    }
    // Deeper boxes belong to the previous branch; they are hidden but keep their old rows until
    // refilled.
    for (int i = L + 1; i < 7; ++i)
        cmbRangesel[i]->hide();
}

void frmRangeSelForCopy::cmbRangesel_Click(int L)
{
    const int chosen = cmbRangesel[L]->currentIndex();
    if (chosen < 0 || chosen >= int(LevelRanges[L].size()))
        return;
    SelRangeID = LevelRanges[L][size_t(chosen)].RangeID;
    // Level 6 is the last, so there is no box to fill after it.
    if (L < 6)
        FillRangeLevel(L + 1);
    if (L == 0)
        cmdOK->setEnabled(true);
}

void frmRangeSelForCopy::cmdOK_Click()
{
    RangeSelected = true;
    hide();
}

void frmRangeSelForCopy::cmdCancel_Click()
{
    // RangeSelected stays false from activation, though SelRangeID may already hold a clicked
    // range.
    hide();
}

}  // namespace orv::upload
