/*
 * Checks the rules for naming points, lines and orientations, and for the snap rules, mirror pairs
 * and orientation links that refer to those names. A test seeds rows straight into a catalogue
 * database, calls a function with that database, and reads the tables back to see what was or was
 * not written. Points and lines mostly share the same functions and are told apart by SnapKind,
 * which the reference tables hold as "P" or "L", so one abbreviation can exist as both. For
 * renames and deletions a second fixture refers to one name from many tables and compares them all
 * as a single text.
 */
#include "authoring/cad/snapnames.h"

#include <gtest/gtest.h>

#include "authoring/keywords/tests/catalogue.h"

namespace orv::cad {
namespace {

// The helpers write rows directly, past the checks of addSnapName, so a test can begin from
// whatever state it needs.
class SnapNames : public orv::testing::CatalogueDbTest {
protected:
    void point(const std::string& abbrev) { addRow("tblPointNames", {{"PointAbbrev", abbrev}, {"PointDescription", abbrev}}); }
    // Type 1 is a line that snaps at any point, type 2 one with a fixed offset and interval. The
    // numbers can be given for type 1 as well, which the mirror test uses to show that they are
    // ignored there.
    void line(const std::string& abbrev, int type, double offset = 0, double interval = 0)
    {
        addRow("tblLineNames", {{"LineAbbrev", abbrev}, {"LineDescription", abbrev}, {"LineType", type},
                                {"FirsOffset", offset}, {"Interval", interval}});
    }
    int count(const std::string& table)
    {
        return db.openRecordset("SELECT * FROM " + table, dao::RecordsetType::Snapshot).recordCount();
    }
    // "RH>LH" of every mirror row of the table.
    std::vector<std::string> pairs(const std::string& table)
    {
        std::vector<std::string> out;
        // The ordering gives the pairs a fixed sequence, so tests can compare the whole list.
        auto rs = db.openRecordset("SELECT * FROM " + table + " ORDER BY RHName", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("RHName").toText() + ">" + rs.field("LHName").toText());
        return out;
    }
};

// Some entries break two rules at once, and the answer shows which is tested first: "A B" without
// a description reports the blank, and "fix" with interval 0 reports the zero although the name is
// also taken.
TEST_F(SnapNames, NewNamesAreCheckedInOrder)
{
    point("AB");
    line("FIX", 2, 0, 5);
    using P = SnapNameProblem;
    const auto pt = [](std::string a, std::string d) { return SnapNameEntry{a, d, SnapKind::Point}; };
    // The flag marks a fixed line, followed by the interval and the offset as typed text. An empty
    // offset is accepted, and for CD below it reads back as 0; an empty interval is refused as not
    // numeric.
    const auto fixed = [](std::string a, std::string interval) {
        return SnapNameEntry{a, "a line", SnapKind::Line, true, interval, ""};
    };
    struct Row { const char* what; SnapNameEntry entry; P want; };
    const Row rows[] = {
        {"no abbreviation", pt("", "x"), P::AbbrevRequired},
        {"11 characters", pt(std::string(11, 'A'), "x"), P::AbbrevTooLong},
        {"blank inside", pt("A B", ""), P::AbbrevHasSpace},
        {"no description", pt("CD", ""), P::DescriptionRequired},
        {"51 characters of description", pt("CD", std::string(51, 'd')), P::DescriptionTooLong},
        {"point in other case", pt("ab", "x"), P::Duplicate},
        {"interval not a number", fixed("L1", "abc"), P::IntervalNotNumeric},
        {"empty interval", fixed("L1", ""), P::IntervalNotNumeric},
        {"zero interval before the duplicate test", fixed("fix", "0"), P::IntervalZero},
        {"line in other case", fixed("fix", "2"), P::Duplicate},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(addSnapName(db, r.entry), r.want);
    }
    // Still only the two seeded rows: a refused entry writes nothing.
    EXPECT_EQ(count("tblPointNames"), 1);
    EXPECT_EQ(count("tblLineNames"), 1);

    // Both limits are inclusive: 10 and 50 characters pass where 11 and 51 were refused above.
    EXPECT_EQ(addSnapName(db, pt(std::string(10, 'Z'), std::string(50, 'd'))), P::None);
    // A line may share a point's abbreviation.
    EXPECT_EQ(addSnapName(db, SnapNameEntry{"AB", "any", SnapKind::Line}), P::None);
    EXPECT_EQ(addSnapName(db, SnapNameEntry{"CD", "fixed", SnapKind::Line, true, "2.5", ""}), P::None);
    // A line added without the fixed flag becomes type 1 and its interval is stored as null, not
    // as 0.
    auto any = db.openRecordset("SELECT * FROM tblLineNames WHERE LineAbbrev = 'AB'", dao::RecordsetType::Snapshot);
    EXPECT_EQ(any.field("LineType").toInt(), 1);
    EXPECT_TRUE(any.field("Interval").isNull());
    const std::optional<LineOptions> cd = lineOptions(db, "CD");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->type, 2);
    EXPECT_EQ(cd->offset, 0.0);
    EXPECT_EQ(cd->interval, 2.5);

