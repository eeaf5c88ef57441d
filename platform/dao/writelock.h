#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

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

// Thrown, instead of a wait, by a statement of this thread that finds the
// file held by a process outside the layer (or a row held in edit by another
// process) while an OutsideWaitScope that gives way is the innermost one.
// Not a std::exception: no trap that takes the layer's errors takes it, so
// the work unwinds to whoever set the scope, which runs it again later
// (after rolling back, with WritesOpened, what the unwinding left open).
struct OutsideHolderMet {};

// While it lives, a statement of this thread that finds the file held by a
// process outside the layer (a long read, the sqlite3 tool), or by another
// writer of the layer, waits for it until `until`, longer or shorter than
// the layer's own wait (for an outside holder five seconds from the first
// try; for writers of the layer as long as one of them finishes at least
// every five seconds), and a commit of this thread that comes after `until`
// is refused (3218, the transaction left for its rollback): for work whose
// caller waits a known time for the answer (an automation member running
// for a bus call), so that nothing waits, and nothing is stored, after the
// caller was told it timed out. A default `until` (time_point{}) keeps the
// layer's own wait and no deadline (the windows a member opens).
//
// With Holders::GiveWay such a statement does not wait at all: it throws
// OutsideHolderMet at once, as does a row lock refused because another
// process holds the row (otherwise 3260), and a write that finds another
// writer of the layer holding the writer lock or in line for it.
// waitFromNow() turns that off for the rest of the innermost scope (the
// work has done what cannot be done twice). Scopes nest: the innermost one
// stands until it ends.
class OutsideWaitScope {
public:
    enum class Holders { Wait, GiveWay };
    explicit OutsideWaitScope(std::chrono::steady_clock::time_point until, Holders holders = Holders::Wait);
    ~OutsideWaitScope();
    OutsideWaitScope(const OutsideWaitScope&) = delete;
    OutsideWaitScope& operator=(const OutsideWaitScope&) = delete;

    static void waitFromNow();

private:
    struct Saved {
        bool set = false;
        std::int64_t untilMs = 0;
        bool givesWay = false;
    };
    Saved previous_;
};

// The write transactions of this process open when it was made; rollBackNewOnes()
// rolls back every one of this process opened since (whatever depth an
// unwinding left it at), so that no writer lock outlives work that gave way.
class WritesOpened {
public:
    WritesOpened();
    void rollBackNewOnes();

private:
    std::vector<const void*> before_;
};

}  // namespace orv::dao
