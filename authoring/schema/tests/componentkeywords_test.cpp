/*
 * Checks that the upgrade moves component keywords from sub-categories to the top-level category
 * above them. The test builds a small category tree, links keywords at several depths, upgrades
 * and compares the links that remain. A second upgrade must then change nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

// A category; returns the RangeID the database numbered it with.
int addCategory(UpgradeTestDb& t, int parentId, const char* structure)
{
    return t.addRow("tblSubRange", {{"ParentID", parentId}, {"Structure", structure}}, "RangeID");
}

void addLink(UpgradeTestDb& t, int entityId, int componentId, int wordId)
{
    t.addRow("tblComponentKeywords", {{"EntityID", entityId}, {"ComponentID", componentId}, {"WordID", wordId}});
}

// The table is read without an ORDER BY, so the rows are sorted here and the expected list
// likewise; only the content counts.
std::vector<std::string> links(UpgradeTestDb& t)
{
    std::vector<std::string> rows = t.rows("tblComponentKeywords", {"EntityID", "ComponentID", "WordID"});
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(MoveComponentKeywordsToTop, SubCategoryKeywordsMoveUpOnce)
{
    UpgradeTestDb t;
    // ParentID 0 marks a top level: top holds sub and sibling, deep lies below sub, and otherTop
    // is a second root.
    const int top = addCategory(t, 0, "0A");
    const int sub = addCategory(t, top, "0A.03");
    const int sibling = addCategory(t, top, "0A.04");
    const int deep = addCategory(t, sub, "0A.03.01");
    const int otherTop = addCategory(t, 0, "0B");
    const int nowhere = otherTop + 100;
    addLink(t, sub, 5, 7);      // moves to the top level
    addLink(t, sibling, 5, 7);  // the same keyword, reached second: deleted
    addLink(t, deep, 6, 8);     // three levels down, already on top: deleted
    addLink(t, top, 6, 8);
    addLink(t, otherTop, 2, 2); // top level: stays
    addLink(t, nowhere, 1, 1);  // no such category: stays

    UpgradeDatabase(t.db, t.catPath());

    const auto link = [](int entity, int component, int word) {
        return std::to_string(entity) + "|" + std::to_string(component) + "|" + std::to_string(word);
    };
    // Six links become four: those of sub and sibling merge into one on top, and deep's gives way
    // to the one top already has.
    std::vector<std::string> expected = {link(top, 5, 7), link(top, 6, 8), link(otherTop, 2, 2), link(nowhere, 1, 1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(links(t), expected);
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    const std::string after = t.dump();
    UpgradeDatabase(t.db, t.catPath());
    EXPECT_EQ(testing::changes(after, t.dump()), "");
}

}  // namespace
}  // namespace orv::schema
