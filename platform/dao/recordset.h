#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/value.h"

namespace orv::dao {

enum class RecordsetType {
    // Updatable; the rows and their order are fixed when it opens, and the
    // values of a row are read again when they may have changed, so edits made
    // through other recordsets and by other processes show.
    Dynaset,
    // A static copy of the rows as they were when it opened; read-only.
    Snapshot,
    // Read-only and moving forward only, for reading a table or a selection
    // through once: each row is read from the file as the recordset moves
    // onto it and none is kept, so it costs what the statement costs. It
    // reads the data committed when it opened. SQLite's shared lock is held
    // from the open until the move past the last row or the close (another
    // process's commit waits behind it as behind any read): read it through
    // without waiting for the author. Rows written through this process
    // while it reads may or may not show. recordCount() is the number of
    // rows moved onto so far; moveFirst, moveLast, movePrevious and
    // bookmarks raise 3219, findFirst and findNext 3251.
    ForwardOnly,
};

enum class EditMode { None, Edit, AddNew };

// The rows of a table or of a SELECT, with a current row. A Recordset is a
// movable owner: closing it (or destroying it) cancels a pending edit and
// releases its row lock. A closed recordset, whether closed itself or by its
// handle's close, holds nothing of the database: the file is closed once no
// open handle is left, though the recordset object lives on. Obtain one from
// Database::openRecordset.
class Recordset {
public:
    Recordset();  // closed
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool isOpen() const noexcept;
    void close();

    RecordsetType type() const;
    // False for snapshots, DISTINCT and grouped selections, and recordsets of
    // read-only handles.
    bool updatable() const;

    // The number of rows (exact; rows added through this recordset count).
    int recordCount() const;
    bool eof() const;
    bool bof() const;

    // Moving while an edit is pending cancels the edit. Moving past either
    // end, or on an empty recordset, raises 3021.
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    // Finds the first (or next, after the current) row that meets the
    // criteria: an expression as after WHERE ("KeyWord = ?", "Flags = 2 AND
    // WordNum > 0", "Structure LIKE '0A.??'"), whose "?" take `params` in
    // order. Texts compare without regard to case. Found: the row becomes
    // current and the result is true; not found: the position stays and the
    // result is false (noMatch() tells the same). 3070 for an unknown field;
    // 3075 for syntax, a number out of range and a text nested deeper than
    // 100 levels (brackets, NOTs, signs) or 1000 high (a chain of ANDs). Any
    // text may be given: the answer is a result or an Error.
    bool findFirst(std::string_view criteria, const std::vector<Value>& params = {});
    bool findNext(std::string_view criteria, const std::vector<Value>& params = {});
    bool noMatch() const;

    // Starts a new row (3027 on a recordset of several tables). Fields start
    // Null (YESNO fields False); a counter column (AUTOINCREMENT) already
    // holds the number the row will be stored with. Outside a transaction
    // that number is taken for good at once (a write of its own); inside one
    // it is stored with the commit.
    void addNew();
    // Starts editing the current row: takes its row lock (3260 when another
    // recordset or process holds it) and reads its values afresh.
    void edit();
    // Stores the new or edited row. 3058 Null in a key column, 3022 duplicate
    // key, 3020 without addNew or edit. The lock is released (at the end of the
    // transaction when one is open). After an addNew the current row stays
    // the one current before it; the new row is reachable as lastModified().
    void update();
    // Discards the pending new or edited row and releases the lock.
    void cancelUpdate();
    // Deletes the current row (3260 when another holder has it in edit; 3086
    // on a recordset of several tables). The position stays on the deleted
    // row until a move.
    void deleteRecord();
    EditMode editMode() const;

    // Fields by name, without regard to case; a field of a joined table may be
    // named "table.column" (or "alias.column"). 3265 for no such field (or an
    // unqualified name that two tables of a join share), 3021 with no current
    // row, 3167 when the current row was deleted.
    Value field(std::string_view name) const;
    bool isNull(std::string_view name) const { return field(name).isNull(); }
    // Sets a field of the pending new or edited row (3020 without one).
    // 3163 a text longer than the column's width, 3349 a number outside the
    // column's range, 3421 a text that is no number for a number column,
    // 3164 a field that cannot be written (an expression).
    void setField(std::string_view name, const Value& value);
    void setNull(std::string_view name) { setField(name, Value()); }

    // The field names in order (qualified where a join shares a name).
    std::vector<std::string> fieldNames() const;
    // A field by its position among fieldNames(), for a caller that reads
    // many rows: the index of a name (3265 as field(name) raises it) once,
    // then fieldAt for each row. fieldAt raises as field(name) does, and
    // 3265 for a position out of range.
    int fieldIndex(std::string_view name) const;
    Value fieldAt(int index) const;
    // The fields at `positions` of the current row into `out` (resized to
    // match), as fieldAt reads each: a whole row in one call.
    void fieldsAt(const std::vector<int>& positions, std::vector<Value>& out) const;

    // Positions: a bookmark of the current row and a return to it; the
    // position of the row last added or stored.
    std::size_t bookmark() const;
    void moveToBookmark(std::size_t bookmark);
    std::optional<std::size_t> lastModified() const;

    struct Impl;

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orv::dao
