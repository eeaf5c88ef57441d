/*
 * Reads and changes the tables of snap names, their orientation links, snap rules and mirror pairs
 * through the dao::Database the caller passes; nothing is kept between calls but a compiled
 * regular expression and constant text. Refusals come back as enum values, false or an empty
 * optional, while a failing database call is not caught here. An add runs its text checks first,
 * then the interval check for a fixed point line, then the duplicate check, and only then writes.
 * CheckSnapAllowed and checkMirror only give a verdict: addSnapRule and setMirror do not call
 * them, so the caller asks first. Renames and deletions that touch several tables commit at their
 * very end, so an early exit leaves the transaction uncommitted.
 */
#include "authoring/cad/snapnames.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "authoring/base/textchecks.h"
#include "platform/text/collate.h"

namespace orv::cad {

namespace {

using dao::Value;

// Opens a read-only snapshot and looks at eof() at once: a freshly opened recordset is already at
// its end when nothing matched.
bool hasRow(dao::Database& db, const std::string& sql, const std::vector<Value>& params)
{
    return !db.openRecordset(sql, params, dao::RecordsetType::Snapshot).eof();
}

// The table and column names are joined into the SQL text, since a parameter can stand for a value
// but not for an identifier. They must therefore be literals like those below, never text from a
// user.
struct NameTable {
    const char* table;
    const char* abbrev;
    const char* description;
};

NameTable namesOf(SnapKind kind)
{
    if (kind == SnapKind::Point)
        return {"tblPointNames", "PointAbbrev", "PointDescription"};
    return {"tblLineNames", "LineAbbrev", "LineDescription"};
}

// Points and lines have separate mirror tables without a kind column, so the same abbreviation may
// be paired as a point and as a line independently.
const char* mirrorTable(SnapKind kind)
{
    return kind == SnapKind::Point ? "tblPointMirror" : "tblLineMirror";
}

// Checks 1-4 of every new name: the abbreviation, then the description.
SnapNameProblem checkTexts(const SnapNameEntry& entry)
{
    // The first failure is the answer: an entry with both texts empty gives AbbrevRequired, and
    // the description is not looked at until the abbreviation has passed.
    if (entry.abbrev.empty())
        return SnapNameProblem::AbbrevRequired;
    if (core::characterCount(entry.abbrev) > MaxAbbrevLength)
        return SnapNameProblem::AbbrevTooLong;
    if (entry.abbrev.find(' ') != std::string::npos)
        return SnapNameProblem::AbbrevHasSpace;
    if (entry.description.empty())
        return SnapNameProblem::DescriptionRequired;
    if (core::characterCount(entry.description) > MaxDescriptionLength)
        return SnapNameProblem::DescriptionTooLong;
    return SnapNameProblem::None;
}

// Must pass before a fixed point line is stored, because addNameRow and updateLineOptions
// dereference numberValue of the same text without testing it again. "0", "0.0" and "-0" all give
// IntervalZero; a negative interval passes.
SnapNameProblem checkInterval(const std::string& interval)
{
    const std::optional<double> value = numberValue(interval);
    if (!value)
        return SnapNameProblem::IntervalNotNumeric;
    if (*value == 0)
        return SnapNameProblem::IntervalZero;
    return SnapNameProblem::None;
}

// Selects by the fields and values given, and deletes every row found.
void deleteWhere(dao::Database& db, const std::string& sql, const std::vector<Value>& params)
{
    dao::Recordset rs = db.openRecordset(sql, params);
    while (!rs.eof()) {
        // The deleted row stays the current one until the cursor moves, so moveNext is needed
        // before eof() is asked again.
        rs.deleteRecord();
        rs.moveNext();
    }
}

// Shared by the three dictionaries. The texts must have been checked by the caller; only the
// duplicate is found here, by the database's own text comparison, so "ab" is refused when "AB"
// exists.
SnapNameProblem addNameRow(dao::Database& db, const SnapNameEntry& entry, const NameTable& t)
{
    if (hasRow(db, std::string("SELECT ") + t.abbrev + " FROM " + t.table + " WHERE " + t.abbrev + " = ?",
               {Value(entry.abbrev)}))
        return SnapNameProblem::Duplicate;
    // The condition selects nothing, as the check above has just shown; the recordset is opened
    // only to take the new row without loading the dictionary.
    dao::Recordset rs = db.openRecordset(std::string("SELECT * FROM ") + t.table + " WHERE " + t.abbrev + " = ?",
                                         {Value(entry.abbrev)});
    rs.addNew();
    rs.setField(t.abbrev, entry.abbrev);
    rs.setField(t.description, entry.description);
    // Only tblLineNames has the line option columns. An orientation name also passes through here,
    // and its fixedPoint and interval are never read because its table differs.
    if (std::string_view(t.table) == "tblLineNames") {
        if (entry.fixedPoint) {
            rs.setField("LineType", 2);
            // An offset that is empty or not a number is stored as 0, not refused; only the
            // interval is checked.
            rs.setField("FirsOffset", numberValue(entry.offset).value_or(0.0));
            rs.setField("Interval", *numberValue(entry.interval));
        } else {
            // FirsOffset and Interval are not set for type 1, which is why lineOptions has to cope
            // with nulls.
            rs.setField("LineType", 1);
        }
    }
    rs.update();
    return SnapNameProblem::None;
}

}  // namespace

std::vector<NameRow> nameRows(dao::Database& db, Dictionary dictionary)
{
    // The orientation dictionary uses the same column names as the point dictionary and differs in
    // its table only, so it needs its own entry here: SnapKind has no value for it.
    const NameTable t = dictionary == Dictionary::Points ? namesOf(SnapKind::Point)
                        : dictionary == Dictionary::Lines
                            ? namesOf(SnapKind::Line)
                            : NameTable{"tblOrientNames", "PointAbbrev", "PointDescription"};
    std::vector<NameRow> rows;
    dao::Recordset rs = db.openRecordset(std::string("SELECT * FROM ") + t.table + " ORDER BY " + t.abbrev,
                                         dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.field(t.abbrev).toText(), rs.field(t.description).toText()});
    return rows;
}