    // Orientation names are a dictionary of their own.
    EXPECT_EQ(addOrientName(db, pt("AB", "up")), P::None);
    EXPECT_EQ(addOrientName(db, pt("ab", "up")), P::Duplicate);
}

// The reserved word is matched whole and in any letter case, so "ERRORS" is free. GetPoint answers
// "ERROR" in place of a name when it fails, so a point of that name could not be told from a
// failure.
TEST_F(SnapNames, ReservedWordAndNumberExtension)
{
    EXPECT_TRUE(reservedAbbrev("error"));
    EXPECT_TRUE(reservedAbbrev("ErRoR"));
    EXPECT_FALSE(reservedAbbrev("ERRORS"));
    EXPECT_EQ(snapNameWithNumber("AB", true, 3), "AB.3");
    // The flag decides whether a number is added, not the number itself: 0 still gives "AB.0", and
    // without the flag the 7 is ignored.
    EXPECT_EQ(snapNameWithNumber("AB", true, 0), "AB.0");
    EXPECT_EQ(snapNameWithNumber("AB", false, 7), "AB");
}

// Changes one line's options step by step, reading them back to see that a refusal leaves the row
// alone.
TEST_F(SnapNames, LineOptionsRefuseWhatCannotBeUsed)
{
    line("L", 1);
    using P = SnapNameProblem;
    EXPECT_EQ(updateLineOptions(db, "L", true, "abc", ""), P::IntervalNotNumeric);
    EXPECT_EQ(updateLineOptions(db, "L", true, "0", "1"), P::IntervalZero);
    // Neither refused update turned the line into type 2, so the checks come before any write.
    EXPECT_EQ(lineOptions(db, "L")->type, 1);
    EXPECT_EQ(updateLineOptions(db, "L", true, "4", ""), P::None);
    EXPECT_EQ(lineOptions(db, "L")->interval, 4.0);
    // Back to any point: the numbers stay.
    EXPECT_EQ(updateLineOptions(db, "L", false, "", ""), P::None);
    // A type 1 line can therefore still hold an interval from earlier, here 4.0. Code that reads
    // the numbers has to look at the type first.
    EXPECT_EQ(lineOptions(db, "L")->type, 1);
    EXPECT_EQ(lineOptions(db, "L")->interval, 4.0);
}

// Runs through the pairings of points and lines, then stores a rule and checks what identifies it.
TEST_F(SnapNames, SnapRuleOutcomes)
{
    point("A");
    point("B");
    line("ANY", 1);
    line("ANY2", 1);
    line("FIX", 2, 0, 1);
    line("FIX2", 2, 0, 1);
    // A reference is an abbreviation together with its kind. GONE names a line that has no row,
    // which is how the two "Lost" outcomes are reached.
    const SnapRef A{"A", SnapKind::Point}, B{"B", SnapKind::Point};
    const SnapRef any{"ANY", SnapKind::Line}, any2{"ANY2", SnapKind::Line};
    const SnapRef fix{"FIX", SnapKind::Line}, fix2{"FIX2", SnapKind::Line};
    const SnapRef gone{"GONE", SnapKind::Line};
    struct Row { const char* what; SnapRef source, dest; const char* message; };
    // An empty message means the snap is allowed. A point goes with another point or a type 2
    // line, in either direction, and two lines only go together when their types differ. Each
    // same-type pair uses two different names, so it is the type that gets refused and not a line
    // snapped to itself.
    const Row rows[] = {
        {"point to another point", A, B, ""},
        {"point to itself", A, A, "Can't Snap A Point To Itself"},
        {"point to a type 1 line", A, any, "Can't Snap a Point To This Type Of Line"},
        {"point to a type 2 line", A, fix, ""},
        {"type 1 line to a point", any, A, "Can't Snap a Point To This Type Of Line"},
        {"type 2 line to a point", fix, A, ""},
        {"type 1 lines", any, any2, "Can't Snap Two Line Of the same type together"},
        {"type 1 to type 2", any, fix, ""},
        {"type 2 to type 1", fix, any, ""},
        {"type 2 lines", fix, fix2, "Can't Snap Two Line Of the same type together"},
        {"source line gone", gone, A, "Lost Conecting Line Info"},
        {"destination line gone", A, gone, "Lost Destination Line Info"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The message is a C string, so STREQ compares the characters where EXPECT_EQ would
        // compare addresses.
        EXPECT_STREQ(snapCheckMessage(CheckSnapAllowed(db, r.source, r.dest)), r.message);
    }

    addSnapRule(db, A, fix, 1);
    addSnapRule(db, A, fix, 2);  // the pair has its rule already
    const std::vector<SnapRule> rules = snapRules(db, A);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].dest.abbrev, "FIX");
    EXPECT_EQ(rules[0].dest.kind, SnapKind::Line);
    // The first rule's flags, 1, survive: adding a pair a second time neither updates it nor adds
    // a row.
    EXPECT_EQ(rules[0].flags, 1);
    // The source's kind is part of the key, so line A does not see the rules of point A.
    EXPECT_TRUE(snapRules(db, {"A", SnapKind::Line}).empty());
    deleteSnapRule(db, A, fix);
    EXPECT_EQ(count("tblPointToPoint"), 0);
}

