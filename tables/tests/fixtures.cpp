/*
 * Prepares databases for the tests and reads them back in forms that are easy to compare. The
 * functions that take a path open the file, write and close it again, so the program under test
 * can open it next; those that take a database read through the caller's open connection. Tables
 * are made from the schema's own CREATE texts, while expectedTableSet() spells out the layouts by
 * hand in the format that layout() produces, so a change in the schema shows up as a difference
 * between the two.
 */
#include "tables/tests/fixtures.h"

#include <algorithm>

namespace orv::tables::testing {

// Creates a new database holding just the given tables, in the given order. No error is caught, so
// a failing CREATE reaches the test.
void makeDatabase(const std::string& path, const std::vector<schema::Table>& tables)
{
    dao::Database db = dao::Database::create(path, dao::defaultConnect());
    for (const schema::Table t : tables)
        db.execute(schema::createText(t));
    db.close();
}

dao::Database openDatabase(const std::string& path)
{
    return dao::Database::open(path, dao::OpenOptions{false, false}, dao::defaultConnect());
}

// Writes the columns by name, without the bound classes of the program. The WordIDs are stored as
// given, so a test can use gaps such as 7 and 12 and see them renumbered by an import.
void addKeywords(const std::string& path, const std::vector<Keyword>& rows)
{
    dao::Database db = openDatabase(path);
    dao::Recordset rs = db.openRecordset("tblKeyword");
    for (const Keyword& k : rows) {
        rs.addNew();
        rs.setField("WordID", k.wordId);
        rs.setField("KeyWord", k.keyWord);
        rs.setField("Flags", k.flags);
        rs.setField("WordNum", k.wordNum);
        rs.update();
    }
    // The recordset is closed before the database it was opened on.
    rs.close();
    db.close();
}

// Sorting by WordID makes the result independent of storage order, so tests can compare it
// position by position.
std::vector<Keyword> keywords(dao::Database& db)
{
    std::vector<Keyword> out;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.field("WordID").toInt(), rs.field("KeyWord").toText(), rs.field("Flags").toInt(),
                       rs.field("WordNum").toInt()});
    return out;
}

// Gives each row as key, a bar and the text, so key 1 with the text "Left" would read "1|Left".
// Rows come in key order.
std::vector<std::string> locationRows(dao::Database& db)
{
    std::vector<std::string> out;
    dao::Recordset rs =
        db.openRecordset("SELECT * FROM tbl3D_Product_Location ORDER BY [key]", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back(rs.field("key").toText() + "|" + rs.field("Position").toText());
    return out;
}

// Reads the stored next keyword number. A missing row gives -1000, which cannot be mistaken for a
// result of the import, whose numbers start at 1 and rise.
std::int32_t wordIdParam(dao::Database& db, int* count)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("WordID")},
                                         dao::RecordsetType::Snapshot);
    // The count is optional; with it a test can tell one updated row from a second one added
    // beside it.
    if (count)
        *count = rs.recordCount();
    return rs.eof() ? -1000 : rs.field("IntVal").toInt();
}

// Adds a row without looking for an existing one, so it is meant for a tblParams that has no
// "WordID" yet.
void setWordIdParam(const std::string& path, std::int32_t value)
{
    dao::Database db = openDatabase(path);
    dao::Recordset rs = db.openRecordset("tblParams");
    rs.addNew();
    rs.setField("Parameter", "WordID");
    rs.setField("IntVal", value);
    // A recognizable text beside the number, so that a test can check whether a later change of
    // IntVal leaves StrVal alone.
    rs.setField("StrVal", "kept");
    rs.update();
    rs.close();
    db.close();
}