// These letters are stored in SourceType, DestType and RefType and compared there, so changing one
// would cut existing rows off from their names.
const char* kindLetter(SnapKind kind)
{
    return kind == SnapKind::Point ? "P" : "L";
}

std::optional<double> numberValue(const std::string& text)
{
    // The pattern is stricter than strtod, which would also take "0x10", "inf" or the leading 1 of
    // "1,5". It accepts "5.", ".5" and " -1.5e2 " (which gives -150) and refuses "." and "e5".
    // Being static, it is compiled once.
    static const std::regex pattern(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)");
    if (!std::regex_match(text, pattern))
        return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text can fit the pattern and still not fit a double: "1e999" overflows and is answered like
    // text that is no number.
    if (errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool reservedAbbrev(const std::string& abbrev)
{
    return text::toUpper(abbrev) == "ERROR";
}

std::string snapNameWithNumber(const std::string& abbrev, bool numbered, int number)
{
    return numbered ? abbrev + "." + std::to_string(number) : abbrev;
}

SnapNameProblem addSnapName(dao::Database& db, const SnapNameEntry& entry)
{
    if (const SnapNameProblem p = checkTexts(entry); p != SnapNameProblem::None)
        return p;
    // Interval and offset texts of a point or of a type 1 line are ignored, so whatever is left in
    // them cannot cause a refusal.
    if (entry.kind == SnapKind::Line && entry.fixedPoint)
        if (const SnapNameProblem p = checkInterval(entry.interval); p != SnapNameProblem::None)
            return p;
    return addNameRow(db, entry, namesOf(entry.kind));
}

SnapNameProblem addOrientName(dao::Database& db, const SnapNameEntry& entry)
{
    if (const SnapNameProblem p = checkTexts(entry); p != SnapNameProblem::None)
        return p;
    return addNameRow(db, entry, {"tblOrientNames", "PointAbbrev", "PointDescription"});
}

SnapNameProblem updateLineOptions(dao::Database& db, const std::string& line, bool fixedPoint,
                                  const std::string& interval, const std::string& offset)
{
    // The interval is checked before the row is looked up, so a bad interval is reported even for
    // a line that has no row.
    if (fixedPoint)
        if (const SnapNameProblem p = checkInterval(interval); p != SnapNameProblem::None)
            return p;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblLineNames WHERE LineAbbrev = ?", {Value(line)});
    // None here means only that nothing was refused; a caller that must know whether the line
    // exists asks lineOptions.
    if (rs.eof())
        return SnapNameProblem::None;
    rs.edit();
    if (fixedPoint) {
        rs.setField("LineType", 2);
        rs.setField("FirsOffset", numberValue(offset).value_or(0.0));
        rs.setField("Interval", *numberValue(interval));
    } else {
        // FirsOffset and Interval keep their old values, so lineOptions can still report numbers
        // for a type 1 line; look at the type before using them.
        rs.setField("LineType", 1);
    }
    rs.update();
    return SnapNameProblem::None;
}

std::optional<LineOptions> lineOptions(dao::Database& db, const std::string& line)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblLineNames WHERE LineAbbrev = ?", {Value(line)},
                                         dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    LineOptions o;
    o.type = rs.field("LineType").toInt();
    // A null number reads as 0, so two lines without stored numbers compare as equal in
    // checkMirror.
    o.offset = rs.field("FirsOffset").isNull() ? 0.0 : rs.field("FirsOffset").toDouble();
    o.interval = rs.field("Interval").isNull() ? 0.0 : rs.field("Interval").toDouble();
    return o;
}

// --- Orientation names and links.

std::optional<std::string> snapOrientation(dao::Database& db, const SnapRef& name)
{
    dao::Recordset rs = db.openRecordset("SELECT PointOrient FROM tblPorLToOrient WHERE PointRefTo = ? AND RefType = ?",
                                         {Value(name.abbrev), Value(kindLetter(name.kind))},
                                         dao::RecordsetType::Snapshot);
    // setOrientLink does not limit how many orientations a snap name has; with several, the first
    // row the database returns is the answer.
    if (rs.eof())
        return std::nullopt;
    return rs.field("PointOrient").toText();
}

bool setOrientLink(dao::Database& db, const SnapRef& name, const std::string& orient)
{
    // Looks for the orientation alone, without name or kind: an orientation serves one snap name
    // at most. Linking it a second time to the same name also gives false.
    if (hasRow(db, "SELECT PointOrient FROM tblPorLToOrient WHERE PointOrient = ?", {Value(orient)}))
        return false;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblPorLToOrient WHERE PointOrient = ?", {Value(orient)});
    rs.addNew();
    rs.setField("PointRefTo", name.abbrev);
    rs.setField("RefType", kindLetter(name.kind));
    rs.setField("PointOrient", orient);
    rs.update();
    return true;
}

void removeOrientLink(dao::Database& db, const SnapRef& name, const std::string& orient)
{
    deleteWhere(db, "SELECT * FROM tblPorLToOrient WHERE PointRefTo = ? AND RefType = ? AND PointOrient = ?",
                {Value(name.abbrev), Value(kindLetter(name.kind)), Value(orient)});
}

// The inner join drops model rows whose item no longer exists in tblProduct, so such leftovers do
// not keep deleteOrientName from deleting. The name is compared whole, unlike the prefix match of
// snapUses.
dao::Recordset orientUses(dao::Database& db, const std::string& orient)
{
    return db.openRecordset("SELECT tblProduct.DbName, tblProduct.ProductID FROM tblModelOrient INNER JOIN tblProduct "
                            "ON tblModelOrient.ProductID = tblProduct.ProductID WHERE tblModelOrient.PointAbbrev = ?",
                            {Value(orient)}, dao::RecordsetType::Snapshot);
}

bool deleteOrientName(dao::Database& db, const std::string& orient)
{
    if (!orientUses(db, orient).eof())
        return false;
    // Opened only after the usage check, so a refusal starts no transaction. Links and name row
    // then go together, and no link is left pointing to a deleted name.
    dao::Transaction trans(db);
    deleteWhere(db, "SELECT * FROM tblPorLToOrient WHERE PointOrient = ?", {Value(orient)});
    deleteWhere(db, "SELECT * FROM tblOrientNames WHERE PointAbbrev = ?", {Value(orient)});
    trans.commit();
    return true;
}

bool setOrientDescription(dao::Database& db, const std::string& orient, const std::string& description)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblOrientNames WHERE PointAbbrev = ?", {Value(orient)});
    if (rs.eof())
        return false;
    rs.edit();
    rs.setField("PointDescription", description);
    rs.update();
    return true;
}

