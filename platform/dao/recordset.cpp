/*
 * Lets a caller walk, search and change the rows of a query on an SQLite store. Rows come either
 * one at a time from a live cursor or from arrays kept in memory, where a position, a flat cell
 * array and per-row stamps say what is current and how fresh it is. Changes gather in a buffer
 * between addNew() or edit() and update(), which writes them in a transaction and only then alters
 * the kept rows. Public methods mostly take the store's lock and check that the recordset is open
 * before they reach Impl; a few fast paths touch only the recordset's own state and fall back to
 * the locked way when they cannot answer.
 */
#include "platform/dao/recordset.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

#include "platform/dao/error.h"
#include "platform/dao/recordset_impl.h"
#include "platform/dao/sqllex.h"

namespace orv::dao {

using namespace detail;

namespace {

// The helpers here do not return, so a caller can use one as a guard and go on as if the condition
// held.
[[noreturn]] void noCurrentRecord()
{
    throw Error(errc::NoCurrentRecord, "No current record.");
}

[[noreturn]] void readOnly()
{
    throw Error(errc::ReadOnly, "Cannot update. Database or object is read-only.");
}

[[noreturn]] void withoutEdit()
{
    throw Error(errc::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
}

[[noreturn]] void recordDeleted()
{
    throw Error(errc::RecordDeleted, "Record is deleted.");
}

[[noreturn]] void invalidOperation()
{
    throw Error(errc::InvalidOperation, "Invalid operation.");
}

[[noreturn]] void notForThisType()
{
    throw Error(errc::NotSupportedForType, "Operation is not supported for this type of object.");
}

}  // namespace

// ---------------------------------------------------------------- Impl

Recordset::Impl::~Impl()
{
    if (!open)
        return;
    if (store->inherited()) {
        leaveToParent();
        return;
    }
    // A destructor must not let an exception out, as that would end the process, so a failing
    // close is swallowed here.
    try {
        const std::shared_ptr<Store> keep = store;  // closeInternal lets go of it
        std::lock_guard<std::recursive_mutex> g(keep->mutex);
        closeInternal();
    } catch (...) {
    }
}

// Takes the recordset off its handle's list and marks it closed without ending the statement: the
// cursor is released, not reset, so its destructor does not run. The row locks and the kept rows
// are not touched either.
void Recordset::Impl::leaveToParent()
{
    if (!open)
        return;
    auto& list = handle->recordsets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    open = false;
    (void)cursor.release();
    store->leaveToParent();
}

// The caller holds the store's lock and a reference of its own to the store. Work that needs the
// store (giving back row locks, dynasetClosed(), ending the cursor) comes before the references
// are dropped at the end. A second call does nothing.
void Recordset::Impl::closeInternal()
{
    if (!open)
        return;
    cancelEdit();
    auto& list = handle->recordsets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (keyed)
        store->dynasetClosed();
    open = false;
    cursor.reset();  // ends the statement's read
    rows.clear();
    cells.clear();
    texts.clear();
    hidden.clear();
    // The larger room is kept for the handle's next recordset, up to a
    // bound: a handle holds no more than SpareBytes for good.
    static constexpr std::size_t SpareBytes = 16u << 20;
    if (!handle->spare)
        handle->spare = std::make_unique<RowStorage>();
    RowStorage& spare = *handle->spare;
    // Capacities are counted, not sizes: the vectors were cleared above but still hold their
    // memory.
    const std::size_t bytes = rows.capacity() * sizeof(Row) + cells.capacity() * sizeof(Cell) + texts.capacity();
    // A swap hands the larger buffers to the handle and leaves its smaller ones here, to be freed
    // with this object. Above 16777216 bytes (16u << 20) nothing is handed over.
    if (cells.capacity() > spare.cells.capacity() && bytes <= SpareBytes) {
        rows.swap(spare.rows);
        cells.swap(spare.cells);
        texts.swap(spare.texts);
    }
    // A closed recordset keeps nothing of the database: the file closes
    // with the last open handle, whatever became of the recordset object.
    // (The caller holds the store's lock through a reference of its own.)
    handle.reset();
    store.reset();
}

// Moves a streaming recordset on by one row. A missing cursor is what eof() reads as the end, so
// the cursor is dropped both after the last row and after a failure; a caller that catches the
// error therefore finds the stream ended. streamed grows only when a row was taken, and
// recordCount() and bof() are answered from it.
void Recordset::Impl::stepCursor()
{
    bool more = false;
    try {
        more = cursor->step();
        if (more)
            takeCursorRow();
    } catch (...) {
        cursor.reset();
        throw;
    }
    if (more)
        ++streamed;
    else
        cursor.reset();
}

void Recordset::Impl::takeCursorRow()
{
    // A stream holds one row, so the text of the row before is dropped and the same cells are
    // filled again.
    texts.clear();
    if (cells.size() != fields.size())
        cells.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        readCell(*cursor, static_cast<int>(i), typed[i], cells[i]);
}

// Needs the store's lock. The value is looked for in this order: the streamed row, the pending
// edit, then the kept row, which is brought up to date first if it is keyed.
Value Recordset::Impl::fieldValue(int i)
{
    const auto at = static_cast<std::size_t>(i);
    // Nothing is answered from a file that is no longer the one at the path.
    store->checkStillAtPath();
    if (streaming) {
        if (!cursor)
            noCurrentRecord();
        return valueOf(cells[at]);
    }
    // While a row is being added each field is answered from the buffer, set or not. During an
    // edit only the fields already set are; the others still show the row as edit() read it.
    if (mode == EditMode::AddNew || (mode == EditMode::Edit && dirty[at]))
        return buffer[at];
    Row& row = currentRow();
    // The row is not refreshed during an edit: its cells are what checkUnchangedSinceEdit()
    // compares with the stored row, and a fresh read would hide another user's change.
    if (keyed && mode == EditMode::None) {
        ensureFresh(row, needCheck);
        needCheck = false;
    }
    // Tested after ensureFresh(), which may just have found the row gone.
    if (row.deleted)
        recordDeleted();
    return valueOf(cellsOf(row)[at]);
}

// Stores a value in the compact form in which rows are kept. A text's characters go through the
// shared texts, so cells holding text are of use only together with it.
void Recordset::Impl::putCell(Cell& c, const Value& v)
{
    CellOut out{c, texts};
    switch (v.kind()) {
    case Value::Kind::Null: out.null(); break;
    case Value::Kind::Bool: out.boolean(v.toBool()); break;
    case Value::Kind::Int: out.integer(v.toInt64()); break;
    case Value::Kind::Single: out.single(static_cast<float>(v.toDouble())); break;
    case Value::Kind::Double: out.real(v.toDouble()); break;
    case Value::Kind::Text: out.text(v.text().data(), v.text().size()); break;
    }
}

void Recordset::Impl::rowValues(const Row& row, std::vector<Value>& out)
{
    // Clearing keeps the capacity, so a search that passes the same vector for each row does not
    // allocate it anew.
    out.clear();
    const Cell* c = cellsOf(row);
    for (std::size_t i = 0; i < fields.size(); ++i)
        out.push_back(valueOf(c[i]));
}

// The slow way for field() and fieldAt(). checkOpen() runs again because the caller's test was
// made before the lock was held.
Value Recordset::Impl::lockedFieldValue(int i)
{
    HandleCall call(*store, *handle);
    checkOpen();
    return fieldValue(i);
}

// Finds a field by exact name, then without regard to case, then as "table.column"; -1 when all
// three fail. Where several fields fit, the case-blind passes answer with the first in field
// order.
int Recordset::Impl::fieldIndex(std::string_view name) const
{
    // Callers mostly spell a name as the recordset does: when no two names
    // differ only in case, an exact match is the match, found without folding.
    if (distinctNames) {
        const std::size_t n = fields.size();
        // The search starts after the field found last and wraps round, so a loop that reads the
        // fields in order hits at the first comparison. With 3 fields and a hint of 2 it tries 2,
        // 0, 1; a hint of 3, left by a hit on the last field, starts at 0.
        for (std::size_t k = 0, i = nameHint; k < n; ++k, ++i) {
            if (i >= n)
                i = 0;
            if (sameName(fields[i].name, name)) {
                nameHint = i + 1;
                return static_cast<int>(i);
            }
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (namesEqual(fields[i].name, name))
            return static_cast<int>(i);
    // "table.column" or "alias.column" for a field shown under its bare name.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return -1;
    // The split is at the last dot: "a.b.c" asks for column "c" of "a.b".
    const std::string_view qual = name.substr(0, dot);
    const std::string_view col = name.substr(dot + 1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        // A field that comes from no table, such as an expression, has a negative ref and cannot
        // be named with a qualifier.
        if (f.ref < 0 || !namesEqual(f.column, col))
            continue;
        const RefInfo& r = refs[static_cast<std::size_t>(f.ref)];
        if (namesEqual(r.ref.handle(), qual) || namesEqual(r.ref.table, qual))
            return static_cast<int>(i);
    }
    return -1;
}

int Recordset::Impl::requireField(std::string_view name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(errc::ItemNotFound, "Item not found in this collection.");
    return i;
}

// A position of -1 stands before the first row and rows.size() after the last; both throw. The
// reference points into rows, so it is void once a row is appended.
Row& Recordset::Impl::currentRow()
{
    if (pos < 0 || pos >= static_cast<std::ptrdiff_t>(rows.size()))
        noCurrentRecord();
    return rows[static_cast<std::size_t>(pos)];
}

// Brings a keyed row up to date before it is used. Each row carries two stamps, the store's
// generation for writes made here and its external generation for those made outside; when both
// still match, nothing is read. Rows that are not keyed stay as they were first read. lookOutside
// is false where the caller has already looked, as find() does once for a whole scan.
void Recordset::Impl::ensureFresh(Row& row, bool lookOutside)
{
    if (!keyed || row.deleted)
        return;
    if (lookOutside)
        store->refreshExternal();
    // Nothing written here or outside since the row was read.
    if (row.gen == store->generation() && row.ext == store->externalGeneration())
        return;
    // Up to eight tables fit on the stack, which spares an allocation for each row checked.
    RowKey keys[8];
    std::vector<RowKey> many;
    RowKey* k = keys;
    if (refs.size() > 8) {
        many.resize(refs.size());
        k = many.data();
    }
    std::size_t n = 0;
    // A table that gave the row nothing, as in an outer join without a match, has no rowid and
    // adds no key.
    for (std::size_t r = 0; r < refs.size(); ++r)
        if (rowId(row, r) != NoRow && refs[r].info)
            k[n++] = RowKey{refs[r].info->id, rowId(row, r)};
    if (store->isStale(k, n, row.gen, row.ext)) {
        reread(row);
        return;
    }
    // Fresh as of now: a later write of this process stamps its rows with a
    // greater generation, so the row is looked at again only then.
    row.gen = store->generation();
    row.ext = store->externalGeneration();
}

// Null both when the recordset keeps no identity and when this table has no part in it.
const RowIdentity::Table* Recordset::Impl::identityOf(std::size_t ref) const
{
    if (identity)
        for (const RowIdentity::Table& t : identity->tables)
            if (t.ref == ref)
                return &t;
    return nullptr;
}

// Says whether the rowid alone is too weak a proof that the stored row is the one read, since
// SQLite may give a deleted row's id to a new one. A table with a key is compared each time. One
// without is compared only after an outside commit, or when this process has deleted that rowid
// since the row was read.
bool Recordset::Impl::mustCompare(const Row& row, std::size_t ref) const
{
    const TableInfo* t = refs[ref].info.get();
    if (!t || rowId(row, ref) == NoRow)
        return false;
    return !t->key.empty() || row.ext != store->externalGeneration() ||
           store->deletedSince(RowKey{t->id, rowId(row, ref)}, row.gen);
}

namespace {

// NaN is unequal to itself, so two NaNs of the same kind are taken as equal here; otherwise an
// untouched row holding one would look changed.
bool sameValue(const Value& a, const Value& b)
{
    const bool bothNan = a.kind() == b.kind() && (a.kind() == Value::Kind::Double || a.kind() == Value::Kind::Single) &&
                         std::isnan(a.toDouble()) && std::isnan(b.toDouble());
    return a == b || bothNan;
}

}  // namespace

// An identifying column that some field shows is read from the row's cells; field[k] is negative
// for the others, which have a hidden cell of their own.
Value Recordset::Impl::identityValue(const Row& row, const RowIdentity::Table& t, std::size_t k)
{
    return t.field[k] >= 0 ? valueOf(cellsOf(row)[static_cast<std::size_t>(t.field[k])])
                           : valueOf(hiddenOf(row)[static_cast<std::size_t>(t.hidden[k])]);
}

// The statement must stand on a row and select the fields first, then the hidden columns. With 5
// fields, hidden column 1 is result column 6.
bool Recordset::Impl::sameIdentity(sqlite3_stmt* q, const Row& row)
{
    const int afterFields = static_cast<int>(fields.size());
    for (const RowIdentity::Table& t : identity->tables) {
        if (!mustCompare(row, t.ref))
            continue;
        const TableInfo& info = *refs[t.ref].info;
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            const int at = t.field[k] >= 0 ? t.field[k] : afterFields + t.hidden[k];
            if (!sameValue(readValue(q, at, &info.columns[static_cast<std::size_t>(t.columns[k])]),
                           identityValue(row, t, k)))
                return false;
        }
    }
    return true;
}

// Asks the table itself by rowid, without the recordset's WHERE. That tells a row that is gone, or
// replaced by another, from one that merely no longer fits the query.
bool Recordset::Impl::storedIsRowRead(const Row& row, std::size_t ref)
{
    const TableInfo& t = *refs[ref].info;
    const RowIdentity::Table* held = identityOf(ref);
    // The constant 1 keeps the column list from being empty when no identity is held, and is why
    // identifying column k is read at k + 1.
    std::string sql = "SELECT 1";
    if (held)
        for (int c : held->columns)
            sql += ", " + quoteIdent(t.columns[static_cast<std::size_t>(c)].name);
    sql += " FROM " + quoteIdent(t.name) + " WHERE rowid = ?1";
    Store::Use q(*store, sql);
    sqlite3_bind_int64(q, 1, rowId(row, ref));
    if (!q.step())
        return false;
    if (!held || !mustCompare(row, ref))
        return true;
    for (std::size_t k = 0; k < held->columns.size(); ++k)
        if (!sameValue(readValue(q, static_cast<int>(k + 1), &t.columns[static_cast<std::size_t>(held->columns[k])]),
                       identityValue(row, *held, k)))
            return false;
    return true;
}

// Runs the recordset's query again for one row. On true, q is left standing on the row so that the
// caller can read its columns. False covers a row that is deleted, no longer meets the query's
// conditions, or is another row under the same rowid.
bool Recordset::Impl::readStored(const Row& row, std::optional<Store::Use>& q)
{
    // Asked of the file itself: nothing is read from a file that is no
    // longer the database at its path. A table without a key is compared
    // only after another program's commit: it is looked for first.
    if (!store->inWriteTransaction()) {
        if (identity)
            store->refreshExternal();
        store->checkPathsBeforeSqlite();
        store->checkHeldReads();
    }
    std::string sql = identity ? identity->rereadPrefix : plan->rereadPrefix;
    std::int64_t ids[8];
    std::vector<std::int64_t> many;
    std::int64_t* id = ids;
    if (refs.size() > 8) {
        many.resize(refs.size());
        id = many.data();
    }
    std::size_t n = 0;
    for (std::size_t r = 0; r < refs.size(); ++r) {
        if (rowId(row, r) == NoRow)
            continue;
        // For two tables a and b this adds a.rowid = ? AND b.rowid = ?.
        if (n)
            sql += " AND ";
        sql += quoteIdent(refs[r].ref.handle()) + ".rowid = ?";
        id[n++] = rowId(row, r);
    }
    // Without any rowid there is nothing to look the row up by, and it counts as gone.
    if (n == 0)
        return false;
    q.emplace(*store, sql);
    // The markers are numbered from left to right, so the values of the query's own parameters are
    // bound first and the row ids after them, in the order they were added.
    int b = 1;
    for (const auto& v : rereadBinds)
        bindValue(*q, b++, v);
    for (std::size_t k = 0; k < n; ++k)
        sqlite3_bind_int64(*q, b++, id[k]);
    if (!q->step())
        return false;
    // A row stored under a rowid read is another row once what identified
    // it differs.
    return !identity || sameIdentity(*q, row);
}

void Recordset::Impl::reread(Row& row)
{
    std::optional<Store::Use> q;
    if (!readStored(row, q)) {
        // Only marked, not taken out of rows: positions and bookmarks of the other rows would
        // shift.
        row.deleted = true;
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        readCell(*q, static_cast<int>(i), columnOf(fields[i]), cellsOf(row)[i]);
    // What identifies the row as it now stands (this process's own Updates
    // of a table without a key change it).
    if (identity)
        for (const RowIdentity::Table& t : identity->tables) {
            const TableInfo& info = *refs[t.ref].info;
            for (std::size_t k = 0; k < t.columns.size(); ++k)
                if (t.hidden[k] >= 0)
                    readCell(*q, static_cast<int>(fields.size()) + t.hidden[k],
                             &info.columns[static_cast<std::size_t>(t.columns[k])],
                             hiddenOf(row)[static_cast<std::size_t>(t.hidden[k])]);
        }
    // Both stamps are renewed together with the cells, so the next ensureFresh() finds the row
    // current until something is written.
    row.gen = store->generation();
    row.ext = store->externalGeneration();
}

// Throws if another user changed the row between edit() and update(). It must run inside the write
// transaction, so that nothing can change between the look and the write. written lists the tables
// about to be written; fields of other joined tables may differ without a conflict.
void Recordset::Impl::checkUnchangedSinceEdit(Row& row, const std::vector<int>& written)
{
    // No other connection has committed since Edit read the row (the write
    // transaction looked when it began, and shuts the others out now), and
    // this process's other holders were kept off the row by its lock: the
    // row is as Edit read it.
    if (row.ext == store->externalGeneration())
        return;
    bool deleted = false;
    bool same = true;
    {
        std::optional<Store::Use> q;
        if (readStored(row, q)) {
            for (std::size_t i = 0; i < fields.size() && same; ++i) {
                if (std::find(written.begin(), written.end(), fields[i].ref) == written.end())
                    continue;
                // The cells still hold what edit() read, because setField() changes only the
                // buffer.
                same = sameValue(readValue(*q, static_cast<int>(i), columnOf(fields[i])), valueOf(cellsOf(row)[i]));
            }
        } else {
            // Gone (or another row under its rowid), or only out of the
            // recordset's rows (a change of the fields its WHERE looks at).
            same = false;
            // One written table whose row is gone is enough to report a deletion; if the rows are
            // all there, it is a write conflict.
            for (int r : written)
                deleted = deleted || !storedIsRowRead(row, static_cast<std::size_t>(r));
        }
    }
    if (same) {
        row.ext = store->externalGeneration();
        return;
    }
    // The edit ends; the row is read again at its next read, as stored.
    cancelEdit();
    row.ext = 0;
    if (deleted)
        recordDeleted();
    throw Error(errc::WriteConflict, "The database engine stopped the process because you and another user are "
                                     "attempting to change the same data at the same time.");
}

// Gives back the locks noted in locked, naming this object as their holder. With nothing locked it
// does nothing.
void Recordset::Impl::releaseLocks()
{
    for (const auto& [ref, rowid] : locked)
        store->unlockRow(*refs[static_cast<std::size_t>(ref)].info, rowid, this);
    locked.clear();
}

// Ends a pending edit in any mode, and is also the last step of a successful update(). It empties
// buffer and newCounters, so pointers into them, as update() collects in scratchCols, must not be
// used afterwards.
void Recordset::Impl::cancelEdit()
{
    releaseLocks();
    mode = EditMode::None;
    buffer.clear();
    dirty.clear();
    newCounters.clear();
}

// Keeps the text of recent INSERT and UPDATE statements, so that a loop writing the same columns
// builds it once. An entry fits if table, kind and columns agree, the columns in the same order;
// values are bound separately and play no part. build runs only on a miss. The reference is good
// until the next call, which may clear or move the entries.
const std::string& Recordset::Impl::writeSql(int ref, bool insert, const std::vector<std::pair<int, const Value*>>& cols,
                                             const std::function<std::string()>& build)
{
    for (auto& c : sqlCache) {
        if (c.ref != ref || c.insert != insert || c.cols.size() != cols.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < cols.size() && same; ++k)
            same = c.cols[k] == cols[k].first;
        if (same)
            return c.sql;
    }
    // At most eight texts are kept; a ninth different one empties the cache first.
    if (sqlCache.size() >= 8)
        sqlCache.clear();
    WriteSql entry;
    entry.ref = ref;
    entry.insert = insert;
    for (const auto& [c, v] : cols)
        entry.cols.push_back(c);
    entry.sql = build();
    sqlCache.push_back(std::move(entry));
    return sqlCache.back().sql;
}

// Searches the kept rows from `from` on. On a match the position moves there; without one it stays
// where it was and noMatch is set.
bool Recordset::Impl::find(std::size_t from, std::string_view text, const std::vector<Value>& params)
{
    if (!criteria || criteriaText != text || !(criteriaParams == params)) {
        auto resolve = [this](std::string_view n) { return fieldIndex(n); };
        // Parsed again only when text or parameters differ from the last search. The text and
        // parameters are noted after the parse, so criteria that fail to parse leave the earlier
        // set whole and a pending edit untouched.
        criteria = std::make_unique<Criteria>(text, params, resolve);
        criteriaText = std::string(text);
        criteriaParams = params;
    }
    if (mode != EditMode::None)
        cancelEdit();
    store->checkStillAtPath();
    // One look for outside commits serves the whole scan, which is why the rows below are checked
    // with lookOutside false.
    if (keyed)
        store->refreshExternal();
    for (std::size_t i = from; i < rows.size(); ++i) {
        Row& row = rows[i];
        ensureFresh(row, false);
        if (row.deleted)
            continue;
        rowValues(row, scratchValues);
        if (criteria->matches(scratchValues.data())) {
            pos = static_cast<std::ptrdiff_t>(i);
            // The row was just brought up to date, so the next read need not look outside again.
            needCheck = false;
            noMatch = false;
            return true;
        }
    }
    noMatch = true;
    return false;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset() = default;
// Defaulted here and not in the class, because destroying or moving the unique_ptr needs the
// complete Impl.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A closed recordset has let go of its store (closeInternal).
#define ORV_LOCKED_IMPL                                  \
    if (!impl_ || !impl_->open)                          \
        closedObject();                                  \
    HandleCall call(*impl_->store, *impl_->handle);      \
    impl_->checkOpen();                                  \
    Impl& m = *impl_

bool Recordset::isOpen() const noexcept
{
    // The handle is asked last: closing resets it, so it may be followed only while the
    // recordset's own flag is set.
    return impl_ && impl_->open && impl_->handle->open;
}

// Closing twice, or closing an object without an Impl, does nothing.
void Recordset::close()
{
    if (!impl_ || !impl_->open)
        return;
    if (impl_->store->inherited()) {
        impl_->leaveToParent();
        return;
    }
    const std::shared_ptr<Store> keep = impl_->store;  // outlives the lock below
    std::lock_guard<std::recursive_mutex> guard(keep->mutex);
    impl_->closeInternal();
}

RecordsetType Recordset::type() const
{
    ORV_LOCKED_IMPL;
    return m.type;
}

bool Recordset::updatable() const
{
    ORV_LOCKED_IMPL;
    return m.updatable;
}

// A stream counts the rows read so far, and a kept forward-only recordset those reached: with 3
// rows, position 0 gives 1, and position 3, past the end, still gives 3. Other types give all kept
// rows, those marked deleted included.
int Recordset::recordCount() const
{
    ORV_LOCKED_IMPL;
    if (m.streaming)
        return static_cast<int>(m.streamed);
    if (m.type == RecordsetType::ForwardOnly)
        return static_cast<int>(std::min<std::ptrdiff_t>(m.pos + 1, static_cast<std::ptrdiff_t>(m.rows.size())));
    return static_cast<int>(m.rows.size());
}

// For what touches only the recordset's own state (a recordset is used
// from one thread at a time).
#define ORV_UNLOCKED_IMPL_MUTABLE \
    if (!impl_)                   \
        closedObject();           \
    impl_->checkOpen();           \
    Impl& m = *impl_

// The position tests read the recordset's own state only (a recordset is
// used from one thread at a time), so they take no lock: a read loop tests
// eof once per row.
#define ORV_UNLOCKED_IMPL   \
    if (!impl_)             \
        closedObject();     \
    impl_->checkOpen();     \
    const Impl& m = *impl_

bool Recordset::eof() const
{
    ORV_UNLOCKED_IMPL;
    // stepCursor() drops the cursor at the end, so its absence is the end of a stream.
    if (m.streaming)
        return !m.cursor;
    return m.pos >= static_cast<std::ptrdiff_t>(m.rows.size());
}

bool Recordset::bof() const
{
    ORV_UNLOCKED_IMPL;
    if (m.streaming)
        return m.streamed == 0;
    // An empty recordset is at its beginning whatever the position says.
    return m.pos < 0 || m.rows.empty();
}

void Recordset::moveFirst()
{
    ORV_LOCKED_IMPL;
    m.store->checkStillAtPath();
    if (m.type == RecordsetType::ForwardOnly)
        invalidOperation();
    if (m.rows.empty())
        noCurrentRecord();
    // All tests come before moved(), so a refused move leaves position and pending edit as they
    // were.
    m.moved();
    m.pos = 0;
}

void Recordset::moveLast()
{
    ORV_LOCKED_IMPL;
    m.store->checkStillAtPath();
    if (m.type == RecordsetType::ForwardOnly)
        invalidOperation();
    if (m.rows.empty())
        noCurrentRecord();
    m.moved();
    // A row marked deleted still counts as a position, so this may land on one.
    m.pos = static_cast<std::ptrdiff_t>(m.rows.size()) - 1;
}

void Recordset::moveNext()
{
    if (!impl_)
        closedObject();
    {
        // Without an edit to cancel, a move along kept rows is the
        // recordset's own business (a recordset is used from one thread at
        // a time) while the path is known to lead to the file: no lock.
        Impl& m = *impl_;
        m.checkOpen();
        if (!m.streaming && m.mode == EditMode::None && m.pathQuiet()) {
            if (m.pos >= static_cast<std::ptrdiff_t>(m.rows.size()))
                noCurrentRecord();
            m.moved();
            ++m.pos;
            return;
        }
    }
    ORV_LOCKED_IMPL;
    m.store->checkStillAtPath();
    if (m.streaming) {
        if (!m.cursor)
            noCurrentRecord();
        // If the step fails, the cursor is already gone when the error reaches the caller, and
        // eof() is true.
        m.moved();
        m.stepCursor();
        return;
    }
    // Stepping off the last row is allowed once: with 3 rows, position 2 goes to 3, where eof() is
    // true, and the next call throws.
    if (m.pos >= static_cast<std::ptrdiff_t>(m.rows.size()))
        noCurrentRecord();
    m.moved();
    ++m.pos;
}

void Recordset::movePrevious()
{
    ORV_LOCKED_IMPL;
    m.store->checkStillAtPath();
    if (m.type == RecordsetType::ForwardOnly)
        invalidOperation();
    // Likewise at the front: row 0 goes to -1, where bof() is true, and a further call throws.
    // From past the end it returns to the last row.
    if (m.pos < 0 || m.rows.empty())
        noCurrentRecord();
    m.moved();
    --m.pos;
}

bool Recordset::findFirst(std::string_view criteria, const std::vector<Value>& params)
{
    ORV_LOCKED_IMPL;
    // The searches refuse a forward-only recordset with another error code than the moves do;
    // callers may tell them apart.
    if (m.type == RecordsetType::ForwardOnly)
        notForThisType();
    return m.find(0, criteria, params);
}

bool Recordset::findNext(std::string_view criteria, const std::vector<Value>& params)
{
    ORV_LOCKED_IMPL;
    if (m.type == RecordsetType::ForwardOnly)
        notForThisType();
    // Before the first row the search starts at row 0, otherwise at the row after the current one.
    // From the last row or beyond there is nothing to scan, and find() reports no match.
    const std::size_t from = m.pos < 0 ? 0 : static_cast<std::size_t>(m.pos) + 1;
    return m.find(from, criteria, params);
}

bool Recordset::noMatch() const
{
    ORV_LOCKED_IMPL;
    return m.noMatch;
}

// Prepares a new row in the buffer; nothing is stored until update(). The current position does
// not change.
void Recordset::addNew()
{
    ORV_UNLOCKED_IMPL_MUTABLE;
    if (!m.updatable)
        readOnly();
    // With several tables it would be unclear which of them the row belongs to.
    if (!m.singleTable())
        throw Error(errc::ReadOnly, "Cannot add a row through a recordset of several tables.");
    const TableInfo& t = *m.refs[0].info;
    // The store is touched only to release a pending edit's row locks and to
    // number counter columns; otherwise the new row is the recordset's own.
    std::optional<HandleCall> call;
    if (m.mode != EditMode::None || t.hasCounter) {
        // Held in the optional to the end of the method, since both cancelEdit() and
        // reserveCounter() below need the lock.
        call.emplace(*m.store, *m.handle);
        m.checkOpen();
    }
    if (m.mode != EditMode::None)
        m.cancelEdit();
    m.buffer.assign(m.fields.size(), Value());
    m.dirty.assign(m.fields.size(), false);
    // A yes/no field starts as False, not Null. It is not marked dirty, but update() writes it all
    // the same because the buffer holds a value.
    for (std::size_t i = 0; i < m.fields.size(); ++i)
        if (const ColumnInfo* c = m.columnOf(m.fields[i]); c && c->type == ColumnType::YesNo)
            m.buffer[i] = Value(false);
    // Counter columns are numbered now, so the number can be read before the row is stored.
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        if (t.columns[c].type != ColumnType::Counter)
            continue;
        const Value n(static_cast<long long>(m.store->reserveCounter(t, static_cast<int>(c))));
        // Kept apart from the buffer, so that a counter column which no field shows is still
        // written.
        m.newCounters.emplace_back(static_cast<int>(c), n);
        for (std::size_t i = 0; i < m.fields.size(); ++i)
            if (m.fields[i].col == static_cast<int>(c))
                m.buffer[i] = n;
    }
    m.mode = EditMode::AddNew;
}

// Locks the current row in each table it comes from, reads it again under the locks and opens an
// empty buffer. The order matters: a read before the lock could be out of date by the time the
// lock is held.
void Recordset::edit()
{
    ORV_LOCKED_IMPL;
    if (!m.updatable)
        readOnly();
    Row& row = m.currentRow();
    if (row.deleted)
        recordDeleted();
    if (m.mode != EditMode::None)
        m.cancelEdit();
    try {
        for (std::size_t r = 0; r < m.refs.size(); ++r) {
            const std::int64_t id = m.rowId(row, r);
            if (id == NoRow || !m.refs[r].info)
                continue;
            m.store->lockRow(*m.refs[r].info, id, &m);
            // Noted straight after each lock, so a failure on a later table gives back exactly
            // those already taken.
            m.locked.emplace_back(static_cast<int>(r), id);
        }
        // Under the lock the row is read as it now stands, whatever was read
        // before: outside a transaction always; inside a write transaction,
        // which looked for other processes' commits when it began and shuts
        // them out until it ends, when it was read before the transaction or
        // changed since by this process.
        if (m.store->inWriteTransaction())
            m.ensureFresh(row, false);
        else if (!row.deleted)
            m.reread(row);
        m.needCheck = false;
        // Asked a second time because the read under the lock may have found the row gone.
        if (row.deleted)
            recordDeleted();
    } catch (...) {
        m.releaseLocks();
        throw;
    }
    // The buffer holds only the fields set during the edit.
    m.buffer.assign(m.fields.size(), Value());
    m.dirty.assign(m.fields.size(), false);
    m.mode = EditMode::Edit;
}

// Writes the pending row and ends the edit. In AddNew mode it inserts one row and appends it to
// the kept rows; in Edit mode it updates each table that has a changed field. A missing required
// value throws with the edit still pending, so the caller can set the field and try again; a
// conflict found by checkUnchangedSinceEdit() ends the edit.
void Recordset::update()
{
    ORV_LOCKED_IMPL;
    if (m.mode == EditMode::None)
        withoutEdit();
    Store& s = *m.store;
    auto nullInKey = []() -> void {
        throw Error(errc::NullInKey, "Index or primary key cannot contain a Null value.");
    };

    if (m.mode == EditMode::AddNew) {
        const TableInfo& t = *m.refs[0].info;
        // The entries point into newCounters and buffer, so neither may change until the values
        // have been bound.
        auto& cols = m.scratchCols;  // (table column, value)
        cols.clear();
        for (const auto& [c, v] : m.newCounters)
            cols.emplace_back(c, &v);
        for (std::size_t i = 0; i < m.fields.size(); ++i) {
            const int c = m.fields[i].col;
            // Expressions have no column to write. A Null that was never set is left out, so that
            // a column default can apply; a Null set by the caller is written as such.
            if (c < 0 || (!m.dirty[i] && m.buffer[i].isNull()))
                continue;
            // Already in the list, from newCounters.
            if (t.columns[static_cast<std::size_t>(c)].type == ColumnType::Counter)
                continue;
            // Two fields may show one column, which is named once. Which of them supplies the
            // value does not matter, as setField() keeps them alike.
            auto it = std::find_if(cols.begin(), cols.end(), [c](const auto& p) { return p.first == c; });
            if (it != cols.end())
                it->second = &m.buffer[i];
            else
                cols.emplace_back(c, &m.buffer[i]);
        }
        // Goes through the table's columns and not the fields, so a key or required column that
        // the recordset does not show is caught too, with this layer's own error, before any SQL
        // runs.
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const ColumnInfo& ci = t.columns[c];
            if (!ci.inKey && !ci.notNull)
                continue;
            auto it = std::find_if(cols.begin(), cols.end(), [c](const auto& p) { return p.first == static_cast<int>(c); });
            if (it == cols.end() || it->second->isNull()) {
                if (ci.inKey)
                    nullInKey();
                throw Error(errc::FieldRequired, "The field '" + ci.name +
                                                     "' cannot contain a Null value because it is required. Enter a "
                                                     "value in this field.");
            }
        }
        const std::string& sql = m.writeSql(0, true, cols, [&] {
            std::string text = "INSERT INTO " + quoteIdent(t.name);
            // SQL has no empty column list, so a row without values needs this form.
            if (cols.empty())
                return text + " DEFAULT VALUES";
            std::string names, marks;
            for (std::size_t k = 0; k < cols.size(); ++k) {
                names += (k ? ", " : "") + quoteIdent(t.columns[static_cast<std::size_t>(cols[k].first)].name);
                marks += (k ? ", ?" : "?");
            }
            return text + " (" + names + ") VALUES (" + marks + ")";
        });
        std::int64_t rowid = 0;
        std::vector<Cell> addedHidden;
        {
            std::optional<Store::WriteScope> scope;
            // Inside a transaction that is already open the insert becomes part of it, and the
            // commit is left to whoever began it.
            if (!s.inWriteTransaction())
                scope.emplace(s);
            {
                Store::Use u(s, sql);
                u.keepBindings();  // every use binds every column it names
                for (std::size_t k = 0; k < cols.size(); ++k)
                    bindValue(u, static_cast<int>(k + 1), *cols[k].second);
                u.step();
            }
            // SQLite keeps this number per connection, so it is taken before another insert can
            // run on it.
            rowid = sqlite3_last_insert_rowid(s.db());
            // What identifies the new row where no field shows it: the values
            // written (the engine's numbers), Null where none was; as stored
            // where the definition gives a column a default (read inside the
            // write transaction, so no other row can have the rowid yet).
            if (m.identity && m.identity->count > 0) {
                const RowIdentity::Table& held = m.identity->tables.front();
                addedHidden.resize(m.identity->count);
                std::string defaults;
                std::vector<std::size_t> defaulted;
                for (std::size_t k = 0; k < held.columns.size(); ++k) {
                    // A field shows this column, so its value is kept in the row's cells.
                    if (held.hidden[k] < 0)
                        continue;
                    const int c = held.columns[k];
                    Cell& cell = addedHidden[static_cast<std::size_t>(held.hidden[k])];
                    const auto it = std::find_if(cols.begin(), cols.end(), [c](const auto& p) { return p.first == c; });
                    if (it != cols.end()) {
                        m.putCell(cell, *it->second);
                    } else if (t.columns[static_cast<std::size_t>(c)].hasDefault) {
                        defaults += (defaults.empty() ? "" : ", ") + quoteIdent(t.columns[static_cast<std::size_t>(c)].name);
                        defaulted.push_back(k);
                    }
                }
                if (!defaulted.empty()) {
                    Store::Use q(s, "SELECT " + defaults + " FROM " + quoteIdent(t.name) + " WHERE rowid = ?1");
                    sqlite3_bind_int64(q, 1, rowid);
                    if (q.step())
                        for (std::size_t d = 0; d < defaulted.size(); ++d) {
                            // Result column d belongs to identifying column defaulted[d]: with {0,
                            // 2}, result column 1 fills the hidden cell of column 2.
                            const std::size_t k = defaulted[d];
                            m.readCell(q, static_cast<int>(d), &t.columns[static_cast<std::size_t>(held.columns[k])],
                                       addedHidden[static_cast<std::size_t>(held.hidden[k])]);
                        }
                }
            }
            if (scope)
                scope->commit();
        }
        // From here on the kept rows change. The commit comes first, so a failed one leaves them
        // without a row the file does not have.
        s.noteInsert();
        assert(m.cells.size() == m.rows.size() * m.fieldCount);
        // Cells lie in one flat array, row after row: with 3 rows of 4 fields the new row takes
        // cells 12 to 15.
        const std::size_t first = m.cells.size();
        m.cells.resize(first + m.buffer.size());
        for (std::size_t i = 0; i < m.buffer.size(); ++i)
            m.putCell(m.cells[first + i], m.buffer[i]);
        Row row;
        row.id = rowid;
        row.gen = s.generation();
        row.ext = s.externalGeneration();
        // Noted before the row is appended. Past the end of 3 rows the position is 3, which would
        // now name the new row, so it moves to 4 and eof() stays true. A position on a row stays
        // there.
        const bool atEnd = m.pos >= static_cast<std::ptrdiff_t>(m.rows.size());
        m.rows.push_back(row);
        // Appended for each new row in step with rows, since hidden cells are found by the row
        // they belong to.
        m.hidden.insert(m.hidden.end(), addedHidden.begin(), addedHidden.end());
        if (atEnd)
            m.pos = static_cast<std::ptrdiff_t>(m.rows.size());
        m.lastModified = m.rows.size() - 1;
        // Comes after the cells were filled, as it empties the buffer.
        m.cancelEdit();
        return;
    }

    // Edit: write the changed fields of each table of the row.
    Row& row = m.currentRow();
    // The tables with at least one changed field, each once. When there are none, no SQL runs and
    // no transaction starts, but the edit still ends and lastModified is set.
    auto& touched = m.scratchRefs;
    touched.clear();
    for (std::size_t i = 0; i < m.fields.size(); ++i)
        if (m.dirty[i] && std::find(touched.begin(), touched.end(), m.fields[i].ref) == touched.end())
            touched.push_back(m.fields[i].ref);
    std::optional<Store::WriteScope> scope;
    // Several tables get a scope even inside an open transaction, so that their updates stand or
    // fall together. A single statement there needs none.
    if (touched.size() > 1 || (!touched.empty() && !s.inWriteTransaction()))
        scope.emplace(s);
    // Follows the scope on purpose: the comparison is worth something only once other writers are
    // shut out.
    if (!touched.empty())
        m.checkUnchangedSinceEdit(row, touched);
    for (int r : touched) {
        const TableInfo& t = *m.refs[static_cast<std::size_t>(r)].info;
        auto& cols = m.scratchCols;
        cols.clear();
        for (std::size_t i = 0; i < m.fields.size(); ++i) {
            if (!m.dirty[i] || m.fields[i].ref != r)
                continue;
            const int c = m.fields[i].col;
            const ColumnInfo& ci = t.columns[static_cast<std::size_t>(c)];
            // Only fields that were set are tested; the other columns keep their stored values.
            if (m.buffer[i].isNull() && ci.inKey)
                nullInKey();
            if (m.buffer[i].isNull() && ci.notNull)
                throw Error(errc::FieldRequired, "The field '" + ci.name +
                                                     "' cannot contain a Null value because it is required. Enter "
                                                     "a value in this field.");
            if (std::none_of(cols.begin(), cols.end(), [c](const auto& p) { return p.first == c; }))
                cols.emplace_back(c, &m.buffer[i]);
        }
        const std::string& sql = m.writeSql(r, false, cols, [&] {
            std::string text = "UPDATE " + quoteIdent(t.name) + " SET ";
            for (std::size_t k = 0; k < cols.size(); ++k)
                text += (k ? ", " : "") + quoteIdent(t.columns[static_cast<std::size_t>(cols[k].first)].name) + " = ?";
            return text + " WHERE rowid = ?";
        });
        Store::Use u(s, sql);
        u.keepBindings();  // every use binds every column it names and the row id
        // The columns take the first markers and the row id the one after: with two columns it is
        // bound as 3.
        int b = 1;
        for (const auto& [c, v] : cols)
            bindValue(u, b++, *v);
        const std::int64_t id = m.rowId(row, static_cast<std::size_t>(r));
        sqlite3_bind_int64(u, b, id);
        u.step();
        s.noteRowWrite(RowKey{t.id, id}, true);
    }
    if (scope)
        scope->commit();
    if (!touched.empty()) {
        for (std::size_t i = 0; i < m.fields.size(); ++i)
            if (m.dirty[i])
                m.putCell(m.cellsOf(row)[i], m.buffer[i]);  // what identifies the row where a field shows it
        // Taken after the writes above, so the row does not look stale to ensureFresh() because of
        // its own update.
        row.gen = s.generation();
    }
    m.lastModified = static_cast<std::size_t>(m.pos);
    m.cancelEdit();
}

void Recordset::cancelUpdate()
{
    ORV_LOCKED_IMPL;
    if (m.mode == EditMode::None)
        withoutEdit();
    m.cancelEdit();
}

// Deletes the current row from its table under a row lock. The row keeps its place in the kept
// rows, marked deleted, so the position does not move and reading a field throws until the caller
// moves on.
void Recordset::deleteRecord()
{
    ORV_LOCKED_IMPL;
    if (!m.updatable)
        readOnly();
    if (!m.singleTable())
        throw Error(errc::CannotDeleteFromTables, "Could not delete from specified tables.");
    Row& row = m.currentRow();
    if (row.deleted)
        recordDeleted();
    if (m.mode != EditMode::None)
        m.cancelEdit();
    const TableInfo& t = *m.refs[0].info;
    const std::int64_t rowid = row.id;
    // Not noted in locked, so both ways out below give it back themselves.
    m.store->lockRow(t, rowid, &m);
    try {
        std::optional<Store::WriteScope> scope;
        if (!m.store->inWriteTransaction())
            scope.emplace(*m.store);
        // The row under its rowid is looked at inside the write transaction:
        // another row given that rowid meanwhile is never deleted for it.
        if (m.identityOf(0) && m.mustCompare(row, 0) && !m.storedIsRowRead(row, 0)) {
            row.deleted = true;
            // Throws into the handler below, which unlocks the row; the scope is left without a
            // commit.
            recordDeleted();
        }
        {
            Store::Use u(*m.store, "DELETE FROM " + quoteIdent(t.name) + " WHERE rowid = ?1");
            sqlite3_bind_int64(u, 1, rowid);
            u.step();
        }
        if (scope)
            scope->commit();
    } catch (...) {
        m.store->unlockRow(t, rowid, &m);
        throw;
    }
    // Told to the store only after the delete went through. The note of the deletion is what
    // mustCompare() asks for when the same rowid turns up again.
    m.store->noteRowWrite(RowKey{t.id, rowid}, true);
    m.store->noteRowDeleted(RowKey{t.id, rowid});
    m.store->unlockRow(t, rowid, &m);
    row.deleted = true;
}

EditMode Recordset::editMode() const
{
    ORV_LOCKED_IMPL;
    return m.mode;
}

// Reads without the lock when the path is known to be unchanged and the cell can be used as it
// stands. In any other case lockedFieldValue() does the full checks, with a refresh if needed.
Value Recordset::field(std::string_view name) const
{
    if (!impl_)
        closedObject();
    Impl& m = *impl_;
    m.checkOpen();
    // The fields are fixed at the open: the name is found without the lock.
    const int i = m.fieldByName(name);
    if (m.pathQuiet())
        if (const Cell* c = m.readyCell(i))
            return m.valueOf(*c);
    return m.lockedFieldValue(i);
}

int Recordset::fieldIndex(std::string_view name) const
{
    ORV_LOCKED_IMPL;
    // Unlike the method of the same name in Impl, an unknown name throws here and does not give
    // -1.
    return m.requireField(name);
}

Value Recordset::fieldAt(int index) const
{
    if (!impl_)
        closedObject();
    Impl& m = *impl_;
    m.checkOpen();
    // The range is tested here because the calls below index the field arrays with it unchecked.
    if (index < 0 || index >= static_cast<int>(m.fields.size()))
        throw Error(errc::ItemNotFound, "Item not found in this collection.");
    if (m.pathQuiet())
        if (const Cell* c = m.readyCell(index))
            return m.valueOf(*c);
    return m.lockedFieldValue(index);
}

void Recordset::setField(std::string_view name, const Value& value)
{
    // The pending row is the recordset's own (the store is not touched
    // until update): no lock.
    ORV_UNLOCKED_IMPL_MUTABLE;
    const int i = m.fieldByName(name);
    if (m.mode == EditMode::None)
        withoutEdit();
    const FieldInfo& f = m.fields[static_cast<std::size_t>(i)];
    const ColumnInfo* c = m.columnOf(f);
    // In a join a table may have given the row nothing. There is then no rowid that update() could
    // write to.
    const bool absentSide = m.mode == EditMode::Edit && f.ref >= 0 &&
                            m.rowId(m.currentRow(), static_cast<std::size_t>(f.ref)) == NoRow;
    if (!c || c->type == ColumnType::Counter || absentSide)
        throw Error(errc::FieldNotUpdatable, "Field cannot be updated.");
    // Converted to the column's type at once, so an unsuitable value fails here and a read before
    // update() shows the converted one. The field is marked dirty only after the conversion.
    m.buffer[static_cast<std::size_t>(i)] = toColumnValue(value, *c);
    m.dirty[static_cast<std::size_t>(i)] = true;
    // Another field showing the same column shows the new value too.
    for (std::size_t j = 0; j < m.fields.size(); ++j)
        if (j != static_cast<std::size_t>(i) && m.fields[j].ref == f.ref && m.fields[j].col == f.col) {
            m.buffer[j] = m.buffer[static_cast<std::size_t>(i)];
            m.dirty[j] = true;
        }
}

void Recordset::fieldsAt(const std::vector<int>& positions, std::vector<Value>& out) const
{
    if (!impl_)
        closedObject();
    Impl& m = *impl_;
    m.checkOpen();
    // All positions are tested before out is touched, so a bad one leaves it as it was.
    for (int index : positions)
        if (index < 0 || index >= static_cast<int>(m.fields.size()))
            throw Error(errc::ItemNotFound, "Item not found in this collection.");
    out.resize(positions.size());
    std::size_t k = 0;
    // Takes values without the lock up to the first cell that is not ready; k then carries over to
    // the locked loop. With 5 positions and the third not ready, two are read here and the last
    // three under one lock.
    if (m.pathQuiet()) {
        for (; k < positions.size(); ++k) {
            const Cell* c = m.readyCell(positions[k]);
            if (!c)
                break;
            out[k] = m.valueOf(*c);
        }
    }
    if (k == positions.size())
        return;
    HandleCall call(*m.store, *m.handle);
    m.checkOpen();
    for (; k < positions.size(); ++k)
        out[k] = m.fieldValue(positions[k]);
}

std::vector<std::string> Recordset::fieldNames() const
{
    ORV_LOCKED_IMPL;
    std::vector<std::string> names;
    for (const auto& f : m.fields)
        names.push_back(f.name);
    return names;
}

std::size_t Recordset::bookmark() const
{
    ORV_LOCKED_IMPL;
    if (m.type == RecordsetType::ForwardOnly)
        invalidOperation();
    // Called for its check alone: before the first row or after the last there is nothing to mark.
    m.currentRow();
    // A bookmark is the row's index. It stays good while the recordset is open, because rows are
    // appended or marked deleted but not taken out.
    return static_cast<std::size_t>(m.pos);
}

void Recordset::moveToBookmark(std::size_t bookmark)
{
    ORV_LOCKED_IMPL;
    m.store->checkStillAtPath();
    if (m.type == RecordsetType::ForwardOnly)
        invalidOperation();
    // The type is unsigned, so the upper bound is the only one to test.
    if (bookmark >= m.rows.size())
        throw Error(errc::InvalidBookmark, "Not a valid bookmark.");
    m.moved();
    m.pos = static_cast<std::ptrdiff_t>(bookmark);
}

std::optional<std::size_t> Recordset::lastModified() const
{
    ORV_LOCKED_IMPL;
    // Set by update() to the index of the row added or changed, in the same numbering as
    // bookmark(), so it can be passed to moveToBookmark().
    return m.lastModified;
}

}  // namespace orv::dao
