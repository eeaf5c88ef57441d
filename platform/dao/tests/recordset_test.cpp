// Recordsets: names without regard to case, the collation, LIKE patterns,
// keys, widths and ranges, navigation, finding, joins, dynaset freshness.

#include <cctype>

#include "platform/dao/tests/fixture.h"

namespace orv::dao::testing {
namespace {

// Exercises the Recordset layer against real tables: the constructor creates the tables in db, the
// helpers add and read rows through recordsets of that handle, and each test then checks values,
// positions or error numbers. The test framework builds a new fixture object for each test, so
// rows and engine-given numbers start afresh. Because the helpers write through db, their rows
// belong to whatever transaction a test has open on it. Tests that need a second user of the same
// file open another handle with openDb.
class RecordsetTest : public DaoTest {
protected:
    // The body can already use db although the member is declared last: its initialiser runs
    // before the constructor body. A test that needs a further table creates it itself.
    RecordsetTest()
    {
        createTables(db, {"tblKeyword", "tblSubRange", "tblComponentRange", "tblProduct", "tblPoductPrice",
                          "tblDownloadFiles", "tblRangeDownloads", "tblParams", "tblProdImage"});
    }

    // The caller picks the id, since WordID is a plain key that the engine does not number. An id
    // already in use makes update throw out of this helper, which the duplicate-key test relies
    // on. The default Flags value 2 is what the filters in later tests select on.
    void addWord(int id, const char* word, int flags = 2)
    {
        Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", word);
        rs.setField("Flags", flags);
        rs.setField("WordNum", 0);
        rs.update();
    }

    // Returns the engine-given RangeID. The filter on 0 opens a recordset without rows, as
    // numbering starts at 1, and it serves just for adding. The number is read between addNew and
    // update, while the pending row is the one that field reads; update does not move to the added
    // row.
    int addCategory(const char* structure, const char* description)
    {
        Recordset rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = 0");
        rs.addNew();
        const int id = rs.field("RangeID").toInt();
        rs.setField("Structure", structure);
        rs.setField("Description", description);
        rs.setField("ParentID", 0);
        rs.update();
        return id;
    }

    // Collects one column as text from the current position to the end, not from the first row,
    // and moves forward only, so it also works on a forward-only recordset. A Null becomes
    // "<null>" and so stays distinct from an empty text.
    std::vector<std::string> column(Recordset rs, const char* name)
    {
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field(name).isNull() ? "<null>" : rs.field(name).toText());
        return out;
    }

    Database db = createDb();
};

TEST_F(RecordsetTest, ColumnAndTableNamesIgnoreCase)
{
    Recordset rs = db.openRecordset("SELECT * FROM tblcomponentrange");
    rs.addNew();
    rs.setField("ComponentId", 7);
    rs.setField("rangeid", 3);
    rs.setField("DESCRIPTION", "Seat");
    rs.update();
    // The columns are spelt differently here from the write above, and differently again in the
    // reads below, so SQL text, setField and field must all ignore case.
    Recordset back = db.openRecordset("SELECT componentid, RangeID FROM tblComponentRange WHERE COMPONENTID = 7");
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.field("ComponentID").toInt(), 7);
    EXPECT_EQ(back.field("componentId").toInt(), 7);
    // Description exists in the table but is not in the SELECT list. A recordset knows just the
    // columns it selected, so the name is not found.
    EXPECT_EQ(errorOf([&] { back.field("Description"); }), errc::ItemNotFound);
}

TEST_F(RecordsetTest, TextComparesWithoutRegardToCase)
{
    addWord(1, "Lamp");
    addWord(2, "Chair");
    addWord(3, "Ärmel");
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = 'lamp'").recordCount(), 1);
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {Value("LAMP")}).recordCount(), 1);
    // Double quotes delimit a text here, just as single quotes do, and do not name a column.
    // Matching Ä with ä also needs case folding beyond ASCII.
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = \"ärmel\"").recordCount(), 1);
    // Ä sorts after L, so the order is not one that files Ä beside A; that would put Ärmel first.
    EXPECT_EQ(column(db.openRecordset("SELECT KeyWord FROM tblKeyword ORDER BY KeyWord"), "KeyWord"),
              (std::vector<std::string>{"Chair", "Lamp", "Ärmel"}));

    Recordset rs = db.openRecordset("tblKeyword");
    EXPECT_TRUE(rs.findFirst("KeyWord = 'lamp'"));
    EXPECT_EQ(rs.field("WordID").toInt(), 1);
    EXPECT_TRUE(rs.findFirst("KeyWord = ?", {Value("CHAIR")}));
    EXPECT_EQ(rs.field("WordID").toInt(), 2);
    // A failed find reports itself through both the return value and noMatch. Callers must test
    // one of them, because the fields still read as the row found before, here WordID 2.
    EXPECT_FALSE(rs.findFirst("KeyWord = 'Lamps'"));
    EXPECT_TRUE(rs.noMatch());
    EXPECT_EQ(rs.field("WordID").toInt(), 2);  // the position stays

    // A text key holds one spelling whatever its case.
    db.execute(schemaText("tblCharSortOrder"));
    Recordset chars = db.openRecordset("tblCharSortOrder");
    chars.addNew();
    chars.setField("Character", "A");
    chars.update();
    chars.addNew();
    chars.setField("Character", "a");
    EXPECT_EQ(errorOf([&] { chars.update(); }), errc::DuplicateKey);
}

