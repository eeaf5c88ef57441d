// Hostile input: texts and files made to break the layer. Each is refused
// with the layer's own error, never runs what it carries, never crashes.

#include <limits>

#include <sqlite3.h>

#include "platform/dao/sqllex.h"
#include "platform/dao/tests/fixture.h"

namespace orv::dao::testing {
namespace {

// Builds the oversized texts of the tests below. The count must not be negative, as the cast to an
// unsigned size would turn it into an enormous reservation.
std::string repeat(std::string_view piece, int times)
{
    std::string s;
    // The full length is known beforehand, so the text is built without regrowing: repeat("NOT ",
    // 100000) reserves 400,000 bytes once.
    s.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Runs statements on the file through SQLite itself, as a crafted file
// would have been made: the layer's handles must be closed.
void rawExec(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* raw = nullptr;
    // A failed ASSERT returns from this helper alone, and needs it to return void. The calling
    // test is marked failed but runs on to its next line.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    char* msg = nullptr;
    // sqlite3_exec runs the statements of the text in turn and stops at the first that fails. The
    // message it may then set is allocated by SQLite, hence sqlite3_free, which accepts null when
    // there was no error.
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
    sqlite3_free(msg);
    sqlite3_close(raw);
}

// Turns a text into an SQL string literal by doubling each single quote inside it: it's becomes
// 'it''s'. Without the doubling, the first quote in the text would end the literal early.
std::string sqlText(std::string_view text)
{
    std::string s = "'";
    for (char c : text) {
        if (c == '\'')
            s += '\'';
        s += c;
    }
    return s + "'";
}

// Gives each test a database with one row in tblA (1, "one") and one in tblParams ("ChoiceNumber",
// 7). The expected counts and matches below rest on these rows, so a change here shifts them.
class HostileTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = createDb();
        createTables(db, {"tblParams"});
        db.execute("CREATE TABLE tblA ( [ID] INTEGER, [Name] TEXT (50), CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]) )");
        Recordset rs = db.openRecordset("tblA");
        rs.addNew();
        rs.setField("ID", 1);
        rs.setField("Name", "one");
        rs.update();
        // This row is a marker: the crafted definition in the last test carries a DELETE on this
        // table, and params() would show the row missing if it had run.
        Recordset p = db.openRecordset("tblParams");
        p.addNew();
        p.setField("Parameter", "ChoiceNumber");
        p.setField("IntVal", 7);
        p.update();
    }
    std::filesystem::path file() const { return dir.path() / "cat.mdb"; }
    // The password record is still there: a wrong password is refused.
    int wrongPasswordError()
    {
        // Gives the number of the error raised, or 0 if the open went through. It opens the file
        // afresh, and the tests close their own handle first.
        return errorOf([&] { Database::open(path(), false, false, ";pwd=not the password"); });
    }
    // Reads the table as "Parameter=IntVal" texts, so the seeded row gives "ChoiceNumber=7". The
    // ORDER BY makes two readings comparable with a plain ==. It works through db, which must be
    // open.
    std::vector<std::string> params()
    {
        std::vector<std::string> out;
        for (Recordset rs = db.openRecordset("SELECT Parameter, IntVal FROM tblParams ORDER BY Parameter");
             !rs.eof(); rs.moveNext())
            out.push_back(rs.field("Parameter").toText() + "=" + rs.field("IntVal").toText());
        return out;
    }

