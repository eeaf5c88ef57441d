// The snap geometry members through the bus: what the client stores, walks
// and looks up, and what each answers when something is missing.

#include <filesystem>
#include <functional>

#include "authoring/cad/tests/cadclienttest.h"
#include "platform/testsupport/program.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;
using testing::n;
using testing::d;

using testing::pointValues;

// Fixture for calls made by member name: call() returns the reply's values as a list, while db,
// prompter, temp, lamps and itemId are inherited. The tests check both sides of a member, the
// values it answers and the message boxes the prompter recorded.
class SnapMembers : public testing::CadClientTest {
protected:
    // This id and CurrentItem.ItemProductID are not interchangeable.
    // ClearPointsTakesOnlyTheCurrentItemsRows leaves this one at itemId and switches only the
    // other, and the rows it saves still land under the switched item.
    SnapMembers() { core::cadLink().CadModelProductID = itemId; }

    // value(0) yields an invalid QVariant when the reply is empty, so a call that answers nothing
    // shows up as a failed check and not as an index out of range.
    QVariant saveOrient(const QString& name, double base)
    {
        return call("SaveOrient", QVariantList{name} + pointValues(base)).value(0);
    }
    // The orientation id goes last, after the point's values; the tests pass 0 for a point that
    // has no orientation.
    QVariant savePoint(const QString& name, double base, int orient)
    {
        return call("SavePoint", QVariantList{name} + pointValues(base) + QVariantList{QVariant::fromValue(orient)})
            .value(0);
    }
    // The table name has to be joined into the SQL because a parameter can only stand for a value;
    // the product id is bound to the question mark.
    int count(const std::string& table, std::int32_t product)
    {
        auto rs = db.openRecordset("SELECT * FROM " + table + " WHERE ProductID = ?", {product},
                                   dao::RecordsetType::Snapshot);
        int rows = 0;
        for (; !rs.eof(); rs.moveNext())
            ++rows;
        return rows;
    }
    // The one message so far starts with `start` and ends with " <number>".
    void expectMessage(const std::string& start, int number)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. It protects the
        // index below, and since clear() is then skipped, later message checks in the same test
        // can fail as a consequence.
        ASSERT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
        const std::string text = prompter.messageTexts()[0];
        const std::string end = " " + std::to_string(number);
        EXPECT_EQ(text.rfind(start, 0), 0u) << text;
        // The min keeps the start position from wrapping below zero. With number 3163 the ending
        // is " 3163", 5 characters; a text of 3 characters gives start 3 - 3 = 0, so the
        // comparison fails with a readable text where substr would otherwise throw.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end) << text;
        // Clearing here lets the next call again demand exactly one message, which also proves
        // that nothing else was shown in between.
        prompter.clear();
    }
};