TEST_F(RecordsetTest, LikeUsesTheSystemsWildcards)
{
    // The codes get rising RangeIDs in this order, so ORDER BY RangeID gives back insertion order.
    // That is why "0a.03" comes last in the expected lists, after "0A.01.01". Its small letter
    // checks that patterns ignore case.
    for (const char* code : {"0A", "0A.01", "0A.02", "0A.01.01", "0B", "0B.01", "0a.03", "1A.X9"})
        addCategory(code, code);
    struct Case {
        const char* pattern;
        std::vector<std::string> codes;
    } cases[] = {
        {"??", {"0A", "0B"}},
        {"0A.??", {"0A.01", "0A.02", "0a.03"}},
        {"0A*", {"0A", "0A.01", "0A.02", "0A.01.01", "0a.03"}},
        {"0A.0#", {"0A.01", "0A.02", "0a.03"}},
        {"?A.[!0]#", {"1A.X9"}},
        {"[0-0]B*", {"0B", "0B.01"}},
        {"0A.01.01", {"0A.01.01"}},
        {"*.01", {"0A.01", "0A.01.01", "0B.01"}},
    };
    // Each pattern goes through three routes that must agree: a bound value, a literal in the SQL
    // text, and a find criterion. A wildcard handled in just one of them shows up as a difference
    // here.
    for (const auto& c : cases) {
        auto got = column(db.openRecordset("SELECT Structure FROM tblSubRange WHERE Structure LIKE ? ORDER BY RangeID",
                                           {Value(c.pattern)}),
                          "Structure");
        EXPECT_EQ(got, c.codes) << c.pattern;
        // The same pattern written into the text, and as a find criterion.
        auto literal = column(db.openRecordset(std::string("SELECT Structure FROM tblSubRange WHERE Structure LIKE \"") +
                                               c.pattern + "\" ORDER BY RangeID"),
                              "Structure");
        EXPECT_EQ(literal, c.codes) << c.pattern;
        Recordset rs = db.openRecordset("SELECT * FROM tblSubRange ORDER BY RangeID");
        std::vector<std::string> found;
        // findFirst starts at the first row and findNext after the current one, so repeating the
        // same criterion visits each match once, in recordset order. The loop ends at the first
        // search that finds nothing.
        for (bool ok = rs.findFirst("Structure LIKE ?", {Value(c.pattern)}); ok;
             ok = rs.findNext("Structure LIKE ?", {Value(c.pattern)}))
            found.push_back(rs.field("Structure").toText());
        EXPECT_EQ(found, c.codes) << c.pattern;
    }
}

TEST_F(RecordsetTest, EngineNumberedKeyIsKnownAtAddNewAndIsTheStoredKey)
{
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = 0");
        rs.addNew();
        // The number is final before anything is stored, so a writer can use it in other rows
        // straight away. The query by this number after update proves that the stored key is the
        // same one.
        ids.push_back(rs.field("ProductID").toInt());
        rs.setField("PartNo", "P" + std::to_string(i));
        rs.update();
        Recordset back = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = " + std::to_string(ids.back()));
        ASSERT_EQ(back.recordCount(), 1);
        EXPECT_EQ(back.field("PartNo").toText(), "P" + std::to_string(i));
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // addNew succeeds and takes a number; the setField on the engine-numbered key is what fails.
    // The recordset then goes out of scope with its row still pending, so nothing is stored.
    EXPECT_EQ(errorOf([&] {
                  Recordset rs = db.openRecordset("tblProduct");
                  rs.addNew();
                  rs.setField("ProductID", 99);
              }),
              errc::FieldNotUpdatable);

    // A cancelled or deleted number is not handed out again (4 went to the
    // row refused above).
    {
        Recordset rs = db.openRecordset("tblProduct");
        rs.addNew();
        EXPECT_EQ(rs.field("ProductID").toInt(), 5);
        rs.cancelUpdate();
        rs.moveLast();
        // After this delete no stored key is above 3, yet the next addNew gives 6. The number
        // therefore comes from a counter that does not go back, not from the highest key plus one.
        rs.deleteRecord();
        rs.addNew();
        EXPECT_EQ(rs.field("ProductID").toInt(), 6);
        rs.update();
    }
    // Numbers taken inside a transaction are stored with it.
    db.beginTrans();
    Recordset rs = db.openRecordset("tblProduct");
    rs.addNew();
    EXPECT_EQ(rs.field("ProductID").toInt(), 7);
    rs.update();
    db.commitTrans();
    // The recordset was opened inside the transaction and stays usable after the commit, with
    // numbering going on from 7 to 8.
    rs.addNew();
    EXPECT_EQ(rs.field("ProductID").toInt(), 8);
}

TEST_F(RecordsetTest, PlainIntegerKeyIsNeverFilledAndNullKeyIsRefused)
{
    // No row matches the filter, yet the recordset can still add rows to the table: the filter
    // decides which rows are read, not what may be added.
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {Value("x")});
    rs.addNew();
    EXPECT_TRUE(rs.field("WordID").isNull());
    rs.setField("KeyWord", "Lamp");
    rs.setField("Flags", 2);
    EXPECT_EQ(errorOf([&] { rs.update(); }), errc::NullInKey);
    // Still pending: the writer sets the key from its counter and stores again.
    EXPECT_EQ(rs.editMode(), EditMode::AddNew);
    // The refused update kept the pending row, so the key alone is supplied now. KeyWord and Flags
    // set before the failure are stored with it.
    rs.setField("WordID", 41);
    rs.update();
    Recordset all = db.openRecordset("tblKeyword");
    ASSERT_EQ(all.recordCount(), 1);
    EXPECT_EQ(all.field("WordID").toInt(), 41);
    EXPECT_EQ(all.field("KeyWord").toText(), "Lamp");

    // The same rule holds for a stored row: setNull itself is accepted, and the key is checked
    // when update stores the row.
    all.edit();
    all.setNull("WordID");
    EXPECT_EQ(errorOf([&] { all.update(); }), errc::NullInKey);
}

