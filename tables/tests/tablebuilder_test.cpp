/*
 * Runs the table builder inside the test process and judges it by its return value, its message
 * boxes, its error text and the database it leaves behind. A typical test makes a target and
 * perhaps a source database, points a settings key at the target, calls run() with a command line
 * and then reopens the target to look. run() empties the recorded boxes and error text first, so
 * both must be checked before the next run. The last test leaves the program out and drives the
 * keyword recordset directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
#include "tables/recordsets.h"
#include "tables/tablebuilder.h"
#include "tables/tests/fixtures.h"

namespace orv::tables {
namespace {

using schema::Table;
using testing::Keyword;

// The tests of the fixture share this one key in the settings store, which outlives a single test
// object; TearDown removes it so that nothing carries over.
constexpr const char* Key = "TablesTestKey";

class TableBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = dir.windowsPath() + "\\cat.mdb";
        source = dir.windowsPath() + "\\dict.mdb";
        pointKeyAt(target);
    }
    void TearDown() override { settings::removeKey(Key); }

    void pointKeyAt(const std::string& path)
    {
        // The key is removed first because leftover values can change the outcome: with dbDrive
        // and dbName beside it, a valid DataBase value still ends in "names no database", as a
        // case further down shows.
        settings::removeKey(Key);
        settings::setValue(Key, "DataBase", path);
    }

    // One run of the program on a command line; the messages land in
    // `prompter` and `err`.
    int run(const std::string& commandLine)
    {
        err.str("");
        prompter.clear();
        // The scripted prompter must be in place before the app runs, or its boxes would not be
        // recorded. Being declared before the app, it is also taken away after the app is gone.
        ui::ScopedPrompter use(prompter);
        Messages messages(err, true);
        TableBuilderApp app(messages);
        return app.run(commandLine);
    }

    std::vector<std::string> tableNames()
    {
        dao::Database db = testing::openDatabase(target);
        auto names = db.tableNames();
        // Sorted so that a comparison does not depend on the order in which the database lists its
        // tables.
        std::sort(names.begin(), names.end());
        return names;
    }

    void expectOneBox(int errorNumber)
    {
        // ASSERT leaves this function when the count is wrong, so lastMessage() is never asked for
        // a box that is not there. It does not end the calling test, which goes on to its own
        // checks.
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest& box = prompter.lastMessage();
        EXPECT_EQ(box.icon, ui::Icon::Exclamation);
        EXPECT_EQ(box.buttons, ui::Buttons::OK);
        EXPECT_EQ(box.title, "ovtables");
        EXPECT_FALSE(box.text.empty());
        // The same message has to reach both outlets: the box text must appear within the error
        // stream, which also carries the error number.
        EXPECT_NE(err.str().find(box.text), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("error " + std::to_string(errorNumber)), std::string::npos) << err.str();
    }

    orv::testing::TempDir dir;
    std::string target;
    std::string source;
    ui::ScriptedPrompter prompter;
    std::ostringstream err;
};

std::vector<std::string> expectedLocationRows()
{
    return {
        "1|On Floor, Freestanding",
        "2|On Floor, against a wall..e.g.kitchen units",
        "3|On Floor in Internal corner of wall e.g.Corner Kitchen Unit",
        "4|On Floor in External corner of wall e.g.Corner Kitchen Unit",
        "5|On Wall e.g. light switches, shelves, paintings",
        "6|On Ceiling, e.g. pendant light, or ceiling rose",
        "7|On a Surface, e.g. table lamp",
    };
}

TEST_F(TableBuilder, GivesADatabaseWithoutKeywordTableTheWholeSetOnce)
{
    testing::makeDatabase(target, {Table::tblParams});

    EXPECT_EQ(run(Key), -1);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_EQ(err.str(), "");

    dao::Database db = testing::openDatabase(target);
    for (const auto& t : testing::expectedTableSet()) {
        const auto def = db.tableDef(t.name);
        ASSERT_TRUE(def) << t.name;
        EXPECT_EQ(def->name, t.name);
        EXPECT_EQ(testing::layout(*def), t.layout) << t.name;
    }
    // The 34 tables of the set and the tblParams the target started with.
    EXPECT_EQ(db.tableNames().size(), 35u);
    EXPECT_EQ(testing::locationRows(db), expectedLocationRows());
    // Closed before the second run and opened afresh after it, so the later counts come from the
    // file as that run left it.
    db.close();

    // A second run finds tblKeyword and changes nothing.
    EXPECT_EQ(run(Key), -1);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    db = testing::openDatabase(target);
    EXPECT_EQ(db.tableNames().size(), 35u);
    EXPECT_EQ(testing::locationRows(db), expectedLocationRows());
}

TEST_F(TableBuilder, AFailingCreateEndsTheSetAndExitsWithZero)
{
    struct Case {
        Table existing;
        // This equals the position of the existing table in the set. With 13, entries 0 to 12 are
        // created, entry 13 is the one that was there already, and entries 14 onwards must be
        // absent.
        std::size_t createdBefore;  // tables of the set created ahead of the failing one
        bool locationsFilled;
    };
    // The cases stop the build at its first table, in the middle and at the last of 34. In the
    // first, the location table is already there and its create fails, so it stays without rows;
    // in the others it was created and filled before the failure.
    const Case cases[] = {
        {Table::tbl3D_Product_Location, 0, false},
        {Table::tblModelLines, 13, true},
        {Table::tblWordToTable, 33, true},
    };
    const auto& set = testing::expectedTableSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(schema::tableName(c.existing));
        orv::testing::TempDir here;
        target = here.windowsPath() + "\\cat.mdb";
        pointKeyAt(target);
        // tblKeyword is left out so that the run does start to build; its presence would make the
        // program skip the set.
        testing::makeDatabase(target, {Table::tblParams, c.existing});

        EXPECT_EQ(run(Key), 0);
        expectOneBox(dao::errc::TableExists);

        dao::Database db = testing::openDatabase(target);
        for (std::size_t i = 0; i < set.size(); ++i) {
            // A table is expected if it comes before the failing one or is the failing one itself,
            // which exists because the test made it.
            const bool wanted = i < c.createdBefore || set[i].name == schema::tableName(c.existing);
            EXPECT_EQ(db.tableDef(set[i].name).has_value(), wanted) << set[i].name;
        }
        EXPECT_EQ(testing::locationRows(db).size(), c.locationsFilled ? 7u : 0u);
    }
}

TEST_F(TableBuilder, ImportsTheSourceDictionaryNumberedFromOne)
{
    // The ids have gaps to show that they are replaced and not copied. The third word contains
    // two-byte UTF-8 sequences, so text beyond ASCII must come through the import unchanged.
    const std::vector<Keyword> dictionary = {
        {17, "Lamp", 2, 5}, {40, "Kitchen", 1, 9}, {41, "\xc3\x89tag\xc3\xa8re", 8, 9}};
    const std::vector<Keyword> renumbered = {
        {1, "Lamp", 2, 5}, {2, "Kitchen", 1, 9}, {3, "\xc3\x89tag\xc3\xa8re", 8, 9}};
    testing::makeDatabase(source, {Table::tblParams, Table::tblKeyword});
    testing::addKeywords(source, dictionary);

    struct Case {
        const char* what;
        std::vector<Table> tables;  // of the target
        bool wordIdRow;             // the target already has tblParams "WordID"
    };
    const Case cases[] = {
        {"target without keyword table", {Table::tblParams}, false},
        {"target with an empty keyword table", {Table::tblParams, Table::tblKeyword}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orv::testing::TempDir here;
        target = here.windowsPath() + "\\cat.mdb";
        pointKeyAt(target);
        testing::makeDatabase(target, c.tables);
        // The existing value 99 must be overwritten and must not serve as the first number: the
        // words still start at 1.
        if (c.wordIdRow)
            testing::setWordIdParam(target, 99);

        EXPECT_EQ(run(std::string(Key) + " " + source), -1);
        EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();

        dao::Database db = testing::openDatabase(target);
        EXPECT_EQ(testing::keywords(db), renumbered);
        // Three words give a next id of 4. A row count of 1 shows that an existing WordID row was
        // updated and not joined by a second one.
        int rows = 0;
        EXPECT_EQ(testing::wordIdParam(db, &rows), 4);
        EXPECT_EQ(rows, 1);
        // tblKeyword existed: nothing else was created
        EXPECT_EQ(db.tableDef("tblWordGroup").has_value(), !c.wordIdRow);
    }

    // The source is left as it was.
    dao::Database src = testing::openDatabase(source);
    // The original ids 17, 40 and 41 must still be there, since the renumbering applies to the
    // copies in the target alone.
    EXPECT_EQ(testing::keywords(src), dictionary);
}

TEST_F(TableBuilder, AnEmptyDictionaryStillSetsTheNextWordId)
{
    testing::makeDatabase(source, {Table::tblKeyword});
    testing::makeDatabase(target, {Table::tblParams});

    // The source path is in quotes here, while other tests pass it bare, so both spellings of the
    // argument are covered.
    EXPECT_EQ(run(std::string(Key) + " \"" + source + "\""), -1);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();

    dao::Database db = testing::openDatabase(target);
    EXPECT_TRUE(testing::keywords(db).empty());
    // With no words imported the next free id is the first one, 1, and the parameter row is
    // written all the same.
    EXPECT_EQ(testing::wordIdParam(db), 1);
    dao::Recordset rs = db.openRecordset("SELECT StrVal FROM tblParams WHERE Parameter = 'WordID'");
    // Either Null or an empty text is accepted, because only IntVal carries the number.
    EXPECT_TRUE(rs.field("StrVal").isNull() || rs.field("StrVal").toText().empty());
}

TEST_F(TableBuilder, AKeyClashStopsTheImportAndKeepsTheWordIdParameter)
{
    testing::makeDatabase(source, {Table::tblKeyword});
    // The import numbers from 1, so "Lamp" collides with "Chair", which holds id 1 in the target.
    // "Shade" would get the free id 2, and its absence afterwards shows that the import stops at
    // the first clash.
    testing::addKeywords(source, {{17, "Lamp", 2, 5}, {40, "Shade", 2, 6}});
    testing::makeDatabase(target, {Table::tblParams, Table::tblKeyword});
    testing::addKeywords(target, {{1, "Chair", 2, 1}});
    testing::setWordIdParam(target, 2);

    // A failed import still returns -1; the 0 seen in AFailingCreateEndsTheSetAndExitsWithZero
    // belongs to a failing create. The box and the error stream are what reveal this failure.
    EXPECT_EQ(run(std::string(Key) + " " + source), -1);
    expectOneBox(dao::errc::DuplicateKey);

    dao::Database db = testing::openDatabase(target);
    EXPECT_EQ(testing::keywords(db), (std::vector<Keyword>{{1, "Chair", 2, 1}}));
    EXPECT_EQ(testing::wordIdParam(db), 2);
}

TEST_F(TableBuilder, ASourceThatWillNotOpenLeavesTheTargetBuilt)
{
    testing::makeDatabase(target, {Table::tblParams});

    // The full build is expected despite the bad source path: 35 tables and seven location rows,
    // with one box for the source.
    EXPECT_EQ(run(std::string(Key) + " " + dir.windowsPath() + "\\missing.mdb"), -1);
    expectOneBox(dao::errc::FileNotFound);

    dao::Database db = testing::openDatabase(target);
    EXPECT_EQ(db.tableNames().size(), 35u);
    EXPECT_EQ(testing::locationRows(db).size(), 7u);
}

TEST_F(TableBuilder, ASourceGivenAsANativePathIsFound)
{
    testing::makeDatabase(source, {Table::tblKeyword});
    testing::addKeywords(source, {{17, "Lamp", 2, 5}});
    testing::makeDatabase(target, {Table::tblParams});

    // dir.path() gives the host's own form of the path, whereas `source` holds the Windows form of
    // the same file; the program has to accept both.
    EXPECT_EQ(run(std::string(Key) + " " + (dir.path() / "dict.mdb").string()), -1);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript() << err.str();
    dao::Database db = testing::openDatabase(target);
    EXPECT_EQ(testing::keywords(db), (std::vector<Keyword>{{1, "Lamp", 2, 5}}));
}

TEST_F(TableBuilder, AMissingTargetIsReportedAndExitsWithMinusOne)
{
    pointKeyAt(dir.windowsPath() + "\\nothere.mdb");
    EXPECT_EQ(run(Key), -1);
    expectOneBox(dao::errc::FileNotFound);
}

TEST_F(TableBuilder, NoUsableKeyEndsWithoutABoxButSaysWhyOnTheErrorStream)
{
    testing::makeDatabase(target, {Table::tblParams});
    struct Case {
        std::string commandLine;
        std::vector<std::pair<const char*, std::string>> values;  // of the key
        const char* said;
    };
    // The last case has a drive and a name but no dbPath, and is refused although DataBase points
    // at a good target. The two refused keys contain a backslash, one at the end and one after
    // "..".
    const Case cases[] = {
        {"", {{"DataBase", target}}, "no settings key given"},
        {"NoSuchKey", {{"DataBase", target}}, "does not exist"},
        {std::string(Key) + "\\", {{"DataBase", target}}, "is refused"},
        {std::string("..\\") + Key, {{"DataBase", target}}, "is refused"},
        {Key, {{"dbDrive", "Z"}, {"dbName", "cat.mdb"}, {"DataBase", target}}, "names no database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        settings::removeKey(Key);
        for (const auto& [name, value] : c.values)
            settings::setValue(Key, name, value);

        EXPECT_EQ(run(c.commandLine), -1);
        EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        // tblParams alone means the run stopped before it created anything in the target.
        EXPECT_EQ(tableNames(), std::vector<std::string>{"tblParams"});
    }
}

TEST(Recordsets, WriteOnlyTheFieldsMarkedAsChanged)
{
    orv::testing::TempDir dir;
    const std::string path = dir.windowsPath() + "\\kw.mdb";
    testing::makeDatabase(path, {Table::tblKeyword});
    dao::Database db = testing::openDatabase(path);

    rs_KeyWords rs(db);
    rs.open(dao::RecordsetType::Dynaset, "SELECT * FROM tblKeyword");
    rs.addNew();
    rs.m_WordID = 5;
    // A field is marked by the address of its member, so the pointer must be that of the same
    // object the update is called on.
    rs.markChanged(&rs.m_WordID);
    rs.m_KeyWord = "Lamp";  // set but not marked: stays Null
    rs.m_Flags = 2;
    rs.markChanged(&rs.m_Flags);
    rs.update();
    rs.close();

    // The default query is the whole table as a snapshot.
    rs_KeyWords read(db);
    read.open();
    ASSERT_EQ(read.recordCount(), 1);
    EXPECT_EQ(read.m_WordID, 5);
    // Null shows up in the members as an empty string or 0, which looks the same as a stored empty
    // value. The raw recordset below is needed to tell the two apart.
    EXPECT_EQ(read.m_KeyWord, "");
    EXPECT_EQ(read.m_Flags, 2);
    EXPECT_EQ(read.m_WordNum, 0);
    dao::Recordset raw = db.openRecordset("tblKeyword");
    EXPECT_TRUE(raw.field("KeyWord").isNull());
    EXPECT_TRUE(raw.field("WordNum").isNull());
}

}  // namespace
}  // namespace orv::tables