    // Held by the fixture so that a test can close it, change the file with rawExec and assign a
    // fresh handle.
    Database db;
};

// Each row goes to the entry point its kind selects, and the error wanted depends on that entry:
// the same 1e999 is a query error in a SELECT and an expression error in a findFirst criterion.
TEST_F(HostileTest, ParsersGiveTheirSyntaxErrorForWhatTheyCannotRead)
{
    enum Kind { Select, Criteria, Ddl };
    struct Row {
        const char* what;
        Kind kind;
        // A std::string, not a char pointer, because some rows hold a NUL and would be cut there.
        // Those rows pass their length by hand: "tbl\0A" is 5 characters, so a changed text needs
        // its count changed too.
        std::string text;
        int want;
    };
    const std::string deepFrom = "SELECT * FROM " + repeat("(", 10000) + "tblA" + repeat(")", 10000);
    // The number rows lie outside what a double can hold (about 1.8e308 at the top, about 4.9e-324
    // at the bottom). TOP 1e5 is refused for its spelling, although its value is the whole number
    // 100,000.
    const Row rows[] = {
        {"number above the double range", Select, "SELECT * FROM tblA WHERE ID < 1e999", errc::SyntaxErrorInQuery},
        {"number below the double range", Select, "SELECT * FROM tblA WHERE ID > 1e-400", errc::SyntaxErrorInQuery},
        {"four hundred digits", Select, "SELECT * FROM tblA WHERE ID < " + std::string(400, '9'),
         errc::SyntaxErrorInQuery},
        {"number out of range as a sort position", Select, "SELECT * FROM tblA ORDER BY 1e999",
         errc::SyntaxErrorInQuery},
        {"TOP that is no whole number", Select, "SELECT TOP 1e5 * FROM tblA", errc::SyntaxErrorInQuery},
        {"10,000 nested brackets", Select, "SELECT * FROM tblA WHERE " + repeat("(", 10000) + "ID = 1" +
                                                repeat(")", 10000), errc::SyntaxErrorInQuery},
        {"10,000 unclosed brackets", Select, "SELECT * FROM tblA WHERE " + repeat("(", 10000),
         errc::SyntaxErrorInQuery},
        {"100,000 NOTs", Select, "SELECT * FROM tblA WHERE " + repeat("NOT ", 100000) + "ID = 1",
         errc::SyntaxErrorInQuery},
        {"100,000 ANDs", Select, "SELECT * FROM tblA WHERE ID = 1" + repeat(" AND ID = 1", 100000),
         errc::SyntaxErrorInQuery},
        {"10,000 nested joins in FROM", Select, deepFrom, errc::SyntaxErrorInQuery},
        {"10,000 nested sub-selects", Select, "SELECT * FROM tblA WHERE ID IN " +
                                                   repeat("(SELECT ID FROM tblA WHERE ID IN ", 10000) + "(1)" +
                                                   repeat(")", 10000), errc::SyntaxErrorInQuery},
        {"NUL in a bracketed name", Select, std::string("SELECT * FROM [tbl\0A]", 21), errc::SyntaxErrorInQuery},
        {"NUL in a table name", Select, std::string("tbl\0A", 5), errc::TableNotFound},
        {"criteria: number above the range", Criteria, "ID < 1e999", errc::SyntaxErrorInExpression},
        {"criteria: number below the range", Criteria, "ID > 1e-400", errc::SyntaxErrorInExpression},
        {"criteria: 10,000 nested brackets", Criteria, repeat("(", 10000) + "ID = 1" + repeat(")", 10000),
         errc::SyntaxErrorInExpression},
        {"criteria: 100,000 NOTs", Criteria, repeat("NOT ", 100000) + "ID = 1", errc::SyntaxErrorInExpression},
        {"criteria: 100,000 minus signs", Criteria, "ID = " + repeat("- ", 100000) + "1",
         errc::SyntaxErrorInExpression},
        {"criteria: 100,000 ANDs", Criteria, "ID = 1" + repeat(" AND ID = 1", 100000),
         errc::SyntaxErrorInExpression},
        {"criteria: 100,000 additions", Criteria, "ID = 0" + repeat(" + 1", 100000), errc::SyntaxErrorInExpression},
        {"DDL: NUL in a column name", Ddl, std::string("CREATE TABLE tblZ ([a\0b] INTEGER)", 33),
         errc::InvalidSqlStatement},
        {"DDL: width beyond every range", Ddl, "CREATE TABLE tblZ ([a] TEXT (" + std::string(400, '9') + "))",
         errc::SyntaxErrorInFieldDefinition},
        {"DDL: a second statement", Ddl, "CREATE TABLE tblZ ([a] INTEGER); DROP TABLE tblA",
         errc::SyntaxErrorInCreateTable},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        switch (r.kind) {
        case Select: EXPECT_EQ(errorOf([&] { db.openRecordset(r.text); }), r.want); break;
        case Criteria: {
            // Opened outside errorOf, so an error from opening the table cannot pass for the one
            // wanted from findFirst.
            Recordset rs = db.openRecordset("tblA");
            EXPECT_EQ(errorOf([&] { rs.findFirst(r.text); }), r.want);
            break;
        }
        case Ddl: EXPECT_EQ(errorOf([&] { db.execute(r.text); }), r.want); break;
        }
    }
    // Shows that the refusals left no trace: no row created tblZ, and the DROP TABLE after the
    // semicolon did not run. The names are expected in name order, as tblParams was created before
    // tblA.
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"tblA", "tblParams"}));
}

