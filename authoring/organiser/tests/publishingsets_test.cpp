/*
 * Checks how publishing sets are created, listed and deleted, and how categories are excluded from
 * them, against the database that the catalogue fixture supplies. The tests call the organiser
 * functions, then judge the result through those functions or by reading the tables directly. Set
 * ids come from a stored counter, so the order of creation within a test decides the ids it
 * expects. Exclusions are rows pairing a category with a set, and several checks count those rows.
 */
#include "authoring/organiser/publishingsets.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/categories/tests/fixture.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"

namespace orv::organiser {
namespace {

using categories::testing::CatalogueTest;

class PublishingSets : public CatalogueTest {
protected:
    bool hasTable(schema::Table table) { return db.tableDef(schema::tableName(table)).has_value(); }
    // Removes the counter along with the tables, so the next set created gets id 1 again. Each
    // table is looked up first, so it also works when one or both are absent.
    void dropSetTables()
    {
        for (schema::Table table : {schema::Table::tblPublishingSets, schema::Table::tblRangeXPubset}) {
            if (hasTable(table))
                db.execute(schema::dropText(table));
        }
        schema::Params(db).remove(schema::params::PublishingSetNo.name);
    }
    // A failed creation is reported with the set's name, but the test carries on with whatever id
    // came back.
    std::int32_t made(const std::string& name)
    {
        const NewSet set = CreatePublishingSet(db, name);
        EXPECT_EQ(set.problem, NewSetProblem::None) << name;
        return set.NewSetId;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        // The namespace is needed here: inside this class the bare name means the fixture, not the
        // function that lists the sets.
        for (const PublishingSet& set : organiser::PublishingSets(db))
            out.push_back(set.SetName);
        return out;
    }
    int exclusions(std::int32_t set)
    {
        return count("SELECT * FROM tblRangeXPubset WHERE PubSetId = ?", {dao::Value(set)});
    }
};

TEST_F(PublishingSets, FirstSetMakesTheTablesAndStartsTheCounter)
{
    dropSetTables();
    EXPECT_EQ(made("Lamps"), 1);
    EXPECT_TRUE(hasTable(schema::Table::tblPublishingSets));
    EXPECT_TRUE(hasTable(schema::Table::tblRangeXPubset));
    // The counter holds the next id to give: after set 1 it reads 2.
    EXPECT_EQ(schema::Params(db).intValue("PublishingSetNo"), 2);
    EXPECT_EQ(text("SELECT * FROM tblPublishingSets WHERE PubSetId = 1", {}, "SeekmillState"), "0");
    EXPECT_EQ(text("SELECT * FROM tblPublishingSets WHERE PubSetId = 1", {}, "DbBuildPath"), "");

    // A database holding only one of the two tables gets the other.
    db.execute(schema::dropText(schema::Table::tblRangeXPubset));
    // Only the exclusion table was dropped, so the counter still stands and this set gets 2.
    EXPECT_EQ(made("Chairs"), 2);
    EXPECT_TRUE(hasTable(schema::Table::tblRangeXPubset));
}

TEST_F(PublishingSets, NamesAreUniqueLetterCaseAside)
{
    made("lamps");
    made("Say \"cheese\"");
    struct Row {
        const char* what;
        std::string name;
        NewSetProblem want;
    };
    const Row rows[] = {
        {"other case", "LAMPS", NewSetProblem::NameInUse},
        {"empty", "", NewSetProblem::NameEmpty},
        {"quote compared like a letter", "say \"CHEESE\"", NewSetProblem::NameInUse},
        {"another quote", "Say \"please\"", NewSetProblem::None},
        {"blanks are kept", " lamps", NewSetProblem::None},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const NewSet set = CreatePublishingSet(db, r.name);
        EXPECT_EQ(set.problem, r.want);
        // The id is 0 exactly when a problem is reported.
        EXPECT_EQ(set.NewSetId == 0, r.want != NewSetProblem::None);
    }
    // The list is ordered by name, not by creation: " lamps" was made last but comes first.
    // Refused names leave no row.
    EXPECT_EQ(names(), (std::vector<std::string>{" lamps", "lamps", "Say \"cheese\"", "Say \"please\""}));
}

TEST_F(PublishingSets, DeletedIdsAreNotGivenAgain)
{
    const Added lamps = add("Lamps");
    made("One");
    made("Two");
    const std::int32_t three = made("Three");
    // The fourth argument excludes when true and includes when false; the fifth extends the change
    // to the sub-categories.
    SetPubSetExclusion(db, lamps.id, 2, true, false);
    SetPubSetExclusion(db, lamps.id, three, true, false);
    DeletePublishingSet(db, three);
    EXPECT_EQ(names(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(exclusions(three), 0);
    EXPECT_EQ(exclusions(2), 1);
    // Taking the highest remaining id plus one would give 3 here; the counter gives 4.
    EXPECT_EQ(made("Four"), 4);
}

TEST_F(PublishingSets, ExclusionsOfACategoryAndItsBranch)
{
    const Added lamps = add("Lamps");
    const Added desk = add("Desk", &lamps);
    const Added reading = add("Reading", &desk);
    const Added chairs = add("Chairs");
    const std::int32_t set = made("Outdoor");
    auto excluded = [&] {
        std::vector<bool> out;
        for (const Added* a : {&lamps, &desk, &reading, &chairs})
            out.push_back(IsExcluded(db, a->id, set));
        return out;
    };

    // The whole catalogue has no row; with its sub-categories it reaches
    // every category.
    SetPubSetExclusion(db, 0, set, true, false);
    EXPECT_EQ(exclusions(set), 0);
    SetPubSetExclusion(db, 0, set, true, true);
    EXPECT_EQ(excluded(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(exclusions(set), 4);
    // Clears desk and reading, leaving two of the four rows: lamps and chairs.
    SetPubSetExclusion(db, desk.id, set, false, true);
    EXPECT_EQ(excluded(), (std::vector<bool>{true, false, false, true}));
    // Excluding twice writes one row; including a branch without rows
    // changes nothing.
    SetPubSetExclusion(db, lamps.id, set, true, false);
    SetPubSetExclusion(db, desk.id, set, false, true);
    EXPECT_EQ(exclusions(set), 2);
    // Another set is not touched.
    EXPECT_EQ(exclusions(set + 1), 0);

    // A damaged tree whose parents run in a circle is walked once.
    auto row = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps.id)});
    row.edit();
    // Closes the circle lamps, desk, reading, lamps. Starting from desk, the walk must reach lamps
    // and stop on meeting desk again. Chairs lies outside the circle and is still excluded from
    // the earlier step.
    row.setField("ParentID", reading.id);
    row.update();
    SetPubSetExclusion(db, desk.id, set, true, true);
    EXPECT_EQ(excluded(), (std::vector<bool>{true, true, true, true}));
}

}  // namespace
}  // namespace orv::organiser
