/*
 * Checks word groups: named sets of meanings, each group belonging to one word type. Groups are
 * made first, their ids are looked up by name, and meanings are then added or removed by WordNum,
 * not by WordID. Refusals show up as messages, so the tests read the prompter's last message and
 * check that harmless calls leave it silent.
 */
#include "authoring/keywords/wordgroups.h"

#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"

namespace orv::keywords {
namespace {

class WordGroups : public orv::testing::CatalogueDbTest {
protected:
    WordGroups() { clearDictionary(); }
    std::vector<std::string> texts(const core::ListEntries& entries)
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.text + "=" + std::to_string(e.itemData));
        return out;
    }
    std::int32_t groupId(const std::string& name)
    {
        // A name that is not stored gives no number to convert, so std::stoi throws and the test
        // fails at once.
        return std::stoi(field("SELECT * FROM tblWordGroup WHERE GroupName = ?", {dao::Value(name)}, "WordGroupID"));
    }
};

TEST_F(WordGroups, NamesAreUniqueOverAllTypes)
{
    ASSERT_TRUE(AddWordGroup(db, "Tables", 2));
    // The type does not matter for the name check, and neither does case, as the next attempt
    // shows.
    EXPECT_FALSE(AddWordGroup(db, "Tables", 8));
    EXPECT_EQ(prompter.lastMessage().text, "Group Name Tables Already in use");
    EXPECT_FALSE(AddWordGroup(db, "TABLES", 2));
    ASSERT_TRUE(AddWordGroup(db, "Chairs", 2));
    ASSERT_TRUE(AddWordGroup(db, "Woods", 8));
    // Groups come in the order they were made, not by name, and "Woods" is missing because it is
    // of type 8.
    EXPECT_EQ(texts(WordGroupEntries(db, 2)),
              (std::vector<std::string>{"Tables=" + std::to_string(groupId("Tables")),
                                        "Chairs=" + std::to_string(groupId("Chairs"))}));
    // The two refused attempts in between used up no group number.
    EXPECT_EQ(groupId("Chairs"), groupId("Tables") + 1);
}

TEST_F(WordGroups, AMissingCounterStartsAtOne)
{
    // Without the counter row the first group gets 1, and the row is written back holding 2, the
    // number for the next group.
    schema::Params(db).remove("WordGroupNumber");
    ASSERT_TRUE(AddWordGroup(db, "Tables", 2));
    EXPECT_EQ(groupId("Tables"), 1);
    EXPECT_EQ(schema::Params(db).intValue("WordGroupNumber"), 2);
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(WordGroups, MembersShowEverySynonymAndLeaveWhicheverGroupIsSelected)
{
    word(1, "table", 2, 300);
    word(2, "desk", 2, 300);
    word(3, "bench", 2, 301);
    ASSERT_TRUE(AddWordGroup(db, "Tables", 2));
    ASSERT_TRUE(AddWordGroup(db, "Seats", 2));
    const std::int32_t tables = groupId("Tables");
    const std::int32_t seats = groupId("Seats");
    // One stored meaning stands for all its spellings: adding 300 makes both "table" and "desk"
    // members.
    AddWordToGroup(db, tables, 300);
    AddWordToGroup(db, tables, 301);
    AddWordToGroup(db, tables, 300);  // already there: nothing, no message
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    EXPECT_EQ(texts(GroupMemberEntries(db, tables)),
              (std::vector<std::string>{"table=300", "desk=300", "bench=301"}));

    // A meaning belongs to one group at a time. 301 is already in "Tables", so "Seats" stays
    // empty.
    AddWordToGroup(db, seats, 301);
    EXPECT_EQ(prompter.lastMessage().text, "Word Assigned to a different group");
    EXPECT_TRUE(GroupMemberEntries(db, seats).empty());

    // The removal goes by the meaning alone: 301 leaves "Tables" even though "Seats" is passed.
    // The second removal then finds no row and says so.
    RemoveWordFromGroup(db, seats, 301);  // another group selected
    EXPECT_EQ(texts(GroupMemberEntries(db, tables)), (std::vector<std::string>{"table=300", "desk=300"}));
    RemoveWordFromGroup(db, tables, 301);
    EXPECT_EQ(prompter.lastMessage().text, "Didn't find word to remove 301");
}

TEST_F(WordGroups, FlagsSetAndClearKeepingTheMeaning)
{
    ASSERT_TRUE(AddWordGroup(db, "Tables", 2));
    const std::int32_t tables = groupId("Tables");
    SetWordGroupFlag(db, tables, groupflag::MakeKeyword, true, 0);
    SetWordGroupFlag(db, tables, groupflag::UseNameAsKeyword, true, 444);
    // The two flags are bits 1 and 2, so setting both gives 3, and clearing the second leaves 1.
    EXPECT_EQ(WordGroupFlags(db, tables), 3);
    SetWordGroupFlag(db, tables, groupflag::UseNameAsKeyword, false, 0);
    EXPECT_EQ(WordGroupFlags(db, tables), 1);
    // The 0 passed when the flag was cleared did not overwrite the stored 444.
    EXPECT_EQ(field("SELECT * FROM tblWordGroup WHERE WordGroupID = ?", {dao::Value(tables)}, "WordNum"), "444");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    SetWordGroupFlag(db, 999, 1, true, 0);
    EXPECT_EQ(prompter.lastMessage().text, "Didn't Find Group for Flags Change 999");
    EXPECT_FALSE(WordGroupFlags(db, 999).has_value());
}

}  // namespace
}  // namespace orv::keywords