// The counterpart of the refusals above: large but permitted texts must still give the right
// answer, so a limit set too low fails here.
TEST_F(HostileTest, TextsAtTheLimitsStillWork)
{
    // SQLite's own parser takes fewer levels than the layer allows.
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE " + repeat("(", 20) + "ID = 1" + repeat(")", 20)).recordCount(),
              1);
    // Exactly the deepest nesting the layer accepts. It goes to findFirst further down and not
    // into a SELECT, where SQLite's lower limit would apply.
    const std::string nested = repeat("(", detail::MaxNesting) + "ID = 1" + repeat(")", detail::MaxNesting);
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE ID < 1e308 AND ID > -1e308 AND ID > 1e-300").recordCount(),
              1);
    // Covers a fractional literal equal to a whole-number field, and a sort position within range,
    // where the test above has ORDER BY 1e999.
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE ID = 1.0 ORDER BY 1").recordCount(), 1);
    Recordset rs = db.openRecordset("tblA");
    EXPECT_TRUE(rs.findFirst(nested));
    // The count of NOTs is even, so they cancel out and the row with ID 1 matches. An odd count
    // would turn the expected result round.
    EXPECT_TRUE(rs.findFirst("ID < 1e308 AND " + repeat("NOT ", 98) + "ID = 1"));
    // 901 comparisons in one flat chain are accepted, where the test above has 100,001 refused.
    EXPECT_TRUE(rs.findFirst("ID = 1" + repeat(" AND ID = 1", 900)));
}

// Patterns made to be slow: 200,000 unclosed '[' and a run of stars are
// read once, in time linear in their length, for every row they meet.
TEST_F(HostileTest, LikePatternsOfManyBracketsAndStars)
{
    const std::string brackets(200000, '[');
    // 20,001 characters that ask for ten thousand a's in order and a b at the end. The one Name in
    // the table, "one", has no a, so the answer is no match.
    const std::string stars = repeat("*a", 10000) + "b";
    Recordset rs = db.openRecordset("tblA");
    EXPECT_FALSE(rs.findFirst("Name LIKE ?", {Value(brackets)}));
    EXPECT_FALSE(rs.findFirst("Name LIKE ?", {Value(stars)}));
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE Name LIKE ?", {Value(brackets)}).recordCount(), 0);
    // Neither side may match. In '[o]n[e' the class [o] takes the o and n takes the n, but the
    // last bracket is never closed, so it must not count as a class holding e.
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE Name LIKE ? OR Name LIKE '[o]n[e'", {Value(stars)})
                  .recordCount(),
              0);
    // Well-formed classes still work on "one": o lies outside a to c, n matches itself, e lies in
    // the one-letter range e to e, and the star takes the empty rest.
    EXPECT_TRUE(rs.findFirst("Name LIKE '[!a-c]n[e-e]*'"));
}

// The smallest 64-bit whole number negated is beyond every 64-bit whole
// number: it goes on as a double instead.
TEST_F(HostileTest, NegatingTheSmallestWholeNumber)
{
    // This is -9223372036854775808, while the largest 64-bit whole number is 9223372036854775807,
    // one short of its negation.
    const Value smallest(std::numeric_limits<long long>::min());
    Recordset rs = db.openRecordset("tblA");
    // The criteria use no field, so a match means the expression itself was true. Negated as a
    // double the value is about 9.223E18, above 9.2E18; wrapped round as a whole number it would
    // stay negative and fail.
    EXPECT_TRUE(rs.findFirst("-? > 9.2E18", {smallest}));
    // The inner minus gives the positive double and the outer one brings it back below zero.
    EXPECT_TRUE(rs.findFirst("-(-?) < 0", {smallest}));
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblA WHERE -? > 0", {smallest}).recordCount(), 1);
}