SnapNameProblem renameOrientName(dao::Database& db, const std::string& old, const SnapNameEntry& entry)
{
    dao::Transaction trans(db);
    // Adding comes first because it holds all the refusals: on a return here nothing has been
    // moved yet. A new name equal to the old one is refused as Duplicate, as the old row is still
    // there.
    if (const SnapNameProblem p = addOrientName(db, entry); p != SnapNameProblem::None)
        return p;
    dao::Recordset links = db.openRecordset("SELECT * FROM tblPorLToOrient WHERE PointOrient = ?", {Value(old)});
    while (!links.eof()) {
        links.edit();
        links.setField("PointOrient", entry.abbrev);
        links.update();
        links.moveNext();
    }
    links.close();
    deleteWhere(db, "SELECT * FROM tblOrientNames WHERE PointAbbrev = ?", {Value(old)});
    trans.commit();
    return SnapNameProblem::None;
}

// --- Snap rules.

SnapCheck CheckSnapAllowed(dao::Database& db, const SnapRef& source, const SnapRef& dest)
{
    // Holds a value exactly when the source is a line; the tests below use it to tell a line
    // source from a point.
    std::optional<LineOptions> sourceLine;
    if (source.kind == SnapKind::Line) {
        sourceLine = lineOptions(db, source.abbrev);
        if (!sourceLine)
            return SnapCheck::LostConnectingLine;
    }
    if (dest.kind == SnapKind::Point) {
        // The destination is a point: a type 1 line may not be joined to it, a line of another
        // type may.
        if (sourceLine)
            return sourceLine->type == 1 ? SnapCheck::PointToLineType : SnapCheck::Allowed;
        return source.abbrev == dest.abbrev ? SnapCheck::PointToItself : SnapCheck::Allowed;
    }
    const std::optional<LineOptions> destLine = lineOptions(db, dest.abbrev);
    if (!destLine)
        return SnapCheck::LostDestinationLine;
    // The rule is the same in both directions: a point and a type 1 line do not join, whichever of
    // them is the source.
    if (!sourceLine)
        return destLine->type == 1 ? SnapCheck::PointToLineType : SnapCheck::Allowed;
    // Two lines join only when their types differ: 1 to 2 and 2 to 1 pass, 1 to 1 and 2 to 2 are
    // refused.
    const bool refused = sourceLine->type == 1 ? destLine->type == 1 : destLine->type == 2;
    return refused ? SnapCheck::SameLineTypes : SnapCheck::Allowed;
}