TEST_F(RecordsetTest, DuplicateKeyIsRefused)
{
    addWord(1, "Lamp");
    EXPECT_EQ(errorOf([&] { addWord(1, "Chair"); }), errc::DuplicateKey);
    addWord(2, "Chair");
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
    rs.edit();
    // Changing a key to one in use is refused just like adding it. The stored row keeps key 2, as
    // the count after cancelUpdate shows.
    rs.setField("WordID", 1);
    EXPECT_EQ(errorOf([&] { rs.update(); }), errc::DuplicateKey);
    rs.cancelUpdate();
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").recordCount(), 1);
}

TEST_F(RecordsetTest, WidthsAndRangesAreEnforced)
{
    Recordset rs = db.openRecordset("tblProdImage");
    rs.addNew();
    // Values are checked and converted at setField, before any update. The number 0 stands for no
    // error. Smallimg takes 0 to 255, so 256 and -1 overflow; the text "12" converts and "twelve"
    // does not. 2147483648 is one above the largest 32-bit integer and is therefore written as a
    // double.
    struct Case {
        const char* field;
        Value value;
        int number;
    } cases[] = {
        {"Smallimg", Value(255), 0},
        {"Smallimg", Value(256), errc::NumericOverflow},
        {"Smallimg", Value(-1), errc::NumericOverflow},
        {"Smallimg", Value("12"), 0},
        {"Smallimg", Value("twelve"), errc::ConversionError},
        {"ProductID", Value(2147483647), 0},
        {"ProductID", Value(2147483648.0), errc::NumericOverflow},
        {"ProductID", Value(2.5), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { rs.setField(c.field, c.value); }), c.number) << c.field << debugText(c.value);
    // This reads the last accepted case, so the order of the table above matters: 2.5 must be its
    // last ProductID entry. Rounding halves up would give 3.
    EXPECT_EQ(rs.field("ProductID").toInt(), 2);  // 2.5 rounds to the even neighbour

    Recordset sub = db.openRecordset("tblSubRange");
    sub.addNew();
    // SubRangeCount holds 16-bit signed values, -32768 to 32767, so 32768 is the first value too
    // high while -32768 still fits.
    EXPECT_EQ(errorOf([&] { sub.setField("SubRangeCount", 32768); }), errc::NumericOverflow);
    EXPECT_EQ(errorOf([&] { sub.setField("SubRangeCount", -32768); }), 0);
    EXPECT_EQ(errorOf([&] { sub.setField("Description", std::string(50, 'x')); }), 0);
    EXPECT_EQ(errorOf([&] { sub.setField("Description", std::string(51, 'x')); }), errc::TextTooLong);
    // Width counts characters, not bytes.
    EXPECT_EQ(errorOf([&] { sub.setField("Structure", "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖ"); }), 0);
    // The row is stored although two setField calls on it were refused: a refused value does not
    // spoil the pending row.
    sub.update();
    // The 20 letters take 40 bytes in UTF-8. Reading them back whole shows that nothing was cut at
    // a byte count.
    EXPECT_EQ(db.openRecordset("tblSubRange").field("Structure").toText(), "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖ");
}

TEST_F(RecordsetTest, ValuesComeBackInTheirColumnsKinds)
{
    createTables(db, {"tblRangePrice"});
    Recordset rs = db.openRecordset("tblRangePrice");
    rs.addNew();
    // The value kinds differ from the columns on purpose: a text for RangeID and a double for
    // UnitsID. Conversion happens on the way in, so RangeID comes back as the integer 5 and not as
    // "5".
    rs.setField("RangeID", "5");
    rs.setField("UnitsID", 1.0);
    rs.setField("Price", 19.99);
    rs.update();
    Recordset back = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = 5");
    EXPECT_EQ(back.field("RangeID"), Value(5));
    EXPECT_EQ(back.field("Price").kind(), Value::Kind::Single);
    // 19.99 has no exact single-precision form; widened to a double it is about 19.98999977. Text
    // conversion must work from the single value to give "19.99" again.
    EXPECT_EQ(back.field("Price").toText(), "19.99");
}

TEST_F(RecordsetTest, MissingTablesAndColumns)
{
    // Opening by SQL and by bare table name give the same error for an unknown table, and the
    // first case reports the table before its WHERE column. A ? without a bound value counts as a
    // missing column. orv_meta gets the same answer as a table that does not exist.
    struct Case {
        const char* sql;
        int number;
    } cases[] = {
        {"SELECT * FROM tblKeyWordUpdateLock where Key = 1", errc::TableNotFound},
        {"tblNothing", errc::TableNotFound},
        {"SELECT * FROM tblKeyword INNER JOIN tblNothing ON tblKeyword.WordID = tblNothing.WordID",
         errc::TableNotFound},
        {"SELECT DestType FROM tblKeyword", errc::MissingColumn},
        {"SELECT * FROM tblKeyword WHERE Nothing = 1", errc::MissingColumn},
        {"SELECT * FROM tblKeyword ORDER BY Nothing", errc::MissingColumn},
        {"SELECT * FROM tblKeyword WHERE KeyWord = ?", errc::MissingColumn},
        {"SELECT * FROM orv_meta", errc::TableNotFound},
        {"SELECT * FROM tblKeyword WHERE (KeyWord = 'x'", errc::SyntaxErrorInQuery},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { db.openRecordset(c.sql); }), c.number) << c.sql;
}