// A round trip: one orientation is stored, then a point and a line carrying its id, and all three
// are read back. The bases 1 and 10 differ, so values taken from the wrong row would be noticed.
TEST_F(SnapMembers, PointsKeepTheirOrientation)
{
    const QVariant orient = saveOrient("O1", 1);
    // toInt() would also convert a numeric string or a double, so the type is checked separately
    // from the value.
    ASSERT_EQ(orient.typeId(), QMetaType::Int);
    ASSERT_GT(orient.toInt(), 0);
    const QVariant pointId = savePoint("AB", 10, orient.toInt());
    EXPECT_GT(pointId.toInt(), 0);
    const QVariant lineId =
        call("SaveLine", {QStringLiteral("L1"), d(1), d(2), d(3), d(4), d(5), d(6), orient}).value(0);
    EXPECT_GT(lineId.toInt(), 0);

    // SetUpPoints opens the cursor and answers 1 when it stands on a row. MoveNextPoint below
    // answers 0 because the only row has been passed.
    EXPECT_EQ(call("SetUpPoints"), QVariantList{n(1)});
    // The zeros only fill the places of the arguments. The reply is the name followed by those
    // arguments with the stored values in them, the orientation id last.
    EXPECT_EQ(call("GetPoint", pointValues(0) + QVariantList{QVariant::fromValue(0)}),
              QVariantList{QStringLiteral("AB")} + pointValues(10) + QVariantList{orient});
    // Here the id is only an input: it is the last argument but, unlike in GetPoint, does not come
    // back in the reply.
    EXPECT_EQ(call("GetOrientPoint", pointValues(0) + QVariantList{orient}), QVariantList{QStringLiteral("O1")} + pointValues(1));
    EXPECT_EQ(call("MoveNextPoint"), QVariantList{n(0)});

    EXPECT_EQ(call("SetUpLines"), QVariantList{n(1)});
    EXPECT_EQ(call("GetLine", {d(0), d(0), d(0), d(0), d(0), d(0), QVariant::fromValue(0)}),
              (QVariantList{QStringLiteral("L1"), d(1), d(2), d(3), d(4), d(5), d(6), orient}));
    EXPECT_EQ(call("MoveNextLine"), QVariantList{n(0)});

    // An id no row has: "ERROR", no message, every value as passed.
    EXPECT_EQ(call("GetOrientPoint", pointValues(50) + QVariantList{QVariant::fromValue(9999)}),
              QVariantList{QStringLiteral("ERROR")} + pointValues(50));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// Follows the point cursor from an empty item to beyond its last row, then tries a refused store
// and a cursor that was never opened.
TEST_F(SnapMembers, CursorsPastTheirEndAndRefusedRows)
{
    // An item without points.
    EXPECT_EQ(call("SetUpPoints"), QVariantList{n(0)});
    // The values passed are not zero, so a member that cleared its arguments on failure would be
    // told apart from one that left them alone.
    EXPECT_EQ(call("GetPoint", pointValues(5) + QVariantList{QVariant::fromValue(3)}),
              QVariantList{QStringLiteral("ERROR")} + pointValues(5) + QVariantList{QVariant::fromValue(3)});
    expectMessage("GetPoint ", dao::errc::NoCurrentRecord);

    savePoint("A", 0, 0);
    savePoint("B", 0, 0);
    EXPECT_EQ(call("SetUpPoints"), QVariantList{n(1)});
    EXPECT_EQ(call("MoveNextPoint"), QVariantList{n(1)});
    EXPECT_EQ(call("GetPoint", pointValues(0) + QVariantList{QVariant::fromValue(0)}).value(0), QStringLiteral("B"));
    // The step off the last row answers 0 without a message. Only the next step, taken when there
    // is no current row any more, is an error and shows a box, although its answer is 0 as well.
    EXPECT_EQ(call("MoveNextPoint"), QVariantList{n(0)});
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    EXPECT_EQ(call("MoveNextPoint"), QVariantList{n(0)});
    expectMessage("MoveNextPoint ", dao::errc::NoCurrentRecord);

    // The declared width holds: an 11-character name fails as the store
    // fails (3163), through the member's trap: its box, 0, no row.
    EXPECT_EQ(call("SavePoint", QVariantList{QStringLiteral("ABCDEFGHIJK")} + pointValues(0) + QVariantList{QVariant::fromValue(0)}),
              QVariantList{QVariant::fromValue(0)});
    expectMessage("SavePoint ", dao::errc::TextTooLong);
    // The two rows are A and B from above, so the refused name left nothing behind.
    EXPECT_EQ(count("tblModelPoints", itemId), 2);

    // A cursor never opened is a failure of its own member, not of the call.
    EXPECT_EQ(call("MoveNextLine"), QVariantList{n(0)});
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(prompter.messageTexts()[0].rfind("MoveNextLine ", 0), 0u);
}

TEST_F(SnapMembers, MirrorsDestinationsAndLineData)
{
    // "A" has a different partner in each mirror table, PB for points and LB for lines, so the
    // answer tells which table was read.
    addRow("tblPointMirror", {{"RHName", "A"}, {"LHName", "PB"}});
    addRow("tblPointMirror", {{"RHName", "Q\"T"}, {"LHName", "QUOTED"}});
    addRow("tblLineMirror", {{"RHName", "A"}, {"LHName", "LB"}});
    // The letter in porl is compared with its case while the names are not: "P" reads the point
    // table and "p" the line table, yet "a" finds "A".
    struct Row {
        const char* what;
        QString name, porl, want;
    } rows[] = {
        {"point table for exactly P", "A", "P", "PB"},
        {"line table for a lower-case p", "A", "p", "LB"},
        {"names compare as the database does", "a", "P", "PB"},
        {"one way only", "PB", "P", ""},
        {"a double quote is a character like any other", "q\"t", "P", "QUOTED"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(call("GetMirroredName", {r.name, r.porl}), QVariantList{r.want});
    }

    // Three rules start from the name A, but the last has source type L, so a walk for "P" must
    // stop after X and Y.
    addRow("tblPointToPoint",
           {{"PointConTo", "A"}, {"SourceType", "P"}, {"PointDest", "X"}, {"DestType", "P"}, {"SnapFlags", 2}});
    addRow("tblPointToPoint",
           {{"PointConTo", "A"}, {"SourceType", "P"}, {"PointDest", "Y"}, {"DestType", "L"}, {"SnapFlags", 1}});
    addRow("tblPointToPoint",
           {{"PointConTo", "A"}, {"SourceType", "L"}, {"PointDest", "Z"}, {"DestType", "P"}, {"SnapFlags", 1}});
    EXPECT_EQ(call("GetDestPoints", {QStringLiteral("a"), QStringLiteral("P")}), QVariantList{});
    // After the name come the rule's SnapFlags and then 1 for a destination that is a point or 0
    // for a line: X gives 2 and 1, Y gives 1 and 0.
    EXPECT_EQ(call("GetNextDest", {n(7), n(9)}), (QVariantList{QStringLiteral("X"), n(2), n(1)}));
    EXPECT_EQ(call("GetNextDest", {n(7), n(9)}), (QVariantList{QStringLiteral("Y"), n(1), n(0)}));
    // With the rules used up the name is empty and both numbers come back as passed; no rule holds
    // 7 or 9, so they cannot be left over from Y.
    EXPECT_EQ(call("GetNextDest", {n(7), n(9)}), (QVariantList{QString(), n(7), n(9)}));

    // Type 1 lines answer -1 for both numbers even when the row holds some, here 3.0 and 4.0; type
    // 2 lines answer what is stored.
    addRow("tblLineNames", {{"LineAbbrev", "ANY"}, {"LineType", 1}, {"FirsOffset", 3.0}, {"Interval", 4.0}});
    addRow("tblLineNames", {{"LineAbbrev", "FIXED"}, {"LineType", 2}, {"FirsOffset", 0.5}, {"Interval", 2.5}});
    EXPECT_EQ(call("GetLineData", {QStringLiteral("fixed"), d(0), d(0)}), (QVariantList{d(0.5), d(2.5)}));
    EXPECT_EQ(call("GetLineData", {QStringLiteral("ANY"), d(0), d(0)}), (QVariantList{d(-1), d(-1)}));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    // A missing line gives the same -1 pair as a type 1 line; only the message tells the two cases
    // apart.
    EXPECT_EQ(call("GetLineData", {QStringLiteral("GONE"), d(0), d(0)}), (QVariantList{d(-1), d(-1)}));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, "Lost Line Data for GONE");
    EXPECT_EQ(prompter.messages()[0].title, "Get Line Data For Snaps");
}

// Another program replaces the catalogue while the point cursor is open:
// another catalogue moved over its name, or a new version written beside it
// and renamed over it (a sync tool). The cursor answers no point of the file
// moved away: MoveNextPoint 0 and GetPoint "ERROR" with the values as
// passed, each after its box; SetUpPoints fails the same way, and GetPoint
// after it answers no old point. Opened again, the catalogue answers the
// points of the file now at the path.
TEST_F(SnapMembers, AReplacedCatalogueAnswersNoPointOfTheFileMovedAway)
{
    // The two points differ in PX, the value that follows the name in GetPoint's reply. B also
    // matters later: it is still ahead of the cursor when the file is replaced.
    savePoint("A", 10, 0);
    savePoint("B", 20, 0);
    const std::filesystem::path folder = temp.path() / "Cat";
    const std::string cat = (folder / "cat.mdb").string();
    const std::string other = (folder / "other.mdb").string();
    const std::string partial = (folder / ".cat.mdb.partial").string();
    // A copy of the catalogue whose points lie 100 further on.
    const auto newVersion = [&](const std::string& at) {
        // The update runs only if the copy succeeded, and a failure of either reaches the test as
        // false.
        return orv::testing::runProgram({"cp", cat, at}) &&
               orv::testing::sqliteTool(at, "UPDATE tblModelPoints SET PX = PX + 100;").has_value();
    };
    const QVariantList asPassed = pointValues(5) + QVariantList{QVariant::fromValue(3)};
    struct Way {
        const char* what;
        // The first way prepares its copy here and only moves it later; the second does all its
        // writing in replace, so its before has nothing to do.
        std::function<bool()> before;   // while the catalogue is open, before the cursor
        std::function<bool()> replace;  // after the cursor stands on a point
    };
    const Way ways[] = {
        {"another catalogue moved over it", [&] { return newVersion(other); },
         [&] { return orv::testing::runProgram({"mv", other, cat}); }},
        {"a new version written beside it and renamed over it", [] { return true; },
         [&] { return newVersion(partial) && orv::testing::runProgram({"mv", partial, cat}); }},
    };
    double px = 10;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(way.before());
        EXPECT_EQ(call("SetUpPoints"), QVariantList{n(1)});
        EXPECT_EQ(call("GetPoint", asPassed).value(1), d(px));
        // A move within one folder is a rename: the path now leads to a new file, while the
        // database opened earlier still belongs to the old one.
        ASSERT_TRUE(way.replace());

        // The old file still has point B after A, so this 0 comes from the replacement and not
        // from reaching the end.
        EXPECT_EQ(call("MoveNextPoint"), QVariantList{n(0)});
        expectMessage("MoveNextPoint ", dao::errc::ObjectClosed);
        EXPECT_EQ(call("GetPoint", asPassed), QVariantList{QStringLiteral("ERROR")} + asPassed);
        expectMessage("GetPoint ", dao::errc::ObjectClosed);
        EXPECT_EQ(call("SetUpPoints"), QVariantList{n(0)});
        expectMessage("SetUpPoints ", dao::errc::ObjectClosed);
        EXPECT_EQ(call("GetPoint", asPassed), QVariantList{QStringLiteral("ERROR")} + asPassed);
        expectMessage("GetPoint ", dao::errc::ObjectClosed);

        // Opened again: the file at the path.
        db.close();
        // The path names the same file as `cat`. The application state must receive the reopened
        // database too, since the fixture's own db is a separate variable.
        db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = db;
        // Each round copies the catalogue left by the one before, so the shifts add up: PX is 10
        // at first, 110 after the first way and 210 after the second.
        px += 100;
        EXPECT_EQ(call("SetUpPoints"), QVariantList{n(1)});
        EXPECT_EQ(call("GetPoint", asPassed).value(1), d(px));
        EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    }
    // The cursor is held by the shared link state and not by the fixture, so the one opened last
    // is closed explicitly.
    core::cadLink().CadPointsRs.close();
}

// Each of two items gets one orientation, one point and one line, so after the call every table
// must hold 0 rows for the current item and 1 for the other.
TEST_F(SnapMembers, ClearPointsTakesOnlyTheCurrentItemsRows)
{
    const std::int32_t other = item(lamps, "2B");
    const int orient = saveOrient("O1", 0).toInt();
    savePoint("A", 0, orient);
    call("SaveLine", {QStringLiteral("L"), d(0), d(0), d(0), d(0), d(0), d(0), QVariant::fromValue(orient)});
    // The Save members file their rows under this id, so everything stored from here on belongs to
    // the second item.
    core::appState().CurrentItem.ItemProductID = other;
    saveOrient("O2", 0);
    savePoint("B", 0, 0);
    call("SaveLine", {QStringLiteral("M"), d(0), d(0), d(0), d(0), d(0), d(0), QVariant::fromValue(0)});

    core::appState().CurrentItem.ItemProductID = itemId;
    EXPECT_EQ(call("ClearPoints"), QVariantList{});
    for (const char* table : {"tblModelPoints", "tblModelLines", "tblModelOrient"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table, itemId), 0);
        EXPECT_EQ(count(table, other), 1);
    }
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

}  // namespace
}  // namespace orv::cad