const char* snapCheckMessage(SnapCheck check)
{
    // With no default label, compilers can warn when a new enumerator has no text here; the return
    // after the switch serves values outside the enum.
    switch (check) {
    case SnapCheck::Allowed: return "";
    case SnapCheck::LostConnectingLine: return "Lost Conecting Line Info";
    case SnapCheck::LostDestinationLine: return "Lost Destination Line Info";
    case SnapCheck::PointToLineType: return "Can't Snap a Point To This Type Of Line";
    case SnapCheck::PointToItself: return "Can't Snap A Point To Itself";
    case SnapCheck::SameLineTypes: return "Can't Snap Two Line Of the same type together";
    }
    return "";
}

std::vector<SnapRule> snapRules(dao::Database& db, const SnapRef& source)
{
    std::vector<SnapRule> rules;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblPointToPoint WHERE PointConTo = ? AND SourceType = ?",
                                         {Value(source.abbrev), Value(kindLetter(source.kind))},
                                         dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        SnapRule r;
        r.dest.abbrev = rs.field("PointDest").toText();
        // Any DestType other than "P" is read as a line.
        r.dest.kind = rs.field("DestType").toText() == "P" ? SnapKind::Point : SnapKind::Line;
        r.flags = rs.field("SnapFlags").toInt();
        rules.push_back(std::move(r));
    }
    return rules;
}

// The order of the four placeholders must match pairValues. For point AB to line CD the values are
// "AB", "P", "CD", "L"; the pair CD to AB is a different rule.
static const char* const RuleOfPair =
    "SELECT * FROM tblPointToPoint WHERE PointConTo = ? AND SourceType = ? AND PointDest = ? AND DestType = ?";

static std::vector<Value> pairValues(const SnapRef& source, const SnapRef& dest)
{
    return {Value(source.abbrev), Value(kindLetter(source.kind)), Value(dest.abbrev), Value(kindLetter(dest.kind))};
}

void addSnapRule(dao::Database& db, const SnapRef& source, const SnapRef& dest, std::int32_t flags)
{
    dao::Recordset rs = db.openRecordset(RuleOfPair, pairValues(source, dest));
    // An existing rule keeps its flags. To change them, delete the rule with deleteSnapRule first
    // and add it again.
    if (!rs.eof())
        return;
    rs.addNew();
    rs.setField("PointConTo", source.abbrev);
    rs.setField("SourceType", kindLetter(source.kind));
    rs.setField("PointDest", dest.abbrev);
    rs.setField("DestType", kindLetter(dest.kind));
    rs.setField("SnapFlags", flags);
    rs.update();
}

