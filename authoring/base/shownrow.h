#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dao/recordset.h"

namespace orv::core {

// One field the author changed that another program changed too since the
// window showed it: the value shown, the one stored now and the author's,
// the last two as the file stores them.
struct Clash {
    std::string field;
    dao::Value shown, stored, mine;
};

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
//  (2) A field the author changed is written with the author's value only
//      while the stored row still holds the value it held when shown (or
//      already holds the author's). Where another program changed that
//      field too since, write() stores nothing of the row and throws
//      ChangedByOther, naming each such field (a Clash). The stored row is
//      compared with the values the window read it with (take()'s
//      `stored`), where it gives them, else with the shown values as the
//      field stores them. The check is made on the row as the pending edit
//      read it, inside the write, so no other save can fall between the
//      check and the store. Once the write transaction has ended the
//      window asks the author: store the author's values over it (overwrite(), then the
//      write again, which asks again if the row changed meanwhile), or show
//      the stored row with the author's values on the clipboard. Nothing is
//      stored over another program's change unasked; the window shows the
//      stored row after its save, so the author sees what stands.
//  (3) With nothing shown, and for a row being added, every field counts as
//      changed; a field the snapshot lacks counts as changed, and never
//      clashes (there is no value it was changed from).
//  (4) Values compare as the file would store them: Null only equals Null;
//      numbers by value (in single precision when either side is single, so
//      a shown price and the same price typed again are equal); texts
//      exactly, letter case included (a changed case is a change).
class ShownRow {
public:
    using Fields = std::vector<std::pair<std::string, dao::Value>>;

    // Remembers the fields as shown; replaces an earlier snapshot. `stored`:
    // the values the row held in the read the window showed it from (or, after
    // a save, as the save's transaction left it), for the fields whose shown
    // value is no plain image of the stored one (an inherited size shown as
    // "(600)", stored as -1); a field it lacks compares by its shown value.
    void take(Fields shown, Fields stored = {});
    // Forgets the snapshot: every field counts as changed again.
    void forget();
    bool holds() const { return held_; }

    // The fields of `edited` whose value differs from the one shown, in the
    // order given.
    Fields changed(const Fields& edited) const;
    // The fields of changed(edited) whose value in the pending edit of `rs`
    // (as read at its edit) is neither the one shown nor the author's, in
    // the order given; none without a pending edit or a snapshot. Leaves
    // the pending edit's fields as it found them or set to the author's
    // values.
    std::vector<Clash> clashes(dao::Recordset& rs, const Fields& edited) const;
    // The author chose to store over the clashes: their stored values count
    // as shown from now on.
    void overwrite(const std::vector<Clash>& clashes);
    // Sets changed(edited) on the pending edit of `rs`, or every field of
    // `edited` on a pending new row (setField raises 3020 without either);
    // the number of fields set. A pending edit with clashes(rs, edited) is
    // cancelled, nothing set, and ChangedByOther thrown.
    std::size_t write(dao::Recordset& rs, const Fields& edited) const;
    // write(), then finish().
    void store(dao::Recordset& rs, const Fields& edited) const;
    // Stores the pending row; a pending edit that `written` (write()'s
    // count) says took nothing is cancelled instead: nothing is written and
    // its row lock is released.
    static void finish(dao::Recordset& rs, std::size_t written);

private:
    Fields shown_, stored_;
    bool held_ = false;
};

// Two values as the file would store them (invariant (4)).
bool sameStoredValue(const dao::Value& a, const dao::Value& b);

// ShownRow::write() found fields that the author and another program both
// changed since the row was shown (invariant (2)). Nothing of the row was
// written; the write transaction it was part of is to be rolled back
// before the author is asked.
class ChangedByOther : public std::runtime_error {
public:
    ChangedByOther(const ShownRow& row, std::vector<Clash> clashes);
    // The snapshot the clashes are of, for the window to pick its own.
    const ShownRow* row() const { return row_; }
    const std::vector<Clash>& clashes() const { return clashes_; }

private:
    const ShownRow* row_;
    std::vector<Clash> clashes_;
};

// How a window names one field and shows one of its values in the author's
// words ("Price", "12.50"); the column's name and the value's ordinary text
// where none is given.
struct ClashWords {
    std::function<std::string(std::string_view field)> label;
    std::function<std::string(std::string_view field, const dao::Value& value)> text;
};
// The question of a save that met clashes, for a Yes/No box whose default
// is No: `what` names the row ("the item \"desk lamp\""), then one line per
// field with the value stored now and the author's; Yes stores the
// author's over them, No shows the stored values and puts the author's on
// the clipboard (clashCopy()).
std::string clashQuestion(std::string_view what, const std::vector<Clash>& clashes, const ClashWords& words = {});
// The author's values, one "label: value" line each, for the clipboard.
std::string clashCopy(const std::vector<Clash>& clashes, const ClashWords& words = {});

// The layer's error for a row that another program changed between a
// recordset's edit and its update (dao::errc::WriteConflict). Nothing was
// stored; a write-back of only the changed fields may start again from the
// stored row.
bool isRowChangedMeanwhile(const std::exception& e);

}  // namespace orv::core
