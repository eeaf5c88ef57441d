/*
 * Turns rows of the keyword tables into list entries that pair a display text with a WordID. The
 * query routines bind ids and type filter as parameters, open a snapshot and pass it to readWords,
 * or loop over it themselves where rows are skipped or marked differently. Two of them climb the
 * category tree through tblSubRange.ParentID and append level after level, so a word set on two
 * levels is listed twice. Nothing is cached; the one value kept between calls is the one behind
 * WordUseTable.
 */
#include "authoring/keywords/keywordlists.h"

#include <set>
#include <string>

namespace orv::keywords {

namespace {

// The two values fill the neighbouring placeholders of "Flags = ? OR Flags = ?", so they are bound
// together, at that pair's place in the query. Type 8 gives 8 and 4104; a word with Flags 12
// matches neither, as the test is equality, not a bit test.
std::vector<dao::Value> typeParams(std::int16_t flags)
{
    return {dao::Value(static_cast<int>(flags)), dao::Value(flags + PartPhraseFlag)};
}

// Expects the columns KeyWord and WordID and keeps the row order of the query. A null KeyWord
// still yields an entry, with empty text or "()" when inherited, so its WordID is not lost.
core::ListEntries readWords(dao::Recordset rs, bool inherited)
{
    core::ListEntries out;
    for (; !rs.eof(); rs.moveNext()) {
        const std::string word = rs.isNull("KeyWord") ? std::string() : rs.field("KeyWord").toText();
        out.push_back({inherited ? "(" + word + ")" : word, rs.field("WordID").toInt()});
    }
    return out;
}

}  // namespace

std::string_view LinkTableName(KeywordLink link)
{
    switch (link) {
    case KeywordLink::tblKeywordRange: return "tblKeywordRange";
    case KeywordLink::tblKeywordDescribes: return "tblKeywordDescribes";
    case KeywordLink::tblComponentKeywords: return "tblComponentKeywords";
    case KeywordLink::tblMaterialKwds: return "tblMaterialKwds";
    }
    // Reached only by a value that is none of the enumerators; it ends the function with a valid
    // table name for the SQL text.
    return "tblKeywordDescribes";
}

core::ListEntries KeywordListEntries(dao::Database& db, std::int16_t Flags)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT WordID, KeyWord, WordNum FROM tblKeyword WHERE Flags = ? OR Flags = ? ORDER BY KeyWord",
        typeParams(Flags), dao::RecordsetType::Snapshot);
    core::ListEntries out;
    std::optional<std::int32_t> lastNum;
    for (; !rs.eof(); rs.moveNext()) {
        // A null WordNum counts as 0, meaning no shared meaning, and is never skipped. Only the
        // row just before is compared: WordNums 7, 7, 0, 7 in KeyWord order list the first, third
        // and fourth word.
        const std::int32_t num = rs.isNull("WordNum") ? 0 : rs.field("WordNum").toInt();
        if (num != 0 && lastNum == num)
            continue;
        lastNum = num;
        out.push_back({rs.isNull("KeyWord") ? std::string() : rs.field("KeyWord").toText(),
                       rs.field("WordID").toInt()});
    }
    return out;
}

core::ListEntries InheritedRangeKeywordEntries(dao::Database& db, std::int32_t RangeID, std::int16_t Flags)
{
    core::ListEntries out;
    std::set<std::int32_t> visited;
    // The insert fails for a category already seen, which ends the climb where ParentID values
    // form a ring: 12, 5, 12 stops after two levels instead of looping forever.
    for (std::int32_t r = RangeID; r != 0 && visited.insert(r).second;) {
        // Parameters are positional: the category first, then the two type values, as in the WHERE
        // clause.
        std::vector<dao::Value> params{dao::Value(r)};
        for (const dao::Value& v : typeParams(Flags))
            params.push_back(v);
        core::ListEntries level = readWords(
            db.openRecordset("SELECT DISTINCT tblKeyword.WordID, tblKeyword.KeyWord FROM tblKeywordRange "
                             "INNER JOIN tblKeyword ON tblKeywordRange.WordID = tblKeyword.WordID "
                             "WHERE tblKeywordRange.EntityID = ? AND (tblKeyword.Flags = ? OR tblKeyword.Flags = ?) "
                             "ORDER BY tblKeyword.KeyWord",
                             params, dao::RecordsetType::Snapshot),
            true);
        out.insert(out.end(), level.begin(), level.end());
        dao::Recordset parent = db.openRecordset("SELECT ParentID FROM tblSubRange WHERE RangeID = ?",
                                                 {dao::Value(r)}, dao::RecordsetType::Snapshot);
        // A missing row and a null ParentID both become 0, which the loop condition takes as the
        // top of the tree.
        r = parent.eof() || parent.isNull("ParentID") ? 0 : parent.field("ParentID").toInt();
    }
    return out;
}

