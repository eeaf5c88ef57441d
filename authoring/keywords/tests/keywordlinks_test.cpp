/*
 * Runs the keyword link functions against a catalogue database and checks them by message number,
 * by return value and by counting the rows left in the link tables. One fixture builds two
 * category branches with an item in each, and a second adds helpers that write component word rows
 * straight into their tables. The searches and removals start from a category and must reach its
 * sub-tree but nothing beside it. Writes must not duplicate a link, must refuse an owner that has
 * no row, and must leave everything as it was when they fail. Several tests build up rows step by
 * step, so later counts depend on the earlier steps.
 */
#include "authoring/keywords/keywordlinks.h"

#include <functional>

#include "authoring/base/ownergone.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/dao/error.h"
#include "platform/testsupport/childprocess.h"

namespace orv::keywords {
namespace {

// Furniture > Seating with the item C1, and Garden with the item B1.
class KeywordLinks : public orv::testing::CatalogueDbTest {
protected:
    void SetUp() override
    {
        // Parents come first, because the id returned for one category is passed on when creating
        // the next. Code 0A.01 lies under 0A while 0B does not, so chair counts as below top and
        // bench never does.
        top = category("Furniture", "0A");
        seats = category("Seating", "0A.01", top);
        garden = category("Garden", "0B");
        chair = item(seats, "C1");
        bench = item(garden, "B1");
        word(10001, "rustic", 8, 300);
    }
    std::int32_t top = 0, seats = 0, garden = 0, chair = 0, bench = 0;
};

TEST_F(KeywordLinks, WordBelowACategoryByItsCode)
{
    struct Row { const char* what; std::function<void()> links; std::int16_t msg; };
    // The rows are cumulative: nothing is cleared between cases, so each expected number covers
    // the links of the cases before it too. The item link alone gives 2, and adding the seats link
    // gives 3.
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
    // Four links that must not all vanish: the chair and seats ones lie below top and go, the
    // bench, garden and 999 ones stay. That leaves two range rows and one item row.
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
    AddProdStyleLink(db, chair, 10002, 10003);
    AddProdStyleLink(db, chair, 10002, 10003);
    EXPECT_EQ(rows("SELECT * FROM tblMaterialKwds"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblComponentKeywords WHERE EntityID = 5 AND ComponentID = 3"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 1);
    // The result tells whether a row was there to remove. The single call that returns true also
    // shows that the repeated add left no second row behind.
    EXPECT_TRUE(RemoveEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0));
    EXPECT_FALSE(RemoveEntityKeywordLink(db, KeywordLink::tblMaterialKwds, 5, 10001, 0));
}

// An item or category another program deleted gets no link: the owner is
// looked for in the link's own transaction, nothing is written.
TEST_F(KeywordLinks, NoLinkUnderAnItemOrCategoryThatIsGone)
{
    const struct {
        const char* what;
        std::function<void()> add;
        const char* table;
        core::OwnerGone::Kind kind;
    } cases[] = {
        {"a word on a gone item", [&] { AddEntityKeywordLink(db, KeywordLink::tblKeywordDescribes, 555, 10001, 0); },
         "tblKeywordDescribes", core::OwnerGone::Kind::Item},
        {"a word on a gone category", [&] { AddEntityKeywordLink(db, KeywordLink::tblKeywordRange, 999, 10001, 0); },
         "tblKeywordRange", core::OwnerGone::Kind::Category},
        {"an adjective on a gone item's noun", [&] { AddProdStyleLink(db, 555, 10002, 10001); },
         "tblProductStyleLink", core::OwnerGone::Kind::Item},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only OwnerGone is caught, so any other exception fails the test, and a call that returns
        // normally is reported by ADD_FAILURE.
        try {
            c.add();
            ADD_FAILURE() << "linked";
        } catch (const core::OwnerGone& gone) {
            EXPECT_EQ(gone.kind(), c.kind);
        }
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + c.table), 0);
        // The refusal must also end the transaction it was found in, or the next case would start
        // inside it.
        EXPECT_FALSE(db.inTransaction());
    }
    // The same calls with owners that exist do write a row, so the refusals above come from the
    // missing owner and not from the word or the table.
    AddEntityKeywordLink(db, KeywordLink::tblKeywordDescribes, chair, 10001, 0);
    AddEntityKeywordLink(db, KeywordLink::tblKeywordRange, seats, 10001, 0);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange"), 1);
}

// Descriptive words of component 3 attached at categories and items.
class ComponentWordLinks : public KeywordLinks {
protected:
    static constexpr std::int32_t Component = 3;
    void atCategory(std::int32_t rangeId, std::int32_t component = Component)
    {
        addRow("TblRangeCompStyle", {{"RangeID", rangeId}, {"ComponentID", component}, {"WordID", 10001}});
    }
    void atItem(std::int32_t productId)
    {
        addRow("TblProdCompStyle", {{"ProductID", productId}, {"ComponentID", Component}, {"WordID", 10001}});
    }
    // Counts component 3 only, so a row written for another component has to be checked with its
    // own query.
    int atCategories() { return rows("SELECT * FROM TblRangeCompStyle WHERE WordID = 10001 AND ComponentID = 3"); }
    int atItems() { return rows("SELECT * FROM TblProdCompStyle WHERE WordID = 10001"); }
};

TEST_F(ComponentWordLinks, WordBelowACategoryByItsCode)
{
    const std::int32_t stools = category("Stools", "0A.01.01", seats);
    struct Row { const char* what; std::function<void()> links; std::int16_t msg; };
    const Row cases[] = {
        {"nowhere", [] {}, 0},
        {"another branch, another component, a lost category",
         [&] { atCategory(garden); atItem(bench); atCategory(seats, 4); atCategory(999); }, 0},
        {"an item component below", [&] { atItem(chair); }, 5},
        {"and a sub-category", [&] { atCategory(stools); }, 6},
    };
    // Rows pile up here as well. After the last case the word sits at garden, 999 and stools for
    // component 3, at seats for component 4, and at the items bench and chair.
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        r.links();
        const CompStyleBelow below = FindCompStyleBelow(db, 10001, top, Component);
        // any() is asked first, so the test does not rely on what msg() gives when nothing was
        // found.
        EXPECT_EQ(below.any() ? below.msg() : 0, r.msg);
    }
    // Stools has the word itself and no item below it, which gives 4. With an item only it is 5,
    // and with both it is 6.
    EXPECT_EQ(FindCompStyleBelow(db, 10001, stools, Component).msg(), 4);  // the category itself counts