// The layer's own tables (the password record, the engine's numbering) and
// SQLite's are no tables of the database, wherever a statement names them.
TEST_F(HostileTest, OwnTablesAreRefusedInEveryPosition)
{
    struct Row {
        const char* what;
        std::string source;
    };
    // The error wanted is the one an unknown table gives. The second row shows that the name is
    // recognised whatever its case, and with brackets, a leading blank and a closing semicolon
    // around it.
    const Row selects[] = {
        {"table name", "orv_meta"},
        {"table name in brackets, other case", " [ORV_Meta];"},
        {"FROM", "SELECT * FROM orv_meta"},
        {"FROM with an alias", "SELECT m.value FROM orv_meta AS m"},
        {"second table of FROM", "SELECT * FROM tblA, orv_meta"},
        {"JOIN", "SELECT * FROM tblA INNER JOIN [orv_meta] ON tblA.Name = orv_meta.name"},
        {"JOIN in brackets", "SELECT * FROM (tblA LEFT JOIN orv_meta ON tblA.Name = orv_meta.name)"},
        {"sub-select in FROM", "SELECT * FROM (SELECT value FROM orv_meta) AS m"},
        {"IN (SELECT ...)", "SELECT * FROM tblA WHERE Name IN (SELECT value FROM orv_meta)"},
        {"EXISTS", "SELECT * FROM tblA WHERE EXISTS (SELECT * FROM orv_meta WHERE name = 'pwd.hash')"},
        {"sub-select as a field", "SELECT (SELECT value FROM orv_meta WHERE name = 'pwd.hash') AS h FROM tblA"},
        {"qualified by the schema", "SELECT * FROM tblA WHERE Name IN (SELECT value FROM main.orv_meta)"},
        {"UNION", "SELECT Name FROM tblA UNION SELECT value FROM orv_meta"},
        {"the numbering table", "SELECT * FROM tblA WHERE ID IN (SELECT next FROM orv_counters)"},
        {"SQLite's catalogue", "SELECT * FROM tblA WHERE Name IN (SELECT sql FROM sqlite_master)"},
        {"a pragma function", "SELECT * FROM tblA WHERE Name IN (SELECT name FROM pragma_table_info('orv_meta'))"},
        {"a pragma table", "SELECT * FROM tblA WHERE Name IN (SELECT name FROM [pragma_database_list])"},
    };
    for (const Row& r : selects) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(errorOf([&] { db.openRecordset(r.source); }), errc::TableNotFound);
        // Repeated as a snapshot, so that the refusal does not hang on the recordset type.
        EXPECT_EQ(errorOf([&] { db.openRecordset(r.source, RecordsetType::Snapshot); }), errc::TableNotFound);
    }
    // CREATE answers with a syntax error, since the name may not be used at all, while statements
    // on an existing table answer as if there were none. SQLITE_x names no existing table: its
    // prefix is enough to refuse it.
    const struct {
        const char* what;
        const char* sql;
        int want;
    } ddl[] = {
        {"CREATE", "CREATE TABLE orv_meta ( [name] TEXT (50) )", errc::SyntaxErrorInCreateTable},
        {"CREATE, SQLite's prefix", "CREATE TABLE [SQLITE_x] ( [a] INTEGER )", errc::SyntaxErrorInCreateTable},
        {"CREATE, a relationship to it", "CREATE TABLE tblZ ( [a] TEXT (50), CONSTRAINT ZtoMeta FOREIGN KEY ([a]) "
                                          "REFERENCES orv_meta ([name]) )", errc::TableNotFound},
        {"DROP", "DROP TABLE orv_meta", errc::TableNotFound},
        {"DROP, SQLite's catalogue", "DROP TABLE sqlite_master", errc::TableNotFound},
        {"ADD COLUMN", "ALTER TABLE orv_meta ADD COLUMN [x] INTEGER", errc::TableNotFound},
        {"DROP COLUMN", "ALTER TABLE [orv_counters] DROP COLUMN [next]", errc::TableNotFound},
    };
    for (const auto& r : ddl) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(errorOf([&] { db.execute(r.sql); }), r.want);
    }
    // Looking up a definition gives an empty result and raises nothing. deleteRelation takes the
    // name of a relationship, so a table's name is simply an item not found.
    for (const char* name : {"orv_meta", "orv_counters", "sqlite_master"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(db.tableDef(name));
        EXPECT_EQ(errorOf([&] { db.deleteRelation(name); }), errc::ItemNotFound);
    }
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"tblA", "tblParams"}));
    db.close();
    // The password record must have outlived the DROP TABLE and ALTER TABLE rows above.
    EXPECT_EQ(wrongPasswordError(), errc::WrongPassword);
}