// Covers the writing and removal of pairs first, then the check whether two lines may be paired at
// all.
TEST_F(SnapNames, MirrorPairs)
{
    EXPECT_TRUE(setMirror(db, SnapKind::Point, "A", "B"));
    // One call writes the pair in both directions, which lets a look-up by RHName find the partner
    // from either side.
    EXPECT_EQ(pairs("tblPointMirror"), (std::vector<std::string>{"A>B", "B>A"}));
    EXPECT_EQ(mirrorPartner(db, SnapKind::Point, "A"), "B");
    EXPECT_EQ(mirrorPartner(db, SnapKind::Point, "B"), "A");
    EXPECT_FALSE(mirrorPartner(db, SnapKind::Line, "A"));

    // A partner already paired, or the name itself: nothing written.
    EXPECT_FALSE(setMirror(db, SnapKind::Point, "C", "B"));
    // "D" and "d" count as the same name, so this is a name paired with itself.
    EXPECT_FALSE(setMirror(db, SnapKind::Point, "D", "d"));
    EXPECT_EQ(count("tblPointMirror"), 2);

    deleteMirror(db, SnapKind::Point, "A", "B");
    // One call with the names in one order removes both directions.
    EXPECT_EQ(count("tblPointMirror"), 0);

    // F1 and F3 agree in offset and interval while F2 differs from them only in its offset. A1 and
    // A2 differ in both numbers but are type 1.
    line("F1", 2, 0, 5);
    line("F2", 2, 1, 5);
    line("F3", 2, 0, 5);
    line("A1", 1, 0, 1);
    line("A2", 1, 3, 9);
    struct Row { const char* what; const char* current; const char* partner; MirrorCheck want; };
    // The "first" line in the outcomes is the partner and the "second" the current one, the
    // reverse of the argument order. Spacing is compared only for type 2, so A1 and A2 may be
    // paired in spite of intervals 1 and 9.
    const Row rows[] = {
        {"partner gone", "F1", "X", MirrorCheck::LostFirstLine},
        {"current gone", "X", "F1", MirrorCheck::LostSecondLine},
        {"types differ", "F1", "A1", MirrorCheck::DifferentTypes},
        {"offsets differ", "F1", "F2", MirrorCheck::DifferentSpacing},
        {"same spacing", "F1", "F3", MirrorCheck::Allowed},
        {"any point lines, numbers aside", "A1", "A2", MirrorCheck::Allowed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(checkMirror(db, SnapKind::Line, r.current, r.partner), r.want);
    }
}

// Follows two orientations through linking, renaming and deletion.
TEST_F(SnapNames, OrientationLinksAndNames)
{
    addRow("tblOrientNames", {{"PointAbbrev", "UP"}, {"PointDescription", "up"}});
    addRow("tblOrientNames", {{"PointAbbrev", "FWD"}, {"PointDescription", "forward"}});
    const SnapRef pointAB{"AB", SnapKind::Point}, lineAB{"AB", SnapKind::Line};
    EXPECT_TRUE(setOrientLink(db, pointAB, "UP"));
    // An orientation belongs to one name at a time. UP is already linked to point AB, so line AB
    // is refused it but can take FWD; the shared abbreviation does not mix up the two links.
    EXPECT_FALSE(setOrientLink(db, lineAB, "UP"));
    EXPECT_TRUE(setOrientLink(db, lineAB, "FWD"));
    EXPECT_EQ(snapOrientation(db, pointAB), "UP");
    EXPECT_EQ(snapOrientation(db, lineAB), "FWD");

    // A rename moves the links; a case-only one is a duplicate and changes
    // nothing.
    EXPECT_EQ(renameOrientName(db, "UP", {"up", "up"}), SnapNameProblem::Duplicate);
    EXPECT_EQ(snapOrientation(db, pointAB), "UP");
    EXPECT_EQ(renameOrientName(db, "UP", {"TOP", "top"}), SnapNameProblem::None);
    EXPECT_EQ(snapOrientation(db, pointAB), "TOP");
    // Still two names: the rename replaced UP with TOP and did not leave both.
    EXPECT_EQ(count("tblOrientNames"), 2);

    // A name a model carries stays; one only linked goes with its links.
    const std::int32_t product = item(category("Lamps", "01"), "1A");
    // This model row is what protects FWD from deletion below. TOP has a link but no model row, so
    // it is deleted and its link goes too.
    addRow("tblModelOrient", {{"ProductID", product}, {"PointAbbrev", "FWD"}});
    EXPECT_FALSE(orientUses(db, "FWD").eof());
    EXPECT_FALSE(deleteOrientName(db, "FWD"));
    EXPECT_EQ(snapOrientation(db, lineAB), "FWD");
    EXPECT_TRUE(deleteOrientName(db, "TOP"));
    EXPECT_FALSE(snapOrientation(db, pointAB));
    EXPECT_EQ(count("tblOrientNames"), 1);

    removeOrientLink(db, lineAB, "FWD");
    EXPECT_FALSE(snapOrientation(db, lineAB));
}

// Point AB with a reference of every kind, the same names as a line, and
// models that use AB, AB.3 and ABC.
class SnapRenames : public SnapNames {
protected:
    // The rows are written directly, so they need not be consistent: the line mirror points to a
    // line Y that has no row of its own and has no reverse row.
    SnapRenames()
    {
        product = item(category("Lamps", "01"), "1A");
        point("AB");
        point("X");
        line("AB", 1);
        // AB appears as a source point, as a destination point and as a source line. The first two
        // must follow a rename or deletion of the point, the third must not.
        addRow("tblPointToPoint", {{"PointConTo", "AB"}, {"SourceType", "P"}, {"PointDest", "X"}, {"DestType", "P"}, {"SnapFlags", 2}});
        addRow("tblPointToPoint", {{"PointConTo", "X"}, {"SourceType", "P"}, {"PointDest", "AB"}, {"DestType", "P"}, {"SnapFlags", 2}});
        addRow("tblPointToPoint", {{"PointConTo", "AB"}, {"SourceType", "L"}, {"PointDest", "X"}, {"DestType", "P"}, {"SnapFlags", 1}});
        addRow("tblPorLToOrient", {{"PointRefTo", "AB"}, {"RefType", "P"}, {"PointOrient", "UP"}});
        addRow("tblPorLToOrient", {{"PointRefTo", "AB"}, {"RefType", "L"}, {"PointOrient", "FW"}});
        addRow("tblPointMirror", {{"RHName", "AB"}, {"LHName", "X"}});
        addRow("tblPointMirror", {{"RHName", "X"}, {"LHName", "AB"}});
        addRow("tblLineMirror", {{"RHName", "AB"}, {"LHName", "Y"}});
        // "AB" and "ab" are the same name to the database and are renamed together. "AB.3" and
        // "ABC" merely begin with it: a rename leaves them alone, while the in-use search counts
        // them.
        for (const char* name : {"AB", "AB.3", "ABC", "ab"})
            addRow("tblModelPoints", {{"ProductID", product}, {"PointAbbrev", name}});
        addRow("tblModelLines", {{"ProductID", product}, {"LineAbbrev", "AB"}});
    }
    // Every reference, table by table, as one text.
    std::string references()
    {
        // A comma ends each field, a semicolon each row and a bar each table. An empty table still
        // leaves its bar, so the sections keep their places.
        std::string out;
        auto dump = [&](const std::string& sql, std::initializer_list<const char*> fields) {
            auto rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext()) {
                for (const char* f : fields)
                    out += rs.field(f).toText() + ",";
                out += ";";
            }
            out += "|";
        };
        // Tables with several rows are read in a fixed order, since otherwise two equal states
        // could give different texts.
        dump("SELECT * FROM tblPointNames ORDER BY PointAbbrev", {"PointAbbrev"});
        dump("SELECT * FROM tblLineNames ORDER BY LineAbbrev", {"LineAbbrev"});
        dump("SELECT * FROM tblPointToPoint ORDER BY PointConTo, SourceType, PointDest",
             {"PointConTo", "SourceType", "PointDest", "DestType"});
        dump("SELECT * FROM tblPorLToOrient ORDER BY RefType", {"PointRefTo", "RefType"});
        dump("SELECT * FROM tblPointMirror ORDER BY RHName", {"RHName", "LHName"});
        dump("SELECT * FROM tblLineMirror", {"RHName", "LHName"});
        // Ordering by id keeps the rows as they were added; by name, "AB" and "ab" would tie and
        // could come in either order.
        dump("SELECT * FROM tblModelPoints ORDER BY PointID", {"PointAbbrev"});
        dump("SELECT * FROM tblModelLines", {"LineAbbrev"});
        return out;
    }
    // The existing item that owns the seeded model rows; the in-use search passes over rows whose
    // item is gone.
    std::int32_t product = 0;
};

