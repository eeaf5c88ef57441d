/*
 * Gathers consecutive save calls into one transaction on a separate database handle. Each save is
 * bracketed by enter and done, and commit closes the batch before other work. A set txn_ means a
 * batch is under way; when beginning, stepping or committing fails, end drops the transaction and
 * the handle together.
 */
#include "authoring/cad/savebatch.h"

#include "authoring/cad/membertraps.h"
#include "authoring/core/appstate.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

SaveBatch::SaveBatch(int rowsPerBatch) : rowsPerBatch_(rowsPerBatch < 1 ? 1 : rowsPerBatch) {}

SaveBatch::~SaveBatch()
{
    if (!txn_)
        return;
    try {
        txn_->commit();
    } catch (const std::exception&) {
    }
    end();
}

bool SaveBatch::isSaveMember(std::string_view member)
{
    return member == "ClearPoints" || member == "SaveOrient" || member == "SavePoint" || member == "SaveLine";
}

void SaveBatch::enter(std::string_view member)
{
    member_ = std::string(member);
    dao::Database& cat = core::catDb();
    const bool usable = cat.isOpen() && !cat.readOnly();
    if (txn_) {
        if (usable && cat.name() == db_.name()) {
            // Someone else's transaction may have committed the batch since
            // (giveWay): the next one begins here.
            if (!txn_->isOpen() && !cat.inTransaction()) {
                try {
                    // If resuming fails, the batch is dropped and this save runs without one.
                    txn_->resume();
                } catch (const std::exception&) {
                    end();
                }
            }
            return;
        }
        commit();
    }
    if (!usable || cat.inTransaction())
        return;
    try {
        db_ = dao::Database::open(cat.name(), dao::OpenOptions{}, dao::defaultConnect());
        txn_.emplace(db_, rowsPerBatch_);
        txn_->giveWay();
    } catch (const std::exception&) {
        end();
    }
}

void SaveBatch::done()
{
    // Empty when enter began no batch; the member's write then stands on its own.
    if (!txn_)
        return;
    try {
        txn_->step();
    } catch (const std::exception& e) {
        failed(e);
    }
}

void SaveBatch::commit()
{
    if (!txn_)
        return;
    try {
        txn_->commit();
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    end();
}

void SaveBatch::failed(const std::exception& e)
{
    // This precedes the box so that no transaction stays open while the user reads it.
    end();  // rolls back what the failed commit left
    ui::msgBox(member_ + " " + errorText(e, ErrorForm::Spaced));
}

void SaveBatch::end()
{
    // The transaction goes first because it works through db_, which must still be open for the
    // rollback.
    txn_.reset();
    try {
        db_.close();
    } catch (const std::exception&) {
    }
    db_ = dao::Database();
}

}  // namespace orv::cad
