/*
 * Keeps catalogue rows from naming a category, item or company that does not exist, and finds or
 * deletes rows that already do. One constant list of relations drives both halves. For writes,
 * KeepOwnerRules registers ownerRuleStatements, whose triggers hand a refusal text to orv_refuse;
 * readOwnerRefusal takes that text apart and the registered handler throws core::OwnerGone. For
 * stored rows, orphanCondition turns a relation into a WHERE text that FindOrphanRows reports from
 * and RemoveOrphanRows deletes by. The trigger test and orphanCondition have to stay the same
 * test, or the repair would miss rows the rule refuses.
 */
#include "authoring/schema/owners.h"

#include <array>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#include "authoring/base/ownergone.h"
#include "platform/text/collate.h"

namespace orv::schema {

namespace {

using enum Table;

// The order here is the order of the triggers and of the reported orphans. tblChoices and
// tblOptions stand twice, and each relation is tested by itself, so a row with RangeID 7 and
// ProductID 0 needs only category 7. The size is written out: a size larger than the rows given
// would leave zeroed entries with an empty column name.
constexpr std::array<OwnerColumn, 46> kOwners{{
    // ---- under a category
    {tblSubRange, "ParentID", Owner::Category},
    {tblProduct, "RangeID", Owner::Category},
    {tblRangePrice, "RangeID", Owner::Category},
    {tblRangeSize, "RangeID", Owner::Category},
    {tblRangeDates, "RangeID", Owner::Category},
    {tblRangeCopyright, "RangeID", Owner::Category},
    {tblComponentRange, "RangeID", Owner::Category},
    {tblChoices, "RangeID", Owner::Category},
    {tblMaterialForRange, "RangeID", Owner::Category},
    {tblOptions, "RangeID", Owner::Category},
    {tblKeywordRange, "EntityID", Owner::Category},
    {TblRangeCompStyle, "RangeID", Owner::Category},
    {tblRangeDocs, "RangeID", Owner::Category},
    {tblRangeDownloads, "RangeID", Owner::Category},
    {tblCompDrawings, "RangeID", Owner::Category},
    {tblRangeViewPoint, "RangeID", Owner::Category},
    {tblRangeZoom, "RangeID", Owner::Category},
    {tblRangeImgSize, "RangeID", Owner::Category},
    {tblRangeXPubset, "RangeID", Owner::Category},
    {tblRangeTableForKwdSearch, "RangeID", Owner::Category},
    // ---- under an item
    {tblLongDescription, "ProductID", Owner::Item},
    {tblPoductPrice, "ProductID", Owner::Item},
    {tblProductDates, "ProductID", Owner::Item},
    {tblProductCopyright, "ProductID", Owner::Item},
    {tblChoices, "ProductID", Owner::Item},
    {tblOptions, "ProductID", Owner::Item},
    {tblMatKind, "ProductID", Owner::Item},
    {tblProductAsComponent, "ProductID", Owner::Item},
    {tblKeywordDescribes, "EntityID", Owner::Item},
    {TblProdCompStyle, "ProductID", Owner::Item},
    {tblProductStyleLink, "ProductID", Owner::Item},
    {tblDocumentRef, "ProductID", Owner::Item},
    {tblProductDownloads, "ProductID", Owner::Item},
    {tblMovieFile, "ProductID", Owner::Item},
    {tblXmemo, "ProductID", Owner::Item},
    {tblAutodesk, "ProductID", Owner::Item},
    {tblInsertedProducts, "ProductID", Owner::Item},
    {tblModelPoints, "ProductID", Owner::Item},
    {tblModelLines, "ProductID", Owner::Item},
    {tblModelOrient, "ProductID", Owner::Item},
    {tblProductViewPoint, "ProductID", Owner::Item},
    {tblProductZoom, "ProductID", Owner::Item},
    {tblProductImgSize, "ProductID", Owner::Item},
    {tblProdImage, "ProductID", Owner::Item},
    {tblOriginalDrawing, "ProductID", Owner::Item},
    // ---- under a company
    {tblManufacturer, "CompanyID", Owner::Company},
}};

// The rule must not cover the two own keys: the insert trigger runs before the row is stored, so a
// new category's RangeID would find no match and be refused. undeclaredOwnerColumns reads this
// list so that such columns are not reported.
constexpr std::array<OtherColumn, 5> kOthers{{
    {tblSubRange, "RangeID", "the category's own key"},
    {tblProduct, "ProductID", "the item's own key"},
    {tblComponentKeywords, "EntityID", "an item or a category, told by nothing in the row"},
    {tblMaterialKwds, "EntityID", "a material (tblMaterial.MaterialID)"},
    {tblChoices, "ManufacturerID", "the catalogue's maker, not an address-book company"},
}};

constexpr std::array<std::string_view, 5> kOwnerColumnNames{"RangeID", "ProductID", "ParentID", "EntityID",
                                                            "CompanyID"};

// The pointer leads into `tables` and lasts only as long as the caller's vector; null when no name
// matches.
const dao::TableColumns* findColumns(const std::vector<dao::TableColumns>& tables, std::string_view name)
{
    for (const auto& t : tables)
        if (text::equalNoCase(t.name, name))
            return &t;
    return nullptr;
}

const std::string* findColumn(const dao::TableColumns& table, std::string_view name)
{
    for (const auto& c : table.columns)
        if (text::equalNoCase(c, name))
            return &c;
    return nullptr;
}

// Quotes a name for SQL. A quote inside it is doubled, so a"b becomes "a""b" and cannot end the
// identifier early.
std::string sqlName(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The rule's text, read back by readOwnerRefusal:
// "owner gone|<table>|<column>|<owner word>|<id>".
constexpr std::string_view kRefusalMark = "owner gone|";

}  // namespace

std::span<const OwnerColumn> ownerColumns() { return kOwners; }

std::span<const OtherColumn> otherColumns() { return kOthers; }

std::string_view ownerWord(Owner owner)
{
    switch (owner) {
    case Owner::Category: return "category";
    case Owner::Item: return "item";
    case Owner::Company: return "company";
    }
    return "category";
}

std::string_view ownerTable(Owner owner)
{
    return owner == Owner::Item ? "tblProduct" : owner == Owner::Company ? "tblManufacturer" : "tblSubRange";
}

// For a company the key differs from the declared column: the CompanyID of one tblManufacturer row
// is matched against the ManufacturerID of another row of that table.
std::string_view ownerKey(Owner owner)
{
    return owner == Owner::Item ? "ProductID" : owner == Owner::Company ? "ManufacturerID" : "RangeID";
}

std::vector<std::string> undeclaredOwnerColumns(const std::vector<dao::TableColumns>& tables)
{
    std::vector<std::string> out;
    for (const auto& t : tables) {
        for (const auto& c : t.columns) {
            bool named = false;
            for (const auto n : kOwnerColumnNames)
                named = named || text::equalNoCase(c, n);
            if (!named)
                continue;
            bool declared = false;
            for (const auto& o : ownerColumns())
                declared = declared || (text::equalNoCase(tableName(o.table), t.name) && text::equalNoCase(o.column, c));
            for (const auto& o : otherColumns())
                declared = declared || (text::equalNoCase(tableName(o.table), t.name) && text::equalNoCase(o.column, c));
            if (!declared)
                out.push_back(t.name + "." + c);
        }
    }
    return out;
}

std::vector<std::string> ownerRuleStatements(const std::vector<dao::TableColumns>& tables)
{
    std::vector<std::string> out;
    for (const auto& o : ownerColumns()) {
        const dao::TableColumns* t = findColumns(tables, tableName(o.table));
        const dao::TableColumns* owner = findColumns(tables, ownerTable(o.owner));
        if (!t || !owner)
            continue;
        const std::string* column = findColumn(*t, o.column);
        const std::string* key = findColumn(*owner, ownerKey(o.owner));
        // The company test below also names CompanyID in the owner's table, so that column has to
        // be there too.
        if (!column || !key || (o.owner == Owner::Company && !findColumn(*owner, "CompanyID")))
            continue;
        const std::string value = "NEW." + sqlName(*column);
        // For tblRangePrice this gives NEW."RangeID" > 0 AND NOT EXISTS (SELECT 1 FROM
        // main."tblSubRange" WHERE "RangeID" = NEW."RangeID"). A Null makes the comparison Null,
        // which WHEN takes as not true, so a row naming no owner passes.
        std::string missing = value + " > 0 AND NOT EXISTS (SELECT 1 FROM main." + sqlName(owner->name) +
                              " WHERE " + sqlName(*key) + " = " + value;
        // A tblManufacturer row counts as a company only with CompanyID 0; one that itself belongs
        // to company 3 cannot own another.
        if (o.owner == Owner::Company)
            missing += " AND \"CompanyID\" = 0";
        missing += ")";
        // The value is joined on when the trigger runs, giving owner
        // gone|tblRangePrice|RangeID|category|7. It stands last because it may be any text, and
        // readOwnerRefusal depends on this order.
        const std::string refusal = "SELECT orv_refuse('" + std::string(kRefusalMark) + t->name + "|" + *column +
                                    "|" + std::string(ownerWord(o.owner)) + "|' || " + value + ");";
        // An update looks only where it sets the owner column to another
        // value: a row left under a gone owner (by another program, or a
        // build before the rule) keeps its other fields savable; an update
        // that does not set the column runs nothing of the rule, one that
        // sets it to the value it holds one compare.
        const auto trigger = [&](std::string_view event) {
            // The column is part of the name because tblChoices and tblOptions have two relations
            // each and trigger names must differ. TEMP ties the trigger to its connection, so the
            // stored schema stays unchanged and a new connection needs the statements run again.
            return "CREATE TEMP TRIGGER " + sqlName("orv_owner_" + t->name + "_" + *column + "_" + std::string(event));
        };
        const std::string on = " ON main." + sqlName(t->name) + " WHEN ";
        const std::string body = " BEGIN " + refusal + " END";
        // The test runs before the row exists, so a new category whose ParentID is its own new
        // RangeID finds no owner and is refused.
        out.push_back(trigger("insert") + " BEFORE INSERT" + on + missing + body);
        // IS NOT treats Null as a value: a change from Null to 7 is tested, where <> would give
        // Null and let it through.
        out.push_back(trigger("update") + " BEFORE UPDATE OF " + sqlName(*column) + on + value + " IS NOT OLD." +
                      sqlName(*column) + " AND " + missing + body);
    }
    return out;
}

// After the mark come table, column, owner word and value, parted by bars. A text without the
// mark, or with fewer than three bars after it, gives nothing, which the handler in KeepOwnerRules
// takes as not its own.
std::optional<OwnerRefusal> readOwnerRefusal(std::string_view text)
{
    if (!text.starts_with(kRefusalMark))
        return std::nullopt;
    text.remove_prefix(kRefusalMark.size());
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part takes all that is left, so a text value that holds a bar comes through
        // whole.
        const std::size_t bar = i + 1 < parts.size() ? text.find('|') : text.size();
        if (bar == std::string_view::npos)
            return std::nullopt;
        parts[i] = text.substr(0, bar);
        text.remove_prefix(std::min(text.size(), bar + 1));
    }
    OwnerRefusal r{std::string(parts[0]), std::string(parts[1]), Owner::Category, 0, std::string(parts[3])};
    if (parts[2] == "item")
        r.owner = Owner::Item;
    else if (parts[2] == "company")
        r.owner = Owner::Company;
    // The id as SQLite wrote it: "7", or "7.0" for a real; anything else
    // (2.5, a text, a number beyond the key's range) names no row.
    std::string_view id = parts[3];
    if (id.ends_with(".0"))
        id.remove_suffix(2);
    const auto read = std::from_chars(id.data(), id.data() + id.size(), r.id);
    // from_chars reports success even when it stops early, so the end is checked too: 2.5 reads as
    // 2 with .5 left over and is not whole. The id then goes back to 0, so the 2 is not mistaken
    // for an owner; `value` keeps the text as written.
    r.whole = !id.empty() && read.ec == std::errc() && read.ptr == id.data() + id.size();
    if (!r.whole)
        r.id = 0;
    return r;
}

namespace {

// The rows of `o`'s table under a missing owner, by the rule's own test (a
// value above 0 that no owner row holds: 7.5 and a text hold none), as the
// text after WHERE; empty where the database lacks either table or column.
std::string orphanCondition(dao::Database& db, const OwnerColumn& o, std::string* table)
{
    // Table names in the result are spelled as the database has them. An empty result tells
    // callers to skip the relation.
    const std::optional<dao::TableDef> def = db.tableDef(tableName(o.table));
    const std::optional<dao::TableDef> owner = db.tableDef(ownerTable(o.owner));
    if (!def || !def->field(o.column) || !owner || !owner->field(ownerKey(o.owner)))
        return {};
    if (table)
        *table = def->name;
    // The owner's table under a name of its own: a company's owner is a row
    // of the same table.
    std::string where = def->name + "." + std::string(o.column) + " > 0 AND NOT EXISTS (SELECT 1 FROM " +
                        owner->name + " AS orv_owner WHERE orv_owner." + std::string(ownerKey(o.owner)) + " = " +
                        def->name + "." + std::string(o.column);
    if (o.owner == Owner::Company)
        where += " AND orv_owner.CompanyID = 0";
    return where + ")";
}

// An owner value as SQL's quote() gives it ("7", "7.5", "'Garden'"), as a
// box names it: numbers as written, a text in double quotes.
std::string shownOwnerValue(std::string_view quoted)
{
    if (quoted.size() < 2 || quoted.front() != '\'')
        return std::string(quoted);
    std::string text;
    // Runs between the outer apostrophes and folds each doubled one inside, so 'it''s' is shown as
    // "it's".
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == '\'' && quoted[i + 1] == '\'')
            ++i;
    }
    return "\"" + text + "\"";
}

}  // namespace

