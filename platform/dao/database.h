#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/dao/value.h"

namespace orv::dao {

namespace detail {
struct HandleState;
}

// The declared column types of the SQL dialect the system's schema texts are
// written in.
enum class ColumnType {
    Integer,   // INTEGER, LONG: 32-bit signed
    Short,     // SHORT, SMALLINT: 16-bit signed
    Byte,      // BYTE: 0 to 255
    Counter,   // AUTOINCREMENT, COUNTER: 32-bit, numbered by the engine on AddNew
    Text,      // TEXT (n): at most n characters (255 when no width is given)
    Memo,      // MEMO: long text
    Single,    // SINGLE, REAL: 32-bit float
    Double,    // DOUBLE, FLOAT: 64-bit float
    YesNo,     // YESNO, BIT
    DateTime,  // DATETIME: a day count held as a double
};

// The type's name as a CREATE TABLE text writes it ("INTEGER", "TEXT", ...).
std::string_view columnTypeName(ColumnType type);

struct FieldDef {
    std::string name;    // as the CREATE TABLE or ALTER TABLE text spelled it
    ColumnType type = ColumnType::Integer;
    int size = 0;        // characters of a TEXT column; bytes of the others (4, 2, 1, 4, 0 for MEMO, 4, 8, 1, 8)
    bool required = false;  // part of the primary key: a Null is refused with 3058
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;            // in column order
    std::string primaryKeyName;              // "ThePrimaryKey"; empty when the table has no key
    std::vector<std::string> primaryKey;     // key columns in key order

    const FieldDef* field(std::string_view name) const;  // by name, without regard to case
};

// A relationship declared with FOREIGN KEY ... REFERENCES in a CREATE TABLE text.
struct Relation {
    std::string name;           // the constraint's name
    std::string table;          // the table holding the foreign key
    std::string foreignTable;   // the referenced table
    std::vector<std::pair<std::string, std::string>> fields;  // (column, referenced column)
};

// Rules a program keeps in every database it writes, whatever code path
// writes: SQLite statements (TEMP triggers, which are no part of the file:
// other programs and older builds read it as before) that each connection
// the layer opens for writing runs before its first write, and again before
// the first write after its tables changed (its own DDL or another
// program's) or the rules were set anew. `statements` chooses them from the
// tables the database holds (the layer's own left out). A statement refuses
// a write by calling orv_refuse(text): the INSERT or UPDATE fails whole,
// inside its own transaction, and `refused` is given the text; it may throw
// an exception of its own (derived from Error). When it returns, or there is
// none, the write raises Error 3201 with the text as its description.
struct TableColumns {
    std::string name;
    std::vector<std::string> columns;
};
struct ConnectionRules {
    std::function<std::vector<std::string>(const std::vector<TableColumns>& tables)> statements;
    std::function<void(const std::string& text)> refused;
};
// Process-wide; replaces the rules set before. No rules: none is set.
void setConnectionRules(ConnectionRules rules);

// Options of Database::open, in the order the system's calls give them.
struct OpenOptions {
    bool exclusive = false;  // refuse other processes while open (3356 when they have it open)
    bool readOnly = false;   // no change through this handle (3027)
};

// The connect string every catalogue, master and blank database is opened
// with: ";pwd=" followed by the password setting and ";".
std::string defaultConnect();

// A path as the layer opens it: a name without an extension gets ".mdb";
// "cat.old" is the file "cat.old.mdb"; "cat.mdb" stays as it is (the
// extension compares without regard to case). Windows-form texts.
std::string databaseFileName(std::string_view path);

// One open database. Handles are cheap to copy; copies refer to the same
// open database, which closes when close() is called or the last copy goes.
// Handles of one process that open the same file share one connection, so
// they never block each other and see each other's changes at once; a
// transaction begun on one of them covers them all (as one workspace) on
// the thread that began it: a call from another thread waits until it has
// ended (3218 when it stays open beyond the layer's wait, as another
// writer's would). A handle and its recordsets are used from one thread at
// a time.
class BatchedTransaction;

class Database {
public:
    Database();  // not open
    ~Database();
    Database(const Database&);
    Database& operator=(const Database&);
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Opens an existing database. `path` is a Windows-form path with or
    // without ".mdb"; `connect` is ";pwd=" + password (a closing ";" is
    // optional), or empty for a database without a password. Errors: 3024
    // (no such file), 3044 (no such folder), 3031 (wrong password), 3343
    // (not a database of this system), 3045 (another process holds it
    // exclusively), 3356 (exclusive open while another process has it open),
    // 3050/3051 (lock file or database file cannot be opened).
    static Database open(std::string_view path, OpenOptions options, std::string_view connect);
    static Database open(std::string_view path, bool exclusive, bool readOnly, std::string_view connect)
    {
        return open(path, OpenOptions{exclusive, readOnly}, connect);
    }