// A password record the layer did not write is refused before any hashing:
// a crafted count of rounds would otherwise hold the open for as long as the
// file asks. The rows that fail fast come first.
TEST_F(HostileTest, PasswordRecordsOtherThanOurOwnAreRefusedAtOnce)
{
    db.close();
    struct Row {
        const char* what;
        std::string update;  // run on orv_meta
    };
    // The accepted count is the number 20000. 4294987296 is 2^32 + 20000, which would pass as
    // 20000 if cut to 32 bits. The text '20000' has the right digits but the wrong type, and the
    // salt row doubles the salt's length.
    const Row rows[] = {
        {"one round fewer", "UPDATE orv_meta SET value = 19999 WHERE name = 'pwd.iterations'"},
        {"the count as text", "UPDATE orv_meta SET value = '20000' WHERE name = 'pwd.iterations'"},
        {"the count plus 2^32", "UPDATE orv_meta SET value = 4294987296 WHERE name = 'pwd.iterations'"},
        {"a longer salt", "UPDATE orv_meta SET value = value || value WHERE name = 'pwd.salt'"},
        {"no count", "DELETE FROM orv_meta WHERE name = 'pwd.iterations'"},
        {"two billion rounds", "UPDATE orv_meta SET value = 2000000000 WHERE name = 'pwd.iterations'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Saves the record in a table named keep and then changes it. The savepoint makes the two
        // one transaction, so the file is not left changed without its copy.
        rawExec(file(), "SAVEPOINT crafted; CREATE TABLE keep AS SELECT * FROM orv_meta; " + r.update +
                            "; RELEASE crafted");
        // An ASSERT, so that a row wrongly accepted ends the test before the loop reaches two
        // billion rounds. The handle openDb returns is a temporary, gone before the next rawExec.
        ASSERT_EQ(errorOf([&] { openDb(); }), errc::NotADatabase);
        // Puts the record back from the copy. Dropping keep matters too, as the next row creates
        // it again.
        rawExec(file(), "DELETE FROM orv_meta; INSERT INTO orv_meta SELECT * FROM keep; DROP TABLE keep");
        // Opening normally here shows the record is whole again, so the next refusal comes from
        // the next row's change alone.
        ASSERT_EQ(errorOf([&] { openDb(); }), 0);
    }
    EXPECT_EQ(wrongPasswordError(), errc::WrongPassword);
}

// A stored table definition crafted with a comment: deleting a relationship
// rebuilds the table from its columns and key, never from the stored text,
// so what the comment holds is never run. A relationship that only a comment
// names is none.
TEST_F(HostileTest, StoredDefinitionsAreNeverRunAgain)
{
    // The table has one of each thing the rebuild must carry over: a numbered key, a unique
    // constraint, a sized text, a short and a relationship.
    db.execute("CREATE TABLE tblB ( [ID] AUTOINCREMENT, [AID] INTEGER, [Name] TEXT (20), [Flags] SHORT, "
               "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]), CONSTRAINT NameOnce UNIQUE ([Name]), "
               "CONSTRAINT BtoA FOREIGN KEY ([AID]) REFERENCES tblA ([ID]) )");
    {
        // ID is left to the numbering, which gives 1, 2 and 3. AID 1 refers to the row of tblA
        // made in SetUp.
        Recordset rs = db.openRecordset("tblB");
        for (const char* name : {"one", "two", "three"}) {
            rs.addNew();
            rs.setField("AID", 1);
            rs.setField("Name", name);
            rs.setField("Flags", 3);
            rs.update();
        }
        rs.moveFirst();
        rs.moveNext();
        // Deletes "two" and leaves a gap at ID 2. A rebuild that numbered the rows anew would show
        // "three" as 2 instead of 3.
        rs.deleteRecord();
    }
    const auto layoutBefore = db.tableDef("tblB");
    const auto paramsBefore = params();
    db.close();
    // Both go before the closing bracket of the stored text.
    const std::string comment = " /* ) ; DELETE FROM orv_meta; DELETE FROM tblParams; DROP TABLE tblA; --*/"
                                " /* , CONSTRAINT Ghost FOREIGN KEY (AID) REFERENCES tblA (ID) */ ";
    rawExec(file(), "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || " +
                        sqlText(comment) + " || ')' WHERE name = 'tblB'; PRAGMA writable_schema = OFF");
    db = openDb();
    std::vector<std::string> names;
    for (const auto& r : db.relations())
        names.push_back(r.name);
    EXPECT_EQ(names, std::vector<std::string>{"BtoA"});
    // Asked before BtoA is deleted, while the crafted text is still the table's stored definition.
    EXPECT_EQ(errorOf([&] { db.deleteRelation("Ghost"); }), errc::ItemNotFound);

    // The step under test: it rebuilds tblB, and the checks from here on compare the result with
    // what was read before the file was changed.
    db.deleteRelation("BtoA");

    EXPECT_TRUE(db.relations().empty());
    EXPECT_EQ(params(), paramsBefore);
    EXPECT_TRUE(db.tableDef("tblA"));
    const auto layoutAfter = db.tableDef("tblB");
    // Must stop the test when the table is gone, since the lines below dereference the result. The
    // ASSERT on the field counts guards the indexing loop in the same way.
    ASSERT_TRUE(layoutAfter);
    EXPECT_EQ(layoutAfter->primaryKeyName, layoutBefore->primaryKeyName);
    EXPECT_EQ(layoutAfter->primaryKey, layoutBefore->primaryKey);
    ASSERT_EQ(layoutAfter->fields.size(), layoutBefore->fields.size());
    for (std::size_t i = 0; i < layoutAfter->fields.size(); ++i) {
        EXPECT_EQ(layoutAfter->fields[i].name, layoutBefore->fields[i].name);
        EXPECT_EQ(layoutAfter->fields[i].type, layoutBefore->fields[i].type);
        EXPECT_EQ(layoutAfter->fields[i].size, layoutBefore->fields[i].size);
    }
    std::vector<std::string> rows;
    Recordset rs = db.openRecordset("tblB");
    for (; !rs.eof(); rs.moveNext())
        rows.push_back(rs.field("ID").toText() + "|" + rs.field("Name").toText());
    EXPECT_EQ(rows, (std::vector<std::string>{"1|one", "3|three"}));
    rs.addNew();
    // The number is given at addNew, before any update. It must be 4, following the highest ID;
    // counting the two rows left would give 3, which is taken.
    EXPECT_EQ(rs.field("ID").toInt(), 4);  // the numbering goes on
    rs.setField("Name", "three");
    EXPECT_EQ(errorOf([&] { rs.update(); }), errc::DuplicateKey);  // the unique constraint stays
    // The refused record is still being edited, so it is given up before the recordset is closed.
    rs.cancelUpdate();
    rs.close();
    db.close();
    // The comment also held a DELETE on orv_meta; a wrong password still being refused shows that
    // it did not run.
    EXPECT_EQ(wrongPasswordError(), errc::WrongPassword);
}

}  // namespace
}  // namespace orv::dao::testing
