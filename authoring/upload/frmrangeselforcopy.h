#pragma once

// "Select A Range": picks one category of a catalogue database through
// seven cascading boxes, one per level of the category tree. The caller sets
// theDb, shows the window and, once it has hidden itself, reads
// RangeSelected and SelRangeID. One instance for the whole run; the lists
// stay for the next showing (box 0 is refilled when it was emptied).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/dao/database.h"

class QComboBox;
class QPushButton;

namespace orv::core {
class ActivationTracker;
}

namespace orv::upload {

class frmRangeSelForCopy : public QDialog {
    Q_OBJECT
public:
    frmRangeSelForCopy();
    ~frmRangeSelForCopy() override;

    dao::Database theDb;
    bool RangeSelected = false;
    std::int32_t SelRangeID = 0;

    void FillRangeLevel(int L);
    void cmbRangesel_Click(int L);
    void cmdOK_Click();
    void cmdCancel_Click();

    std::array<QComboBox*, 7> cmbRangesel{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Activate();
    struct Listed {
        std::int32_t RangeID = 0;
        std::string Structure;
    };
    std::array<std::vector<Listed>, 7> LevelRanges;
    core::ActivationTracker* activation_ = nullptr;
};

}  // namespace orv::upload