core::ListEntries EntityKeywordEntries(dao::Database& db, std::int32_t EntityID, std::int16_t Flags,
                                       KeywordLink LinkTable, std::int32_t ComponentID)
{
    std::vector<dao::Value> params{dao::Value(EntityID)};
    std::string sql;
    // This branch has no DISTINCT, so a word stored twice for the same entity and component would
    // be listed twice.
    if (ComponentID != 0) {
        params.push_back(dao::Value(ComponentID));
        sql = "SELECT tblKeyword.WordID, tblKeyword.KeyWord FROM tblComponentKeywords "
              "INNER JOIN tblKeyword ON tblComponentKeywords.WordID = tblKeyword.WordID "
              "WHERE tblComponentKeywords.EntityID = ? AND tblComponentKeywords.ComponentID = ? "
              "AND (tblKeyword.Flags = ? OR tblKeyword.Flags = ?) ORDER BY tblKeyword.KeyWord";
    } else {
        // A table name cannot be a bound parameter, so it is joined into the text; LinkTableName
        // limits it to fixed names.
        const std::string link(LinkTableName(LinkTable));
        sql = "SELECT DISTINCT tblKeyword.WordID, tblKeyword.KeyWord FROM " + link + " INNER JOIN tblKeyword ON " +
              link + ".WordID = tblKeyword.WordID WHERE " + link +
              ".EntityID = ? AND (tblKeyword.Flags = ? OR tblKeyword.Flags = ?) ORDER BY tblKeyword.KeyWord";
    }
    for (const dao::Value& v : typeParams(Flags))
        params.push_back(v);
    return readWords(db.openRecordset(sql, params, dao::RecordsetType::Snapshot), false);
}

core::ListEntries WordsOfMeaningEntries(dao::Database& db, std::int32_t WordNum)
{
    return readWords(db.openRecordset("SELECT WordID, KeyWord FROM tblKeyword WHERE WordNum = ?",
                                      {dao::Value(WordNum)}, dao::RecordsetType::Snapshot),
                     false);
}

void WordIdList::Append(std::int32_t WordID)
{
    // Growing before the write keeps index Count inside Ids. With Count and Capacity both 10,
    // Capacity becomes 20, Ids gets 21 elements and the new id goes to index 10.
    if (Count == Capacity) {
        Capacity = static_cast<std::int16_t>(Capacity + 10);
        Ids.resize(static_cast<std::size_t>(Capacity) + 1);
    }
    Ids[static_cast<std::size_t>(Count)] = WordID;
    ++Count;
}

WordIdList GetInheritedRangeWordIDs(dao::Database& db, std::int32_t RangeID, std::int16_t Flags)
{
    WordIdList out;
    for (const core::ListEntry& e : InheritedRangeKeywordEntries(db, RangeID, Flags))
        out.Append(e.itemData);
    return out;
}

core::ListEntries RangeCompStyleEntries(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID,
                                        bool OwnPlain, std::int32_t TopRangeID)
{
    core::ListEntries out;
    std::set<std::int32_t> visited;
    bool first = true;
    // The loop's step clears first after each level, so OwnPlain can affect RangeID's own words
    // and no level above it.
    for (std::int32_t r = RangeID; r != 0 && visited.insert(r).second; first = false) {
        core::ListEntries level = readWords(
            db.openRecordset("SELECT tblKeyword.WordID, tblKeyword.KeyWord FROM TblRangeCompStyle "
                             "INNER JOIN tblKeyword ON TblRangeCompStyle.WordID = tblKeyword.WordID "
                             "WHERE TblRangeCompStyle.RangeID = ? AND TblRangeCompStyle.ComponentID = ?",
                             {dao::Value(r), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot),
            !(first && OwnPlain));
        out.insert(out.end(), level.begin(), level.end());
        dao::Recordset parent = db.openRecordset("SELECT ParentID FROM tblSubRange WHERE RangeID = ?",
                                                 {dao::Value(r)}, dao::RecordsetType::Snapshot);
        r = parent.eof() || parent.isNull("ParentID") ? 0 : parent.field("ParentID").toInt();
    }
    // Added once after the climb and tied to TopRangeID, not to the last category reached; with
    // RangeID 0 these are the sole entries.
    core::ListEntries own = ComponentDescriptionEntries(db, ComponentID, TopRangeID);
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

core::ListEntries ComponentDescriptionEntries(dao::Database& db, std::int32_t ComponentID, std::int32_t TopRangeID)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT tblKeyword.WordID, tblKeyword.KeyWord, tblKeyword.Flags FROM tblComponentKeywords "
        "INNER JOIN tblKeyword ON tblComponentKeywords.WordID = tblKeyword.WordID "
        "WHERE tblComponentKeywords.EntityID = ? AND tblComponentKeywords.ComponentID = ?",
        {dao::Value(TopRangeID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
    core::ListEntries out;
    for (; !rs.eof(); rs.moveNext()) {
        // Here the type is a bit test, unlike the equality of typeParams: Flags 8, 12 and 4104 all
        // pass, while 4096 and null are left out.
        if (rs.isNull("Flags") || (rs.field("Flags").toInt() & 8) == 0)
            continue;
        out.push_back({"<" + (rs.isNull("KeyWord") ? std::string() : rs.field("KeyWord").toText()) + ">",
                       rs.field("WordID").toInt()});
    }
    return out;
}

core::ListEntries ProductCompStyleEntries(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID)
{
    return readWords(db.openRecordset("SELECT tblKeyword.WordID, tblKeyword.KeyWord FROM TblProdCompStyle "
                                      "INNER JOIN tblKeyword ON TblProdCompStyle.WordID = tblKeyword.WordID "
                                      "WHERE TblProdCompStyle.ProductID = ? AND TblProdCompStyle.ComponentID = ?",
                                      {dao::Value(ProductID), dao::Value(ComponentID)},
                                      dao::RecordsetType::Snapshot),
                     false);
}

std::int32_t& WordUseTable()
{
    // The reference leads to one variable for the whole program, so a value assigned through it is
    // seen by all later callers.
    static std::int32_t table = -1;
    return table;
}

}  // namespace orv::keywords
