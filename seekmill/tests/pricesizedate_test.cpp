/*
 * Checks how item prices, sizes and dates reach their record files, either from the item's own
 * rows or from defaults on the categories above it. The fixture fills an open catalogue, runs the
 * build stages on it one after another and reads the written files back. The stages share the
 * database, the work settings and the report, and an abort in the report keeps the file stage from
 * running. Further cases cover the conversion of sizes to whole numbers, default rows without a
 * category, and tables that cannot be opened.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "seekmill/categorysetup.h"
#include "seekmill/keywordfiles.h"
#include "seekmill/pricesizedate.h"
#include "seekmill/tests/catalogue.h"
#include "shared/searchdb/records.h"

using namespace orv::seekmill;
using orv::searchdb::DateRecord;
using orv::searchdb::PriceRecord;
using orv::searchdb::SizeRecord;

namespace {

class PriceSizeDateTest : public buildtest::CatalogueTest {
public:
    // This runs again for each fixture object, so the nested catalogues further down have the word
    // as well.
    PriceSizeDateTest() { word(1, "lamp", wordtype::Product, 101); }

    // Runs the stages up to the defaults, then the files.
    void build()
    {
        // The order matters: categories are set up before their defaults are loaded, and the files
        // are written from both. Unlike a full DoSeekmill run, this works on the fixture's open
        // handle, so a test can go on using db afterwards.
        writeKeywordFiles(db, work, report, KeywordPass::AllWords);
        setUpCategories(db, work, report);
        ASSERT_TRUE(errors.empty());
        loadCategoryDefaults(db, work, report);
        // A failure while loading defaults ends the run here, so a test sees that one error and
        // none from the file stage.
        if (!report.aborted())
            writePriceSizeDateFiles(db, work, report);
    }
    void rangePrice(std::int32_t rangeId, float price, std::int32_t units)
    {
        addRow("tblRangePrice", {{"RangeID", rangeId}, {"UnitsID", units}, {"Price", price}});
    }
    void itemPrice(std::int32_t productId, float price, std::int32_t units)
    {
        // The table really is spelled tblPoductPrice, here and in the join's field names; a
        // corrected spelling would not find it.
        addRow("tblPoductPrice", {{"ProductID", productId}, {"UnitsID", units}, {"Price", price}});
    }
    void rangeSize(std::int32_t rangeId, double x, double y, double z)
    {
        addRow("tblRangeSize", {{"RangeID", rangeId}, {"X", x}, {"Y", y}, {"Z", z}});
    }
    // The key column is a parameter because category rows use RangeID and item rows use ProductID.
    // Only the years vary: 1990 and 1999 give a record reading 1990, 1, 2, 1999, 11, 12, 3.
    void dates(const std::string& table, const char* key, std::int32_t id, std::int32_t from, std::int32_t to)
    {
        addRow(table, {{key, id},
                       {"S_Year", from},
                       {"S_Month", 1},
                       {"S_Day", 2},
                       {"E_Year", to},
                       {"E_Month", 11},
                       {"E_Day", 12},
                       {"Resolution", 3}});
    }
};

TEST(WholeSizeTest, TruncatesTowardZeroAndClamps)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    struct Row {
        const char* what;
        double value;
        std::int32_t want;
    };
    // Converting a double outside the int32 range is undefined in C++, so 3e10 has to be clamped
    // to 2147483647 and not simply cast. Both limits are exact as doubles, which lets the rows
    // test the very edges. NaN has no nearest value and gives 0.
    const Row rows[] = {
        {"fraction down", 12.9, 12},       {"small fraction", 0.5, 0},
        {"negative toward zero", -2.5, -2}, {"largest", 2147483647.0, highest},
        {"above the range", 3e10, highest}, {"below the range", -3e10, lowest},
        {"smallest", -2147483648.0, lowest}, {"no number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(wholeSize(r.value), r.want) << r.what;
}

TEST_F(PriceSizeDateTest, OwnSizesAreWholeNumbersAndItemsWithoutSizeGetNone)
{
    const std::int32_t lamps = category();
    const std::int32_t a = item(lamps, 12.9, 3.2, 0.5);
    // A negative X does not by itself mean that there is no size: -2.5 is kept and stored as -2.
    const std::int32_t b = item(lamps, -2.5, 1, 1);
    item(lamps);  // X -1: no size, and no category size
    build();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(records<SizeRecord>("tblProductSize.tbl"),
              (std::vector<SizeRecord>{{0, lamps, a, 12, 3, 0}, {0, lamps, b, -2, 1, 1}}));
    // Nothing has a price or dates: those files are not there.
    EXPECT_FALSE(exists("tblProductPrice.tbl"));
    EXPECT_FALSE(exists("tblProductDate.tbl"));
}

// Price, size and dates are each looked up on their own, so one item can take them from different
// categories. Items under floor get floor's price but the size and dates of lamps.
TEST_F(PriceSizeDateTest, EveryItemWithoutItsOwnValueInheritsTheNearestDefault)
{
    const std::int32_t lamps = category();
    const std::int32_t desk = category(lamps);
    const std::int32_t floor = category(lamps);
    const std::int32_t shades = category();
    rangePrice(lamps, 1500, 2);
    rangePrice(floor, 80, 1);
    rangeSize(lamps, 10, 20, 30);
    rangeSize(desk, 0, 0, 0);  // sums to 0: no size, look further up
    dates("tblRangeDates", "RangeID", lamps, 1990, 1999);
    const std::int32_t d1 = item(desk);
    const std::int32_t d2 = item(desk);
    const std::int32_t d3 = item(desk, 5, 6, 7);
    itemPrice(d3, 100, 3);  // prices in two units, stored out of UnitsID order
    // An item with prices of its own gets one record for each of them and no inherited one.
    itemPrice(d3, 9.5f, 1);
    dates("tblProductDates", "ProductID", d3, -50, 20);
    const std::int32_t f1 = item(floor);
    const std::int32_t s1 = item(shades);  // no default anywhere above
    // Outside a chosen publishing set: its records are written all the same.
    work.pubSetId = 4;
    // This row leaves floor out of set 4, yet f1 is still expected in all three files.
    addRow("tblRangeXPubset", {{"RangeID", floor}, {"PubSetId", 4}});
    build();
    EXPECT_TRUE(errors.empty());

    // Desk has no price, so d1 and d2 take 1500 from lamps. Floor's own 80 is nearer to f1 than
    // that 1500. The two prices of d3 come out by UnitsID, 1 before 3, and s1 has no record.
    EXPECT_EQ(records<PriceRecord>("tblProductPrice.tbl"), (std::vector<PriceRecord>{
                                                               {0, desk, d1, 1500, 2},
                                                               {0, desk, d2, 1500, 2},
                                                               {0, desk, d3, 9.5f, 1},
                                                               {0, desk, d3, 100, 3},
                                                               {0, floor, f1, 80, 1},
                                                           }));
    // The zero row on desk is passed over, so d1 and d2 get 10, 20, 30 from lamps, while d3 keeps
    // 5, 6, 7.
    EXPECT_EQ(records<SizeRecord>("tblProductSize.tbl"), (std::vector<SizeRecord>{
                                                             {0, desk, d1, 10, 20, 30},
                                                             {0, desk, d2, 10, 20, 30},
                                                             {0, desk, d3, 5, 6, 7},
                                                             {0, floor, f1, 10, 20, 30},
                                                         }));
    // The negative start year of d3 is stored as it stands.
    EXPECT_EQ(records<DateRecord>("tblProductDate.tbl"), (std::vector<DateRecord>{
                                                             {0, desk, d1, 1990, 1, 2, 1999, 11, 12, 3},
                                                             {0, desk, d2, 1990, 1, 2, 1999, 11, 12, 3},
                                                             {0, desk, d3, -50, 1, 2, 20, 11, 12, 3},
                                                             {0, floor, f1, 1990, 1, 2, 1999, 11, 12, 3},
                                                         }));
    (void)s1;
}

// A default row of a category that is gone (another program's write, an
// earlier build's) is named and skipped; the stage goes on.
TEST_F(PriceSizeDateTest, DefaultRowsOfMissingCategoriesAreNamedAndSkipped)
{
    for (const char* table : {"tblRangePrice", "tblRangeSize", "tblRangeDates"}) {
        SCOPED_TRACE(table);
        // Each table needs a catalogue of its own. TestBody is pure virtual in gtest, so it must
        // be overridden before the fixture can be made by hand. gtest does not call SetUp on such
        // an object, so its preparation has to come from constructors.
        struct Fresh : PriceSizeDateTest {
            void TestBody() override {}
        } fresh;
        const std::int32_t lamps = fresh.category();
        fresh.item(lamps);
        // Only one category was added, so the id three above it belongs to none.
        fresh.addRow(table, {{"RangeID", lamps + 3}});
        fresh.build();
        EXPECT_EQ(fresh.errors, std::vector<std::string>{});
        EXPECT_FALSE(fresh.report.aborted());
        const std::string id = std::to_string(lamps + 3);
        // Comparing the whole list also proves that the row is named just once.
        EXPECT_EQ(fresh.secondTexts, std::vector<std::string>{"Skipped " + std::string(table) + " (RangeID " + id +
                                                              "): category " + id + " is not in the build"});
    }
}

TEST_F(PriceSizeDateTest, MissingTablesAreReported)
{
    const std::int32_t lamps = category();
    item(lamps);
    db.execute("DROP TABLE tblRangeSize");
    build();
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to Open tblRangeSize"});

    errors.clear();
    // The abort from the first failure stays in the report until it is cleared.
    report.clearAbort();
    db.execute("DROP TABLE tblProductDates");
    // The last stage is called directly, because build() would stop again at the dropped
    // tblRangeSize before reaching it.
    writePriceSizeDateFiles(db, work, report);
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to open tblProduct Outer Join tblProductDates"});
}

}  // namespace