    // A category without a row has nothing below it; attaching there, even
    // as a move, is refused (another author or program deleted it) and
    // deletes nothing elsewhere.
    EXPECT_FALSE(FindCompStyleBelow(db, 10001, 12345, Component).any());
    EXPECT_THROW(AttachRangeCompStyle(db, 12345, Component, 10001, true), core::OwnerGone);
    EXPECT_EQ(atCategories(), 3);
    EXPECT_EQ(atItems(), 2);

    // The move deletes the rows of the sub-tree only, and attaches once.
    AttachRangeCompStyle(db, top, Component, 10001, true);
    AttachRangeCompStyle(db, top, Component, 10001, true);
    // The total cannot show the move by itself: it is 3 before and after, because the stools row
    // goes and the top row comes. Hence the separate count for top, which also shows that the
    // second call added nothing.
    EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle WHERE WordID = 10001 AND ComponentID = 3 AND RangeID = ?",
                   {dao::Value(top)}),
              1);
    EXPECT_EQ(atCategories(), 3);  // top, garden and the lost one
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE ProductID = ?", {dao::Value(bench)}), 1);
    EXPECT_EQ(atItems(), 1);
    // Seats lies below top, yet its row survives, because the move is limited to the component it
    // was called for.
    EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle WHERE ComponentID = 4"), 1);

    EXPECT_TRUE(DetachRangeCompStyle(db, top, Component, 10001));
    EXPECT_FALSE(DetachRangeCompStyle(db, top, Component, 10001));
}

// Another process has the item's row in edit: the move fails with 3260 and
// the sub-category keeps its row, as if nothing had been tried.
TEST_F(ComponentWordLinks, AFailedMoveLeavesEveryRowInPlace)
{
    atCategory(seats);
    atItem(chair);

    // The child opens its own connection and holds the chair row in edit until the parent sends
    // something. Its report(1) comes after edit(), so the parent cannot try the move before the
    // row is locked.
    orv::testing::Child other([&](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM TblProdCompStyle WHERE ProductID = ?", {dao::Value(chair)});
        rs.edit();
        c.report(1);
        c.receive();
    });
    ASSERT_EQ(other.receive(), 1);
    try {
        AttachRangeCompStyle(db, top, Component, 10001, true);
        ADD_FAILURE() << "the locked row was deleted";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::RowLocked);
    }
    // Both halves are checked while the lock is still held: the seats row was not lost, and no row
    // for top was left behind.
    EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle WHERE RangeID = ?", {dao::Value(seats)}), 1);
    EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle WHERE RangeID = ?", {dao::Value(top)}), 0);
    EXPECT_EQ(atItems(), 1);

    // Releases the child, and finish() is awaited so that the lock is gone before the retry. The
    // same move then succeeds, leaving one category row, at top, and no item row.
    other.send(0);
    ASSERT_TRUE(other.finish());
    AttachRangeCompStyle(db, top, Component, 10001, true);
    EXPECT_EQ(atCategories(), 1);
    EXPECT_EQ(atItems(), 0);
}

}  // namespace
}  // namespace orv::keywords
