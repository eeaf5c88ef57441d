/*
 * Implements the database handle: opening and creating files, running definition statements,
 * opening recordsets, describing tables and relationships, and transactions. Copies of a Database
 * share one HandleState, which holds on to a Store, the owner of the SQLite connection, until
 * close(). Calls that use the store first check that the handle is open and then place a
 * HandleCall over store and handle. Changes to definitions run inside a WriteScope and are
 * followed by schemaChanged(), so that cached table descriptions do not outlive them. Transaction
 * and BatchedTransaction are scope guards over beginTrans(), commitTrans() and rollback().
 */
#include "platform/dao/database.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dao/ddl.h"
#include "platform/dao/error.h"
#include "platform/dao/password.h"
#include "platform/dao/recordset_impl.h"
#include "platform/dao/select.h"
#include "platform/dao/sqllex.h"
#include "platform/dao/store.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"

namespace orv::dao {

using namespace detail;

namespace {

[[noreturn]] void readOnlyError()
{
    throw Error(errc::ReadOnly, "Cannot update. Database or object is read-only.");
}

[[noreturn]] void invalidPath(const std::string& name)
{
    throw Error(errc::InvalidPath, "'" + name +
                                       "' is not a valid path. Make sure that the path name is spelled correctly and "
                                       "that you are connected to the server on which the file resides.");
}

// Turns the path layer's exception into this layer's own Error, so callers have a single type to
// catch.
std::string nativeOf(const std::string& name)
{
    try {
        return orv::paths::toNative(name);
    } catch (const orv::paths::PathError&) {
        invalidPath(name);
    }
}

// A failed stat counts as "no directory", so a folder that cannot be reached is treated like one
// that does not exist.
bool isDirectory(const std::string& native)
{
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b.mdb" gives "/a", "/b.mdb" gives "/" and a bare "b.mdb" gives ".", so the result is never
// empty.
std::string parentOf(const std::string& native)
{
    const auto slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// Reads the stored password record, then decides in a fixed order: no hash, foreign record, wrong
// password. Throws when the file may not be opened and returns silently otherwise.
void verifyPassword(Store& s, std::string_view connect)
{
    PasswordRecord r;
    {
        Store::Use q(s, "SELECT name, value FROM orv_meta WHERE name IN ('pwd.salt', 'pwd.hash', 'pwd.iterations')");
        while (q.step()) {
            const std::string n = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
            const std::string value = v ? v : "";
            // The iteration count is taken only if it is stored as an integer and equals
            // PasswordIterations. Any other value is noted as -1, so a number from the file is
            // never used as a count.
            if (n == "pwd.salt")
                r.salt = value;
            else if (n == "pwd.hash")
                r.hash = value;
            else if (sqlite3_column_type(q, 1) == SQLITE_INTEGER && sqlite3_column_int64(q, 1) == PasswordIterations)
                r.iterations = PasswordIterations;
            else
                r.iterations = -1;
        }
    }
    if (r.hash.empty())
        return;  // a database without a password opens with any connect string
    // A record this layer did not write: no password can be the right one,
    // and the file is not one of ours as written (3343 rather than 3031, which
    // would send the user to retype a password that cannot help). Refused
    // before any hashing, whatever count the file gives.
    if (!isOwnRecord(r))
        throw Error(errc::NotADatabase, "Unrecognized database format '" + s.displayName() + "'.");
    const auto pw = connectPassword(connect);
    // A connect string that carries no password at all fails just as a wrong one does.
    if (!pw || !passwordMatches(r, *pw))
        throw Error(errc::WrongPassword, "Not a valid password.");
}

TableDef toTableDef(const TableInfo& t)
{
    TableDef d;
    d.name = t.name;
    // Text columns report their own width, the other types the fixed size of the type. A key
    // column is marked like a NOT NULL one even if its definition does not say NOT NULL.
    for (const auto& c : t.columns)
        d.fields.push_back(FieldDef{c.name, c.type, c.type == ColumnType::Text ? c.size : columnSize(c.type, 0),
                                    c.inKey || c.notNull});
    if (!t.key.empty()) {
        d.primaryKeyName = t.keyName;
        // The key holds column positions in key order, which may differ from the order of the
        // columns in the table.
        for (int k : t.key)
            d.primaryKey.push_back(t.columns[static_cast<std::size_t>(k)].name);
    }
    return d;
}

// The relationships a table's stored definition declares, read as SQLite
// reads the text (comments are no part of it). What is read only names
// things: nothing of the text is ever run again.
std::vector<Relation> relationsOf(const TableInfo& t)
{
    std::vector<Relation> out;
    // Only FOREIGN KEY clauses are looked for in the tokens; a REFERENCES written directly behind
    // a column is not picked up.
    const auto toks = tokenize(t.createSql, errc::SyntaxErrorInQuery, Source::StoredDefinition);
    auto isName = [](const Token& k) { return k.kind == Tok::String || k.kind == Tok::Word || k.kind == Tok::Bracket; };
    // Reads an optional bracketed list of names and leaves i behind it. Without an opening bracket
    // i does not move, so "REFERENCES t" yields an empty list. The closing End token is no name
    // and therefore stops the loop.
    auto list = [&](std::size_t& i, std::vector<std::string>& names) {
        if (!toks[i].isOp("("))
            return;
        ++i;
        while (isName(toks[i])) {
            names.push_back(toks[i].text);
            ++i;
            if (toks[i].isOp(","))
                ++i;
        }
        if (toks[i].isOp(")"))
            ++i;
    };
    for (std::size_t i = 0; i + 1 < toks.size(); ++i) {
        if (!(toks[i].isWord("FOREIGN") && toks[i + 1].isWord("KEY")))
            continue;
        Relation r;
        // In "CONSTRAINT fk FOREIGN KEY" the name stands one token before FOREIGN and the keyword
        // two before. Without that pair the relation keeps an empty name.
        if (i >= 2 && toks[i - 2].isWord("CONSTRAINT"))
            r.name = toks[i - 1].text;
        r.table = t.name;
        std::size_t j = i + 2;
        std::vector<std::string> cols, refCols;
        list(j, cols);
        if (!toks[j].isWord("REFERENCES") || !isName(toks[j + 1]))
            continue;
        r.foreignTable = toks[j + 1].text;
        j += 2;
        list(j, refCols);
        // A column with no partner in the referenced list is paired with an empty name, which
        // modelOf() reads as "the referenced table's key".
        for (std::size_t k = 0; k < cols.size(); ++k)
            r.fields.emplace_back(cols[k], k < refCols.size() ? refCols[k] : std::string());
        out.push_back(std::move(r));
        // The loop's own increment then continues at j, the first token behind this relationship.
        i = j - 1;
    }
    return out;
}

// The CREATE INDEX texts SQLite keeps for the table's declared indexes (not
// those behind its key and UNIQUE constraints).
std::vector<std::string> indexTexts(Store& s, const TableInfo& t)
{
    std::vector<std::string> out;
    // Sorted by rowid, so that running the texts again creates the indexes in the order in which
    // they are stored.
    Store::Use q(s, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                    "AND sql IS NOT NULL ORDER BY rowid");
    sqlite3_bind_text(q, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
    while (q.step())
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    return out;
}

// Whether a declared index of the table holds the column.
bool indexed(Store& s, const TableInfo& t, int column)
{
    // Origin 'c' stands for indexes made by CREATE INDEX. The column is matched by number, so the
    // caller's index into the table's columns must agree with SQLite's own numbering.
    Store::Use q(s, "SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_info(l.name) AS i "
                    "WHERE l.origin = 'c' AND i.cid = ?2");
    sqlite3_bind_text(q, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q, 2, column);
    return q.step();
}

// Runs one statement the layer wrote. The text holds exactly one statement;
// anything after it is refused unrun, so no text derived from a name or a
// stored definition can ever carry a second statement (sqlite3_exec would
// run it).
void runOne(Store& s, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating zero, which lets SQLite read the text in place instead
    // of copying it.
    const int rc = sqlite3_prepare_v2(s.db(), sql.c_str(), static_cast<int>(sql.size()) + 1, &raw, &tail);
    // Takes ownership before any check, so each throw below still finalizes the statement.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK)
        s.raise(rc, sql);
    // No statement at all, as from an empty text, is refused too. Only white space may remain
    // behind the first statement.
    if (!raw || (tail && std::string_view(tail).find_first_not_of(" \t\r\n") != std::string_view::npos))
        throw Error(errc::InvalidSqlStatement, "Invalid SQL statement; one statement expected.");
    // Rows the statement may return are stepped over, since a statement has taken full effect only
    // when SQLite reports it done.
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW)
        step = sqlite3_step(raw);
    if (step != SQLITE_DONE)
        s.raise(step, sql);
}

// The definition of a table as the layer's model holds it: its columns
// (type, width, NOT NULL), its key, its unique constraints and its
// relationships, ready to be written out by sqliteCreateTable. The stored
// text contributes names only.
CreateTable modelOf(Store& s, const TableInfo& t)
{
    // Used by deleteRelation(), which removes one entry from the model and writes the table anew.
    // Whatever is not carried into the model here is therefore lost in such a rebuild, apart from
    // the declared indexes, which indexTexts() supplies.
    CreateTable d;
    d.table = t.name;
    for (const auto& c : t.columns)
        d.columns.push_back(ColumnSpec{c.name, c.type, c.type == ColumnType::Text ? c.size : 0, c.notNull});
    if (!t.key.empty()) {
        KeySpec k{t.keyName, {}};
        for (int i : t.key)
            k.columns.push_back(t.columns[static_cast<std::size_t>(i)].name);
        d.primaryKey = std::move(k);
    }
    std::vector<std::string> uniques;
    {
        // SQLite lists the newest index first, so descending order brings the constraints back in
        // the order of their declaration. The names are collected before the next queries start.
        Store::Use q(s, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'u' ORDER BY seq DESC");
        sqlite3_bind_text(q, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
        while (q.step())
            uniques.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    }
    for (const auto& index : uniques) {
        KeySpec u;
        Store::Use q(s, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        sqlite3_bind_text(q, 1, index.c_str(), -1, SQLITE_TRANSIENT);
        while (q.step())
            if (const auto* n = sqlite3_column_text(q, 0))
                u.columns.emplace_back(reinterpret_cast<const char*>(n));
        if (!u.columns.empty())
            d.uniques.push_back(std::move(u));
    }
    for (const auto& r : relationsOf(t)) {
        ForeignKeySpec f;
        f.name = r.name;
        f.refTable = r.foreignTable;
        // The referenced columns must be named either all or not at all; a single missing name
        // drops the whole list.
        bool allReferenced = true;
        for (const auto& [column, referenced] : r.fields) {
            f.columns.push_back(column);
            f.refColumns.push_back(referenced);
            allReferenced = allReferenced && !referenced.empty();
        }
        if (!allReferenced)
            f.refColumns.clear();  // the referenced table's key
        d.foreignKeys.push_back(std::move(f));
    }
    return d;
}

// What identifies the rows of a dynaset of the plan's shape, for its
// tables whose rowid alone does not name a row; null when it has none. An
// identity column a field shows is read from that field, the others from
// hidden columns; which columns the fields show is the statement's own view
// of its columns, prepared and not run. Kept with the plan while the table
// definitions stand.
std::shared_ptr<const RowIdentity> rowIdentity(Store& s, const SelectPlan& plan)
{
    // Definitions unchanged since the last look: the stored answer still holds, even when that
    // answer is null.
    if (plan.identityEpoch == s.tablesEpoch())
        return plan.identity;
    std::vector<std::pair<std::string, std::string>> shown;  // per field: its table and column, if any
    {
        Store::Use base(s, plan.sql);
        std::size_t keyedRefs = 0;
        for (const TableRef& ref : plan.tables)
            keyedRefs += ref.keyed ? 1 : 0;
        // The statement's columns are the shown fields followed by one row id for each keyed
        // table. Five columns with two keyed tables therefore leave three fields.
        const int fieldCount = sqlite3_column_count(base) - static_cast<int>(keyedRefs);
        for (int i = 0; i < fieldCount; ++i) {
            const char* table = sqlite3_column_table_name(base, i);
            const char* column = sqlite3_column_origin_name(base, i);
            shown.emplace_back(table ? table : "", column ? column : "");
        }
    }
    auto identity = std::make_shared<RowIdentity>();
    std::string columns;
    for (std::size_t r = 0; r < plan.tables.size(); ++r) {
        const TableRef& ref = plan.tables[r];
        if (!ref.keyed)
            continue;
        const TableInfoPtr t = s.table(ref.table);
        if (!t || t->identity.empty())
            continue;
        // A field tells which table of the recordset it shows only when no
        // other one is the same table.
        const bool once = std::count_if(plan.tables.begin(), plan.tables.end(), [&](const TableRef& other) {
                              return namesEqual(other.table, t->name);
                          }) == 1;
        RowIdentity::Table table;
        table.ref = r;
        for (int c : t->identity) {
            const std::string& name = t->columns[static_cast<std::size_t>(c)].name;
            int field = -1;
            // Takes the first field showing this column. When the same table occurs twice in the
            // recordset, the loop does not run and the column is read as a hidden one.
            for (std::size_t i = 0; once && field < 0 && i < shown.size(); ++i)
                if (namesEqual(shown[i].first, t->name) && namesEqual(shown[i].second, name))
                    field = static_cast<int>(i);
            table.columns.push_back(c);
            table.field.push_back(field);
            // Numbers are given out in the same order in which the columns are added to the
            // statement. readIdentity() reads them one after the other and depends on that.
            table.hidden.push_back(field >= 0 ? -1 : static_cast<int>(identity->count++));
            if (field < 0)
                columns += ", " + quoteIdent(ref.handle()) + "." + quoteIdent(name);
        }
        identity->tables.push_back(std::move(table));
    }
    std::shared_ptr<const RowIdentity> kept;
    if (!identity->tables.empty()) {
        identity->sql = plan.sql;
        // The same columns go into the statement that reads all rows and the one that reads rows
        // again, so hidden cells have the same order in both.
        identity->sql.insert(plan.hiddenEnd, columns);
        identity->rereadPrefix = plan.rereadPrefix;
        identity->rereadPrefix.insert(plan.rereadFieldsEnd, columns);
        kept = std::move(identity);
    }
    // A null result is stored too, so a plan without such tables is not examined again until the
    // definitions change.
    plan.identity = kept;
    plan.identityEpoch = s.tablesEpoch();
    return kept;
}

// Reads a row's hidden identity cells from column `c` of the statement on.
// Kept out of the reading loop, which stays as small as a dynaset without
// them needs.
[[gnu::noinline]] void readIdentity(Recordset::Impl& impl, sqlite3_stmt* q, int c)
{
    // Each call appends exactly one cell for each hidden column, so the hidden cells of row n
    // start at n times their count. openRecordset() relies on this when it drops duplicate rows.
    for (const RowIdentity::Table& t : impl.identity->tables) {
        const TableInfo* info = impl.refs[t.ref].info.get();
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            // This column is already shown by a field. The statement has no extra column for it,
            // so c must not advance.
            if (t.hidden[k] < 0)
                continue;
            const auto col = static_cast<std::size_t>(t.columns[k]);
            impl.readCell(q, c++, info && col < info->columns.size() ? &info->columns[col] : nullptr,
                          impl.hidden.emplace_back());
        }
    }
}

// The error of a use of a handle that is not open.
[[noreturn]] void notOpen(const std::shared_ptr<HandleState>& h)
{
    // checkOpen() throws for a handle that is closed or never opened, with the stored reason if
    // there is one. closedObject() serves a Database that has no handle state at all.
    if (h)
        h->checkOpen();
    closedObject();
}

}  // namespace

// ---------------------------------------------------------------- handle state

namespace detail {

HandleState::~HandleState()
{
    close();
}

void HandleState::close()
{
    // Makes a second call harmless. The destructor calls this after an explicit close(), and also
    // for a handle from failedOpen(), which has no store.
    if (!open)
        return;
    const std::shared_ptr<Store> keep = store;  // outlives the lock below
    // A child's copy of its parent's handle (store.h, invariant 9) is let go
    // without a call to the store, SQLite or the kernel, its mutex included.
    const bool inherited = keep->inherited();
    // Created unlocked, because in a child process the mutex must not be touched; only the
    // ordinary path locks it.
    std::unique_lock<std::recursive_mutex> g(keep->mutex, std::defer_lock);
    if (!inherited)
        g.lock();
    // The loop walks a copy, so it stays valid even if a recordset changes the handle's list while
    // it closes.
    const auto live = recordsets;
    for (Recordset::Impl* rs : live)
        inherited ? rs->leaveToParent() : rs->closeInternal();
    recordsets.clear();
    open = false;
    if (inherited) {
        path.watch.forget();
        store->leaveToParent();
    } else {
        // The watch goes before the store removes anything beside the file
        // (its lock file, when this is the last handle), so that raises no
        // event.
        path.watch.stop();
        store->releaseHandle(exclusive);
    }
    store.reset();
}

void HandleState::checkOpen() const
{
    if (open)
        return;
    // A handle made by failedOpen() reports its original reason on each use, not merely that the
    // object is closed.
    if (failure)
        throw *failure;
    closedObject();
}

}  // namespace detail

// ---------------------------------------------------------------- free functions

std::string_view columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::Short: return "SHORT";
    case ColumnType::Byte: return "BYTE";
    case ColumnType::Counter: return "AUTOINCREMENT";
    case ColumnType::Text: return "TEXT";
    case ColumnType::Memo: return "MEMO";
    case ColumnType::Single: return "SINGLE";
    case ColumnType::Double: return "DOUBLE";
    case ColumnType::YesNo: return "YESNO";
    case ColumnType::DateTime: return "DATETIME";
    }
    return "INTEGER";
}

// Returns a pointer into this definition's own list, valid only while the TableDef lives and its
// fields are not changed. Null means there is no such field.
const FieldDef* TableDef::field(std::string_view n) const
{
    for (const auto& f : fields)
        if (namesEqual(f.name, n))
            return &f;
    return nullptr;
}

std::string defaultConnect()
{
    return ";pwd=" + orv::settings::databasePassword() + ";";
}

std::string databaseFileName(std::string_view path)
{
    // Only the part behind the last separator of either kind is examined, so a folder called
    // "x.mdb" does not count as an extension. "Words" becomes "Words.mdb", "Words.MDB" stays as it
    // is and "Words.bak" becomes "Words.bak.mdb".
    const auto sep = path.find_last_of("\\/");
    const std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
    if (last.size() >= 4 && equalsAsciiNoCase(last.substr(last.size() - 4), ".mdb"))
        return std::string(path);
    return std::string(path) + ".mdb";
}

// ---------------------------------------------------------------- Database

Database::Database() = default;
Database::~Database() = default;
// A copy shares the HandleState, so close() through one copy closes the database for all of them.
Database::Database(const Database&) = default;
Database& Database::operator=(const Database&) = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::shared_ptr<detail::HandleState> h) : h_(std::move(h)) {}

Database Database::open(std::string_view path, OpenOptions options, std::string_view connect)
{
    const std::string name = databaseFileName(path);
    const std::string native = nativeOf(name);
    struct stat st {};
    // Looking at the file first separates two errors: a folder that does not exist is an invalid
    // path, a missing file in an existing folder is "not found".
    if (::stat(native.c_str(), &st) != 0) {
        if (!isDirectory(parentOf(native)))
            invalidPath(name);
        throw Error(errc::FileNotFound, "Could not find file '" + name + "'.");
    }
    auto h = std::make_shared<HandleState>();
    h->path.native = native;
    h->path.name = name;
    h->store = Store::acquire(h->path, name, options.exclusive, options.readOnly);
    h->name = name;
    h->exclusive = options.exclusive;
    h->readOnly = options.readOnly;
    // Set only after the store has been acquired. If acquiring throws, the handle's destructor
    // finds nothing to close; from here on any exception releases the store through that
    // destructor.
    h->open = true;
    HandleCall call(*h->store, *h);
    verifyPassword(*h->store, connect);  // a failure closes the new handle with it
    return Database(std::move(h));
}

// Gives back an object that is not open instead of throwing. The error appears at the first use
// that needs the database, while name() already works.
Database Database::failedOpen(std::string_view path, const Error& why)
{
    auto h = std::make_shared<HandleState>();
    h->name = databaseFileName(path);
    h->failure = why;
    return Database(std::move(h));
}

Database Database::create(std::string_view path, std::string_view connect)
{
    const std::string name = databaseFileName(path);
    const std::string native = nativeOf(name);
    if (!isDirectory(parentOf(native)))
        invalidPath(name);
    // O_EXCL makes checking for the file and creating it one step, so a file that another process
    // creates at the same moment is never overwritten. The descriptor itself is not needed; SQLite
    // opens the file by name.
    const int fd = ::open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            throw Error(errc::DatabaseExists, "Database already exists.");
        throw Error(errc::CannotOpenFile, "The database engine cannot create the file '" +
                                              orv::paths::shownPath(name) +
                                              "'. You may need permission to write in its folder.");
    }
    ::close(fd);
    sqlite3* db = nullptr;
    // Each failure after the file exists goes through here: the connection is closed, the partly
    // written file is removed and the error thrown. The reason is passed as a string of its own,
    // since SQLite's message belongs to the connection being closed.
    auto fail = [&](const std::string& why) {
        if (db)
            sqlite3_close_v2(db);
        ::unlink(native.c_str());
        throw Error(errc::CannotOpenFile,
                    "The database engine cannot create the file '" + orv::paths::shownPath(name) + "': " + why + ".");
    };
    // Opened without the create flag, as the file was made above.
    if (sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db ? sqlite3_errmsg(db) : "out of memory");
    // The journal mode comes before BEGIN because SQLite does not change it inside a transaction.
    // The transaction stays open past this text, so the two tables and the password rows are
    // committed together.
    std::string sql = "PRAGMA journal_mode=TRUNCATE;"
                      "PRAGMA application_id=" + std::to_string(ApplicationId) + ";"
                      "PRAGMA user_version=" + std::to_string(FormatVersion) + ";"
                      "BEGIN;"
                      "CREATE TABLE orv_meta (name TEXT PRIMARY KEY, value);"
                      "CREATE TABLE orv_counters (tbl TEXT NOT NULL COLLATE NOCASE, col TEXT NOT NULL COLLATE NOCASE, "
                      "next INTEGER NOT NULL, PRIMARY KEY (tbl, col));";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    // Without a password, or with an empty one, no record is written, and verifyPassword() then
    // accepts any connect string.
    if (auto pw = connectPassword(connect); pw && !pw->empty()) {
        const PasswordRecord r = makePasswordRecord(*pw);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO orv_meta (name, value) VALUES (?1, ?2)", -1, &s, nullptr);
        const std::pair<const char*, std::string> rows[] = {
            {"pwd.salt", r.salt}, {"pwd.hash", r.hash}, {"pwd.iterations", std::to_string(r.iterations)}};
        for (const auto& [n, v] : rows) {
            sqlite3_bind_text(s, 1, n, -1, SQLITE_STATIC);
            // The count must be stored as an integer: verifyPassword() checks the storage type and
            // would not recognize the same digits stored as text.
            if (std::string(n) == "pwd.iterations")
                sqlite3_bind_int(s, 2, r.iterations);
            else
                sqlite3_bind_text(s, 2, v.c_str(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(s);
                fail(sqlite3_errmsg(db));
            }
        }
        sqlite3_finalize(s);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    // The new file is opened the ordinary way, which also checks the password just stored against
    // the same connect string.
    return open(path, OpenOptions{}, connect);
}

bool Database::isOpen() const noexcept
{
    return h_ && h_->open;
}

void Database::close()
{
    if (h_)
        h_->close();
}

// Needs only the handle state, not an open database, so the name can still be read after close()
// or a failed open. exclusive() and readOnly() behave likewise.
const std::string& Database::name() const
{
    if (!h_)
        closedObject();
    return h_->name;
}

bool Database::exclusive() const
{
    if (!h_)
        closedObject();
    return h_->exclusive;
}

bool Database::readOnly() const
{
    if (!h_)
        closedObject();
    return h_->readOnly;
}

// Runs one definition statement. The text is first parsed into one of the known statement kinds;
// what reaches SQLite is written anew from that result with the spelling of stored names, not
// copied from the caller.
void Database::execute(std::string_view sql)
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    // Parsed before the read-only check, so a faulty statement is reported as such on a read-only
    // database too.
    const DdlStatement st = parseDdl(sql);
    if (h_->readOnly || s.readOnlyConnection())
        readOnlyError();
    auto missing = [](const std::string& t) -> void {
        throw Error(errc::TableNotFound, "The database engine cannot find the input table or query '" + t +
                                             "'. Make sure it exists and that its name is spelled correctly.");
    };
    auto reservedName = [](const std::string& t) {
        if (isReservedTableName(t))
            throw Error(errc::SyntaxErrorInCreateTable, "The name '" + t + "' is reserved by the database.");
    };

    if (const auto* c = std::get_if<CreateTable>(&st)) {
        reservedName(c->table);
        // A relationship to one of the reserved tables is answered as if that table did not exist.
        for (const auto& f : c->foreignKeys)
            if (isReservedTableName(f.refTable))
                missing(f.refTable);
        if (s.table(c->table))
            throw Error(errc::TableExists, "Table '" + c->table + "' already exists.");
        // The table and the starting values of its counters are committed together, so neither
        // exists without the other.
        Store::WriteScope w(s);
        runOne(s, sqliteCreateTable(*c));
        for (const auto& col : c->columns)
            if (col.type == ColumnType::Counter) {
                Store::Use u(s, "INSERT INTO orv_counters (tbl, col, next) VALUES (?1, ?2, 1)");
                u.bookkeeping();
                sqlite3_bind_text(u, 1, c->table.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(u, 2, col.name.c_str(), -1, SQLITE_TRANSIENT);
                u.step();
            }
        w.commit();
    } else if (const auto* d = std::get_if<DropTable>(&st)) {
        const TableInfoPtr t = s.table(d->table);
        if (!t)
            missing(d->table);
        Store::WriteScope w(s);
        runOne(s, "DROP TABLE " + quoteIdent(t->name));
        {
            // The counter rows must go with the table. Left behind, they would clash with the
            // primary key of orv_counters when a table of the same name is created again.
            Store::Use u(s, "DELETE FROM orv_counters WHERE tbl = ?1");
            u.bookkeeping();
            sqlite3_bind_text(u, 1, t->name.c_str(), -1, SQLITE_TRANSIENT);
            u.step();
        }
        w.commit();
    } else if (const auto* a = std::get_if<AddColumn>(&st)) {
        const TableInfoPtr t = s.table(a->table);
        if (!t)
            missing(a->table);
        if (t->column(a->column.name) >= 0)
            throw Error(errc::FieldExists, "Field '" + a->column.name + "' already exists in table '" + t->name + "'.");
        Store::WriteScope w(s);
        runOne(s, "ALTER TABLE " + quoteIdent(t->name) + " ADD COLUMN " + sqliteColumnDef(a->column, false));
        if (a->column.type == ColumnType::Counter) {
            // Existing rows are numbered in their stored order.
            const std::string q = quoteIdent(a->column.name);
            // Each row gets the number of rows whose rowid is not above its own: rowids 3, 7 and 9
            // become 1, 2 and 3. The counter stored afterwards is the row count plus one, here 4.
            const std::string tn = quoteIdent(t->name);
            runOne(s, "UPDATE " + tn + " SET " + q + " = (SELECT count(*) FROM " + tn + " AS o WHERE o.rowid <= " +
                          tn + ".rowid)");
            Store::Use u(s, "INSERT INTO orv_counters (tbl, col, next) VALUES (?1, ?2, (SELECT count(*) + 1 FROM " +
                                tn + "))");
            u.bookkeeping();
            sqlite3_bind_text(u, 1, t->name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(u, 2, a->column.name.c_str(), -1, SQLITE_TRANSIENT);
            u.step();
        }
        w.commit();
    } else if (const auto* dc = std::get_if<DropColumn>(&st)) {
        const TableInfoPtr t = s.table(dc->table);
        if (!t)
            missing(dc->table);
        const int ci = t->column(dc->column);
        if (ci < 0)
            throw Error(errc::ItemNotFound, "Item not found in this collection.");
        // Refused here with the layer's own error, before a write transaction is started.
        if (t->columns[static_cast<std::size_t>(ci)].inKey || indexed(s, *t, ci))
            throw Error(errc::FieldInKey, "Cannot delete a field that is part of an index or is needed by the system.");
        if (t->columns.size() == 1)
            throw Error(errc::SyntaxErrorInAlterTable, "A table must keep at least one field.");
        Store::WriteScope w(s);
        runOne(s, "ALTER TABLE " + quoteIdent(t->name) + " DROP COLUMN " +
                      quoteIdent(t->columns[static_cast<std::size_t>(ci)].name));
        {
            // Runs for every dropped column; for one that is no counter it simply matches no row.
            Store::Use u(s, "DELETE FROM orv_counters WHERE tbl = ?1 AND col = ?2");
            u.bookkeeping();
            sqlite3_bind_text(u, 1, t->name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(u, 2, t->columns[static_cast<std::size_t>(ci)].name.c_str(), -1, SQLITE_TRANSIENT);
            u.step();
        }
        w.commit();
    } else if (const auto* ix = std::get_if<CreateIndex>(&st)) {
        const TableInfoPtr t = s.table(ix->table);
        if (!t)
            missing(ix->table);
        // Works on a copy in which table and column names take their stored spelling, whatever
        // case the statement used.
        CreateIndex named = *ix;
        named.table = t->name;
        for (auto& [column, descending] : named.columns) {
            const int ci = t->column(column);
            if (ci < 0)
                throw Error(errc::ItemNotFound, "Item not found in this collection.");
            column = t->columns[static_cast<std::size_t>(ci)].name;
        }
        {
            // The query looks for the name built from table and index together, because index
            // names in SQLite are shared by the whole file and not kept per table.
            Store::Use q(s, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE");
            const std::string name = sqliteIndexName(t->name, ix->name);
            sqlite3_bind_text(q, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (q.step())
                throw Error(errc::IndexExists, "Table '" + t->name + "' already has an index named '" + ix->name + "'.");
        }
        Store::WriteScope w(s);
        runOne(s, sqliteCreateIndex(named));
        w.commit();
    }
    s.schemaChanged();
}

Recordset Database::openRecordset(std::string_view source, RecordsetType type)
{
    return openRecordset(source, {}, type);
}

// Opens a recordset in four steps: translate the text into a plan, run the statement, work out
// which table column each field shows, and take the rows. A streaming recordset keeps the running
// statement and holds one row at a time; any other reads all its rows here.
Recordset Database::openRecordset(std::string_view source, const std::vector<Value>& params, RecordsetType type)
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    TranslatedSelect translated = s.selects.translate(source, params);
    const SelectPlan& tr = *translated.plan;
    // The layer's own tables are reported as not found, so their existence does not show.
    for (const auto& ref : tr.tables)
        if (isInternalTable(ref.table))
            throw Error(errc::TableNotFound, "The database engine cannot find the input table or query '" +
                                                 ref.table + "'. Make sure it exists and that its name is spelled correctly.");
    // The rows are read now, and the column types are checked against the
    // statement's own view below; the look for outside changes (a load of
    // the commit stamp when nobody committed) sets the mark the rows are read
    // under, so a commit made before this open never has them read again.
    s.refreshExternal();
    auto impl = std::make_unique<Recordset::Impl>();
    impl->handle = h_;
    impl->store = h_->store;
    impl->type = type;
    impl->keyed = tr.keyed;
    impl->plan = translated.plan;
    // Moving these values out leaves translated.binds intact, which is still needed to bind the
    // main statement below.
    impl->rereadBinds = std::move(translated.rereadBinds);
    // A forward-only recordset reads as it moves, keeping the statement, but
    // one whose rows must be made unique across tables is read whole first.
    impl->streaming = type == RecordsetType::ForwardOnly && !(tr.distinctRow && tr.keyed && tr.tables.size() > 1);
    // Takes over the handle's spare buffers so that their memory is used again. They must arrive
    // empty, since rows are appended to them below.
    if (h_->spare && !impl->streaming) {
        impl->rows.swap(h_->spare->rows);
        impl->cells.swap(h_->spare->cells);
        impl->texts.swap(h_->spare->texts);
    }

    // A streaming recordset never reads a row again: its statement leaves
    // the row ids out. A dynaset reads what identifies its rows besides.
    const bool plain = impl->streaming && tr.keyed;
    const std::shared_ptr<const RowIdentity> identity =
        type == RecordsetType::Dynaset && tr.keyed ? rowIdentity(s, tr) : nullptr;
    const std::size_t hiddenCount = identity ? identity->count : 0;
    // Three forms of one statement: without row ids for streaming, with additional hidden columns
    // when some table's rows need more than a rowid to identify them, and the plan's own text
    // otherwise.
    auto cursor = std::make_unique<Store::Use>(s, plain ? tr.plainSql : identity ? identity->sql : tr.sql);
    Store::Use& q = *cursor;
    for (std::size_t b = 0; b < translated.binds.size(); ++b)
        bindValue(q, static_cast<int>(b + 1), translated.binds[b]);
    // The first step prepares the statement again when the file's definitions
    // changed since it was cached, so its columns are read after it.
    bool more = q.step();
    std::size_t keyedRefs = 0;
    for (const auto& ref : tr.tables)
        keyedRefs += ref.keyed ? 1 : 0;
    const int columns = sqlite3_column_count(q);
    // Columns come as fields, then row ids, then hidden cells. Seven columns with two keyed tables
    // and one hidden cell leave four fields; the streaming form has no row ids to subtract.
    const int fieldCount =
        columns - static_cast<int>(tr.keyed && !plain ? keyedRefs : 0) - static_cast<int>(hiddenCount);

    // Fields and the table columns they show, kept with the statement.
    struct Mapping {
        std::vector<RefInfo> refs;
        std::vector<FieldInfo> fields;
        std::vector<const ColumnInfo*> typed;  // how each field's values are read
        bool distinctNames = true;             // no two names equal but for case
    };
    // A repeated open of the same statement finds the mapping ready and skips the work below.
    auto mapping = std::static_pointer_cast<const Mapping>(q.derived());
    if (!mapping) {
        auto m = std::make_shared<Mapping>();
        // The statement sees the file's current definitions; when the cached
        // ones differ, another connection changed them, and they are read again.
        auto mapFields = [&]() -> bool {
            // Cleared at the start because this may run twice: once with the cached definitions
            // and, if they prove stale, again after forgetTables().
            m->refs.clear();
            m->fields.clear();
            for (const auto& ref : tr.tables)
                m->refs.push_back(RefInfo{ref, s.table(ref.table)});
            for (int i = 0; i < fieldCount; ++i) {
                FieldInfo f;
                const char* n = sqlite3_column_name(q, i);
                f.name = n ? n : "";
                const char* ot = sqlite3_column_table_name(q, i);
                const char* oc = sqlite3_column_origin_name(q, i);
                if (ot && oc) {
                    f.column = oc;
                    int found = -1, count = 0;
                    for (std::size_t r = 0; r < m->refs.size(); ++r)
                        if (m->refs[r].info && namesEqual(m->refs[r].info->name, ot)) {
                            found = static_cast<int>(r);
                            ++count;
                        }
                    // A field belongs to a table only if exactly one table of the recordset has
                    // that name. When a table is joined to itself the field keeps its column name
                    // but no table, as it cannot be told which of the two it shows.
                    if (count == 1) {
                        const TableInfo& t = *m->refs[static_cast<std::size_t>(found)].info;
                        f.ref = found;
                        f.col = t.column(oc);
                        const char* declared = sqlite3_column_decltype(q, i);
                        // The declared type is compared between the cached definition and the
                        // running statement. A difference, or a column the cache does not know,
                        // shows that the cache is out of date.
                        if (f.col < 0 || !declared ||
                            !equalsAsciiNoCase(t.columns[static_cast<std::size_t>(f.col)].declared, declared))
                            return false;
                    }
                }
                m->fields.push_back(std::move(f));
            }
            return true;
        };
        if (!mapFields()) {
            s.forgetTables();
            mapFields();
        }
        // Names that two fields share are told apart by their table ("tblA.ID").
        std::vector<bool> shared(m->fields.size(), false);
        for (std::size_t i = 0; i < m->fields.size(); ++i)
            for (std::size_t j = i + 1; j < m->fields.size(); ++j)
                if (namesEqual(m->fields[i].name, m->fields[j].name))
                    shared[i] = shared[j] = true;
        for (std::size_t i = 0; i < m->fields.size(); ++i) {
            auto& f = m->fields[i];
            // A field that belongs to no single table, such as a computed one, keeps its name,
            // even when another field shares it.
            if (shared[i] && f.ref >= 0)
                f.name = m->refs[static_cast<std::size_t>(f.ref)].ref.handle() + "." + f.column;
        }
        for (auto& f : m->fields) {
            const ColumnInfo* typed = nullptr;
            if (f.ref >= 0) {
                const TableInfo& t = *m->refs[static_cast<std::size_t>(f.ref)].info;
                // The type is looked up before the column number may be cleared below, so a field
                // that cannot be written is still read with its proper type. The pointer leads
                // into a table description held by the mapping's refs, which must therefore live
                // as long.
                const int c = f.col >= 0 ? f.col : t.column(f.column);
                if (c >= 0)
                    typed = &t.columns[static_cast<std::size_t>(c)];
                // Fields of a table without its row id cannot be written.
                if (!m->refs[static_cast<std::size_t>(f.ref)].ref.keyed)
                    f.col = -1;
            }
            m->typed.push_back(typed);
        }
        // Checked after the renaming, since two fields may still share a name. The loops end at
        // the first equal pair.
        for (std::size_t i = 0; i < m->fields.size() && m->distinctNames; ++i)
            for (std::size_t j = i + 1; j < m->fields.size() && m->distinctNames; ++j)
                m->distinctNames = !namesEqual(m->fields[i].name, m->fields[j].name);
        q.keepDerived(m);
        mapping = std::move(m);
    }
    impl->refs = mapping->refs;
    impl->fields = mapping->fields;
    impl->fieldCount = impl->fields.size();
    impl->distinctNames = mapping->distinctNames;
    const std::vector<const ColumnInfo*>& typed = mapping->typed;

    if (impl->streaming) {
        impl->typed = typed;
        if (more) {
            // The first step has already been made, so its row is taken at once and counted. The
            // cursor has to be in place inside impl before takeCursorRow() reads from it. An empty
            // result keeps no statement.
            cursor->holdAcrossCalls();
            impl->cursor = std::move(cursor);
            impl->streamed = 1;
            impl->takeCursorRow();
        }
        impl->keyed = false;
        impl->pos = 0;
        // The handle stores a plain pointer; HandleState::close() uses this list to close
        // recordsets that are still alive.
        h_->recordsets.push_back(impl.get());
        return Recordset(std::move(impl));
    }

    impl->identity = identity;
    // Both marks are taken once for the whole read and put on each row, as the state the rows were
    // read under.
    const std::uint64_t gen = s.generation();
    const std::uint64_t ext = s.externalGeneration();
    // Room for as many rows as the statement gave last time, so a repeated
    // read of a large table moves none of them.
    if (const std::size_t hint = q.lastRows(); hint > 0) {
        // An eighth is added for growth: a hint of 800 reserves room for 900 rows.
        impl->rows.reserve(hint + hint / 8);
        impl->cells.reserve((hint + hint / 8) * static_cast<std::size_t>(fieldCount));
        impl->hidden.reserve((hint + hint / 8) * hiddenCount);
    }
    // The first step was made before the columns were counted, so the loop handles the current row
    // first and steps afterwards.
    for (; more; more = q.step()) {
        Row& row = impl->rows.emplace_back();
        for (int i = 0; i < fieldCount; ++i)
            impl->readCell(q, i, typed[static_cast<std::size_t>(i)], impl->cells.emplace_back());
        // The first table's id is stored in the row itself, those of further tables one after
        // another in moreIds. With three tables and ids 5, none and 9, row.id is 5 and moreIds
        // receives NoRow and 9. A table without row ids still takes its place, so a table's
        // position finds its id.
        if (tr.keyed) {
            int c = fieldCount;
            std::size_t r = 0;
            for (const auto& ref : tr.tables) {
                std::int64_t id = NoRow;
                if (ref.keyed) {
                    sqlite3_value* v = sqlite3_column_value(q, c++);
                    // The id is Null when an outer join found no partner in this table; NoRow then
                    // stays as its id.
                    if (sqlite3_value_type(v) != SQLITE_NULL)
                        id = sqlite3_value_int64(v);
                }
                if (r++ == 0) {
                    row.id = id;
                    continue;
                }
                // r has already been raised, so 2 means the second table: this is where the row's
                // entries in moreIds begin.
                if (r == 2)
                    row.moreIds = static_cast<std::uint32_t>(impl->moreIds.size());
                impl->moreIds.push_back(id);
            }
            // c now stands behind the last row id, on the first hidden column.
            if (hiddenCount > 0)
                readIdentity(*impl, q, c);
        }
        row.gen = gen;
        row.ext = ext;
    }
    // Counts the rows as read, before duplicates are dropped, because that is the number a
    // repeated read needs room for.
    q.noteRows(impl->rows.size());
    if (tr.distinctRow && tr.keyed && impl->refs.size() > 1) {
        // One row per combination of rows of the tables whose fields are
        // shown; a table without row ids counts by its values.
        std::vector<bool> shown(impl->refs.size(), false);
        for (const auto& f : impl->fields)
            if (f.ref >= 0)
                shown[static_cast<std::size_t>(f.ref)] = true;
        // The key consists of the row ids of the shown tables and the values of fields that have
        // no such id behind them. A customer with id 5 joined to three orders, with only customer
        // fields shown, gives the key "5" three times and keeps the first row. The remaining rows
        // stay in order.
        std::set<std::vector<std::string>> seen;
        std::vector<Row> unique;
        std::vector<Cell> cells, hidden;
        for (auto& row : impl->rows) {
            std::vector<std::string> key;
            for (std::size_t r = 0; r < shown.size(); ++r)
                if (shown[r] && impl->refs[r].ref.keyed)
                    key.push_back(std::to_string(impl->rowId(row, r)));
            for (std::size_t i = 0; i < impl->fields.size(); ++i) {
                const auto& f = impl->fields[i];
                if (f.ref < 0 || !impl->refs[static_cast<std::size_t>(f.ref)].ref.keyed)
                    key.push_back(debugText(impl->valueOf(impl->cellsOf(row)[i])));
            }
            if (seen.insert(std::move(key)).second) {
                const Cell* first = impl->cellsOf(row);
                // Cells are found by row number, so they have to be packed again together with the
                // rows; the hidden cells below likewise.
                cells.insert(cells.end(), first, first + impl->fieldCount);
                if (identity) {
                    const Cell* firstHidden = impl->hidden.data() + (&row - impl->rows.data()) * hiddenCount;
                    hidden.insert(hidden.end(), firstHidden, firstHidden + hiddenCount);
                }
                // The copied row keeps its start position in moreIds, which stays correct because
                // that list is not packed.
                unique.push_back(row);
            }
        }
        impl->rows = std::move(unique);
        impl->cells = std::move(cells);
        impl->hidden = std::move(hidden);
    }
    bool anyTable = false;
    for (const auto& r : impl->refs)
        anyTable = anyTable || r.info;
    // Writing needs a dynaset with row ids and at least one known table, on a handle and a
    // connection that both allow it.
    impl->updatable = type == RecordsetType::Dynaset && tr.keyed && anyTable && !h_->readOnly &&
                      !s.readOnlyConnection();
    if (type == RecordsetType::Dynaset && tr.keyed)
        s.dynasetOpened();
    else
        impl->keyed = false;  // never read again
    impl->pos = 0;
    h_->recordsets.push_back(impl.get());
    return Recordset(std::move(impl));
}

std::vector<std::string> Database::tableNames() const
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    s.refreshExternal();
    return s.tableNames();
}

std::optional<TableDef> Database::tableDef(std::string_view table) const
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    s.refreshExternal();
    const TableInfoPtr t = s.table(table);
    if (!t)
        return std::nullopt;
    return toTableDef(*t);
}

std::vector<TableDef> Database::tableDefs() const
{
    std::vector<TableDef> out;
    for (const auto& n : tableNames())
        if (auto d = tableDef(n))
            out.push_back(std::move(*d));
    return out;
}

std::vector<Relation> Database::relations() const
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    s.refreshExternal();
    std::vector<Relation> out;
    for (const auto& n : s.tableNames())
        if (const TableInfoPtr t = s.table(n))
            for (auto& r : relationsOf(*t))
                out.push_back(std::move(r));
    return out;
}

// SQLite cannot remove a foreign key from an existing table. The table is therefore rebuilt from
// its model without the relationship: create under a temporary name, copy the rows, drop the old
// table, rename, and create the indexes again.
void Database::deleteRelation(std::string_view relation)
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    if (h_->readOnly || s.readOnlyConnection())
        readOnlyError();
    s.refreshExternal();
    TableInfoPtr table;
    std::optional<CreateTable> model;
    // Relationships without a name carry an empty one, so an empty argument would match the first
    // of them; it is treated as not found.
    if (!relation.empty())
        for (const auto& n : s.tableNames()) {
            table = s.table(n);
            if (!table)
                continue;
            CreateTable d = modelOf(s, *table);
            const auto it = std::find_if(d.foreignKeys.begin(), d.foreignKeys.end(),
                                         [&](const ForeignKeySpec& f) { return namesEqual(f.name, relation); });
            if (it != d.foreignKeys.end()) {
                d.foreignKeys.erase(it);
                // Leaving the loop here keeps `table` on the table that declares the relationship,
                // as the steps below need it.
                model = std::move(d);
                break;
            }
        }
    if (!model)
        throw Error(errc::ItemNotFound, "Item not found in this collection.");

    // The table is written anew from the model, under a name of its own
    // until the old table is gone; no part of the stored text is run.
    std::string temp = "orv_rebuild";
    // Tries orv_rebuild, then orv_rebuild2, orv_rebuild3 and so on. The query does not restrict
    // the type, since tables, indexes and views share one set of names.
    for (int n = 2;; ++n) {
        Store::Use q(s, "SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
        sqlite3_bind_text(q, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
        if (!q.step())
            break;
        temp = "orv_rebuild" + std::to_string(n);
    }
    model->table = temp;
    // The same list serves both the INSERT and the SELECT, so values are paired by column name and
    // not by position.
    std::string columns = "rowid";
    for (const auto& c : table->columns)
        columns += ", " + quoteIdent(c.name);

    // The rows keep their row ids, so positions and row locks stay theirs;
    // the engine's numbering is kept by table name and goes on as it was.
    try {
        Store::WriteScope w(s);
        // The table's indexes go with it and come back as they were.
        const std::vector<std::string> indexes = indexTexts(s, *table);
        runOne(s, sqliteCreateTable(*model));
        runOne(s, "INSERT INTO " + quoteIdent(temp) + " (" + columns + ") SELECT " + columns + " FROM " +
                      quoteIdent(table->name) + " ORDER BY rowid");
        runOne(s, "DROP TABLE " + quoteIdent(table->name));
        runOne(s, "ALTER TABLE " + quoteIdent(temp) + " RENAME TO " + quoteIdent(table->name));
        for (const std::string& index : indexes)
            runOne(s, index);
        w.commit();
    } catch (...) {
        // Called on failure as well, so that descriptions read during the attempt are not kept.
        s.schemaChanged();
        throw;
    }
    s.schemaChanged();
}

void Database::beginTrans()
{
    if (!isOpen())
        notOpen(h_);
    HandleCall call(*h_->store, *h_);
    detail::Store& store = *h_->store;
    // A batch held open between outside calls gives way: it is committed
    // before anyone else's transaction begins.
    if (store.givingWay != nullptr && !store.givingWayBegins && store.depth() == 1)
        store.givingWay->finish();
    store.begin();
}

void Database::setGivingWay(BatchedTransaction* batch)
{
    // Does nothing on a closed handle instead of throwing, as the destructor of BatchedTransaction
    // calls it.
    if (!isOpen())
        return;
    HandleCall call(*h_->store, *h_);
    if (batch != nullptr || h_->store->givingWay != nullptr)
        h_->store->givingWay = batch;
}

void Database::commitTrans()
{
    if (!isOpen())
        notOpen(h_);
    HandleCall call(*h_->store, *h_);
    h_->store->commit();
}

void Database::rollback()
{
    if (!isOpen())
        notOpen(h_);
    HandleCall call(*h_->store, *h_);
    h_->store->rollback();
}

bool Database::inTransaction() const
{
    if (!isOpen())
        notOpen(h_);
    HandleCall call(*h_->store, *h_);
    // Any open level counts, whether it was begun through this handle or through another on the
    // same store.
    return h_->store->depth() > 0;
}

std::vector<std::string> Database::integrityProblems() const
{
    if (!isOpen())
        notOpen(h_);
    HandleCall call(*h_->store, *h_);
    return h_->store->integrityProblems();
}

// Returns the counter's value before the step and stores the stepped one. With 41 stored and a
// step of 1 it returns 41 and writes 42; with no row and a first value of 1 it returns 1 and
// inserts 2.
std::int32_t Database::stepCounter(std::string_view parameter, const CounterStep& how)
{
    if (!isOpen())
        notOpen(h_);
    Store& s = *h_->store;
    HandleCall call(s, *h_);
    if (h_->readOnly || s.readOnlyConnection())
        readOnlyError();
    const TableInfoPtr t = s.table("tblParams");
    if (!t)
        throw Error(errc::TableNotFound, "The database engine cannot find the input table or query 'tblParams'. "
                                         "Make sure it exists and that its name is spelled correctly.");
    const int pCol = t->column("Parameter"), iCol = t->column("IntVal"), sCol = t->column("StrVal");
    // The StrVal column is required only if the caller supplies a text for a new row.
    if (pCol < 0 || iCol < 0 || (how.newRowStrVal && sCol < 0))
        throw Error(errc::MissingColumn, "Too few parameters. Expected 1.");
    const std::string tn = quoteIdent(t->name);
    const std::string pc = quoteIdent(t->columns[static_cast<std::size_t>(pCol)].name);
    const std::string ic = quoteIdent(t->columns[static_cast<std::size_t>(iCol)].name);
    const Value name = toColumnValue(Value(parameter), t->columns[static_cast<std::size_t>(pCol)]);
    const int token = 0;  // the holder of the row lock while the step runs

    s.begin();  // a write transaction of its own, or a savepoint in the caller's
    try {
        std::int64_t rowid = NoRow;
        Value current;
        {
            // Should the name occur more than once, the row with the lowest rowid is the counter.
            Store::Use q(s, "SELECT rowid, " + ic + " FROM " + tn + " WHERE " + pc + " = ?1 ORDER BY rowid LIMIT 1");
            bindValue(q, 1, name);
            if (q.step()) {
                rowid = sqlite3_column_int64(q, 0);
                current = readValue(q, 1, &t->columns[static_cast<std::size_t>(iCol)]);
            }
        }
        std::int32_t result = 0;
        if (rowid != NoRow) {
            s.lockRow(*t, rowid, &token);
            result = current.toInt();
            // Added in 64 bits, so the sum itself cannot overflow; toColumnValue() then converts
            // it for the column.
            const Value stored = toColumnValue(Value(static_cast<long long>(result) + how.step),
                                               t->columns[static_cast<std::size_t>(iCol)]);
            {
                Store::Use u(s, "UPDATE " + tn + " SET " + ic + " = ?1 WHERE rowid = ?2");
                bindValue(u, 1, stored);
                sqlite3_bind_int64(u, 2, rowid);
                u.step();
            }
            s.noteRowWrite(RowKey{t->id, rowid}, false);
            s.unlockRow(*t, rowid, &token);  // held to the commit
        } else {
            result = how.firstValue;
            const Value stored = toColumnValue(Value(static_cast<long long>(result) + how.step),
                                               t->columns[static_cast<std::size_t>(iCol)]);
            // The third column and its placeholder are added together, under the same condition as
            // the bind below, so their numbers agree.
            std::string sql = "INSERT INTO " + tn + " (" + pc + ", " + ic;
            if (how.newRowStrVal)
                sql += ", " + quoteIdent(t->columns[static_cast<std::size_t>(sCol)].name) + ") VALUES (?1, ?2, ?3)";
            else
                sql += ") VALUES (?1, ?2)";
            Store::Use u(s, sql);
            bindValue(u, 1, name);
            bindValue(u, 2, stored);
            if (how.newRowStrVal)
                bindValue(u, 3, toColumnValue(Value(*how.newRowStrVal), t->columns[static_cast<std::size_t>(sCol)]));
            u.step();
            s.noteInsert();
        }
        s.commit();
        return result;
    } catch (...) {
        // A failure of the rollback is swallowed, so the caller receives the error that caused it
        // and not the later one.
        try {
            s.rollback();
        } catch (...) {
        }
        throw;
    }
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db)
{
    db_.beginTrans();
}

// Leaving the scope without commit() undoes the work. Exceptions stop here, because a destructor
// that throws while another error is under way would end the program.
Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    db_.commitTrans();
    // Set only after the commit succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

// ---------------------------------------------------------------- BatchedTransaction

BatchedTransaction::BatchedTransaction(Database& db, int stepsPerBatch)
    : db_(db), stepsPerBatch_(std::max(1, stepsPerBatch))
{
    // The first batch is open as soon as the object exists. The step count was raised to at least
    // 1, so a zero or negative argument commits after each step.
    beginBatch();
}

BatchedTransaction::~BatchedTransaction()
{
    // Taken off the store first, so that the store does not keep a pointer to an object that is
    // going away.
    if (givesWay_)
        db_.setGivingWay(nullptr);
    if (open_ && !done_) {
        try {
            db_.rollback();
        } catch (...) {
        }
    }
}

void BatchedTransaction::beginBatch()
{
    if (givesWay_ && db_.isOpen()) {
        detail::Store& store = *db_.h_->store;
        std::lock_guard<std::recursive_mutex> g(store.mutex);
        // Tells beginTrans() that this transaction is the batch's own, so it does not ask the
        // batch to finish. The store's mutex is held for as long as the flag is set; being
        // recursive, it can be taken again by the calls inside. The flag is reset on the error
        // path as well.
        store.givingWayBegins = true;
        try {
            db_.beginTrans();
        } catch (...) {
            store.givingWayBegins = false;
            throw;
        }
        store.givingWayBegins = false;
    } else {
        db_.beginTrans();
    }
    // Reached only if beginning succeeded; otherwise the batch counts as closed and there is
    // nothing to roll back.
    open_ = true;
}

void finishBatchesThatGiveWay()
{
    for (detail::Store* store : detail::storesHoldingWriter()) {
        std::lock_guard<std::recursive_mutex> g(store->mutex);
        // At depth 0 nothing is open, and deeper than 1 a commit would end only the innermost
        // level, so both are passed over.
        if (store->givingWay == nullptr || store->depth() != 1)
            continue;
        try {
            store->givingWay->finish();
        } catch (...) {
            // The batch stays open; its holder meets the failure on its next step.
        }
    }
}

void BatchedTransaction::giveWay()
{
    givesWay_ = true;
    db_.setGivingWay(this);
}

// With three steps per batch the third call commits and starts the next batch. After the batch has
// given way it is not open, and calls neither count nor begin anything until resume() is called.
void BatchedTransaction::step()
{
    if (done_ || !open_ || ++steps_ < stepsPerBatch_)
        return;
    finish();
    resume();
}

void BatchedTransaction::resume()
{
    // Has an effect only after finish(), whether this object or another transaction caused it, and
    // never after commit().
    if (open_ || done_)
        return;
    beginBatch();
}

void BatchedTransaction::finish()
{
    if (!open_ || done_)
        return;
    // Commits before the state changes: if this throws, the batch still counts as open and the
    // destructor rolls it back.
    db_.commitTrans();
    open_ = false;
    steps_ = 0;
}

void BatchedTransaction::commit()
{
    // May find nothing to do, if the batch has already given way. Setting done_ afterwards turns
    // later calls of step() and resume() into no-ops.
    finish();
    done_ = true;
    if (givesWay_)
        db_.setGivingWay(nullptr);
}

}  // namespace orv::dao
