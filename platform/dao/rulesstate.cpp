/*
 * Records whether the rules run on a connection still stand and whether the next write must run
 * them, by following the transaction's levels. Every move only updates this object's own fields.
 */
#include "platform/dao/rulesstate.h"

#include <cassert>

namespace orv::dao::detail {

void RulesState::opened()
{
    assert(level_ == 0 && "rulesstate.h: a connection opens outside a transaction");
    *this = RulesState{};
}

void RulesState::began(int level, std::uint64_t tables, std::uint64_t rules)
{
    assert(level == level_ + 1 && "rulesstate.h: levels begin one inside the other");
    assert((level > 1 || ranAt_ == 0) && "rulesstate.h: nothing of an ended transaction is pending");
    level_ = level;
    if (level == 1)
        due_ = !standFor(tables, rules);
}

void RulesState::schemaChanged()
{
    if (level_ > 0)
        due_ = true;
}

void RulesState::ran(std::uint64_t tables, std::uint64_t rules)
{
    assert(level_ > 0 && "rulesstate.h: the rules are run inside a write transaction");
    ran_ = true;
    tables_ = tables;
    rules_ = rules;
    ranAt_ = level_;
    due_ = false;
}

void RulesState::rolledBack()
{
    assert(level_ > 0 && "rulesstate.h: a rollback inside a transaction");
    // With ranAt_ 0 (the run was committed) this is false at every level, so a rollback leaves
    // committed rules standing.
    if (ran_ && ranAt_ >= level_) {
        ran_ = false;
        ranAt_ = 0;
        due_ = true;
    }
}

void RulesState::ended()
{
    assert(level_ > 0 && "rulesstate.h: a level ends that began");
    // Rules run at level 2 pass to level 1 as the savepoint ends, so a later ROLLBACK still takes
    // them out.
    if (ranAt_ == level_)
        --ranAt_;
    if (--level_ == 0)
        due_ = false;
}

}  // namespace orv::dao::detail
