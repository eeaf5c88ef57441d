// Table definitions: the schema's CREATE, ALTER and DROP texts as written.

#include <sqlite3.h>

#include "platform/dao/tests/fixture.h"
#include "platform/dao/textcollation.h"

namespace orv::dao::testing {
namespace {

// Fixture for the table tests. GoogleTest builds a new fixture object for each test, so each one
// starts with its own db from createDb(), and names such as tblB can be used again from test to
// test.
class DdlTest : public DaoTest {
protected:
    Database db = createDb();
};

TEST_F(DdlTest, EveryCatalogueCreateTextRunsUnchanged)
{
    for (const auto& t : schemaTexts()) {
        // Adds the CREATE text to the message of any failure in this pass, as the checks below
        // don't name the table themselves.
        SCOPED_TRACE(t.create);
        ASSERT_EQ(errorOf([&] { db.execute(t.create); }), 0);
        ASSERT_TRUE(db.tableDef(t.table).has_value());
        // The table answers the probe the upgrade makes.
        EXPECT_EQ(errorOf([&] { db.openRecordset(std::string("SELECT * FROM ") + t.table).close(); }), 0);
    }
    // Equal counts show that the list holds the created tables and no table that the layer keeps
    // for itself.
    EXPECT_EQ(db.tableNames().size(), schemaTexts().size());
}

TEST_F(DdlTest, DefinitionsReadBackAsDeclared)
{
    // The spacing and letter case are deliberately uneven: [FileGroup]Integer has no space,
    // because the closing bracket already ends the name.
    db.execute("CREATE TABLE tblCopiedFileDates ( [FileName] TEXT (255), [FileDate] Double, [FileGroup]Integer, "
               "[Search]Integer, [CopyFlag] Integer, CONSTRAINT ThePrimaryKey PRIMARY KEY ([FileName],[FileGroup]) )");
    // Covers the synonyms. YESNO and BIT both read back as YesNo, AUTOINCREMENT and COUNTER as
    // Counter, and LONG as the same Integer type that INTEGER gives. TEXT without a length reads
    // back as 255.
    db.execute("CREATE TABLE tblMix ([a] SHORT,[b] BYTE,[c] TEXT(10),[d] MEMO,[e] SINGLE,[f] AUTOINCREMENT,"
               "[g] YESNO,[h] DATETIME,[i] LONG,[j] BIT,[k] COUNTER, [l] TEXT)");
    // Look-up ignores case, while the name read back keeps the spelling of the CREATE text.
    const auto files = db.tableDef("TBLCOPIEDFILEDATES");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->name, "tblCopiedFileDates");
    EXPECT_EQ(files->primaryKeyName, "ThePrimaryKey");
    EXPECT_EQ(files->primaryKey, (std::vector<std::string>{"FileName", "FileGroup"}));

    // No column is declared NOT NULL. The two expected as required, FileName and FileGroup, are so
    // because they belong to the primary key. Memo has no fixed width and reports size 0.
    struct Case {
        const char* table;
        const char* field;
        ColumnType type;
        int size;
        bool required;
    } cases[] = {
        {"tblCopiedFileDates", "FileName", ColumnType::Text, 255, true},
        {"tblCopiedFileDates", "filedate", ColumnType::Double, 8, false},
        {"tblCopiedFileDates", "FileGroup", ColumnType::Integer, 4, true},
        {"tblCopiedFileDates", "Search", ColumnType::Integer, 4, false},
        {"tblMix", "a", ColumnType::Short, 2, false},
        {"tblMix", "b", ColumnType::Byte, 1, false},
        {"tblMix", "c", ColumnType::Text, 10, false},
        {"tblMix", "d", ColumnType::Memo, 0, false},
        {"tblMix", "e", ColumnType::Single, 4, false},
        {"tblMix", "f", ColumnType::Counter, 4, false},
        {"tblMix", "g", ColumnType::YesNo, 1, false},
        {"tblMix", "h", ColumnType::DateTime, 8, false},
        {"tblMix", "i", ColumnType::Integer, 4, false},
        {"tblMix", "j", ColumnType::YesNo, 1, false},
        {"tblMix", "k", ColumnType::Counter, 4, false},
        {"tblMix", "l", ColumnType::Text, 255, false},
    };
    for (const auto& c : cases) {
        // The definition is held in a local because f points into it and must not outlive it.
        const auto def = db.tableDef(c.table);
        ASSERT_TRUE(def);
        const FieldDef* f = def->field(c.field);
        // Stops the test here, since the checks below read through f.
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->type, c.type) << c.field;
        EXPECT_EQ(f->size, c.size) << c.field;
        EXPECT_EQ(f->required, c.required) << c.field;
    }
    const auto mix = db.tableDef("tblMix");
    // Neither of the two counter columns makes a primary key by itself; that takes a constraint.
    EXPECT_TRUE(mix->primaryKey.empty());
    ASSERT_EQ(mix->fields.size(), 12u);
    EXPECT_EQ(mix->fields.front().name, "a");
    EXPECT_EQ(mix->fields.back().name, "l");
}