// Asks one query per relation, so a tblChoices row whose category and item are both gone is listed
// twice, once for each missing owner.
std::vector<OrphanRow> FindOrphanRows(dao::Database& db)
{
    std::vector<OrphanRow> out;
    for (const OwnerColumn& o : ownerColumns()) {
        std::string table;
        const std::string where = orphanCondition(db, o, &table);
        if (where.empty())
            continue;
        const std::optional<dao::TableDef> def = db.tableDef(table);
        // quote() keeps numbers and texts apart, which shownOwnerValue relies on. A key column
        // that is also the owner column is not selected again; the key text takes it from
        // ownerValue.
        std::string columns = "quote(" + std::string(o.column) + ") AS orv_owner_value";
        for (const auto& k : def->primaryKey)
            if (!text::equalNoCase(k, o.column))
                columns += ", " + k;
        const bool named = o.table == Table::tblSubRange || o.table == Table::tblProduct;
        const char* nameColumn = o.table == Table::tblSubRange ? "Description" : "PartNo";
        if (named)
            columns += std::string(", ") + nameColumn;
        dao::Recordset rs =
            db.openRecordset("SELECT " + columns + " FROM " + table + " WHERE " + where, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            OrphanRow row{table, std::string(o.column), {}, {}, o.owner, 0, {}};
            std::string value = rs.field("orv_owner_value").toText();
            // The id as SQLite wrote it: "7", or "7.0" for a real.
            std::string_view id = value;
            if (id.ends_with(".0"))
                id.remove_suffix(2);
            const auto read = std::from_chars(id.data(), id.data() + id.size(), row.ownerId);
            // A partly read number such as 7.5 would leave 7 behind, so it is set back to 0. The
            // query lets through only values that compare above 0, so 0 is free to mean that there
            // is no whole number.
            if (id.empty() || read.ec != std::errc() || read.ptr != id.data() + id.size())
                row.ownerId = 0;
            row.ownerValue = row.ownerId != 0 ? std::to_string(row.ownerId) : shownOwnerValue(value);
            for (const auto& k : def->primaryKey) {
                if (!row.key.empty())
                    row.key += ", ";
                if (text::equalNoCase(k, o.column))
                    row.key += k + " " + row.ownerValue;
                else
                    row.key += k + " " + (rs.isNull(k) ? std::string("Null") : rs.field(k).toText());
            }
            if (named && !rs.isNull(nameColumn))
                row.name = rs.field(nameColumn).toText();
            out.push_back(std::move(row));
        }
    }
    return out;
}

