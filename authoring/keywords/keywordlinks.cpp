/*
 * Reads and writes the rows that tie words to categories, items and components, and those that tie
 * an item's adjectives to its nouns. The adding functions look for the row first, so a repeated
 * call keeps one link. The Find functions tell a caller what carries a word from a category
 * downwards; RemoveWordBelow or AttachRangeCompStyle can then clear those rows when the word moves
 * up. Most writers open a dao::Transaction and commit once their rows are written.
 */
#include "authoring/keywords/keywordlinks.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/ownergone.h"

namespace orv::keywords {

namespace {

// The link rows of one word of an entity, updatable.
dao::Recordset linkRows(dao::Database& db, KeywordLink link, std::int32_t entity, std::int32_t wordId,
                        std::int32_t component)
{
    // A nonzero component decides the table by itself: link is then ignored and the rows come from
    // tblComponentKeywords. Otherwise the table name is joined into the SQL, since a parameter can
    // stand for a value but not for a table.
    if (component != 0)
        return db.openRecordset(
            "SELECT * FROM tblComponentKeywords WHERE EntityID = ? AND ComponentID = ? AND WordID = ?",
            {dao::Value(entity), dao::Value(component), dao::Value(wordId)});
    return db.openRecordset("SELECT * FROM " + std::string(LinkTableName(link)) + " WHERE EntityID = ? AND WordID = ?",
                            {dao::Value(entity), dao::Value(wordId)});
}

}  // namespace

// Deletes from the current record to the end and returns how many went, which callers compare with
// 0 to learn whether anything was there. The recordset must be updatable, so a Snapshot will not
// do. The step to the next record comes after each delete because the deleted record stays current
// until then.
int DeleteRows(dao::Recordset rows)
{
    int n = 0;
    for (; !rows.eof(); rows.moveNext()) {
        rows.deleteRecord();
        ++n;
    }
    return n;
}

namespace {

// Compares without regard to case, so "ab1" starts with "AB". The length test must come first
// because std::equal reads prefix.size() characters of code. The casts to unsigned char are needed
// because tolower is undefined for negative char values.
bool startsWithCode(std::string_view code, std::string_view prefix)
{
    if (code.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), code.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The category and every category below it, by their codes; empty when the
// category has no row (or no code).
std::set<std::int32_t> categoriesFrom(dao::Database& db, std::int32_t rangeId)
{
    std::string code;
    {
        auto own = db.openRecordset("SELECT Structure FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)},
                                    dao::RecordsetType::Snapshot);
        if (own.eof())
            return {};
        code = core::textOf(own, "Structure");
    }
    // An empty prefix matches every code, so going on would return the whole table, and
    // RemoveWordBelow would then strip the word from every category.
    if (code.empty())
        return {};
    std::set<std::int32_t> out;
    // The prefix test is done here rather than in SQL. The category's own code matches itself, so
    // a result that is not empty includes rangeId.
    auto all = db.openRecordset("SELECT RangeID, Structure FROM tblSubRange", dao::RecordsetType::Snapshot);
    for (; !all.eof(); all.moveNext())
        if (startsWithCode(core::textOf(all, "Structure"), code))
            out.insert(core::intOf(all, "RangeID"));
    return out;
}

// The items of a word (tblKeywordDescribes) whose category is in the set.
std::set<std::int32_t> itemsWithWordIn(dao::Database& db, std::int32_t wordId, const std::set<std::int32_t>& ranges)
{
    // A set, so an item is reported once even if several link rows name it. The inner join drops
    // links whose EntityID has no tblProduct row.
    std::set<std::int32_t> out;
    auto rs = db.openRecordset("SELECT tblKeywordDescribes.EntityID, tblProduct.RangeID FROM tblKeywordDescribes "
                               "INNER JOIN tblProduct ON tblKeywordDescribes.EntityID = tblProduct.ProductID "
                               "WHERE tblKeywordDescribes.WordID = ?",
                               {dao::Value(wordId)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        if (ranges.count(core::intOf(rs, "RangeID")))
            out.insert(core::intOf(rs, "EntityID"));
    return out;
}

// In tblKeywordRange the EntityID is a category's RangeID, so it can be tested against the set
// directly, without the join that items need.
std::set<std::int32_t> categoriesWithWordIn(dao::Database& db, std::int32_t wordId,
                                            const std::set<std::int32_t>& ranges)
{
    std::set<std::int32_t> out;
    auto rs = db.openRecordset("SELECT EntityID FROM tblKeywordRange WHERE WordID = ?", {dao::Value(wordId)},
                               dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        if (ranges.count(core::intOf(rs, "EntityID")))
            out.insert(core::intOf(rs, "EntityID"));
    return out;
}

// Walks down by ParentID, where categoriesFrom goes by the Structure code, and appends each
// category before its children. If 1 has children 2 and 3, read in that order, and 2 has child 4,
// order becomes 1, 2, 4, 3. The starting category is listed even when it has no row.
void collectTree(dao::Database& db, std::int32_t rangeId, std::set<std::int32_t>& visited,
                 std::vector<std::int32_t>& order)
{
    // A category already visited ends the branch, so a loop in the ParentID values cannot recurse
    // for ever.
    if (!visited.insert(rangeId).second)
        return;
    order.push_back(rangeId);
    // The children are copied out so that the recordset is closed before the recursion; otherwise
    // one would stay open for each level of the tree.
    std::vector<std::int32_t> children;
    {
        auto rs = db.openRecordset("SELECT RangeID FROM tblSubRange WHERE ParentID = ?", {dao::Value(rangeId)},
                                   dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            children.push_back(core::intOf(rs, "RangeID"));
    }
    for (std::int32_t child : children)
        collectTree(db, child, visited, order);
}

// The categories (TblRangeCompStyle) and the items (TblProdCompStyle) that
// carry a component's word within a set of categories.
struct CompStyleRows {
    std::vector<std::int32_t> ranges;
    std::vector<std::int32_t> items;
};
// Gathers one entry per matching row, without merging duplicates, so the sizes of the two lists
// are row counts. An empty set of categories gives two empty lists without a query.
CompStyleRows compStyleRowsIn(dao::Database& db, std::int32_t wordId, std::int32_t componentId,
                              const std::set<std::int32_t>& ranges)
{
    CompStyleRows out;
    if (ranges.empty())
        return out;
    {
        auto rs = db.openRecordset("SELECT RangeID FROM TblRangeCompStyle WHERE ComponentID = ? AND WordID = ?",
                                   {dao::Value(componentId), dao::Value(wordId)}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (ranges.count(core::intOf(rs, "RangeID")))
                out.ranges.push_back(core::intOf(rs, "RangeID"));
    }
    auto rs = db.openRecordset("SELECT TblProdCompStyle.ProductID, tblProduct.RangeID FROM TblProdCompStyle "
                               "INNER JOIN tblProduct ON TblProdCompStyle.ProductID = tblProduct.ProductID "
                               "WHERE TblProdCompStyle.ComponentID = ? AND TblProdCompStyle.WordID = ?",
                               {dao::Value(componentId), dao::Value(wordId)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        if (ranges.count(core::intOf(rs, "RangeID")))
            out.items.push_back(core::intOf(rs, "ProductID"));
    return out;
}

// Opened without Snapshot because callers delete the row through it or, when it is at eof, add the
// missing one.
dao::Recordset rangeCompStyleRow(dao::Database& db, std::int32_t rangeId, std::int32_t componentId,
                                 std::int32_t wordId)
{
    return db.openRecordset("SELECT * FROM TblRangeCompStyle WHERE RangeID = ? AND ComponentID = ? AND WordID = ?",
                            {dao::Value(rangeId), dao::Value(componentId), dao::Value(wordId)});
}

}  // namespace

void AddEntityKeywordLink(dao::Database& db, KeywordLink LinkTable, std::int32_t EntityID, std::int32_t WordID,
                          std::int32_t ComponentID)
{
    // The owner is looked for in the transaction that adds the link.
    dao::Transaction write(db);
    // The owner check covers items and categories only; with a component, or another link table,
    // the link is written without one.
    if (ComponentID == 0 && LinkTable == KeywordLink::tblKeywordDescribes)
        core::RequireItemRow(db, EntityID);
    else if (ComponentID == 0 && LinkTable == KeywordLink::tblKeywordRange)
        core::RequireCategoryRow(db, EntityID);
    {
        auto rs = linkRows(db, ComponentID != 0 ? KeywordLink::tblComponentKeywords : LinkTable, EntityID, WordID,
                           ComponentID);
        // The link already exists, so nothing has been written and there is nothing to commit.
        if (!rs.eof())
            return;
        rs.addNew();
        rs.setField("EntityID", EntityID);
        if (ComponentID != 0)
            rs.setField("ComponentID", ComponentID);
        rs.setField("WordID", WordID);
        rs.update();
    }
    write.commit();
}

// Opens no transaction of its own; RemoveWordBelow and DeleteNounStyleLinks call it inside theirs.
// Returns false when the word was not linked, which is no error.
bool RemoveEntityKeywordLink(dao::Database& db, KeywordLink LinkTable, std::int32_t EntityID, std::int32_t WordID,
                             std::int32_t ComponentID)
{
    return DeleteRows(linkRows(db, LinkTable, EntityID, WordID, ComponentID)) > 0;
}

// Ties one adjective to one noun on one item. The three IDs together identify a tie, so the same
// adjective can be tied to several nouns of the item. This does not add the adjective to the
// item's own keywords in tblKeywordDescribes.
void AddProdStyleLink(dao::Database& db, std::int32_t ProductID, std::int32_t NounID, std::int32_t StyleID)
{
    dao::Transaction write(db);
    core::RequireItemRow(db, ProductID);
    {
        auto rs =
            db.openRecordset("SELECT * FROM tblProductStyleLink WHERE ProductID = ? AND ProdKwd = ? AND StyleKwd = ?",
                             {dao::Value(ProductID), dao::Value(NounID), dao::Value(StyleID)});
        if (!rs.eof())
            return;
        rs.addNew();
        rs.setField("ProductID", ProductID);
        rs.setField("ProdKwd", NounID);
        rs.setField("StyleKwd", StyleID);
        rs.update();
    }
    write.commit();
}

// Returns a copy of the IDs, so DeleteNounStyleLinks can delete rows while it loops over them.
std::vector<std::int32_t> StyleWordsOfNoun(dao::Database& db, std::int32_t ProductID, std::int32_t NounID)
{
    std::vector<std::int32_t> out;
    auto rs = db.openRecordset("SELECT StyleKwd FROM tblProductStyleLink WHERE ProductID = ? AND ProdKwd = ?",
                               {dao::Value(ProductID), dao::Value(NounID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back(core::intOf(rs, "StyleKwd"));
    return out;
}

// Takes a noun's ties off an item, along with the adjectives that no other noun there uses. If
// noun 10 has adjectives 5 and 6 and noun 11 has 6, removing noun 10 takes 5 off the item, keeps
// 6, and then deletes both ties of noun 10. The noun's own keyword link is not touched.
void DeleteNounStyleLinks(dao::Database& db, std::int32_t ProductID, std::int32_t NounID)
{
    dao::Transaction transaction(db);
    for (std::int32_t style : StyleWordsOfNoun(db, ProductID, NounID)) {
        auto others = db.openRecordset(
            "SELECT ProdKwd FROM tblProductStyleLink WHERE ProductID = ? AND StyleKwd = ? AND ProdKwd <> ?",
            {dao::Value(ProductID), dao::Value(style), dao::Value(NounID)}, dao::RecordsetType::Snapshot);
        if (others.eof())
            RemoveEntityKeywordLink(db, KeywordLink::tblKeywordDescribes, ProductID, style, 0);
    }
    // The ties go last because the loop above finds the adjectives through them.
    DeleteRows(db.openRecordset("SELECT * FROM tblProductStyleLink WHERE ProductID = ? AND ProdKwd = ?",
                               {dao::Value(ProductID), dao::Value(NounID)}));
    transaction.commit();
}

// Unties one adjective from the given nouns and returns true when another noun of the item still
// uses it. Unlike DeleteNounStyleLinks, it leaves the adjective's link in tblKeywordDescribes
// alone, so the caller has to act on the result. With no nouns given it deletes nothing and just
// reports.
bool DeleteStyleFromNouns(dao::Database& db, std::int32_t ProductID, std::int32_t StyleID,
                          const std::vector<std::int32_t>& NounIDs)
{
    dao::Transaction transaction(db);
    for (std::int32_t noun : NounIDs)
        DeleteRows(db.openRecordset(
            "SELECT * FROM tblProductStyleLink WHERE ProductID = ? AND ProdKwd = ? AND StyleKwd = ?",
            {dao::Value(ProductID), dao::Value(noun), dao::Value(StyleID)}));
    transaction.commit();
    auto left = db.openRecordset("SELECT ProdKwd FROM tblProductStyleLink WHERE ProductID = ? AND StyleKwd = ?",
                                 {dao::Value(ProductID), dao::Value(StyleID)}, dao::RecordsetType::Snapshot);
    return !left.eof();
}

// Covers the items of RangeID itself as well as those of the categories under it. Each pair of
// item and noun is committed separately by DeleteNounStyleLinks.
void DeleteProdStyleLinksBelow(dao::Database& db, std::int32_t RangeID, const std::vector<std::int32_t>& NounIDs)
{
    std::set<std::int32_t> visited;
    std::vector<std::int32_t> ranges;
    collectTree(db, RangeID, visited, ranges);
    for (std::int32_t range : ranges) {
        std::vector<std::int32_t> items;
        {
            auto rs = db.openRecordset("SELECT ProductID FROM tblProduct WHERE RangeID = ?", {dao::Value(range)},
                                       dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext())
                items.push_back(core::intOf(rs, "ProductID"));
        }
        for (std::int32_t item : items)
            for (std::int32_t noun : NounIDs)
                DeleteNounStyleLinks(db, item, noun);
    }
}

// Answers for categories first and items second. The set includes RangeID, so a link on that
// category or on its direct items counts too. A category without a row or code gives the default
// result.
WordBelow FindWordBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID)
{
    const std::set<std::int32_t> ranges = categoriesFrom(db, RangeID);
    if (ranges.empty())
        return {};
    return {!categoriesWithWordIn(db, WordID, ranges).empty(), !itemsWithWordIn(db, WordID, ranges).empty()};
}

// Clears the same rows that FindWordBelow looks at, including a link on RangeID itself, so a
// caller moving a word up has to add the new link after this call.
void RemoveWordBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID, std::int16_t WordType)
{
    const std::set<std::int32_t> ranges = categoriesFrom(db, RangeID);
    if (ranges.empty())
        return;
    dao::Transaction transaction(db);
    for (std::int32_t range : categoriesWithWordIn(db, WordID, ranges))
        RemoveEntityKeywordLink(db, KeywordLink::tblKeywordRange, range, WordID, 0);
    for (std::int32_t item : itemsWithWordIn(db, WordID, ranges))
        RemoveEntityKeywordLink(db, KeywordLink::tblKeywordDescribes, item, WordID, 0);
    // Words of this type can also stand in StyleKwd, so their ties to nouns must go too, or they
    // would outlive the keyword link. An item is listed once per tie; for a repeated item the
    // second pass finds no rows left.
    if (WordType == 8) {
        std::vector<std::int32_t> tied;
        {
            auto rs = db.openRecordset("SELECT tblProductStyleLink.ProductID, tblProduct.RangeID FROM "
                                       "tblProductStyleLink INNER JOIN tblProduct ON "
                                       "tblProductStyleLink.ProductID = tblProduct.ProductID "
                                       "WHERE tblProductStyleLink.StyleKwd = ?",
                                       {dao::Value(WordID)}, dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext())
                if (ranges.count(core::intOf(rs, "RangeID")))
                    tied.push_back(core::intOf(rs, "ProductID"));
        }
        for (std::int32_t item : tied)
            DeleteRows(db.openRecordset("SELECT * FROM tblProductStyleLink WHERE ProductID = ? AND StyleKwd = ?",
                                       {dao::Value(item), dao::Value(WordID)}));
    }
    transaction.commit();
}

// Counts rows rather than giving yes or no; both counts are 0 when the category has no row or
// code.
CompStyleBelow FindCompStyleBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID,
                                  std::int32_t ComponentID)
{
    const CompStyleRows below = compStyleRowsIn(db, WordID, ComponentID, categoriesFrom(db, RangeID));
    return {static_cast<int>(below.ranges.size()), static_cast<int>(below.items.size())};
}

void AttachRangeCompStyle(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID, std::int32_t WordID,
                          bool moveUp, std::string_view RangeName)
{
    dao::Transaction transaction(db);
    core::RequireCategoryRow(db, RangeID, RangeName);
    if (moveUp) {
        // The set includes RangeID, so its own row may be deleted here as well. The lookup for the
        // new row must therefore follow this block: it then finds none and adds it again.
        const CompStyleRows below = compStyleRowsIn(db, WordID, ComponentID, categoriesFrom(db, RangeID));
        for (std::int32_t range : below.ranges)
            DeleteRows(rangeCompStyleRow(db, range, ComponentID, WordID));
        for (std::int32_t item : below.items)
            DeleteRows(db.openRecordset(
                "SELECT * FROM TblProdCompStyle WHERE ProductID = ? AND ComponentID = ? AND WordID = ?",
                {dao::Value(item), dao::Value(ComponentID), dao::Value(WordID)}));
    }
    auto row = rangeCompStyleRow(db, RangeID, ComponentID, WordID);
    if (row.eof()) {
        row.addNew();
        row.setField("RangeID", RangeID);
        row.setField("ComponentID", ComponentID);
        row.setField("WordID", WordID);
        row.update();
    }
    transaction.commit();
}

// Removes the word from this one category and leaves the rows of categories and items below. The
// result tells whether there was a row to remove.
bool DetachRangeCompStyle(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID, std::int32_t WordID)
{
    dao::Transaction transaction(db);
    const bool had = DeleteRows(rangeCompStyleRow(db, RangeID, ComponentID, WordID)) > 0;
    transaction.commit();
    return had;
}

}  // namespace orv::keywords
