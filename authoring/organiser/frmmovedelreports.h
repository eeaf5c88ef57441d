#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "authoring/organiser/moveworker.h"
#include "platform/dao/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::organiser {

// What the worker asks of the window that started it (the organiser).
class MoveDelOwner {
public:
    virtual ~MoveDelOwner() = default;
    // Sets the worker's ProductID and textID for the next item, or its
    // DoCancel when none is left.
    virtual void GetNextSelItem() = 0;
    virtual void SetMoveResult(int Success) = 0;
    virtual void UpDateForRangeMove(std::int32_t SourceRangeID, std::int32_t DestRangeID) = 0;
};

// The small borderless progress window that carries out the organiser's
// moves and deletes: 1 delete the selected items, 2 move the selected (or
// cut) items, 3 move a category, 4 delete a category (0: all of them). The
// organiser fills the public variables and calls ShowModal; the run happens
// in the showing's activation, lets window messages through between items
// (so Cancel is seen after the current item) and hides the window at its
// end. Created on first use (core::Form) and kept.
class FrmMoveDelReports : public QDialog, private WorkerHost {
    Q_OBJECT
public:
    explicit FrmMoveDelReports(QWidget* parent = nullptr);

    // ---- set by the organiser
    int Action = 0;
    std::int32_t SourceRangeID = 0;
    std::int32_t DestRangeID = 0;
    std::int32_t ProductID = 0;
    int DoCompRemove = 0;
    int DoCancel = 0;
    // A top-level category is moved and the author agreed that its
    // components go: they are deleted with the move.
    bool RemoveTopComponents = false;
    MoveDelOwner* Owner = nullptr;
    dao::Database Db;

    // ---- own state
    // When not 0 the next activation only clears it (set while
    // frmChangeDirName is shown from inside a run).
    int SkipActivate = 0;
    int CategoryMode = 0;
    WorkerState State;

    // Shows the window modally, centred on the owner window, and runs the
    // action.
    void ShowModal(QWidget* owner);
    void Form_Activate();
    void cmdCancel_Click();
    // Prunes the keywords of every item of a category and below it.
    void CheckItemsForMoveRange(const std::string& Structure);

    QLabel* lblAction = nullptr;
    QLineEdit* textID = nullptr;
    QLabel* LblProdName = nullptr;
    QLabel* LblTrace = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;

private:
    void SetMoveResult(int Success) override;
    void UpDateForRangeMove(std::int32_t s, std::int32_t d) override;
    std::optional<std::string> ChangeDirName(const std::string& destCategory, const std::string& destDirectory,
                                             const std::string& sourceCategory) override;
    bool CategoryDeleted(const std::string& Description) override;
    bool DeletingItem(const std::string& ShortDescription) override;
    void Trace(const std::string& step) override;
    void run();
    void begin(bool categories, Qt::CursorShape pointer, bool cancellable, const char* caption);
    void eachItem(const std::function<void()>& work);
    static void letMessagesRun();
};

}  // namespace orv::organiser
