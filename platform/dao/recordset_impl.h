#pragma once

// The state behind Database and Recordset handles. Internal to the database
// layer.

#include <climits>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/criteria.h"
#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/dao/select.h"
#include "platform/dao/store.h"

namespace orv::dao::detail {

// The error for any use of a closed database or recordset.
[[noreturn]] inline void closedObject()
{
    throw Error(errc::ObjectClosed, "Object invalid or no longer set.");
}

struct RowStorage;

struct HandleState {
    std::shared_ptr<Store> store;
    // The path the handle opened the file by, which its calls and its
    // recordsets' check (store.h, invariant 6).
    HandlePath path;
    std::string name;
    bool exclusive = false;
    bool readOnly = false;
    bool open = false;
    std::vector<Recordset::Impl*> recordsets;
    // Why the handle never opened (Database::failedOpen): raised in place
    // of 3420.
    std::optional<Error> failure;
    // The room the last closed recordset's rows took, handed to the next one
    // opened, so reading a large table again touches no fresh memory.
    std::unique_ptr<RowStorage> spare;

    ~HandleState();
    void close();
    // Throws 3420 when closed (the failure of its open when it never opened).
    void checkOpen() const;
};

// A call of a handle or of one of its recordsets: the store's lock, and the
// handle's path as the one the store's checks look at.
class HandleCall {
public:
    HandleCall(Store& store, HandleState& handle) : lock_(store.mutexForCall()), at_(store, handle.path)
    {
        store.waitForOwnTurn(lock_);
    }

private:
    std::unique_lock<std::recursive_mutex> lock_;
    Store::AtPath at_;
};

inline constexpr std::int64_t NoRow = LLONG_MIN;

struct FieldInfo {
    std::string name;    // as the recordset names it
    std::string column;  // the table column it shows, empty for an expression
    int ref = -1;        // the table it comes from
    int col = -1;        // the column's index in that table
};

struct RefInfo {
    TableRef ref;
    TableInfoPtr info;  // null when the table could not be identified
};

// A field's value as a recordset holds it: 16 bytes, its text kept in the
// recordset's text block (a recordset holds many rows, so a row stays small).
struct Cell {
    enum class Kind : std::uint8_t { Null, Bool, Int, Single, Double, Text };
    Kind kind = Kind::Null;
    std::uint32_t size = 0;  // bytes of a text
    union {
        bool b;
        std::int64_t i;
        float f;
        double d;
        std::size_t at;  // where a text starts in the text block
    } u{};
};

// A row as a recordset holds it: 32 bytes (a recordset holds many rows, so
// a row stays small). Row i's values are cells i * fields.size() onwards.
// Its row ids, one per table of the recordset (NoRow for a table without
// row ids and for the empty side of an outer join): the first table's here,
// the others' in the recordset's moreIds (Recordset::Impl::rowId).
struct Row {
    std::uint64_t gen = 0;
    std::uint64_t ext = 0;
    std::int64_t id = NoRow;
    std::uint32_t moreIds = 0;  // where the second table's row id is in moreIds
    bool deleted = false;
};
static_assert(sizeof(Row) == 32);

// What tells, for each table of a dynaset whose rowid alone does not name
// a row, that the row stored under the rowid read is still the row read:
// the values of its identity columns (TableInfo::identity) as read, each
// from the field that shows it or, where no field does, from a column the
// dynaset reads besides its fields, hidden after the row ids. Derived from
// the plan, the statement's view of its columns and the tables'
// definitions; with the statements that read the hidden columns.
struct RowIdentity {
    std::string sql;           // the recordset's statement, with the hidden columns
    std::string rereadPrefix;  // the re-read's (SelectPlan::rereadPrefix), with them
    struct Table {
        std::size_t ref = 0;       // the table of the recordset
        std::vector<int> columns;  // TableInfo::identity
        std::vector<int> field;    // per column: the field showing it, or -1
        std::vector<int> hidden;   // per column: its hidden cell of a row, or -1 (shown)
    };
    std::vector<Table> tables;
    std::size_t count = 0;  // hidden cells per row
};

struct RowStorage {
    std::vector<Row> rows;
    std::vector<Cell> cells;
    std::string texts;
};

// Fills a cell; a text goes to the end of the recordset's text block (the
// old text of a rewritten cell stays there unused until the recordset closes).
struct CellOut {
    Cell& c;
    std::string& texts;
    void null() { c = Cell{}; }
    void boolean(bool b)
    {
        c.kind = Cell::Kind::Bool;
        c.u.b = b;
    }
    void integer(std::int64_t n)
    {
        c.kind = Cell::Kind::Int;
        c.u.i = n;
    }
    void single(float f)
    {
        c.kind = Cell::Kind::Single;
        c.u.f = f;
    }
    void real(double d)
    {
        c.kind = Cell::Kind::Double;
        c.u.d = d;
    }
    void text(const char* t, std::size_t n)
    {
        c.kind = Cell::Kind::Text;
        c.u.at = texts.size();
        c.size = static_cast<std::uint32_t>(n);
        texts.append(t, n);
    }
};

// Whether a field's stored name is `name`, byte for byte: the test a read
// by name makes for every field it reads, so it loads words rather than
// calling memcmp for the short names fields have.
inline bool sameName(const std::string& stored, std::string_view name)
{
    const std::size_t n = stored.size();
    if (n != name.size())
        return false;
    const char* a = stored.data();
    const char* b = name.data();
    auto load8 = [](const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    auto load4 = [](const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    if (n >= 8) {
        for (std::size_t k = 0; k + 8 <= n; k += 8)
            if (load8(a + k) != load8(b + k))
                return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4)
        return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    for (std::size_t k = 0; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

}  // namespace orv::dao::detail

namespace orv::dao {

struct Recordset::Impl {
    // Both null once the recordset is closed (closeInternal).
    std::shared_ptr<detail::HandleState> handle;
    std::shared_ptr<detail::Store> store;
    RecordsetType type = RecordsetType::Dynaset;
    bool updatable = false;
    bool keyed = false;
    std::vector<detail::FieldInfo> fields;
    std::size_t fieldCount = 0;  // fields.size(), fixed at the open
    bool distinctNames = true;  // no two field names equal but for case
    std::vector<detail::RefInfo> refs;
    std::shared_ptr<const detail::SelectPlan> plan;
    std::vector<Value> rereadBinds;
    std::vector<detail::Row> rows;  // with cells and texts: the room taken over from the handle's spare
    // The values of every row, fields.size() per row, in one block, and the
    // texts they hold.
    std::vector<detail::Cell> cells;
    std::string texts;
    std::vector<Value> scratchValues;
    // The row ids of the second and later tables of rows of several tables.
    std::vector<std::int64_t> moreIds;
    std::int64_t rowId(const detail::Row& row, std::size_t ref) const
    {
        return ref == 0 ? row.id : moreIds[row.moreIds + ref - 1];
    }
    detail::Cell* cellsOf(const detail::Row& row)
    {
        return cells.data() + static_cast<std::size_t>(&row - rows.data()) * fieldCount;
    }
    [[gnu::always_inline]] Value valueOf(const detail::Cell& c) const
    {
        switch (c.kind) {
        case detail::Cell::Kind::Null: return Value();
        case detail::Cell::Kind::Bool: return Value(c.u.b);
        case detail::Cell::Kind::Int: return Value(static_cast<long long>(c.u.i));
        case detail::Cell::Kind::Single: return Value(c.u.f);
        case detail::Cell::Kind::Double: return Value(c.u.d);
        case detail::Cell::Kind::Text: return Value(std::string_view(texts.data() + c.u.at, c.size));
        }
        return Value();
    }
    void putCell(detail::Cell& c, const Value& v);
    // A row's values as Values (for criteria).
    void rowValues(const detail::Row& row, std::vector<Value>& out);
    // Reads column `column` of the statement's current row into a cell.
    [[gnu::always_inline]] void readCell(sqlite3_stmt* s, int column, const detail::ColumnInfo* typed,
                                         detail::Cell& c)
    {
        detail::CellOut out{c, texts};
        detail::readColumn(s, column, typed, out);
    }
    // A forward-only recordset reading as it moves: the statement standing
    // on the current row (none once past the last row), the rows moved onto
    // so far, and how each field is read.
    bool streaming = false;
    std::unique_ptr<detail::Store::Use> cursor;
    std::size_t streamed = 0;
    std::vector<const detail::ColumnInfo*> typed;
    void stepCursor();
    // A streaming recordset's current row, copied into cells (one row's
    // worth) and texts as the statement stands on it, so its fields are read
    // without the store's lock.
    void takeCursorRow();
    // The value of field i of the current row (3021 without one).
    Value fieldValue(int i);
    // The same under the store's lock, for a read that readyCell turned down.
    Value lockedFieldValue(int i);
    // Field i of the current row when it can be read from the recordset's
    // own copy without the store's lock: a row of a streaming recordset, a
    // snapshot's row, or a dynaset's row known fresh (no edit pending, no
    // commit of another process since the last look, nothing written in
    // this process since the row was read or last found fresh). Null
    // otherwise: fieldValue, under the lock, then reads it (and raises).
    // Inlined into every field read, of which it is the whole cost; the
    // reads ask it only while the handle's path is known to lead to the file
    // read (pathQuiet, once per call).
    [[gnu::always_inline]] const detail::Cell* readyCell(int i)
    {
        if (streaming)
            return cursor ? &cells[static_cast<std::size_t>(i)] : nullptr;
        if (mode != EditMode::None || pos < 0 || pos >= static_cast<std::ptrdiff_t>(rows.size()))
            return nullptr;
        detail::Row& row = rows[static_cast<std::size_t>(pos)];
        if (row.deleted)
            return nullptr;
        if (keyed) {
            // What ensureFresh would find, read from the store's stamps alone.
            if (needCheck && !store->quietOutside())
                return nullptr;
            if (row.gen != store->generation() || row.ext != store->externalGeneration())
                return nullptr;
            needCheck = false;
        }
        return cellsOf(row) + i;
    }
    // The index of a field read by name: the field after the one read last
    // when its name is spelt as given (a reader reads a row's fields in the
    // same order each row), else as fieldIndex finds it (3265 for none).
    int fieldByName(std::string_view name)
    {
        const std::size_t h = nameHint < fieldCount ? nameHint : 0;
        if (distinctNames && h < fieldCount && detail::sameName(fields[h].name, name)) {
            nameHint = h + 1;
            return static_cast<int>(h);
        }
        return requireField(name);
    }
    std::ptrdiff_t pos = 0;  // -1 before the first row, rows.size() after the last
    bool needCheck = false;  // moved since the last look for outside changes
    bool open = true;

    EditMode mode = EditMode::None;
    std::vector<Value> buffer;
    std::vector<unsigned char> dirty;  // per field: set during the edit
    std::vector<std::pair<int, std::int64_t>> locked;  // (ref, rowid) held in edit
    std::vector<std::pair<int, Value>> newCounters;    // (table column, number) of a new row
    std::optional<std::size_t> lastModified;
    bool noMatch = false;

    // Statements that store rows, by the columns they write.
    struct WriteSql {
        int ref = 0;
        bool insert = false;
        std::vector<int> cols;
        std::string sql;
    };
    std::vector<WriteSql> sqlCache;
    std::vector<std::pair<int, const Value*>> scratchCols;
    std::vector<int> scratchRefs;
    const std::string& writeSql(int ref, bool insert, const std::vector<std::pair<int, const Value*>>& cols,
                                const std::function<std::string()>& build);

    std::string criteriaText;
    std::vector<Value> criteriaParams;
    std::unique_ptr<detail::Criteria> criteria;

    ~Impl();
    void checkOpen() const
    {
        if (!open || !handle->open)
            detail::closedObject();
    }
    // True when the handle's path is known to lead to the file without a
    // system call (store.h, checkStillAtPath). Takes no lock.
    bool pathQuiet() const { return handle->path.watch.quiet(); }
    void closeInternal();
    // A child's copy of a recordset of its parent's (store.h, invariant 9):
    // closed without a call to the store or SQLite (its statement stays
    // the parent's, unreset).
    void leaveToParent();
    bool singleTable() const { return refs.size() == 1 && refs[0].info; }

    int fieldIndex(std::string_view name) const;  // -1 when none or ambiguous
    // Where fieldIndex starts looking: the field after the one last found,
    // as a reader asks for the fields of a row in the same order each row.
    mutable std::size_t nameHint = 0;
    int requireField(std::string_view name) const;
    detail::Row& currentRow();
    void ensureFresh(detail::Row& row, bool lookOutside);
    void reread(detail::Row& row);
    // Steps the statement that reads `row` as stored now; false when it
    // finds no row (deleted, or no longer of the recordset).
    bool readStored(const detail::Row& row, std::optional<detail::Store::Use>& q);
    // A row stored under a rowid read is the row read only while it holds
    // what identified the row read (SQLite hands a deleted row's rowid on);
    // null identity: the rowids alone name the rows.
    std::shared_ptr<const detail::RowIdentity> identity;
    std::vector<detail::Cell> hidden;  // identity->count per row
    detail::Cell* hiddenOf(const detail::Row& row)
    {
        return hidden.data() + static_cast<std::size_t>(&row - rows.data()) * identity->count;
    }
    const detail::RowIdentity::Table* identityOf(std::size_t ref) const;
    // The value of identity column k of table `t` that identified `row`.
    Value identityValue(const detail::Row& row, const detail::RowIdentity::Table& t, std::size_t k);
    // Whether the row of table `ref` stored under `row`'s rowid has to be
    // compared with the row read. A table with a key: always. A table
    // without one, whose every value identifies a row: when another
    // program may have stored under the rowid since the row was read (a
    // commit outside this process since, or a Delete of the row here):
    // this process's own Updates keep a row's rowid and are not taken for
    // another row. Shortcut: an Update here, and a commit of any other
    // process after it, make a dynaset that read the row before the Update
    // take the row for deleted.
    bool mustCompare(const detail::Row& row, std::size_t ref) const;
    // Whether the re-read statement's current row (the fields, then the
    // hidden columns) holds what identified `row` in each table that must
    // be compared.
    bool sameIdentity(sqlite3_stmt* q, const detail::Row& row);
    // Whether the row of table `ref` stored under `row`'s rowid is the row
    // read: there, and holding what identified it (false when none is
    // stored there).
    bool storedIsRowRead(const detail::Row& row, std::size_t ref);
    // Inside an Update's write transaction: raises 3197 (3167 for a row
    // deleted meanwhile) when the stored row differs from what Edit read in
    // the fields of the tables `written`, cancelling the edit.
    void checkUnchangedSinceEdit(detail::Row& row, const std::vector<int>& written);
    void releaseLocks();
    void cancelEdit();
    void moved()
    {
        if (mode != EditMode::None)
            cancelEdit();
        needCheck = true;
    }
    const detail::ColumnInfo* columnOf(const detail::FieldInfo& f) const
    {
        if (f.ref < 0 || f.col < 0)
            return nullptr;
        return &refs[static_cast<std::size_t>(f.ref)].info->columns[static_cast<std::size_t>(f.col)];
    }
    bool find(std::size_t from, std::string_view criteria, const std::vector<Value>& params);
};

}  // namespace orv::dao
