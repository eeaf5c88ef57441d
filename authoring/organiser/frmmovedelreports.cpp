/*
 * Runs one of the organiser's four moves or deletes while showing its progress. ShowModal queues
 * Form_Activate, which copies the flags into State, calls run for the chosen Action and closes the
 * window afterwards, with or without an error. Item runs pull their work from Owner through
 * GetNextSelItem; category runs hand the whole job to the worker functions, which report back
 * through the WorkerHost methods below. DoCancel is the shared stop signal, set by the Cancel
 * button and by an owner with no items left.
 */
#include "authoring/organiser/frmmovedelreports.h"

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "authoring/items/itemdelete.h"
#include "authoring/organiser/frmchangedirname.h"
#include "platform/ui/units.h"

namespace orv::organiser {

namespace {

// The design: 4680 x 1515 twips, no border.
constexpr int DesignWidth = 4680;
constexpr int DesignHeight = 1515;

}  // namespace

FrmMoveDelReports::FrmMoveDelReports(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("FrmMoveDelReports");
    setModal(true);
    ui::keepFixedSize(*this, DesignWidth, DesignHeight);
    lblAction = core::at(core::label(this, "lblAction"), 60, 210, 2205, 345);
    lblAction->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textID = core::at(core::box(this, "textID"), 2310, 210, 2295, 345);
    textID->setReadOnly(true);
    LblProdName = core::at(core::label(this, "LblProdName"), 60, 720, 2205, 345);
    LblProdName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTrace = core::at(core::label(this, "LblTrace"), 2310, 690, 2295, 375);
    LblTrace->setFrameShape(QFrame::Box);
    cmdCancel = core::at(core::button(this, "cmdCancel", "Cancel"), 3720, 1110, 885, 315);
    // Otherwise Enter in this dialog would press Cancel.
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmMoveDelReports::cmdCancel_Click);
}

void FrmMoveDelReports::ShowModal(QWidget* owner)
{
    core::centreOnWindow(*this, owner);
    // The run starts once the window is up, inside its own modal loop.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
    exec();
}

void FrmMoveDelReports::letMessagesRun()
{
    QApplication::processEvents();
}

