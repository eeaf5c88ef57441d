#include "authoring/keywords/keywordlinks.h"

#include <functional>

#include "authoring/keywords/tests/catalogue.h"

namespace orv::keywords {
namespace {

class KeywordLinks : public orv::testing::CatalogueDbTest {};

TEST_F(KeywordLinks, WordBelowACategoryByItsCode)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    const std::int32_t garden = category("Garden", "0B");
    const std::int32_t chair = item(seats, "C1");
    const std::int32_t bench = item(garden, "B1");
    word(10001, "rustic", 8, 300);
    struct Row { const char* what; std::function<void()> links; std::int16_t msg; };
    const Row cases[] = {
        {"nowhere", [] {}, 0},
        {"another branch only", [&] { link("tblKeywordDescribes", bench, 10001); link("tblKeywordRange", garden, 10001); }, 0},
        {"a link whose category is gone", [&] { link("tblKeywordRange", 999, 10001); }, 0},
        {"an item below", [&] { link("tblKeywordDescribes", chair, 10001); }, 2},
        {"and a sub-category", [&] { link("tblKeywordRange", seats, 10001); }, 3},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        r.links();
        EXPECT_EQ(FindWordBelow(db, 10001, top).msg(), r.msg);
    }
    RemoveWordBelow(db, 10001, top, 8);
    EXPECT_EQ(FindWordBelow(db, 10001, top).msg(), 0);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 10001"), 2);  // garden's and the lost one stay
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10001"), 1);
    EXPECT_EQ(FindWordBelow(db, 10001, 12345).msg(), 0);  // a category without a row asks nothing
}

TEST_F(KeywordLinks, LinksAreWrittenOnce)
{
    AddEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0);
    AddEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0);
    AddEntityKeywordLink(db, KeywordLink::tblKeywordDescribes, 5, 10001, 3);  // a component: its own table
    AddProdStyleLink(db, 5, 10002, 10003);
    AddProdStyleLink(db, 5, 10002, 10003);
    EXPECT_EQ(rows("SELECT * FROM tblMaterialKwds"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblComponentKeywords WHERE EntityID = 5 AND ComponentID = 3"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 1);
    EXPECT_TRUE(RemoveEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0));
    EXPECT_FALSE(RemoveEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0));
}

}  // namespace
}  // namespace orv::keywords