// Describes a table in one line: the columns with their types in order, a bar, then the primary
// key columns. tblKeywordRange reads "EntityID INTEGER,WordID INTEGER | EntityID,WordID". Column
// order counts, so two tables with the same columns in another order differ.
std::string layout(const dao::TableDef& def)
{
    std::string out;
    for (const dao::FieldDef& f : def.fields) {
        if (!out.empty())
            out += ',';
        out += f.name + ' ';
        switch (f.type) {
        case dao::ColumnType::Integer: out += "INTEGER"; break;
        case dao::ColumnType::Byte: out += "BYTE"; break;
        case dao::ColumnType::Double: out += "DOUBLE"; break;
        case dao::ColumnType::Counter: out += "AUTOINCREMENT"; break;
        // Text is the one type whose size is part of the layout, so TEXT(50) and TEXT(10) do not
        // match.
        case dao::ColumnType::Text: out += "TEXT(" + std::to_string(f.size) + ")"; break;
        // A type not listed above still appears under its name, so an unexpected column makes the
        // comparison fail instead of vanishing from the text.
        default: out += "OTHER(" + std::string(dao::columnTypeName(f.type)) + ")"; break;
        }
    }
    out += " |";
    // The first key column follows a blank and the others a comma: RHName and LHName give " |
    // RHName,LHName".
    for (std::size_t i = 0; i < def.primaryKey.size(); ++i)
        out += (i ? "," : " ") + def.primaryKey[i];
    // The usual key name is left out to keep the expected texts short. Any other name is added, so
    // a key called "PK" ends the line with " [PK]" and does not match.
    if (def.primaryKeyName != "ThePrimaryKey")
        out += " [" + def.primaryKeyName + "]";
    return out;
}

