#include "authoring/keywords/keywordlists.h"

#include <set>
#include <string>

namespace orv::keywords {

namespace {

std::vector<dao::Value> typeParams(std::int16_t flags)
{
    return {dao::Value(static_cast<int>(flags)), dao::Value(flags + PartPhraseFlag)};
}

core::ListEntries readWords(dao::Recordset rs, bool inherited)
{
    core::ListEntries out;
    for (; !rs.eof(); rs.moveNext()) {
        const std::string word = rs.isNull("KeyWord") ? std::string() : rs.field("KeyWord").toText();
        out.push_back({inherited ? "(" + word + ")" : word, rs.field("WordID").toInt()});
    }
    return out;
}

std::string_view tableName(KeywordLink link)
{
    switch (link) {
    case KeywordLink::tblKeywordRange: return "tblKeywordRange";
    case KeywordLink::tblKeywordDescribes: return "tblKeywordDescribes";
    case KeywordLink::tblComponentKeywords: return "tblComponentKeywords";
    case KeywordLink::tblMaterialKwds: return "tblMaterialKwds";
    }
    return "tblKeywordDescribes";
}

}  // namespace

core::ListEntries KeywordListEntries(dao::Database& db, std::int16_t Flags)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT WordID, KeyWord, WordNum FROM tblKeyword WHERE Flags = ? OR Flags = ? ORDER BY KeyWord",
        typeParams(Flags), dao::RecordsetType::Snapshot);
    core::ListEntries out;
    std::optional<std::int32_t> lastNum;
    for (; !rs.eof(); rs.moveNext()) {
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
    for (std::int32_t r = RangeID; r != 0 && visited.insert(r).second;) {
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
        r = parent.eof() || parent.isNull("ParentID") ? 0 : parent.field("ParentID").toInt();
    }
    return out;
}

core::ListEntries EntityKeywordEntries(dao::Database& db, std::int32_t EntityID, std::int16_t Flags,
                                       KeywordLink LinkTable, std::int32_t ComponentID)
{
    std::vector<dao::Value> params{dao::Value(EntityID)};
    std::string sql;
    if (ComponentID != 0) {
        params.push_back(dao::Value(ComponentID));
        sql = "SELECT tblKeyword.WordID, tblKeyword.KeyWord FROM tblComponentKeywords "
              "INNER JOIN tblKeyword ON tblComponentKeywords.WordID = tblKeyword.WordID "
              "WHERE tblComponentKeywords.EntityID = ? AND tblComponentKeywords.ComponentID = ? "
              "AND (tblKeyword.Flags = ? OR tblKeyword.Flags = ?) ORDER BY tblKeyword.KeyWord";
    } else {
        const std::string link(tableName(LinkTable));
        sql = "SELECT DISTINCT tblKeyword.WordID, tblKeyword.KeyWord FROM " + link + " INNER JOIN tblKeyword ON " +
              link + ".WordID = tblKeyword.WordID WHERE " + link +
              ".EntityID = ? AND (tblKeyword.Flags = ? OR tblKeyword.Flags = ?) ORDER BY tblKeyword.KeyWord";
    }
    for (const dao::Value& v : typeParams(Flags))
        params.push_back(v);
    return readWords(db.openRecordset(sql, params, dao::RecordsetType::Snapshot), false);
}

std::int32_t& WordUseTable()
{
    static std::int32_t table = -1;
    return table;
}

}  // namespace orv::keywords