TEST_F(DdlTest, AlterAndDropAsTheUpgradeWritesThem)
{
    // Older layouts: the component names without FileName, documents with DocType.
    db.execute("CREATE TABLE tblComponentRange ( [RangeID] INTEGER, [ComponentID] SHORT, [Description] TEXT (50), "
               "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[ComponentID]) )");
    createTables(db, {"tblDocument", "tblDocumentRef"});
    // Gives tblDocument the column that the DROP COLUMN below removes.
    db.execute("ALTER TABLE tblDocument ADD COLUMN [DocType] BYTE");

    // The double space before COLUMN is part of what the parser has to accept, here and in the
    // next two statements.
    db.execute("ALTER TABLE tblComponentRange ADD  COLUMN [FileName] TEXT (50)");
    db.execute("ALTER TABLE tblDocumentRef ADD  COLUMN [DocType] BYTE");
    db.execute("ALTER TABLE tblDocument DROP  COLUMN [DocType]");
    EXPECT_EQ(db.tableDef("tblComponentRange")->field("FileName")->size, 50);
    EXPECT_EQ(db.tableDef("tblDocumentRef")->field("doctype")->type, ColumnType::Byte);
    EXPECT_EQ(db.tableDef("tblDocument")->field("DocType"), nullptr);
    // The probes the upgrade makes after each change.
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT FileName FROM tblComponentRange"); }), 0);
    // A dropped column has to be unknown to queries as well as gone from the definition.
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT DocType FROM tblDocument"); }), errc::MissingColumn);

    // The trailing space here and the mixed-case keyword in the next statement must both be
    // accepted.
    db.execute("DROP TABLE tblDocumentRef ");
    db.execute("DROP Table tblDocument");
    EXPECT_FALSE(db.tableDef("tblDocumentRef"));
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT * FROM tblDocument"); }), errc::TableNotFound);
}

TEST_F(DdlTest, FailuresCarryTheirNumbers)
{
    createTables(db, {"tblKeyword"});
    // The cases run in order against one database, and each must fail without leaving anything
    // behind. Several reuse tblX, which stays free only because none of them creates it.
    // tblKeyWord and [keyword] clash with existing names because case is ignored, and TEXT (256)
    // is one above the longest length allowed.
    struct Case {
        const char* sql;
        int number;
    } cases[] = {
        {"DROP TABLE tblRangeTableForKwdSearch", errc::TableNotFound},
        {"ALTER TABLE tblNothing ADD COLUMN [X] INTEGER", errc::TableNotFound},
        {"CREATE TABLE tblKeyWord ( [X] INTEGER )", errc::TableExists},
        {"ALTER TABLE tblKeyword ADD  COLUMN [keyword] TEXT (10)", errc::FieldExists},
        {"ALTER TABLE tblKeyword DROP  COLUMN [WordID]", errc::FieldInKey},
        {"ALTER TABLE tblKeyword DROP  COLUMN [Nothing]", errc::ItemNotFound},
        {"CREATE TABLE tblX ( [A] INTEGER, [a] TEXT (5) )", errc::FieldDefinedTwice},
        {"CREATE TABLE tblX ( [A] WIDGET )", errc::SyntaxErrorInFieldDefinition},
        {"CREATE TABLE tblX ( [A] TEXT (256) )", errc::SyntaxErrorInFieldDefinition},
        {"CREATE TABLE tblX ( [A] INTEGER (4) )", errc::SyntaxErrorInFieldDefinition},
        {"CREATE TABLE tblX ( [A] INTEGER, CONSTRAINT K PRIMARY KEY ([B]) )", errc::SyntaxErrorInConstraint},
        {"CREATE TABLE tblX ( [A] INTEGER", errc::SyntaxErrorInCreateTable},
        {"DROP TABLE", errc::SyntaxErrorInDropTable},
        {"ALTER TABLE tblKeyword RENAME TO tblY", errc::SyntaxErrorInAlterTable},
        {"DELETE FROM tblKeyword", errc::InvalidSqlStatement},
        {"CREATE TABLE orv_meta ( [A] INTEGER )", errc::SyntaxErrorInCreateTable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { db.execute(c.sql); }), c.number) << c.sql;
    // Shows that no refused statement left a table behind or removed tblKeyword.
    EXPECT_EQ(db.tableNames(), std::vector<std::string>{"tblKeyword"});
}

