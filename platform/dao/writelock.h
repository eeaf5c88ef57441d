#pragma once

#include <chrono>
#include <optional>

namespace orv::dao {

// True while this process holds the write lock of any database: a write
// transaction, or a single write, is open on one of them. No box may be
// shown then (the test programs check every box against this).
bool writeTransactionOpen();

// Commits every batch of this process that gives way
// (BatchedTransaction::giveWay), as a box is about to come up: such a batch
// is held open between outside calls and never holds a box inside it. A
// commit that fails leaves its batch as it was.
void finishBatchesThatGiveWay();

// While it lives, a statement of this thread that finds the file held by a
// process outside the layer (a long read, the sqlite3 tool) waits for it
// until `until` where the layer's own wait (five seconds from the first
// try) would end sooner; never shorter than that wait. For work whose
// caller waits a known time for the answer and cannot see a failure (an
// automation member running for a bus call). Writers of the layer are
// waited for as always. Scopes nest: the innermost one's time stands until
// it ends.
class OutsideWaitScope {
public:
    explicit OutsideWaitScope(std::chrono::steady_clock::time_point until);
    ~OutsideWaitScope();
    OutsideWaitScope(const OutsideWaitScope&) = delete;
    OutsideWaitScope& operator=(const OutsideWaitScope&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> previous_;
};

}  // namespace orv::dao