std::string OrphanText(const OrphanRow& row)
{
    std::string text = row.table;
    if (!row.name.empty())
        text += " \"" + row.name + "\"";
    if (!row.key.empty())
        text += " (" + row.key + ")";
    return text + ": " + std::string(ownerWord(row.owner)) + " " + row.ownerValue + " is gone";
}

std::string OrphansSkippedWords(const std::vector<OrphanRow>& rows)
{
    if (rows.empty())
        return {};
    std::string text = "; " + std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows") +
                       " under a category, item or company that is gone skipped: ";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : ", ") + OrphanText(rows[i]);
    return text;
}

// Works down through the levels. If category 4 lies under a gone category and holds category 9,
// the first pass removes 4 and then its items, because tblProduct follows tblSubRange in the list;
// 9 goes by the second pass at the latest. A pass that deletes nothing ends the loop, and one
// commit at the end covers all passes.
int RemoveOrphanRows(dao::Database& db)
{
    int removed = 0;
    dao::Transaction write(db);
    // A category removed leaves its items and sub-categories without an
    // owner, an item removed its prices: looked for again until a pass
    // finds none (each pass that goes on removes at least one row).
    for (;;) {
        const int before = removed;
        for (const OwnerColumn& o : ownerColumns()) {
            std::string table;
            const std::string where = orphanCondition(db, o, &table);
            if (where.empty())
                continue;
            for (dao::Recordset rs = db.openRecordset("SELECT * FROM " + table + " WHERE " + where); !rs.eof();
                 rs.moveNext()) {
                // A row under two missing owners is deleted for the first and no longer there for
                // the second, so it counts once here, unlike in FindOrphanRows.
                rs.deleteRecord();
                ++removed;
            }
        }
        if (removed == before)
            break;
    }
    write.commit();
    return removed;
}

void KeepOwnerRules()
{
    // If setConnectionRules throws, call_once leaves the flag unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        dao::setConnectionRules(
            {.statements = ownerRuleStatements,
             .refused = [](const std::string& text) {
                 const std::optional<OwnerRefusal> r = readOwnerRefusal(text);
                 if (!r)
                     return;
                 const core::OwnerGone::Kind kind = r->owner == Owner::Item      ? core::OwnerGone::Kind::Item
                                                    : r->owner == Owner::Company ? core::OwnerGone::Kind::Company
                                                                                 : core::OwnerGone::Kind::Category;
                 // A value such as 2.5 has no id to report, so the exception carries the text as
                 // written instead.
                 if (!r->whole)
                     throw core::OwnerGone::ofValue(kind, r->value, r->table);
                 throw core::OwnerGone(kind, r->id, {}, r->table);
             }});
    });
}

}  // namespace orv::schema