    // A handle that is not open because opening `path` failed with `why`:
    // every use of it raises that error, as the open did, rather than 3420
    // (a program's current catalogue that its start-up could not open).
    // name() is the file's, as open() names it.
    static Database failedOpen(std::string_view path, const Error& why);

    // Creates a new empty database protected by the password of `connect`
    // (none when it is empty) and opens it shared and read-write. 3204 when
    // the file exists, 3044 when the folder does not.
    static Database create(std::string_view path, std::string_view connect);

    bool isOpen() const noexcept;
    // Releases this handle's hold on the database (its recordsets become
    // closed: 3420 on use). A no-op on a closed handle.
    void close();

    // The file as opened, in Windows form with its ".mdb".
    const std::string& name() const;
    bool exclusive() const;
    bool readOnly() const;

    // Runs a CREATE TABLE, DROP TABLE, ALTER TABLE ... ADD COLUMN / DROP
    // COLUMN or CREATE [UNIQUE] INDEX name ON table (columns) text as the
    // schema texts write it. An index's name belongs to its table; an index
    // on a text column orders it as "=" compares it (letter case aside), so
    // such a look-up no longer scans the table. Fails with the number and
    // description of the failure (3010 table exists, 3078 no such table, 3380
    // column exists, 3375 index exists, 3265 no such column, 3280 a key or
    // indexed column dropped, 3022 a unique index over duplicate rows,
    // 3289/3290/3291/3292/3293/3295 syntax, 3129 any other statement, 3027 on a
    // read-only handle). DDL takes part in an open transaction. Any text may
    // be given: it runs as one statement or raises Error; names of the
    // layer's own tables are refused (3290 to create, 3078 otherwise).
    void execute(std::string_view sql);

    // Opens a recordset on a table name or a SELECT text. Each "?" of the
    // text takes the next value of `params`; texts and numbers written in the
    // SELECT reach the database as bound values too. 3078 missing table,
    // 3061 missing column (or too few params), 3079 a column name two tables
    // share, 3085 unknown function, 3000 syntax the dialect lacks, a number
    // out of range (1e999, 1e-400) or brackets nested deeper than 100. The
    // layer's own tables are missing tables (3078) wherever the text names
    // them. Any text may be given: the answer is a recordset or an Error.
    // A dynaset of several tables can edit the fields of each table; adding
    // and deleting rows need a recordset of one table. A table that appears
    // twice, or inside brackets around an outer join, is read-only.
    Recordset openRecordset(std::string_view source, RecordsetType type = RecordsetType::Dynaset);
    Recordset openRecordset(std::string_view source, const std::vector<Value>& params,
                            RecordsetType type = RecordsetType::Dynaset);

