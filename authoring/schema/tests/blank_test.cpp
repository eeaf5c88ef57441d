/*
 * Builds the two blank databases, standard and master, and checks them against the CREATE texts,
 * the fixed rows, the starting counters and the password. The expected layout is read from the
 * texts by a small regex parser here, the actual one from the database layer's table definitions,
 * so an error in either reading shows as a difference. Each TEST_P runs once per blank and builds
 * its file in its fixture's own temporary folder, so no test depends on another's file.
 */
#include "authoring/schema/blank.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "authoring/schema/keywordseed.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/text/collate.h"

namespace orv::schema {
namespace {

struct ExpectedField {
    std::string name;
    dao::ColumnType type;
    int textWidth;  // TEXT columns only
};

// Fields and key columns keep the order of the text, because the layout test compares them by
// position. An empty key means that the text declares none.
struct ExpectedTable {
    std::vector<ExpectedField> fields;
    std::vector<std::string> key;
};

// Turns a type word of a CREATE text into the database layer's type, letter case aside. An unknown
// word throws rather than passing as some default, so a text with a new type fails the test until
// the map knows it.
dao::ColumnType typeOf(const std::string& word)
{
    static const std::map<std::string, dao::ColumnType, text::LessNoCase> types{
        {"INTEGER", dao::ColumnType::Integer}, {"SHORT", dao::ColumnType::Short},
        {"BYTE", dao::ColumnType::Byte},       {"AUTOINCREMENT", dao::ColumnType::Counter},
        {"TEXT", dao::ColumnType::Text},       {"MEMO", dao::ColumnType::Memo},
        {"SINGLE", dao::ColumnType::Single},   {"DOUBLE", dao::ColumnType::Double},
    };
    const auto it = types.find(word);
    if (it == types.end())
        throw std::runtime_error("unexpected column type " + word);
    return it->second;
}

// Reads the columns and the key of a CREATE TABLE text independently of the
// database layer, so the comparison checks the layer's reading as well.
ExpectedTable parseCreate(std::string_view createText)
{
    const std::string sql(createText);
    ExpectedTable t;
    // The text is cut at CONSTRAINT so that bracketed names in the key clause are not read as
    // columns. Without a CONSTRAINT, find returns npos and substr takes the whole text.
    const auto keyAt = sql.find("CONSTRAINT");
    const std::string columns = sql.substr(0, keyAt);
    // The groups are the bracketed name, the type word and an optional width: "[FileName] TEXT
    // (50)" gives FileName, TEXT and 50, while "[DocType] BYTE" leaves the third unmatched and
    // gets width 0.
    static const std::regex column(R"(\[([^\]]+)\]\s*([A-Za-z]+)(?:\s*\((\d+)\))?)");
    for (std::sregex_iterator it(columns.begin(), columns.end(), column), end; it != end; ++it) {
        const auto& m = *it;
        t.fields.push_back({m[1], typeOf(m[2]), m[3].matched ? std::stoi(m[3]) : 0});
    }
    if (keyAt != std::string::npos) {
        // Starting at the first parenthesis after PRIMARY KEY skips the constraint's name, which
        // would otherwise count as a key column if it stood in square brackets.
        const std::string key = sql.substr(sql.find('(', sql.find("PRIMARY KEY", keyAt)));
        static const std::regex keyColumn(R"(\[([^\]]+)\])");
        for (std::sregex_iterator it(key.begin(), key.end(), keyColumn), end; it != end; ++it)
            t.key.push_back((*it)[1]);
    }
    return t;
}

// The layout each table has in a blank database: its CREATE text, with the
// document tables in their wide layout and the document links' type column.
ExpectedTable expectedLayout(Table table)
{
    switch (table) {
    case Table::tblDocument:
        return parseCreate(statementText(Statement::CreateWideDocument));
    case Table::tblDownloadFiles:
        return parseCreate(statementText(Statement::CreateWideDownloadFiles));
    case Table::tblManuDocs:
    case Table::tblRangeDocs:
    case Table::tblDocumentRef: {
        auto t = parseCreate(createText(table));
        // DocType goes last, where ADD COLUMN puts it; the comparison by position depends on that.
        t.fields.push_back({"DocType", dao::ColumnType::Byte, 0});
        return t;
    }
    default:
        return parseCreate(createText(table));
    }
}

class BlankDatabaseTest : public ::testing::TestWithParam<std::string_view> {
protected:
    // Builds the blank that the test parameter names and returns its path. The path is the same
    // for each call within a test, so a second call meets the first one's file;
    // NeverReplacesAnExistingFile relies on that.
    std::string build()
    {
        const std::string path = dir_.windowsPath() + "\\" + std::string(GetParam());
        if (GetParam() == StandardDbName)
            buildStandardDatabase(path);
        else
            buildBlankMasterDatabase(path);
        return path;
    }
    testing::TempDir dir_;
};

TEST_P(BlankDatabaseTest, HoldsEveryTableWithTheColumnsTypesAndKeyOfItsText)
{
    auto db = dao::Database::open(build(), false, false, dao::defaultConnect());

    std::set<std::string, text::LessNoCase> present;
    for (const auto& name : db.tableNames())
        present.insert(name);
    // Equal counts alone could hide one missing table behind one extra. The loop below looks up
    // each table by name, so together they prove that the sets match.
    EXPECT_EQ(present.size(), allTables().size());

    for (Table table : allTables()) {
        SCOPED_TRACE(std::string(tableName(table)));
        const auto def = db.tableDef(tableName(table));
        // The ASSERT forms end the test before a missing definition is dereferenced or a shorter
        // field list is indexed past its end.
        ASSERT_TRUE(def.has_value());
        const auto expected = expectedLayout(table);
        ASSERT_EQ(def->fields.size(), expected.fields.size());
        for (std::size_t i = 0; i < expected.fields.size(); ++i) {
            const auto& got = def->fields[i];
            const auto& want = expected.fields[i];
            EXPECT_TRUE(text::equalNoCase(got.name, want.name)) << got.name << " / " << want.name;
            EXPECT_EQ(got.type, want.type) << want.name;
            if (want.type == dao::ColumnType::Text) {
                EXPECT_EQ(got.size, want.textWidth) << want.name;
            }
        }
        if (expected.key.empty()) {
            EXPECT_TRUE(def->primaryKey.empty());
        } else {
            // The constraint's name is checked as well as its columns, whose order is part of the
            // key.
            EXPECT_EQ(def->primaryKeyName, "ThePrimaryKey");
            ASSERT_EQ(def->primaryKey.size(), expected.key.size());
            for (std::size_t i = 0; i < expected.key.size(); ++i)
                EXPECT_TRUE(text::equalNoCase(def->primaryKey[i], expected.key[i])) << def->primaryKey[i];
        }
    }
}

TEST_P(BlankDatabaseTest, CarriesTheFixedRowsAndNoCategories)
{
    auto db = dao::Database::open(build(), false, false, dao::defaultConnect());

    // Entry i must be stored under key i + 1, so the first text has key 1 and the last key 7. The
    // texts are compared exactly, so their spelling has to stay as the database holds it.
    const std::vector<std::string> positions{
        "On Floor, Freestanding",
        "On Floor, against a wall..e.g.kitchen units",
        "On Floor in Internal corner of wall e.g.Corner Kitchen Unit",
        "On Floor in External corner of wall e.g.Corner Kitchen Unit",
        "On Wall e.g. light switches, shelves, paintings",
        "On Ceiling, e.g. pendant light, or ceiling rose",
        "On a Surface, e.g. table lamp",
    };
    auto locations = db.openRecordset("SELECT * FROM tbl3D_Product_Location ORDER BY [key]", dao::RecordsetType::Snapshot);
    // The eof check inside the loop catches too few rows, the one after it too many.
    for (std::size_t i = 0; i < positions.size(); ++i, locations.moveNext()) {
        ASSERT_FALSE(locations.eof());
        EXPECT_EQ(locations.field("key").toInt(), static_cast<int>(i + 1));
        EXPECT_EQ(locations.field("Position").toText(), positions[i]);
    }
    EXPECT_TRUE(locations.eof());

    const std::vector<std::string> kinds{
        "3D Product; Desk,Chair etc.",
        "Material; Carpet,Textile,Paint ect.",
        "Profile; Skirting,Cornice etc",
        "3D Mouldings Cornice,ceiling roses etc.",
        "CAD Drawing",
        "Images",
        "Movies",
    };
    auto kindRows = db.openRecordset("SELECT * FROM tblSetOfKinds ORDER BY KindID", dao::RecordsetType::Snapshot);
    for (std::size_t i = 0; i < kinds.size(); ++i, kindRows.moveNext()) {
        ASSERT_FALSE(kindRows.eof());
        EXPECT_EQ(kindRows.field("KindID").toInt(), static_cast<int>(i + 1));
        EXPECT_EQ(kindRows.field("Description").toText(), kinds[i]);
    }
    EXPECT_TRUE(kindRows.eof());

    // A recordset without rows is at its end as soon as it opens.
    for (std::string_view empty : {"tblSubRange", "tblProduct", "tblCatlogueData", "tblKeywordRange"})
        EXPECT_TRUE(db.openRecordset(empty, dao::RecordsetType::Snapshot).eof()) << empty;

    Params p(db);
    EXPECT_EQ(p.textValue(params::ProductNumber), std::string(FirstProductNumber));
    EXPECT_EQ(p.textValue(params::MapNumber), std::string(FirstMapNumber));
    EXPECT_EQ(p.intValue(params::WordGroupNumber.name), FirstWordGroupNumber);
    EXPECT_EQ(p.intValue(params::DBversion.name), 2);
    EXPECT_FALSE(p.exists(params::CatalogueTitle.name));  // the first catalogue settings still to come

    // Every word type the dictionary uses has its description.
    auto types = db.openRecordset("tblKeywordTypes", dao::RecordsetType::Snapshot);
    std::set<int> described;
    for (; !types.eof(); types.moveNext())
        described.insert(types.field("KeyWordFlags").toInt());
    // The whole flags value is looked up, not its bits: 4098 is 4096 + 2 and still needs a row of
    // its own. Further types in the table do no harm.
    for (int flags : {1, 2, 4, 8, 16, 32, 64, 512, 4096, 4098, 8192, 16384})
        EXPECT_TRUE(described.count(flags)) << flags;

    // The master keyword lock has its row.
    EXPECT_FALSE(db.openRecordset("SELECT * FROM tblKeyWordUpdateLock where Key = 1").eof());
}

TEST_P(BlankDatabaseTest, IsProtectedWithTheDatabasePassword)
{
    const auto path = build();
    // FAIL is needed because an open that succeeds throws nothing, and the test would then pass
    // without having checked anything.
    try {
        dao::Database::open(path, false, false, "");
        FAIL() << "opened without the password";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::WrongPassword);
    }
}

TEST_P(BlankDatabaseTest, NeverReplacesAnExistingFile)
{
    const auto path = build();
    {
        // The title marks the file, since a fresh blank has none. The block closes the database
        // before the second build runs.
        auto db = dao::Database::open(path, false, false, dao::defaultConnect());
        Params(db).setText(params::CatalogueTitle.name, "Lamps");
    }
    try {
        build();
        FAIL() << "built over an existing database";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::DatabaseExists);
    }
    // Finding the title again shows that the refused build left the contents alone, not merely
    // that it reported an error.
    auto db = dao::Database::open(path, false, false, dao::defaultConnect());
    EXPECT_EQ(Params(db).read(params::CatalogueTitle), "Lamps");
}