void FrmMoveDelReports::Form_Activate()
{
    // ChangeDirName calls this method from inside a run. Starting over there would run the action
    // a second time within itself.
    if (SkipActivate != 0) {
        SkipActivate = 0;
        return;
    }
    DoCancel = 0;
    // The organiser hands over its handle; else the catalogue's.
    if (!Db.isOpen())
        Db = core::catDb();
    LblTrace->clear();
    LblProdName->clear();
    // A new State drops what the last run collected; the two flags have to be copied in after
    // this.
    State = WorkerState{};
    State.DoCompRemove = DoCompRemove == -1;
    State.RemoveTopComponents = RemoveTopComponents;
    try {
        run();
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // Takes back the pointer set in begin, also after an error; without it the busy pointer would
    // stay on the whole program.
    QApplication::restoreOverrideCursor();
    // The author's consent counts for one run.
    RemoveTopComponents = false;
    hide();
    done(0);
}

void FrmMoveDelReports::begin(bool categories, Qt::CursorShape pointer, bool cancellable, const char* caption)
{
    CategoryMode = categories ? -1 : 0;
    State.CategoryMode = categories;
    QApplication::setOverrideCursor(pointer);
    cmdCancel->setEnabled(cancellable);
    lblAction->setText(QString::fromUtf8(caption));
    // Paints the new caption before the work blocks, and lets an early Cancel arrive.
    letMessagesRun();
}

// Asks the owner for one item after the other until it has none left or
// Cancel was pressed; the item being worked on is finished first.
void FrmMoveDelReports::eachItem(const std::function<void()>& work)
{
    while (isVisible()) {
        Owner->GetNextSelItem();
        // Cancel can be pressed during this call; the test below then leaves the item just fetched
        // untouched.
        letMessagesRun();
        if (DoCancel == -1)
            break;
        work();
    }
}

void FrmMoveDelReports::run()
{
    switch (Action) {
    case 1:
        begin(false, Qt::BusyCursor, true, "Deleting Item ");
        eachItem([this] {
            try {
                items::DeleteItem(Db, ProductID, [this](const std::string& step) { Trace(step); });
            } catch (const std::exception& e) {
                // A failed delete is reported and the run goes on with the next item. In the item
                // move below, an exception from MoveItem ends the run in Form_Activate instead.
                core::reportError(e);
            }
        });
        return;
    case 2:
        begin(false, Qt::BusyCursor, true, "Moving Item");
        // All items go to one category, so its inherited keywords are collected once, before the
        // first item.
        State.InheritedWordIDs = CollectInheritedKeywords(Db, DestRangeID);
        letMessagesRun();
        eachItem([this] { MoveItem(Db, *this, State, ProductID, SourceRangeID, DestRangeID); });
        return;
    case 3:
        // A category move cannot be stopped: the disabled Cancel button also makes reject ignore
        // Escape.
        begin(true, Qt::WaitCursor, false, "Moving Category");
        State.InheritedWordIDs = CollectInheritedKeywords(Db, DestRangeID);
        letMessagesRun();
        MoveCategory(Db, *this, State, SourceRangeID, DestRangeID);
        return;
    case 4:
        begin(true, Qt::BusyCursor, true, "Deleting Category");
        if (DoCancel != -1)
            DeleteCategoryTree(Db, *this, SourceRangeID, DestRangeID);
        return;
    default:
        return;
    }
}

void FrmMoveDelReports::cmdCancel_Click()
{
    DoCancel = -1;
}

// Escape asks for a stop as Cancel does; the window closes at the run's end.
void FrmMoveDelReports::reject()
{
    if (cmdCancel->isEnabled())
        cmdCancel_Click();
}

void FrmMoveDelReports::CheckItemsForMoveRange(const std::string& Structure)
{
    organiser::CheckItemsForMoveRange(Db, Structure, State.InheritedWordIDs);
}

void FrmMoveDelReports::SetMoveResult(int Success)
{
    if (Owner != nullptr)
        Owner->SetMoveResult(Success);
}

void FrmMoveDelReports::UpDateForRangeMove(std::int32_t s, std::int32_t d)
{
    if (Owner != nullptr)
        Owner->UpDateForRangeMove(s, d);
}

std::optional<std::string> FrmMoveDelReports::ChangeDirName(const std::string& destCategory,
                                                            const std::string& destDirectory,
                                                            const std::string& sourceCategory)
{
    auto& dialog = core::Form<frmChangeDirName>();
    dialog.TxtDestCatName->setText(QString::fromStdString(destCategory));
    dialog.txtDestDirName->setText(QString::fromStdString(destDirectory));
    dialog.TxtSourceCatName->setText(QString::fromStdString(sourceCategory));
    // Has to be set before the dialog shows and is cleared by the Form_Activate call after it,
    // leaving the running action alone.
    SkipActivate = 1;
    dialog.ShowModal(this);
    Form_Activate();  // back from the dialog: clears SkipActivate only
    if (dialog.FrmCancel != 0)
        return std::nullopt;
    return dialog.txtSourceDirName->text().toStdString();
}

bool FrmMoveDelReports::CategoryDeleted(const std::string& Description)
{
    textID->setText(QString::fromStdString(Description));
    letMessagesRun();
    // True asks the worker to stop; the messages have just run, so a click on Cancel is already
    // counted.
    return DoCancel == -1;
}

bool FrmMoveDelReports::DeletingItem(const std::string& ShortDescription)
{
    LblProdName->setText(QString::fromStdString(ShortDescription));
    letMessagesRun();
    return DoCancel == -1;
}

void FrmMoveDelReports::Trace(const std::string& step)
{
    LblTrace->setText(QString::fromStdString(step));
    // Paints at once without running other messages, so no click is handled in the middle of a
    // step.
    LblTrace->repaint();
}

}  // namespace orv::organiser
