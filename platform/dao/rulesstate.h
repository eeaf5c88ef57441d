#pragma once

// What the program's rules (setConnectionRules) stand for on one
// connection: the store (store.h) tells it each of its moves, and asks it
// whether the rules are to be run before a write. Internal to the database
// layer.
//
// The rules are run inside a write transaction, so a rollback takes them
// back out. Levels count the transaction's parts as SQLite nests them: 1
// is its BEGIN, each savepoint inside one more; level 0 is outside any
// transaction.
//
// What it holds: whether the rules were run and not taken out since, the
// tables epoch and rules number they were run for, the level they were run
// at (0 once the transaction they were run in committed: then no rollback
// takes them out), the level now, and whether they are due: to be run
// before the transaction's next write (at a transaction's begin they are
// run at once when due).
//
// Moves (each asserts what it needs; one out of order fails its assert in
// the test build):
//   opened()          a connection opened: nothing run on it. Outside a
//                     transaction only.
//   began(n, t, r)    level n began (n = level now + 1). At level 1 the
//                     rules are due unless they stand for tables epoch t
//                     and rules number r.
//   schemaChanged()   this connection changed the tables inside the
//                     transaction: due. Outside one it is no move (the
//                     next begin compares the epochs).
//   ran(t, r)         run at the level now, for t and r: no longer due.
//                     Inside a transaction only.
//   rolledBack()      the level now was rolled back (ROLLBACK TO its
//                     savepoint; ROLLBACK at level 1): rules run at it or
//                     deeper are out again, and due; rules run further out
//                     stay as they were.
//   ended()           the level now ended (its savepoint released, after a
//                     rollback to it too; COMMIT or ROLLBACK at level 1):
//                     rules run at it now stand at the level below, and
//                     at level 0 nothing is due.

#include <cstdint>

namespace orv::dao::detail {

class RulesState {
public:
    // The transaction's next write runs the rules first. One load.
    bool due() const { return due_; }
    // The rules stand for tables epoch `tables` and rules number `rules`
    // (run for them and not taken out since).
    bool standFor(std::uint64_t tables, std::uint64_t rules) const
    {
        return ran_ && tables_ == tables && rules_ == rules;
    }
    int level() const { return level_; }

    void opened();
    void began(int level, std::uint64_t tables, std::uint64_t rules);
    void schemaChanged();
    void ran(std::uint64_t tables, std::uint64_t rules);
    void rolledBack();
    void ended();

private:
    bool ran_ = false;
    std::uint64_t tables_ = 0;
    std::uint64_t rules_ = 0;
    int ranAt_ = 0;
    int level_ = 0;
    bool due_ = false;
};

}  // namespace orv::dao::detail
