#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::cad {

// The writes of a model's snap geometry as the client stores it: ClearPoints,
// then one SaveOrient, SavePoint or SaveLine call per row, often hundreds in
// a row. Each call on its own would be a synced commit; the service instead
// keeps one transaction open across the calls of such a sequence and
// commits it in batches (snapmembers.h writes into whatever is open).
//
// Invariants:
//  (1) A batch stands or falls whole, a kill included: a kill leaves every
//      batch committed before it and nothing of the one under way. A
//      committed batch is durable as any commit of the layer.
//  (2) The service commits the batch before anything else runs through it
//      (any other member, a resumed GetInsert), before it shows any box (a
//      failing save's own box included: the rows saved before the failure
//      stay, the failing one was never stored), when it holds RowsPerBatch
//      members, when a client that saved leaves the bus, when the service
//      goes, and by its timers (a pause in the saves, a batch open too
//      long; dataservice.h): another writer waits for the write lock no
//      longer than that. The timers serve latency only; nothing else
//      depends on them.
//  (3) The batch writes through a handle of its own on the catalogue it
//      began on: closing or switching the catalogue while it is open
//      neither loses nor misplaces its rows, and the next save on another
//      catalogue commits it first.
//  (4) A transaction anyone else in the program begins on the catalogue
//      first commits the batch (dao::BatchedTransaction::giveWay), so it is
//      never a savepoint of the batch; the next save begins the next batch.
//  (5) No batch is begun inside a transaction someone else holds open, on a
//      closed or read-only catalogue, or when the handle cannot be opened:
//      the member then writes as it would alone and reports its own error.
class SaveBatch {
public:
    static constexpr int DefaultRowsPerBatch = 500;

    explicit SaveBatch(int rowsPerBatch = DefaultRowsPerBatch);
    // Commits the batch under way (a failure rolls it back, quietly).
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // ClearPoints, SaveOrient, SavePoint and SaveLine.
    static bool isSaveMember(std::string_view member);

    void setRowsPerBatch(int rows) { rowsPerBatch_ = rows < 1 ? 1 : rows; }

    // Before a save member runs: begins a batch on the current catalogue
    // unless one is open there (one open on another catalogue is committed
    // first).
    void enter(std::string_view member);
    // After the member ran: one more member in the batch; a full batch is
    // committed and the next begun.
    void done();
    // Commits the batch under way, if any. A failed commit rolls the batch
    // back and shows the saving member's box ("SavePoint <description>
    // <number>"), after the rollback.
    void commit();

    bool open() const { return txn_.has_value(); }

private:
    void failed(const std::exception& e);
    void end();

    int rowsPerBatch_;
    dao::Database db_;
    std::optional<dao::BatchedTransaction> txn_;
    std::string member_;  // the last save member, for a failed commit's box
};

}  // namespace orv::cad