// GoogleTest allows only letters, digits and underscores in a test name, so the suffix is Standard
// or Master instead of the file name.
INSTANTIATE_TEST_SUITE_P(BothBlanks, BlankDatabaseTest, ::testing::Values(StandardDbName, BlankMasterDbName),
                         [](const ::testing::TestParamInfo<std::string_view>& param) {
                             return param.param == StandardDbName ? "Standard" : "Master";
                         });

// Standing below the instantiation makes no difference: GoogleTest expands the suite when the
// program starts, so this test too runs for both blanks.
TEST_P(BlankDatabaseTest, HoldsTheSystemKeywords)
{
    auto db = dao::Database::open(build(), false, false, dao::defaultConnect());
    struct Word {
        const char* keyWord;
        int flags;
        int wordNum;
    };
    const Word samples[] = {
        {">=", 32, 13}, {"\xC2\xA3", 32, 23}, {"*", 32, 99}, {"With", 8192, 1},
        {")", 8192, 4}, {"the", 16384, 0}, {"refinelist", 512, 92}, {"AD", 64, 68},
    };
    for (const auto& w : samples) {
        // Word and flags are passed as parameters, so signs such as ">=" and "*" need no quoting
        // in the SQL.
        auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ? AND Flags = ?",
                                   {dao::Value(w.keyWord), dao::Value(w.flags)}, dao::RecordsetType::Snapshot);
        ASSERT_FALSE(rs.eof()) << w.keyWord;
        EXPECT_EQ(rs.field("WordNum").toInt(), w.wordNum) << w.keyWord;
    }
    auto all = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", dao::RecordsetType::Snapshot);
    EXPECT_EQ(all.recordCount(), 66);
    // The words are numbered from the WordID counter, which then holds the next id.
    EXPECT_EQ(all.field("WordID").toInt(), 1);
    // 66 words numbered from 1 without a gap end at 66, which leaves the counter at 67.
    EXPECT_EQ(Params(db).intValue(params::WordID.name), 67);
}

}  // namespace
}  // namespace orv::schema