TEST_F(DdlTest, RelationshipsAreListed)
{
    db.execute("CREATE TABLE tblA ( [ID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]) )");
    db.execute("CREATE TABLE tblB ( [ID] INTEGER, [AID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]), "
               "CONSTRAINT BtoA FOREIGN KEY ([AID]) REFERENCES tblA ([ID]) )");
    // Only the foreign key is expected here; the two primary key constraints are not
    // relationships.
    const auto rel = db.relations();
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(rel[0].name, "BtoA");
    EXPECT_EQ(rel[0].table, "tblB");
    EXPECT_EQ(rel[0].foreignTable, "tblA");
    ASSERT_EQ(rel[0].fields.size(), 1u);
    // The pair holds the referencing column first, tblB's AID, then the column it refers to,
    // tblA's ID.
    EXPECT_EQ(rel[0].fields[0], (std::pair<std::string, std::string>{"AID", "ID"}));
}

// tblB holds two relationships and a column added after them (so its stored
// definition goes on after the constraints). Of its four numbered rows the
// second and the last are deleted: the row ids have a gap, and the engine's
// next number (5) is above every stored one.
class RelationDeleteTest : public DdlTest {
protected:
    // db is a member and so already open when this runs. tblA and tblC are created before tblB,
    // which refers to them. Both stay empty, so the AID and CID values in tblB match no parent
    // row, and the fixture depends on update() accepting that.
    void SetUp() override
    {
        db.execute("CREATE TABLE tblA ( [ID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]) )");
        db.execute("CREATE TABLE tblC ( [ID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]) )");
        makeB();
    }

    // Separate from SetUp so that a test can drop tblB and build it again in the same state.
    void makeB()
    {
        db.execute("CREATE TABLE tblB ( [ID] AUTOINCREMENT, [AID] INTEGER, [CID] INTEGER, [Name] TEXT (20), "
                   "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ID]), "
                   "CONSTRAINT BtoA FOREIGN KEY ([AID]) REFERENCES tblA ([ID]), "
                   "CONSTRAINT BtoC FOREIGN KEY ([CID]) REFERENCES tblC ([ID]) )");
        db.execute("ALTER TABLE tblB ADD COLUMN [Flags] SHORT");
        Recordset rs = db.openRecordset("tblB");
        // ID is not set: the counter gives these rows 1 to 4.
        for (const char* name : {"one", "two", "three", "four"}) {
            rs.addNew();
            rs.setField("AID", 1);
            rs.setField("CID", 2);
            rs.setField("Name", name);
            rs.setField("Flags", 7);
            rs.update();
        }
        // Deletes row 4 first, then steps from row 1 to row 2 and deletes that, which leaves 1 and
        // 3.
        rs.moveLast();
        rs.deleteRecord();
        rs.moveFirst();
        rs.moveNext();
        rs.deleteRecord();
    }