TEST_F(RecordsetTest, NavigationAndNoCurrentRecord)
{
    Recordset empty = db.openRecordset("tblKeyword");
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.eof());
    // Without rows, bof and eof are both true, and every move or read tried below fails instead of
    // doing nothing. Code that loops must therefore test eof before its first access, as the
    // column helper does.
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(errorOf([&] { empty.field("KeyWord"); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.moveNext(); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.edit(); }), errc::NoCurrentRecord);

    for (int i = 1; i <= 3; ++i)
        addWord(i, ("w" + std::to_string(i)).c_str());
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID DESC", RecordsetType::Snapshot);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field("WordID").toInt(), 3);
    rs.moveLast();
    EXPECT_EQ(rs.field("WordID").toInt(), 1);
    // Stepping off the last row is allowed once and sets eof; a further moveNext fails. From there
    // movePrevious returns to the last row. The other end behaves alike with bof.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.field("WordID"); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), errc::NoCurrentRecord);
    rs.movePrevious();
    EXPECT_EQ(rs.field("WordID").toInt(), 1);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), errc::NoCurrentRecord);
    // The position is before the first row here, yet the error is ReadOnly and not
    // NoCurrentRecord: a snapshot refuses the edit before the position counts.
    EXPECT_EQ(errorOf([&] { rs.edit(); }), errc::ReadOnly);
}

TEST_F(RecordsetTest, ForwardOnlyReadsOnceForwardAndRefusesEverythingElse)
{
    Recordset empty = db.openRecordset("tblKeyword", RecordsetType::ForwardOnly);
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(errorOf([&] { empty.field("KeyWord"); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.moveNext(); }), errc::NoCurrentRecord);

    for (int i = 1; i <= 3; ++i)
        addWord(i, ("w" + std::to_string(i)).c_str());
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID DESC", RecordsetType::ForwardOnly);
    EXPECT_EQ(rs.type(), RecordsetType::ForwardOnly);
    EXPECT_FALSE(rs.updatable());
    EXPECT_FALSE(rs.bof());
    // Three rows match, but a forward-only recordset counts as it goes, so the total is known at
    // the end of the read. Do not use this count to size anything beforehand.
    EXPECT_EQ(rs.recordCount(), 1);  // the rows moved onto so far
    // fieldIndex looks the name up once, ignoring case, and fieldAt then reads by number without a
    // further name lookup, which suits loops over many rows.
    const int word = rs.fieldIndex("keyword");
    EXPECT_EQ(rs.fieldAt(word).toText(), "w3");
    EXPECT_EQ(rs.field("WordID").toInt(), 3);
    std::vector<Value> row;
    // The output follows the order of the indexes asked for, not the column order: KeyWord first,
    // then WordID. An index out of range, such as -1 below, raises ItemNotFound.
    rs.fieldsAt({word, rs.fieldIndex("WordID")}, row);
    EXPECT_EQ(row, (std::vector<Value>{Value("w3"), Value(3)}));
    EXPECT_EQ(errorOf([&] { rs.fieldIndex("Nothing"); }), errc::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.fieldAt(99); }), errc::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.fieldsAt({word, -1}, row); }), errc::ItemNotFound);
    struct Refused {
        const char* what;
        std::function<void()> call;
        int error;
    };
    // The lambdas hold rs by reference, so all the calls hit the same recordset one after another.
    // The errors fall into three groups: moves other than forward are InvalidOperation, finds are
    // NotSupportedForType, and writes are ReadOnly.
    const Refused refused[] = {
        {"moveFirst", [&] { rs.moveFirst(); }, errc::InvalidOperation},
        {"moveLast", [&] { rs.moveLast(); }, errc::InvalidOperation},
        {"movePrevious", [&] { rs.movePrevious(); }, errc::InvalidOperation},
        {"bookmark", [&] { rs.bookmark(); }, errc::InvalidOperation},
        {"moveToBookmark", [&] { rs.moveToBookmark(0); }, errc::InvalidOperation},
        {"findFirst", [&] { rs.findFirst("WordID = 1"); }, errc::NotSupportedForType},
        {"findNext", [&] { rs.findNext("WordID = 1"); }, errc::NotSupportedForType},
        {"edit", [&] { rs.edit(); }, errc::ReadOnly},
        {"addNew", [&] { rs.addNew(); }, errc::ReadOnly},
        {"deleteRecord", [&] { rs.deleteRecord(); }, errc::ReadOnly},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(errorOf(r.call), r.error) << r.what;
    // Still on the first row after the refusals.
    EXPECT_EQ(rs.field("WordID").toInt(), 3);
    rs.moveNext();
    rs.moveNext();
    EXPECT_EQ(rs.field("KeyWord").toText(), "w1");
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.field("KeyWord"); }), errc::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), errc::NoCurrentRecord);
    // Past the last row the read has ended: the table can be dropped while
    // the recordset is still open.
    Database other = openDb();
    EXPECT_EQ(errorOf([&] { other.execute("DROP TABLE tblKeyword"); }), 0);
}

