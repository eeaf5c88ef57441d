#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

void addCategory(UpgradeTestDb& t, int rangeId, int parentId, const char* structure)
{
    t.addRow("tblSubRange", {{"RangeID", rangeId}, {"ParentID", parentId}, {"Structure", structure}});
}

void addLink(UpgradeTestDb& t, int entityId, int componentId, int wordId)
{
    t.addRow("tblComponentKeywords", {{"EntityID", entityId}, {"ComponentID", componentId}, {"WordID", wordId}});
}

std::vector<std::string> links(UpgradeTestDb& t)
{
    std::vector<std::string> rows = t.rows("tblComponentKeywords", {"EntityID", "ComponentID", "WordID"});
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(MoveComponentKeywordsToTop, SubCategoryKeywordsMoveUpOnce)
{
    UpgradeTestDb t;
    addCategory(t, 12, 0, "0A");
    addCategory(t, 13, 12, "0A.03");
    addCategory(t, 14, 12, "0A.04");
    addCategory(t, 15, 13, "0A.03.01");
    addCategory(t, 20, 0, "0B");
    addLink(t, 13, 5, 7);   // moves to 12
    addLink(t, 14, 5, 7);   // the same keyword reached first through 13: deleted
    addLink(t, 15, 6, 8);   // three levels down, already on 12: deleted
    addLink(t, 12, 6, 8);
    addLink(t, 20, 2, 2);   // top level: stays
    addLink(t, 99, 1, 1);   // no such category: stays

    UpgradeDatabase(t.db, t.catPath());

    EXPECT_EQ(links(t), (std::vector<std::string>{"12|5|7", "12|6|8", "20|2|2", "99|1|1"}));
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    const std::string after = t.dump();
    UpgradeDatabase(t.db, t.catPath());
    EXPECT_EQ(t.dump(), after);
}

}  // namespace
}  // namespace orv::schema