    // Puts a table's definition into one string, so that a single comparison covers the key, the
    // column order, types, sizes and required flags. For tblB it begins "ThePrimaryKey:ID," and
    // goes on with one part for each column. The table must exist, as the result of tableDef is
    // read without a check.
    std::string layout(const char* table) const
    {
        const auto def = db.tableDef(table);
        std::string s = def->primaryKeyName + ":";
        for (const auto& k : def->primaryKey)
            s += k + ",";
        for (const auto& f : def->fields)
            s += " " + f.name + "/" + std::string(columnTypeName(f.type)) + "/" + std::to_string(f.size) +
                 (f.required ? "/required" : "");
        return s;
    }
    // Gives one string for each row of tblB, with every value followed by a bar. "1|1|2|'one'|7|"
    // is ID, AID, CID, Name and Flags; debugText puts the quotes around text.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (Recordset rs = db.openRecordset("tblB"); !rs.eof(); rs.moveNext()) {
            std::string row;
            for (const auto& n : rs.fieldNames())
                row += debugText(rs.field(n)) + "|";
            out.push_back(row);
        }
        return out;
    }
    // Keeps the order of relations(), which the comparisons in the tests rely on.
    std::vector<std::string> relationNames() const
    {
        std::vector<std::string> names;
        for (const auto& r : db.relations())
            names.push_back(r.name);
        return names;
    }
};