TEST_F(RecordsetTest, ForwardOnlyReadStandsBesideWritesAndEndsWithItsHandle)
{
    for (int i = 1; i <= 3; ++i)
        addWord(i, ("w" + std::to_string(i)).c_str());
    // A transaction committed and one rolled back while a forward-only read
    // is under way; the read goes on.
    Recordset rs = db.openRecordset("SELECT WordID FROM tblKeyword ORDER BY WordID", RecordsetType::ForwardOnly);
    // The transaction runs on the very handle that rs is reading from, so the commit must not end
    // or restart that read.
    db.beginTrans();
    addWord(10, "added");
    db.commitTrans();
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 10").recordCount(), 1);
    std::vector<int> seen;
    // The limit of three leaves open whether row 10, added during the read, turns up at the end.
    // The rows present at the start must each come once and in order.
    for (; !rs.eof() && seen.size() < 3; rs.moveNext())
        seen.push_back(rs.field("WordID").toInt());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // A DISTINCTROW over two tables is read whole first: one row per
    // category however many components it has.
    const int lamps = addCategory("0A", "Lamps");
    Recordset components = db.openRecordset("tblComponentRange");
    for (int c = 1; c <= 2; ++c) {
        components.addNew();
        components.setField("RangeID", lamps);
        components.setField("ComponentID", c);
        components.update();
    }
    // The join yields the category twice, once per component. DISTINCTROW reduces that to one row
    // because the component table contributes no shown column.
    Recordset j = db.openRecordset(
        "SELECT DISTINCTROW s.Description FROM tblSubRange s INNER JOIN tblComponentRange c ON s.RangeID = "
        "c.RangeID",
        RecordsetType::ForwardOnly);
    EXPECT_EQ(column(std::move(j), "Description"), (std::vector<std::string>{"Lamps"}));
    Recordset k = db.openRecordset(
        "SELECT DISTINCTROW s.Description FROM tblSubRange s INNER JOIN tblComponentRange c ON s.RangeID = "
        "c.RangeID",
        RecordsetType::ForwardOnly);
    // Rows held in memory do not make the recordset more capable: going back is refused just as
    // for one that reads row by row.
    EXPECT_EQ(errorOf([&] { k.moveFirst(); }), errc::InvalidOperation);

    Recordset open = db.openRecordset("tblKeyword", RecordsetType::ForwardOnly);
    // Closing the database closes its open recordsets too. The object itself can still be asked
    // isOpen, but a move reports ObjectClosed.
    db.close();
    EXPECT_FALSE(open.isOpen());
    EXPECT_EQ(errorOf([&] { open.moveNext(); }), errc::ObjectClosed);
}

TEST_F(RecordsetTest, DynasetShowsOtherRecordsetsChangesSnapshotDoesNot)
{
    addWord(1, "Lamp");
    addWord(2, "Chair");
    Recordset dyn = db.openRecordset("SELECT * FROM tblKeyword WHERE Flags = 2 ORDER BY WordID");
    Recordset snap = db.openRecordset("SELECT * FROM tblKeyword WHERE Flags = 2 ORDER BY WordID", RecordsetType::Snapshot);
    // A second handle of the same file is another user of this process.
    Database other = openDb();
    Recordset writer = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    writer.edit();
    writer.setField("KeyWord", "Lantern");
    // Flags 8 takes this row out of the filter of dyn, and the row with WordID 3 added below would
    // match it. Neither changes the rows of dyn, which still number 2; just the values are read
    // afresh.
    writer.setField("Flags", 8);
    writer.update();
    writer.addNew();
    writer.setField("WordID", 3);
    writer.setField("KeyWord", "Table");
    writer.setField("Flags", 2);
    writer.update();

    EXPECT_EQ(dyn.field("KeyWord").toText(), "Lantern");  // value read again
    EXPECT_EQ(dyn.recordCount(), 2);                      // rows fixed at open
    EXPECT_EQ(snap.field("KeyWord").toText(), "Lamp");

    Recordset deleter = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
    deleter.deleteRecord();
    // The move onto the deleted row succeeds, since the row still has its place in the set. The
    // error comes when the row is read or edited, so a loop over a dynaset must expect
    // RecordDeleted from field.
    dyn.moveNext();
    EXPECT_EQ(errorOf([&] { dyn.field("KeyWord"); }), errc::RecordDeleted);
    EXPECT_EQ(errorOf([&] { dyn.edit(); }), errc::RecordDeleted);
}

// A row whose fields were read is read from the recordset's own copy until
// something of this process writes: then the next read, without a move,
// shows the change (a writing handle beside it, the recordset's own edit,
// a DDL statement of the handle).
TEST_F(RecordsetTest, ARowAlreadyReadShowsLaterChangesOfThisProcess)
{
    addWord(1, "Lamp");
    addWord(2, "Chair");
    Recordset dyn = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Lamp");
    EXPECT_EQ(dyn.field("Flags").toInt(), 2);

    Database other = openDb();
    Recordset writer = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    writer.edit();
    writer.setField("KeyWord", "Lantern");
    writer.update();
    // There is no move between the two reads of dyn, so the copy taken by the first one must have
    // been given up because of the write through the other handle.
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Lantern");

    dyn.moveNext();
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Chair");
    dyn.edit();
    dyn.setField("KeyWord", "Stool");
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Stool");  // the pending value
    dyn.update();
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Stool");
    Recordset writer2 = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
    writer2.deleteRecord();
    EXPECT_EQ(errorOf([&] { dyn.field("KeyWord"); }), errc::RecordDeleted);
    // Moving away from a deleted row works as usual; the loss of the current row does not block
    // the recordset.
    dyn.movePrevious();
    EXPECT_EQ(dyn.field("KeyWord").toText(), "Lantern");

    // The same rows read forward-only: each row's values as the move leaves them.
    Recordset fwd = db.openRecordset("SELECT KeyWord, Flags FROM tblKeyword ORDER BY WordID", RecordsetType::ForwardOnly);
    EXPECT_EQ(fwd.field("KeyWord").toText(), "Lantern");
    // The deleted Chair row was gone before this recordset was opened, so one row is left and the
    // first move reaches the end.
    fwd.moveNext();
    EXPECT_TRUE(fwd.eof());
    EXPECT_EQ(errorOf([&] { fwd.field("KeyWord"); }), errc::NoCurrentRecord);
}