TEST_F(SnapRenames, ARenameMovesEveryReferenceOfItsKind)
{
    EXPECT_EQ(renameSnapName(db, "AB", {"CD", "cd", SnapKind::Point}), SnapNameProblem::None);
    // The point's references now say CD, including the model row stored as "ab", while line AB
    // keeps its name, rule, link, mirror and model row. The rules are sorted by name, so the
    // line's rule now comes first and the renamed one second.
    EXPECT_EQ(references(), "CD,;X,;|AB,;|"
                            "AB,L,X,P,;CD,P,X,P,;X,P,CD,P,;|"
                            "AB,L,;CD,P,;|"
                            "CD,X,;X,CD,;|AB,Y,;|"
                            "CD,;AB.3,;ABC,;CD,;|AB,;|");
}

// Refuses one rename by a check and breaks another off halfway; the dump must come out the same
// after both.
TEST_F(SnapRenames, ARefusedOrFailedRenameChangesNothing)
{
    const std::string before = references();
    // Only the letter case: the old row is still there when the new one is
    // added.
    EXPECT_EQ(renameSnapName(db, "AB", {"ab", "ab", SnapKind::Point}), SnapNameProblem::Duplicate);
    EXPECT_EQ(references(), before);

    // A mirror table that cannot hold the new name fails the fourth set.
    db.execute("DROP TABLE tblPointMirror");
    // RHName now holds 2 characters, enough for AB and X but not for CDE, so the rename fails at
    // this table after others have been changed. The two rows are added again so that the dump
    // equals the one taken before.
    db.execute("CREATE TABLE tblPointMirror ( [RHName] TEXT (2), [LHName] TEXT (10), "
               "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RHName],[LHName]) )");
    addRow("tblPointMirror", {{"RHName", "AB"}, {"LHName", "X"}});
    addRow("tblPointMirror", {{"RHName", "X"}, {"LHName", "AB"}});
    EXPECT_THROW(renameSnapName(db, "AB", {"CDE", "cde", SnapKind::Point}), dao::Error);
    // The tables changed before the failure must be back as they were: a rename takes effect
    // completely or not at all.
    EXPECT_EQ(references(), before);
}