namespace {

// Each name gets a leading comma, so the result can only follow another column: "Vpx" and "Vpy"
// give ",Vpx DOUBLE,Vpy DOUBLE".
std::string doubles(std::initializer_list<const char*> names)
{
    std::string out;
    for (const char* n : names)
        out += std::string(",") + n + " DOUBLE";
    return out;
}

// Sixteen columns row by row, from ",Array1_1 DOUBLE" and ",Array1_2 DOUBLE" to ",Array4_4
// DOUBLE". The leading comma means it must follow another column.
std::string matrix()
{
    std::string out;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            out += ",Array" + std::to_string(r) + "_" + std::to_string(c) + " DOUBLE";
    return out;
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<ExpectedTable>& expectedTableSet()
{
    // Sorted by table name without regard to case, which is not necessarily the order of creation.
    // Each text must equal the output of layout() character by character, and names such as
    // "FirsOffset" are spelled as the tables have them.
    static const std::vector<ExpectedTable> set = {
        {"tbl3D_Product_Location", "key BYTE,Position TEXT(100) | key"},
        {"tblAreaXProduct", "AreaWord INTEGER,ProductWord INTEGER | AreaWord,ProductWord"},
        {"tblAutodesk", "ProductID INTEGER,PartID INTEGER,FileName TEXT(50),Path TEXT(50),Entity TEXT(50)" +
                            matrix() + " | ProductID,PartID"},
        {"tblCompDrawings", "RangeID INTEGER,ComponentID INTEGER,Version INTEGER,Variant_Description TEXT(50),"
                            "File TEXT(50),MapFlg BYTE,RangeFl BYTE | RangeID,ComponentID,Version"},
        {"tblComponentKeywords",
         "EntityID INTEGER,ComponentID INTEGER,WordID INTEGER | EntityID,ComponentID,WordID"},
        {"tblGroupForWord", "WordGroupID INTEGER,WordNum INTEGER | WordGroupID,WordNum"},
        {"tblInsertedProducts",
         "ProductID INTEGER,PartID INTEGER,ChoiceID INTEGER" + matrix() + " | ProductID,PartID"},
        {"tblKeyword", "WordID INTEGER,KeyWord TEXT(50),Flags INTEGER,WordNum INTEGER | WordID"},
        {"tblKeywordDescribes", "EntityID INTEGER,WordID INTEGER | EntityID,WordID"},
        {"tblKeywordRange", "EntityID INTEGER,WordID INTEGER | EntityID,WordID"},
        {"tblLineMirror", "RHName TEXT(10),LHName TEXT(10) | RHName,LHName"},
        {"tblLineNames", "LineAbbrev TEXT(10),LineDescription TEXT(50),LineType INTEGER,FirsOffset DOUBLE,"
                         "Interval DOUBLE | LineAbbrev"},
        {"tblMaterialKwds", "EntityID INTEGER,WordID INTEGER | EntityID,WordID"},
        {"tblModelLines", "LineID AUTOINCREMENT,ProductID INTEGER,LineAbbrev TEXT(10)" +
                              doubles({"SX", "SY", "SZ", "EX", "EY", "EZ"}) + ",OrientID INTEGER | LineID"},
        {"tblModelOrient", "PointID AUTOINCREMENT,ProductID INTEGER,PointAbbrev TEXT(10)" +
                               doubles({"Radius", "PX", "PY", "PZ", "VX", "VY", "VZ"}) + " | PointID"},
        {"tblModelPoints", "PointID AUTOINCREMENT,ProductID INTEGER,PointAbbrev TEXT(10)" +
                               doubles({"Radius", "PX", "PY", "PZ", "VX", "VY", "VZ"}) +
                               ",OrientID INTEGER | PointID"},
        {"tblOrientNames", "PointAbbrev TEXT(10),PointDescription TEXT(50) | PointAbbrev"},
        {"tblOriginalDrawing", "ProductID INTEGER,OriginalName TEXT(25) | ProductID"},
        {"tblPointMirror", "RHName TEXT(10),LHName TEXT(10) | RHName,LHName"},
        {"tblPointNames", "PointAbbrev TEXT(10),PointDescription TEXT(50) | PointAbbrev"},
        {"tblPointToPoint", "PointConTo TEXT(10),SourceType TEXT(1),PointDest TEXT(10),DestType TEXT(1),"
                            "SnapFlags INTEGER | PointConTo,SourceType,PointDest,DestType"},
        {"tblPorLToOrient",
         "PointRefTo TEXT(10),RefType TEXT(1),PointOrient TEXT(10) | PointRefTo,RefType,PointOrient"},
        {"TblProdCompStyle",
         "ProductID INTEGER,ComponentID INTEGER,WordID INTEGER | ProductID,ComponentID,WordID"},
        {"tblProdImage",
         "ProductID INTEGER,Smallimg BYTE,Largeimg BYTE,Mapped BYTE,Incomplete BYTE | ProductID"},
        {"tblProductAsComponent", "ProductID INTEGER,MinSpaceBetween DOUBLE | ProductID"},
        {"tblProductStyleLink", "ProductID INTEGER,ProdKwd INTEGER,StyleKwd INTEGER | ProductID,ProdKwd,StyleKwd"},
        {"tblProductViewPoint", "ProductID INTEGER" + doubles({"Vpx", "Vpy", "Vpz"}) + " | ProductID"},
        {"tblProductZoom", "ProductID INTEGER,zf DOUBLE | ProductID"},
        {"TblRangeCompStyle", "RangeID INTEGER,ComponentID INTEGER,WordID INTEGER | RangeID,ComponentID,WordID"},
        {"tblRangeViewPoint", "RangeID INTEGER" + doubles({"Vpx", "Vpy", "Vpz"}) + " | RangeID"},
        {"tblRangeZoom", "RangeID INTEGER,zf DOUBLE | RangeID"},
        {"tblTables", "TblKey INTEGER,TableName TEXT(50),SizeTable TEXT(50),PriceTable TEXT(50),"
                      "DateTable TEXT(50),TableFlags INTEGER | TblKey"},
        {"tblWordGroup",
         "WordGroupID INTEGER,GroupName TEXT(50),WordNum INTEGER,GroupFlags INTEGER,GroupType INTEGER | WordGroupID"},
        {"tblWordToTable", "WdVal INTEGER,Table INTEGER,Flags BYTE | WdVal,Table"},
    };
    return set;
}

}  // namespace orv::tables::testing