// Names of every length are found as spelt, in any order and letter case,
// and a name of the same length that differs is no field.
TEST_F(RecordsetTest, FieldsAreFoundByNamesOfEveryLength)
{
    // The names are 1, 3, 4, 7, 8 and 17 characters long, and each shorter one is the beginning of
    // the longer ones. A lookup that compared just a prefix would return the wrong column.
    db.execute("CREATE TABLE tblNames ( [A] INTEGER, [Abc] INTEGER, [Abcd] INTEGER, [Abcdefg] INTEGER, "
               "[Abcdefgh] INTEGER, [Abcdefghijklmnopq] INTEGER )");
    const char* const names[] = {"A", "Abc", "Abcd", "Abcdefg", "Abcdefgh", "Abcdefghijklmnopq"};
    {
        Recordset rs = db.openRecordset("tblNames");
        rs.addNew();
        for (int i = 0; i < 6; ++i)
            rs.setField(names[i], i + 1);
        rs.update();
    }
    for (auto type : {RecordsetType::Dynaset, RecordsetType::Snapshot, RecordsetType::ForwardOnly}) {
        Recordset rs = db.openRecordset("SELECT * FROM tblNames", type);
        // The second round repeats the lookups after all names have been asked for once, and the
        // names run from last to first, so a lookup that counts on column order or on a remembered
        // position fails here.
        for (int round = 0; round < 2; ++round)
            for (int i = 5; i >= 0; --i) {
                SCOPED_TRACE(names[i]);
                EXPECT_EQ(rs.field(names[i]).toInt(), i + 1);
                std::string upper = names[i];
                // The cast to unsigned char is needed because std::toupper is undefined for
                // negative values, which a plain char may hold.
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_EQ(rs.field(upper).toInt(), i + 1);
                std::string other = names[i];
                // Changing just the last character keeps length and beginning the same, so "Abcd"
                // becomes "Abcz". For "A" the whole name changes.
                other.back() = 'z';
                EXPECT_EQ(errorOf([&] { rs.field(other); }), errc::ItemNotFound);
            }
    }
}

TEST_F(RecordsetTest, RowAddedThroughAFilteredRecordsetGoesIntoTheTable)
{
    addWord(1, "Lamp", 2);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE Flags = 2");
    rs.addNew();
    rs.setField("WordID", 2);
    rs.setField("KeyWord", "Blue");
    // Flags 16 does not meet the filter Flags = 2. The added row still joins this recordset,
    // raising its count to 2, while a recordset opened afresh with the same filter would leave it
    // out.
    rs.setField("Flags", 16);
    rs.update();
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field("WordID").toInt(), 1);  // the current row stays
    // lastModified gives the bookmark of the row just stored, which is the way to reach it, since
    // update leaves the position where it was.
    rs.moveToBookmark(*rs.lastModified());
    EXPECT_EQ(rs.field("KeyWord").toText(), "Blue");
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE Flags = 16").recordCount(), 1);
}

TEST_F(RecordsetTest, EditMovesAndCancels)
{
    addWord(1, "Lamp");
    addWord(2, "Chair");
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    // A row must be opened with edit or addNew first; without that, both setField and update fail
    // and the row stays as it is.
    EXPECT_EQ(errorOf([&] { rs.setField("KeyWord", "x"); }), errc::UpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs.update(); }), errc::UpdateWithoutEdit);
    rs.edit();
    rs.setField("KeyWord", "Lantern");
    EXPECT_EQ(rs.field("KeyWord").toText(), "Lantern");
    rs.moveNext();  // a move drops the pending edit
    EXPECT_EQ(rs.editMode(), EditMode::None);
    rs.moveFirst();
    EXPECT_EQ(rs.field("KeyWord").toText(), "Lamp");
    rs.edit();
    rs.setField("KeyWord", "Lantern");
    rs.cancelUpdate();
    EXPECT_EQ(rs.field("KeyWord").toText(), "Lamp");
    rs.edit();
    // addWord stored 0 here, so the Null read back comes from this update. A column outside the
    // key accepts Null, unlike WordID.
    rs.setNull("WordNum");
    rs.update();
    EXPECT_TRUE(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1").field("WordNum").isNull());
}