TEST_F(RelationDeleteTest, TableKeepsItsLayoutRowsAndNumbering)
{
    // Removes each of the two constraints in turn, so that both the earlier and the later one in
    // the definition are covered. "btoa" also checks that the name is matched without regard to
    // case.
    const struct {
        const char* name;
        const char* kept;
    } cases[] = {{"btoa", "BtoC"}, {"BtoC", "BtoA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from a new tblB. The numbering has to start again too, as the rows are
        // expected as 1 and 3 in both passes.
        db.execute("DROP TABLE tblB");
        makeB();
        const std::string before = layout("tblB");
        ASSERT_EQ(rows(), (std::vector<std::string>{"1|1|2|'one'|7|", "3|1|2|'three'|7|"}));
        // Declared inside the loop, so it is gone before the next pass drops the table.
        Recordset open = db.openRecordset("tblB");  // open across the change
        // Stands on ID 3, the row after the gap. Had the change renumbered the rows, 3 would have
        // become 2 and the edit below would miss its row.
        open.moveLast();

        db.deleteRelation(c.name);

        EXPECT_EQ(relationNames(), std::vector<std::string>{c.kept});
        EXPECT_EQ(layout("tblB"), before);
        // The open dynaset's row is still the row it had.
        open.edit();
        open.setField("Name", "edited");
        open.update();
        EXPECT_EQ(rows(), (std::vector<std::string>{"1|1|2|'one'|7|", "3|1|2|'edited'|7|"}));
        // The highest stored ID is 3, so numbering from the rows alone would give 4. Getting 5
        // shows that the engine's counter survived the change. The number can be read before
        // update().
        open.addNew();
        EXPECT_EQ(open.field("ID").toInt(), 5);
        open.update();
    }
}

TEST_F(RelationDeleteTest, UnknownNamesAreRefusedAndARollbackBringsTheRelationBack)
{
    // The names of a table and of a primary key constraint are refused like an unknown one: only
    // relationships can be deleted this way.
    for (const char* name : {"BtoX", "", "tblB", "ThePrimaryKey"})
        EXPECT_EQ(errorOf([&] { db.deleteRelation(name); }), errc::ItemNotFound) << name;

    db.beginTrans();
    db.deleteRelation("BtoA");
    EXPECT_EQ(relationNames(), std::vector<std::string>{"BtoC"});
    db.rollback();
    // The relation returns in its old place, ahead of BtoC, and the rows below are as they were.
    EXPECT_EQ(relationNames(), (std::vector<std::string>{"BtoA", "BtoC"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|1|2|'one'|7|", "3|1|2|'three'|7|"}));
}

TEST_F(DdlTest, DdlRollsBackWithTheTransaction)
{
    db.beginTrans();
    createTables(db, {"tblKeyword"});
    db.rollback();
    // Both ways to reach the table must forget it: the look-up of its definition and the opening
    // of a recordset.
    EXPECT_FALSE(db.tableDef("tblKeyword"));
    EXPECT_EQ(errorOf([&] { db.openRecordset("tblKeyword"); }), errc::TableNotFound);
}

}  // namespace
}  // namespace orv::dao::testing

namespace orv::dao::testing {
namespace {

// Fixture for the index tests, with two catalogue tables ready. Rows go in through the layer,
// while the query plan is read from SQLite directly, so a test can tell whether an index is really
// used and not just accepted.
class IndexTest : public DaoTest {
protected:
    // db is declared at the end of the class but is still initialised before this body runs.
    IndexTest() { createTables(db, {"tblCompDrawings", "tblKeyword"}); }
    // Callers give each drawing its own component number, so that a clash between two drawings is
    // a clash of File. An error from update() passes on to the caller.
    void addDrawing(int component, const char* file)
    {
        Recordset rs = db.openRecordset("tblCompDrawings");
        rs.addNew();
        rs.setField("RangeID", 0);
        rs.setField("ComponentID", component);
        rs.setField("Version", 1);
        rs.setField("File", file);
        rs.update();
    }
    // How SQLite itself runs a look-up by File (a connection of its own,
    // with the system's collation).
    std::string planOfFileLookUp() const
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2((dir.path() / "cat.mdb").string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // Must come before the prepare: SQLite cannot compile a comparison that needs a collation
        // this connection doesn't know.
        registerTextCollation(raw);
        sqlite3_stmt* q = nullptr;
        // The parameter stays unbound, since the statement only describes the plan and does not
        // run the look-up.
        sqlite3_prepare_v2(raw, "EXPLAIN QUERY PLAN SELECT * FROM tblCompDrawings WHERE File = ?1", -1, &q, nullptr);
        std::string plan;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step. If the prepare
        // failed, q is null and the plan stays empty.
        while (q && sqlite3_step(q) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(q, 3));
        // Goes before the close, because sqlite3_close refuses while a statement is still open.
        sqlite3_finalize(q);
        sqlite3_close(raw);
        return plan;
    }
    // Returns the names as stored, not as asked for, so the tests can see which spelling matched.
    std::vector<std::string> files(const char* file)
    {
        std::vector<std::string> out;
        for (Recordset rs = db.openRecordset("SELECT File FROM tblCompDrawings WHERE File = ?", {Value(file)},
                                             RecordsetType::Snapshot);
             !rs.eof(); rs.moveNext())
            out.push_back(rs.field("File").toText());
        return out;
    }

    Database db = createDb();
};

TEST_F(IndexTest, ATextIndexServesTheCaseInsensitiveLookUp)
{
    // The starting point: without an index on File, SQLite scans the table.
    EXPECT_EQ(planOfFileLookUp().find("INDEX"), std::string::npos);
    addDrawing(1, "00_W.DWG");
    addDrawing(2, "00_x.dwg");
    // Created after two rows are in, so the index has to take up existing rows; the third drawing
    // below checks that it also follows later ones.
    db.execute("CREATE INDEX FileIndex ON tblCompDrawings ([File])");
    EXPECT_NE(planOfFileLookUp().find("USING INDEX"), std::string::npos) << planOfFileLookUp();
    EXPECT_EQ(files("00_w.dwg"), std::vector<std::string>{"00_W.DWG"});
    EXPECT_EQ(files("00_X.DWG"), std::vector<std::string>{"00_x.dwg"});
    addDrawing(3, "00_X.DWG");
    // The two spellings are equal to the index, and they are expected in the order they were
    // added.
    EXPECT_EQ(files("00_x.DWG"), (std::vector<std::string>{"00_x.dwg", "00_X.DWG"}));
    EXPECT_TRUE(db.integrityProblems().empty());
}

TEST_F(IndexTest, UniqueIndexComparesAsTheDatabaseDoes)
{
    addDrawing(1, "00_W.DWG");
    // DESC changes only the order of the index, not which values count as equal.
    db.execute("CREATE UNIQUE INDEX FileIndex ON tblCompDrawings ([File] DESC)");
    EXPECT_EQ(errorOf([&] { addDrawing(2, "00_w.dwg"); }), errc::DuplicateKey);
    addDrawing(3, "00_y.dwg");
    // A second unique index on the same column is allowed under another name, and here the column
    // has no brackets. That it can be built also shows that the refused "00_w.dwg" was not stored.
    EXPECT_EQ(errorOf([&] { db.execute("CREATE UNIQUE INDEX Other ON tblCompDrawings (File)"); }), 0);
    // Rows that already break it refuse the index.
    Recordset rs = db.openRecordset("tblKeyword");
    // The WordID values differ, so only the Keyword values clash, and only by case.
    for (int id : {1, 2}) {
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("Keyword", id == 1 ? "Lamp" : "LAMP");
        rs.update();
    }
    EXPECT_EQ(errorOf([&] { db.execute("CREATE UNIQUE INDEX Words ON tblKeyword (Keyword)"); }), errc::DuplicateKey);
}

TEST_F(IndexTest, FailuresCarryTheirNumbers)
{
    // The first and last cases below depend on this index.
    db.execute("CREATE INDEX FileIndex ON tblCompDrawings ([File])");
    // An index name has to be unique only within its table, although SQLite itself wants it unique
    // in the whole database; the second case, where 0 means success, checks this. A column named
    // twice is found even when the spelling differs in case.
    struct Case {
        const char* what;
        const char* sql;
        int number;
    } cases[] = {
        {"name taken on the table", "CREATE INDEX fileindex ON tblCompDrawings ([RangeID])", errc::IndexExists},
        {"name free on another table", "CREATE INDEX FileIndex ON tblKeyword ([Keyword])", 0},
        {"no such table", "CREATE INDEX X ON tblNothing ([File])", errc::TableNotFound},
        {"no such column", "CREATE INDEX X ON tblCompDrawings ([Nothing])", errc::ItemNotFound},
        {"column twice", "CREATE INDEX X ON tblCompDrawings ([File], [file])", errc::SyntaxErrorInCreateIndex},
        {"no columns", "CREATE INDEX X ON tblCompDrawings ()", errc::SyntaxErrorInCreateIndex},
        {"no table", "CREATE INDEX X ([File])", errc::SyntaxErrorInCreateIndex},
        {"trailing text", "CREATE INDEX X ON tblCompDrawings ([File]) WITH PRIMARY", errc::SyntaxErrorInCreateIndex},
        {"the layer's own table", "CREATE INDEX X ON orv_meta ([A])", errc::TableNotFound},
        {"indexed column dropped", "ALTER TABLE tblCompDrawings DROP COLUMN [File]", errc::FieldInKey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { db.execute(c.sql); }), c.number) << c.what;
    // Neither the refused statements nor the index that was created may change the list of tables.
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"tblCompDrawings", "tblKeyword"}));
    // A column outside every index still goes.
    EXPECT_EQ(errorOf([&] { db.execute("ALTER TABLE tblCompDrawings DROP COLUMN [Variant_Description]"); }), 0);
}

TEST_F(IndexTest, IndexesOutliveARelationDeletedAndRollBackWithTheTransaction)
{
    db.execute("CREATE TABLE tblA ( [ID] INTEGER, CONSTRAINT PK PRIMARY KEY ([ID]) )");
    db.execute("CREATE TABLE tblB ( [ID] INTEGER, [AID] INTEGER, [Name] TEXT (10), "
               "CONSTRAINT BtoA FOREIGN KEY ([AID]) REFERENCES tblA ([ID]) )");
    // Lies on a column that has no part in the relation, so deleting the relation has to leave it
    // in force.
    db.execute("CREATE UNIQUE INDEX Names ON tblB ([Name])");
    db.deleteRelation("BtoA");
    Recordset rs = db.openRecordset("tblB");
    rs.addNew();
    rs.setField("ID", 1);
    rs.setField("Name", "one");
    rs.update();
    rs.addNew();
    rs.setField("ID", 2);
    rs.setField("Name", "ONE");
    // "ONE" equals "one" under the database's comparison, so the refusal proves that the index is
    // still there and still unique.
    EXPECT_EQ(errorOf([&] { rs.update(); }), errc::DuplicateKey);
    rs.close();

    db.beginTrans();
    db.execute("CREATE INDEX FileIndex ON tblCompDrawings ([File])");
    db.rollback();
    // Succeeds only if the rollback also freed the name; otherwise it would give IndexExists.
    EXPECT_EQ(errorOf([&] { db.execute("CREATE INDEX FileIndex ON tblCompDrawings ([File])"); }), 0);
}

}  // namespace
}  // namespace orv::dao::testing