// A name counts as in use when a model's name begins with it, in any letter case, provided that
// the model's item exists.
TEST_F(SnapRenames, InUseIsAPrefixOfExistingItemsModels)
{
    addRow("tblModelPoints", {{"ProductID", 999}, {"PointAbbrev", "Q"}});  // no such item
    addRow("tblModelPoints", {{"ProductID", product}, {"PointAbbrev", "A.2"}});
    auto uses = [&](const char* abbrev, SnapKind kind = SnapKind::Point) {
        return snapUses(db, {abbrev, kind}).recordCount();
    };
    struct Row { const char* what; const char* abbrev; int want; };
    // "AB" matches AB, AB.3, ABC and ab, which makes 4; "a" matches A.2 as well, which makes 5.
    // The search text is taken literally: as a wildcard, "A_" would have matched AB.
    const Row rows[] = {
        {"numbered and longer names", "AB", 4},
        {"a shorter prefix", "a", 5},
        {"underscore is no wildcard", "A_", 0},
        {"star is no wildcard", "A*", 0},
        {"question mark is no wildcard", "A?", 0},
        {"bracket", "A[", 0},
        {"an item that is gone", "Q", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(uses(r.abbrev), r.want);
    }
    EXPECT_EQ(uses("AB", SnapKind::Line), 1);
    // Only A.2 begins with "A.", and the row found carries the ProductID, so a caller can tell
    // which item uses the name.
    auto rs = snapUses(db, {"A.", SnapKind::Point});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("ProductID").toInt(), product);
}

// The dump shows what a deletion leaves behind. Both rules naming point AB are gone and the point
// mirror section is empty, hence the two bars in a row. The line's rows, both orientation links
// and the models' own rows are still there, so a model can go on using a name that no longer
// exists.
TEST_F(SnapRenames, DeletionTakesRulesAndMirrorsButNotOrientationLinks)
{
    deleteSnapName(db, {"AB", SnapKind::Point});
    EXPECT_EQ(references(), "X,;|AB,;|AB,L,X,P,;|AB,L,;AB,P,;||AB,Y,;|AB,;AB.3,;ABC,;ab,;|AB,;|");
}

}  // namespace
}  // namespace orv::cad