void deleteSnapRule(dao::Database& db, const SnapRef& source, const SnapRef& dest)
{
    deleteWhere(db, RuleOfPair, pairValues(source, dest));
}

// --- Mirror pairs.

MirrorCheck checkMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner)
{
    if (kind == SnapKind::Point)
        return MirrorCheck::Allowed;
    // The partner counts as the first line and the current name as the second, which decides the
    // message when both rows are gone: the first is reported.
    const std::optional<LineOptions> first = lineOptions(db, partner);
    if (!first)
        return MirrorCheck::LostFirstLine;
    const std::optional<LineOptions> second = lineOptions(db, current);
    if (!second)
        return MirrorCheck::LostSecondLine;
    if (first->type != second->type)
        return MirrorCheck::DifferentTypes;
    // Spacing matters for type 2 only. The numbers are compared exactly, so 0.1 and 0.1000001
    // count as different.
    if (first->type == 2 && (first->offset != second->offset || first->interval != second->interval))
        return MirrorCheck::DifferentSpacing;
    return MirrorCheck::Allowed;
}

const char* mirrorCheckMessage(MirrorCheck check)
{
    switch (check) {
    case MirrorCheck::Allowed: return "";
    case MirrorCheck::LostFirstLine: return "Lost First Line Record";
    case MirrorCheck::LostSecondLine: return "Lost Second Line Record";
    case MirrorCheck::DifferentTypes: return "Can't Mirror Different Line Types";
    case MirrorCheck::DifferentSpacing: return "Can't mirror line with different point spacing";
    }
    return "";
}

// Looks in RHName only. That is enough for a stored pair, since each of its two names stands in
// RHName of one of the rows.
std::optional<std::string> mirrorPartner(dao::Database& db, SnapKind kind, const std::string& name)
{
    dao::Recordset rs = db.openRecordset(std::string("SELECT LHName FROM ") + mirrorTable(kind) + " WHERE RHName = ?",
                                         {Value(name)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return rs.field("LHName").toText();
}

bool setMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner)
{
    // The name itself would be the same key twice; the database compares
    // names without regard to case.
    if (text::equalNoCase(current, partner) || mirrorPartner(db, kind, partner))
        return false;
    dao::Transaction trans(db);
    dao::Recordset rs = db.openRecordset(std::string("SELECT * FROM ") + mirrorTable(kind) + " WHERE RHName = ?",
                                         {Value(partner)});
    // For current AB and partner CD this writes RHName CD with LHName AB, then RHName AB with
    // LHName CD, so that mirrorPartner finds either name from the other.
    for (const auto& [rh, lh] : {std::pair{partner, current}, std::pair{current, partner}}) {
        rs.addNew();
        rs.setField("RHName", rh);
        rs.setField("LHName", lh);
        rs.update();
    }
    rs.close();
    trans.commit();
    return true;
}

void deleteMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner)
{
    // Selecting by RHName for both names catches both rows of a pair: the row (AB, CD) by one name
    // and (CD, AB) by the other.
    const std::string rows = std::string("SELECT * FROM ") + mirrorTable(kind) + " WHERE RHName = ?";
    dao::Transaction trans(db);
    deleteWhere(db, rows, {Value(partner)});
    deleteWhere(db, rows, {Value(current)});
    trans.commit();
}

// --- Renames and deletions of snap names.

namespace {

// Sets `field` of every row the statement selects.
void renameRows(dao::Database& db, const std::string& sql, const std::vector<Value>& params, const char* field,
                const std::string& NewName)
{
    dao::Recordset rs = db.openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        rs.edit();
        rs.setField(field, NewName);
        rs.update();
    }
}

// A LIKE pattern that matches the text as written followed by anything:
// the dialect's wildcard characters are each put in brackets.
std::string prefixPattern(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '#' || c == '[')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern + "*";
}

}  // namespace