    // Table definitions: every table of the database (not the layer's own),
    // and one table by name (nothing when it does not exist).
    std::vector<std::string> tableNames() const;
    std::optional<TableDef> tableDef(std::string_view table) const;
    std::vector<TableDef> tableDefs() const;
    // Relationships in the order of their tables' names, each table's in the
    // order its CREATE text declares them.
    std::vector<Relation> relations() const;
    // Deletes the first relationship of relations() with that name (without
    // regard to case): the table holding the foreign key is rebuilt without
    // it and keeps its columns, key, engine numbering and every row (with its
    // position). 3265 when no relationship has that name, 3027 on a read-only
    // handle. Takes part in an open transaction.
    void deleteRelation(std::string_view name);

    // Transactions: everything between begin and commit stands or falls
    // together. Row locks taken inside a transaction are held until it ends.
    // Transactions nest; 3034 for commit or rollback without one.
    void beginTrans();
    void commitTrans();
    void rollback();
    bool inTransaction() const;

    // The problems SQLite's integrity check finds in the file (its page
    // structure, indexes and constraints); empty when the file is sound.
    std::vector<std::string> integrityProblems() const;

    // Steps a counter row of tblParams as one write transaction that no other
    // writer can interleave: reads IntVal of the first row whose Parameter
    // equals `parameter` (without regard to case), stores IntVal + step and
    // returns the value read. Without the row, returns `firstValue` and adds
    // the row with IntVal = firstValue + step (and StrVal = newRowStrVal
    // when given). 3260 when another holder has the row in edit.
    struct CounterStep {
        std::int32_t step = 1;
        std::int32_t firstValue = 1;
        std::optional<std::string> newRowStrVal;
    };
    std::int32_t stepCounter(std::string_view parameter, const CounterStep& how);
    std::int32_t stepCounter(std::string_view parameter) { return stepCounter(parameter, CounterStep{}); }

private:
    friend class BatchedTransaction;
    explicit Database(std::shared_ptr<detail::HandleState> h);
    // The batch that gives way to other transactions on this file (nullptr:
    // none), and whether the begin under way is that batch's own.
    void setGivingWay(BatchedTransaction* batch);
    std::shared_ptr<detail::HandleState> h_;
};

// Begins a transaction on construction and rolls it back on destruction
// unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// The writes of a long walk (a check that marks rows, a bulk import, a
// renumbering), committed in batches rather than one synced commit per row:
// a transaction that step() commits and begins anew once `stepsPerBatch`
// units of work are done, and commit() commits at the end. Each batch stands
// or falls whole, a kill included: what a failure or a kill leaves is every
// batch committed before it. Inside a caller's transaction the batches are
// savepoints of it and everything stands or falls with that transaction.
// Row locks taken in a batch are held until the batch is committed. No box
// may be shown while a batch is open: ask before the walk, or finish() the
// batch and begin the next after the answer.
class BatchedTransaction {
public:
    explicit BatchedTransaction(Database& db, int stepsPerBatch = 500);
    // Rolls back the batch under way unless commit() was called.
    ~BatchedTransaction();
    BatchedTransaction(const BatchedTransaction&) = delete;
    BatchedTransaction& operator=(const BatchedTransaction&) = delete;

    // One unit of work done; when the batch is full, commits it and begins
    // the next.
    void step();
    // Commits the batch under way now and begins none (before a question to
    // the author, say); resume() begins the next.
    void finish();
    void resume();
    // Commits the batch under way and ends.
    void commit();

    // For a batch held open between calls that come from outside (the CAD
    // service's saves): while it is open, a transaction anyone else in this
    // process begins on the same file first commits the batch, so that it
    // never becomes a savepoint of the batch (its commit would then wait
    // for the batch's, and the batch's commit could end it half way). The
    // holder calls resume() before its next unit of work. Only for a batch
    // that is no savepoint itself.
    void giveWay();
    bool isOpen() const { return open_; }

private:
    friend class Database;
    void beginBatch();

    Database& db_;
    int stepsPerBatch_;
    int steps_ = 0;
    bool open_ = false;
    bool done_ = false;
    bool givesWay_ = false;
};

}  // namespace orv::dao