TEST_F(RecordsetTest, JoinsQualifiedNamesAliasesAndDistinctRow)
{
    Recordset files = db.openRecordset("tblDownloadFiles");
    for (int n = 1; n <= 2; ++n) {
        files.addNew();
        files.setField("FileNo", n);
        files.setField("FileName", "f" + std::to_string(n) + ".zip");
        files.update();
    }
    // The links below name categories 1 and 2 as plain numbers, so the test stops here if the
    // engine gave others.
    ASSERT_EQ(addCategory("0A", "Lamps"), 1);
    ASSERT_EQ(addCategory("0B", "Chairs"), 2);
    Recordset links = db.openRecordset("tblRangeDownloads");
    // Category 1 gets both files and category 2 gets file 1. File 1 thus has two links, which the
    // DISTINCTROW checks below need.
    for (auto [range, file] : {std::pair{1, 1}, {1, 2}, {2, 1}}) {
        links.addNew();
        links.setField("RangeID", range);
        links.setField("FileNo", file);
        links.update();
    }
    Recordset j = db.openRecordset(
        "SELECT * FROM tblRangeDownloads INNER JOIN tblDownloadFiles ON tblRangeDownloads.FileNo = "
        "tblDownloadFiles.FileNo WHERE RangeID = 1 ORDER BY tblDownloadFiles.FileNo");
    ASSERT_EQ(j.recordCount(), 2);
    EXPECT_EQ(j.field("tblDownloadFiles.FileNo").toInt(), 1);
    EXPECT_EQ(j.field("tblrangedownloads.fileno").toInt(), 1);
    EXPECT_EQ(j.field("FileName").toText(), "f1.zip");
    EXPECT_EQ(j.field("tblDownloadFiles.FileName").toText(), "f1.zip");
    EXPECT_EQ(errorOf([&] { j.field("FileNo"); }), errc::ItemNotFound);  // two tables have it

    // Edits through the join reach the table the field comes from.
    j.edit();
    j.setField("FileName", "renamed.zip");
    j.update();
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileNo = 1").field("FileName").toText(),
              "renamed.zip");
    // A joined row has no single table to be added to or deleted from, so both are refused,
    // although editing a field that belongs to one table works.
    EXPECT_EQ(errorOf([&] { j.addNew(); }), errc::ReadOnly);
    EXPECT_EQ(errorOf([&] { j.deleteRecord(); }), errc::CannotDeleteFromTables);

    // Nested parentheses, aliases without AS, DISTINCTROW over the shown table.
    Recordset d = db.openRecordset(
        "SELECT DISTINCTROW f.FileName, s.Structure FROM tblDownloadFiles f INNER JOIN (tblRangeDownloads r INNER "
        "JOIN tblSubRange s ON r.RangeID = s.RangeID) ON f.FileNo = r.FileNo WHERE s.Structure LIKE '0?' "
        "ORDER BY s.Structure, f.FileName");
    // Columns of both f and s are shown, so file 1 appears once per category. In order the rows
    // are 0A f2.zip, 0A renamed.zip and 0B renamed.zip.
    EXPECT_EQ(column(std::move(d), "FileName"), (std::vector<std::string>{"f2.zip", "renamed.zip", "renamed.zip"}));
    Recordset shown = db.openRecordset(
        "SELECT DISTINCTROW f.FileName FROM tblDownloadFiles f INNER JOIN (tblRangeDownloads r INNER "
        "JOIN tblSubRange s ON r.RangeID = s.RangeID) ON f.FileNo = r.FileNo ORDER BY f.FileName");
    // Now just the file table is shown, so the two links of file 1 collapse into one row. Joined
    // tables without a shown column do not multiply the result.
    EXPECT_EQ(column(std::move(shown), "FileName"), (std::vector<std::string>{"f2.zip", "renamed.zip"}));
    Recordset dr = db.openRecordset(
        "SELECT DISTINCTROW t1.FileName, t1.FileNo FROM tblDownloadFiles t1 INNER JOIN tblRangeDownloads t2 "
        "ON t1.FileNo = t2.FileNo ORDER BY t1.FileNo");
    EXPECT_EQ(column(std::move(dr), "FileNo"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(db.openRecordset("SELECT DISTINCT RangeID FROM tblRangeDownloads").recordCount(), 2);
    // A DISTINCT row may stand for several stored rows, so there is no one row that an edit could
    // go to.
    EXPECT_FALSE(db.openRecordset("SELECT DISTINCT RangeID FROM tblRangeDownloads").updatable());

    // An outer join shows rows without a partner, with Null fields.
    Recordset p = db.openRecordset("tblProduct");
    p.addNew();
    p.setField("PartNo", "no price");
    p.update();
    Recordset o = db.openRecordset(
        "SELECT * FROM tblProduct LEFT OUTER JOIN tblPoductPrice ON tblProduct.ProductID = tblPoductPrice.ProductID "
        "ORDER BY tblProduct.RangeID, tblProduct.ProductID");
    ASSERT_EQ(o.recordCount(), 1);
    EXPECT_TRUE(o.field("Price").isNull());
    EXPECT_EQ(o.field("tblProduct.ProductID").toInt(), 1);
    // Edit succeeds because the product side exists. Setting Price fails, as there is no price row
    // to write to and the join does not create one.
    o.edit();
    EXPECT_EQ(errorOf([&] { o.setField("Price", 1.5); }), errc::FieldNotUpdatable);
}

TEST_F(RecordsetTest, ValuesNeverBecomeSql)
{
    addWord(1, "Lamp");
    // Pasted between quotes into SQL, this text would close the literal and add a condition that
    // is true for every row, giving a count of 1 below. Bound as a value it is compared as a whole
    // and matches nothing.
    const char* hostile = "x' OR '1'='1";
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {Value(hostile)}).recordCount(), 0);
    addWord(2, hostile);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {Value(hostile)});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("KeyWord").toText(), hostile);
    EXPECT_TRUE(rs.findFirst("KeyWord = ?", {Value("Lamp') OR ('1'='1")}) == false);
    // Text after the semicolon makes the whole string a syntax error, so neither statement runs
    // and the table is still there afterwards.
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1; DROP TABLE tblKeyword"); }),
              errc::SyntaxErrorInQuery);
    EXPECT_TRUE(db.tableDef("tblKeyword"));
}