void RenameSnapAbbrev(dao::Database& db, const std::string& OldName, const std::string& NewName, SnapKind Kind)
{
    const Value old(OldName), kind(kindLetter(Kind));
    // Source and destination columns are renamed in separate passes, so a rule that has the old
    // name on both sides is opened twice and ends with the new name on both.
    renameRows(db, "SELECT * FROM tblPointToPoint WHERE PointConTo = ? AND SourceType = ?", {old, kind}, "PointConTo",
               NewName);
    renameRows(db, "SELECT * FROM tblPorLToOrient WHERE PointRefTo = ? AND RefType = ?", {old, kind}, "PointRefTo",
               NewName);
    renameRows(db, "SELECT * FROM tblPointToPoint WHERE PointDest = ? AND DestType = ?", {old, kind}, "PointDest",
               NewName);
    const std::string mirrors = mirrorTable(Kind);
    renameRows(db, "SELECT * FROM " + mirrors + " WHERE RHName = ?", {old}, "RHName", NewName);
    renameRows(db, "SELECT * FROM " + mirrors + " WHERE LHName = ?", {old}, "LHName", NewName);
    // Unlike renameOrientName, this also changes the names stored in the items' models.
    if (Kind == SnapKind::Point)
        renameRows(db, "SELECT * FROM tblModelPoints WHERE PointAbbrev = ?", {old}, "PointAbbrev", NewName);
    else
        renameRows(db, "SELECT * FROM tblModelLines WHERE LineAbbrev = ?", {old}, "LineAbbrev", NewName);
}

SnapNameProblem renameSnapName(dao::Database& db, const std::string& old, const SnapNameEntry& entry)
{
    dao::Transaction trans(db);
    // The new row takes its description and line options from the entry; nothing is copied from
    // the old row, so the caller must fill in what is to be kept.
    if (const SnapNameProblem p = addSnapName(db, entry); p != SnapNameProblem::None)
        return p;
    RenameSnapAbbrev(db, old, entry.abbrev, entry.kind);
    const NameTable t = namesOf(entry.kind);
    // The old row goes last, after the references have been moved to the new name. By now the old
    // and new abbreviations are known to differ for the database, so this cannot delete the row
    // just added.
    deleteWhere(db, std::string("SELECT * FROM ") + t.table + " WHERE " + t.abbrev + " = ?", {Value(old)});
    trans.commit();
    return SnapNameProblem::None;
}

bool setSnapDescription(dao::Database& db, const SnapRef& name, const std::string& description)
{
    const NameTable t = namesOf(name.kind);
    dao::Recordset rs =
        db.openRecordset(std::string("SELECT * FROM ") + t.table + " WHERE " + t.abbrev + " = ?", {Value(name.abbrev)});
    if (rs.eof())
        return false;
    rs.edit();
    rs.setField(t.description, description);
    rs.update();
    return true;
}

// Matches by prefix because models store numbered names: for AB the pattern "AB*" finds AB and
// AB.3, but also ABC, so a hit does not prove that this very name is used.
dao::Recordset snapUses(dao::Database& db, const SnapRef& name)
{
    const bool point = name.kind == SnapKind::Point;
    const std::string table = point ? "tblModelPoints" : "tblModelLines";
    const std::string field = table + (point ? ".PointAbbrev" : ".LineAbbrev");
    return db.openRecordset("SELECT tblProduct.DbName, tblProduct.ProductID FROM " + table +
                                " INNER JOIN tblProduct ON " + table + ".ProductID = tblProduct.ProductID WHERE " +
                                field + " LIKE ?",
                            {Value(prefixPattern(name.abbrev))}, dao::RecordsetType::Snapshot);
}

// Does not ask whether models use the name and leaves their rows as they are; a caller that wants
// to know calls snapUses first.
void deleteSnapName(dao::Database& db, const SnapRef& name)
{
    const Value abbrev(name.abbrev), kind(kindLetter(name.kind));
    const std::string mirrors = mirrorTable(name.kind);
    const NameTable t = namesOf(name.kind);
    dao::Transaction trans(db);
    // The kind letter keeps the rules of a line with the same abbreviation when a point is
    // deleted, and the reverse. The mirror tables need no such condition, as each holds one kind.
    deleteWhere(db, "SELECT * FROM tblPointToPoint WHERE PointConTo = ? AND SourceType = ?", {abbrev, kind});
    deleteWhere(db, "SELECT * FROM tblPointToPoint WHERE PointDest = ? AND DestType = ?", {abbrev, kind});
    deleteWhere(db, "SELECT * FROM " + mirrors + " WHERE RHName = ?", {abbrev});
    deleteWhere(db, "SELECT * FROM " + mirrors + " WHERE LHName = ?", {abbrev});
    deleteWhere(db, std::string("SELECT * FROM ") + t.table + " WHERE " + t.abbrev + " = ?", {abbrev});
    trans.commit();
}

}  // namespace orv::cad
