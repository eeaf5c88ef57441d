#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/recordset.h"

namespace orv::core {

// The values a window showed of one row, and the write-back of only what the
// author changed since. A window takes the snapshot when it shows the row,
// as the values its save would store for the boxes as shown (the same
// conversion the save uses, so that a box left alone compares equal), and
// hands the values its boxes hold at the Update.
//
// Invariants:
//  (1) A field whose value at the Update equals the one shown is never
//      written: whatever the file holds by then stays, another program's
//      change included.
//  (2) A field the author changed is written with the author's value, also
//      when another program changed that field since it was shown: the last
//      writer of the same field wins. The window shows the stored row after
//      its save, so the author sees what stands.
//  (3) With nothing shown, and for a row being added, every field counts as
//      changed; a field the snapshot lacks counts as changed.
//  (4) Values compare as the file would store them: Null only equals Null;
//      numbers by value (in single precision when either side is single, so
//      a shown price and the same price typed again are equal); texts
//      exactly, letter case included (a changed case is a change).
class ShownRow {
public:
    using Fields = std::vector<std::pair<std::string, dao::Value>>;

    // Remembers the fields as shown; replaces an earlier snapshot.
    void take(Fields shown);
    // Forgets the snapshot: every field counts as changed again.
    void forget();
    bool holds() const { return held_; }

    // The fields of `edited` whose value differs from the one shown, in the
    // order given.
    Fields changed(const Fields& edited) const;
    // Sets changed(edited) on the pending edit of `rs`, or every field of
    // `edited` on a pending new row (setField raises 3020 without either);
    // the number of fields set.
    std::size_t write(dao::Recordset& rs, const Fields& edited) const;
    // write(), then finish().
    void store(dao::Recordset& rs, const Fields& edited) const;
    // Stores the pending row; a pending edit that `written` (write()'s
    // count) says took nothing is cancelled instead: nothing is written and
    // its row lock is released.
    static void finish(dao::Recordset& rs, std::size_t written);

private:
    Fields shown_;
    bool held_ = false;
};

// Two values as the file would store them (invariant (4)).
bool sameStoredValue(const dao::Value& a, const dao::Value& b);

// The layer's error for a row that another program changed between a
// recordset's edit and its update (dao::errc::WriteConflict). Nothing was
// stored; a write-back of only the changed fields may start again from the
// stored row.
bool isRowChangedMeanwhile(const std::exception& e);

}  // namespace orv::core