TEST_F(RecordsetTest, FindCriteria)
{
    addWord(1, "Lamp", 2);
    addWord(2, "Lamp", 8);
    addWord(3, "Blue", 16);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    // The expected id is the first match in WordID order, so IN (3, 2) gives 2. 16 + 4096 = 4112
    // picks row 3. WordNum was stored as 0, which is not Null, so that case finds nothing. BETWEEN
    // includes its lower bound 2.
    struct Case {
        const char* criteria;
        std::vector<Value> params;
        int firstWordId;  // 0: no match
    } cases[] = {
        {"KeyWord = 'LAMP' AND Flags = 8", {}, 2},
        {"(Flags = 16 OR Flags = 8) AND NOT KeyWord = 'lamp'", {}, 3},
        {"Flags + 4096 = 4112", {}, 3},
        {"WordNum IS NULL", {}, 0},
        {"KeyWord LIKE 'b*'", {}, 3},
        {"WordID IN (3, 2)", {}, 2},
        {"WordID BETWEEN ? AND ?", {Value(2), Value(3)}, 2},
        {"[KeyWord] <> ?", {Value("lamp")}, 3},
        {"tblKeyword.WordID > 1", {}, 2},
    };
    for (const auto& c : cases) {
        // findFirst searches from the first row wherever the last case left off, so the cases do
        // not depend on their order.
        const bool found = rs.findFirst(c.criteria, c.params);
        EXPECT_EQ(found, c.firstWordId != 0) << c.criteria;
        if (found) {
            EXPECT_EQ(rs.field("WordID").toInt(), c.firstWordId) << c.criteria;
        }
    }
    // Faults in a criterion have their own numbers: an unknown column is UnknownFieldInExpression
    // here but MissingColumn when a recordset is opened, and syntax errors differ likewise.
    EXPECT_EQ(errorOf([&] { rs.findFirst("Nothing = 1"); }), errc::UnknownFieldInExpression);
    EXPECT_EQ(errorOf([&] { rs.findFirst("KeyWord = "); }), errc::SyntaxErrorInExpression);
    EXPECT_EQ(errorOf([&] { rs.findFirst("Flags = 'many'"); }), errc::DataTypeMismatch);
    EXPECT_EQ(errorOf([&] { rs.findFirst("UCase(KeyWord) = 'LAMP'"); }), errc::UndefinedFunction);
}

TEST_F(RecordsetTest, TransactionsStandOrFallTogether)
{
    db.beginTrans();
    addWord(1, "Lamp");
    addWord(2, "Chair");
    db.rollback();
    EXPECT_EQ(db.openRecordset("tblKeyword").recordCount(), 0);
    {
        Transaction t(db);
        addWord(1, "Lamp");
        db.beginTrans();  // nested
        addWord(2, "Chair");
        // The rollback undoes the innermost level alone, so Chair goes and Lamp stays pending
        // until the outer commit stores it. Each beginTrans needs its own commit or rollback.
        db.rollback();
        t.commit();
    }
    EXPECT_EQ(column(db.openRecordset("tblKeyword"), "KeyWord"), std::vector<std::string>{"Lamp"});
    {
        Transaction t(db);
        addWord(3, "Table");
    }  // not committed: rolled back
    EXPECT_EQ(db.openRecordset("tblKeyword").recordCount(), 1);
    // The scope above ended its transaction in the destructor, so none is open any more and the
    // commit has nothing to act on.
    EXPECT_EQ(errorOf([&] { db.commitTrans(); }), errc::TransactionNotBegun);
}

TEST_F(RecordsetTest, CounterStepUsesTheValueAndStoresItPlusTheStep)
{
    EXPECT_EQ(db.stepCounter("DocNumber"), 1);  // no row: first value, row added with 2
    EXPECT_EQ(db.stepCounter("docnumber"), 2);
    // The braces give the step, the first value and an optional text. With step 2 and first value
    // 1 the calls return 1 and then 3, and the row ends up holding 5, the next value to hand out.
    EXPECT_EQ(db.stepCounter("FTPHostID", {2, 1, std::nullopt}), 1);
    EXPECT_EQ(db.stepCounter("FTPHostID", {2, 1, std::nullopt}), 3);
    // The first value applies just when there is no row yet: the call returns 101 and not 1.
    EXPECT_EQ(db.stepCounter("WordNumber", {1, 101, std::nullopt}), 101);
    EXPECT_EQ(db.stepCounter("00_1A", {1, 1, std::string(" ")}), 1);
    Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {Value("DocNumber")});
    EXPECT_EQ(rs.field("IntVal").toInt(), 3);
    Recordset part = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {Value("00_1A")});
    EXPECT_EQ(part.field("IntVal").toInt(), 2);
    EXPECT_EQ(part.field("StrVal").toText(), " ");
    Recordset host = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'FTPHostID'");
    EXPECT_EQ(host.field("IntVal").toInt(), 5);

    // A row held in edit elsewhere stops the step and keeps its value.
    Database other = openDb();
    Recordset holder = other.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'DocNumber'");
    holder.edit();
    // A refused step uses up no number: once the holder lets go of the row, the next call returns
    // the stored 3. Callers should expect RowLocked and may try again.
    EXPECT_EQ(errorOf([&] { db.stepCounter("DocNumber"); }), errc::RowLocked);
    holder.cancelUpdate();
    EXPECT_EQ(db.stepCounter("DocNumber"), 3);
}

}  // namespace
}  // namespace orv::dao::testing
