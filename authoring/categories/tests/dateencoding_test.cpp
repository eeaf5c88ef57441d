/*
 * Checks how the text typed for a date becomes a stored row and comes back. The helpers years and
 * days build a DateEntry, and tables of such entries then run through the functions under test. An
 * accepted entry passes CheckDateEntry, is turned by EncodeDateEntry into a DateRow of signed
 * years, and DecodeDateRow must give the typed text back. A refused entry is compared by message,
 * title and the box that gets the focus. DropEqualLatest is tested on its own, as a step that
 * edits the entry before it is encoded.
 */
#include <gtest/gtest.h>

#include "authoring/categories/dateencoding.h"

namespace orv::categories {
namespace {

using R = DateResolution;

// Fills the year fields and leaves day and month at their defaults, so it serves every resolution.
// An empty lyear means that no latest date was typed, and lbc then carries no meaning.
DateEntry years(R r, std::string year, bool bc, std::string lyear = {}, bool lbc = false)
{
    DateEntry e;
    e.resolution = r;
    e.year = std::move(year);
    e.bc = bc;
    e.lyear = std::move(lyear);
    e.lbc = lbc;
    return e;
}

// Builds on years with resolution Year and adds the day and month of both dates. The two era flags
// come last, so a BC date has to spell out the three latest fields first, as in days("29", "2",
// "4", {}, {}, {}, true).
DateEntry days(std::string day, std::string month, std::string year, std::string lday = {},
               std::string lmonth = {}, std::string lyear = {}, bool bc = false, bool lbc = false)
{
    DateEntry e = years(R::Year, std::move(year), bc, std::move(lyear), lbc);
    e.day = std::move(day);
    e.month = std::move(month);
    e.lday = std::move(lday);
    e.lmonth = std::move(lmonth);
    return e;
}

// Names the failing table row in the test output. An entry without a latest date still prints its
// empty half, as in "5/3/1990 AD - // AD".
std::string describe(const DateEntry& e)
{
    return std::to_string(static_cast<int>(e.resolution)) + " " + e.day + "/" + e.month + "/" + e.year +
           (e.bc ? " BC" : " AD") + " - " + e.lday + "/" + e.lmonth + "/" + e.lyear + (e.lbc ? " BC" : " AD");
}

TEST(DateEncoding, StoredRowsAndTheirReload)
{
    // A row holds earliest year, month, day, then latest year, month, day, then the resolution; 0
    // stands for a part not given and BC years are negative. Decades and centuries are stored as
    // spans: century 20 runs from 1900 to 1999, and century 3 BC starts at -299. There is no year
    // 0, so century 1 starts at 1 and century 1 BC ends at -1. A BC span starts with the larger
    // number: decade 1990 BC is -1999 to -1990.
    struct Case {
        DateEntry entry;
        DateRow row;
    } cases[] = {
        {days("5", "3", "1990"), {1990, 3, 5, 0, 0, 0, 1}},
        {days("5", "3", "1990", "20", "4"), {1990, 3, 5, 1990, 4, 20, 1}},
        {days("5", "3", "1990", "20"), {1990, 3, 5, 1990, 3, 20, 1}},  // a span of days in one month
        {years(R::Year, "500", true, "200", false), {-500, 0, 0, 200, 0, 0, 1}},
        {years(R::Year, "1,990", false), {1990, 0, 0, 0, 0, 0, 1}},
        {years(R::Decade, "1990", false), {1990, 0, 0, 1999, 0, 0, 2}},
        {years(R::Decade, "1960", false, "1990", false), {1960, 0, 0, 1999, 0, 0, 2}},
        {years(R::Decade, "1990", true), {-1999, 0, 0, -1990, 0, 0, 2}},
        {years(R::Decade, "1990", true, "1980", true), {-1999, 0, 0, -1980, 0, 0, 2}},
        {years(R::Decade, "1", false), {1, 0, 0, 9, 0, 0, 2}},
        {years(R::Decade, "1", true), {-10, 0, 0, -1, 0, 0, 2}},
        {years(R::Decade, "1990", true, "1", false), {-1999, 0, 0, 9, 0, 0, 2}},
        {years(R::Century, "20", false), {1900, 0, 0, 1999, 0, 0, 3}},
        {years(R::Century, "1", false), {1, 0, 0, 99, 0, 0, 3}},
        {years(R::Century, "1", true), {-99, 0, 0, -1, 0, 0, 3}},
        {years(R::Century, "3", true, "2", false), {-299, 0, 0, 199, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        // An entry that is refused ends the test here, so EncodeDateEntry sees accepted entries
        // alone. The checks below let the loop go on to the next row.
        ASSERT_EQ(CheckDateEntry(c.entry), std::nullopt) << describe(c.entry);
        EXPECT_EQ(EncodeDateEntry(c.entry), c.row) << describe(c.entry);

        // Loading the row shows what was entered (numbers without commas).
        const DecodedDates d = DecodeDateRow(c.row);
        EXPECT_EQ(d.resolution, c.entry.resolution) << describe(c.entry);
        std::string year = c.entry.year;
        std::erase(year, ',');
        EXPECT_EQ(d.year, year) << describe(c.entry);
        EXPECT_EQ(d.bc, c.entry.bc) << describe(c.entry);
        EXPECT_EQ(d.month, c.entry.month) << describe(c.entry);
        EXPECT_EQ(d.day, c.entry.day) << describe(c.entry);
        // The stored latest year may be filled although none was typed: one decade gives 1990 to
        // 1999, and 5 to 20 March 1990 repeats the year 1990. The reload has to recognise both and
        // leave lyear empty.
        EXPECT_EQ(d.lyear, c.entry.lyear) << describe(c.entry);
        EXPECT_EQ(d.lday, c.entry.lday) << describe(c.entry);
        // Without a typed latest year the reload gives no era at all, which is different from AD
        // (false).
        if (!c.entry.lyear.empty())
            EXPECT_EQ(d.lbc, c.entry.lbc) << describe(c.entry);
        else
            EXPECT_EQ(d.lbc, std::nullopt) << describe(c.entry);
    }
}

// DropEqualLatest changes the entry in place and has to run before the encoding. With 5/3/1990
// typed twice, the latest half of the row becomes zeros, as if it had been left empty.
TEST(DateEncoding, ALatestDateEqualToTheEarliestIsDropped)
{
    DateEntry same = days("5", "3", "1990", "5", "3", "1990");
    DropEqualLatest(same);
    EXPECT_EQ(EncodeDateEntry(same), (DateRow{1990, 3, 5, 0, 0, 0, 1}));

    // One differing part, here day 6 against day 5, is enough to keep the whole latest date.
    DateEntry otherDay = days("5", "3", "1990", "6", "3", "1990");
    DropEqualLatest(otherDay);
    EXPECT_EQ(otherDay.lyear, "1990");

    // A single decade has an end of its own, so the row still runs to 1999 with the latest year
    // dropped.
    DateEntry decade = years(R::Decade, "1990", false, "1990", false);
    DropEqualLatest(decade);
    EXPECT_EQ(EncodeDateEntry(decade), (DateRow{1990, 0, 0, 1999, 0, 0, 2}));

    // The era counts in the comparison: century 1 BC and century 1 AD have the same number but are
    // different dates.
    DateEntry otherEra = years(R::Century, "1", true, "1", false);
    DropEqualLatest(otherEra);
    EXPECT_EQ(otherEra.lyear, "1");
}

TEST(DateEncoding, Refusals)
{
    struct Case {
        DateEntry entry;
        const char* message;
        const char* title;
        // For a missing month or day the focus goes to the empty box. For dates in the wrong order
        // it goes to the earliest date's box at the part that decides: 9 March to 8 March fails on
        // Day. A latest date given as a day alone borrows month and year, so "9" to "8" fails the
        // same way.
        DateBox focus;
    } cases[] = {
        {years(R::Year, "", false), "Must have at least a YEAR to set a date", "Dates", DateBox::Year},
        {days("", "3", "1990", "", "", "1991"), "Enter Both MONTHS or neither for earliest and latest date", "Dates",
         DateBox::LMonth},
        {days("", "", "1990", "", "4"), "Enter Both MONTHS or neither for earliest and latest date", "Dates",
         DateBox::Month},
        {days("5", "3", "1990", "", "4"), "Enter Both DAYS or neither for earliest and latest date", "Dates",
         DateBox::LDay},
        {days("", "3", "1990", "5", "4"), "Enter Both DAYS or neither for earliest and latest date", "Dates",
         DateBox::Day},
        {years(R::Decade, "1995", false), "Last digit of decade must be 0", "dates", DateBox::Year},
        {years(R::Decade, "1990", false, "2005", false), "Last digit of decade must be 0", "dates", DateBox::LYear},
        {days("", "3", "1990", "", "2"), "Earliest date must be before latest date", "dates", DateBox::Month},
        {days("9", "3", "1990", "8", "3"), "Earliest date must be before latest date", "dates", DateBox::Day},
        {days("9", "3", "1990", "8"), "Earliest date must be before latest date", "dates", DateBox::Day},
        {years(R::Year, "1990", false, "1980", false), "Earliest date must be before latest date", "dates",
         DateBox::Year},
        {years(R::Year, "100", true, "200", true), "Earliest date must be before latest date", "dates",
         DateBox::Year},
        {years(R::Year, "100", false, "200", true), "BC comes begore AD", "dates", DateBox::Year},
        {days("29", "2", "4", {}, {}, {}, true), "Month 2 only has 28 days", "dates", DateBox::Day},
        {days("31", "4", "1990"), "Month 4 only has 30 days", "dates", DateBox::Day},
        {days("1", "1", "1990", "30", "2", "1991"), "Month 2 only has 28 days", "dates", DateBox::LDay},
        {days("1", "2", "1990", "30"), "Month 2 only has 28 days", "dates", DateBox::LDay},
        // A day without its month, and numbers the fields cannot hold.
        {days("5", "", "1990"), "Enter the MONTH of the DAY, or no DAY", "Dates", DateBox::Month},
        {days("", "13", "1990"), "Valid Month Numbers are 1 to 12", "Dates", DateBox::Month},
        {days("", "3", "1990", "", "300", "1991"), "Valid Month Numbers are 1 to 12", "Dates", DateBox::LMonth},
        {days("300", "3", "1990"), "Valid Day Numbers are 1 to 31", "Dates", DateBox::Day},
        {years(R::Year, "2,147,483,648", false), "Year too large", "Dates", DateBox::Year},
        {years(R::Year, "99999999999999999999", false), "Year too large", "Dates", DateBox::Year},
        {years(R::Century, "21474837", false), "Year too large", "Dates", DateBox::Year},
        {years(R::Decade, "10", false, "2147483640", false), "Year too large", "Dates", DateBox::LYear},
    };
    // The size limit applies to the last year of the span, not to the typed number. Century
    // 21474837 would end in 2147483699 and decade 2147483640 in 2147483649, both above the 32-bit
    // maximum of 2147483647.
    for (const Case& c : cases) {
        const auto refused = CheckDateEntry(c.entry);
        // Stops before the dereferences below when an entry was accepted by mistake.
        ASSERT_TRUE(refused) << describe(c.entry);
        EXPECT_EQ(refused->message, c.message) << describe(c.entry);
        EXPECT_EQ(refused->title, c.title) << describe(c.entry);
        EXPECT_EQ(refused->focus, c.focus) << describe(c.entry);
    }
}

TEST(DateEncoding, DatesThatPass)
{
    // These sit just inside the limits. Century 21474836 ends in 2147483599, which still fits 32
    // bits. 29 February passes in 1 BC, since with no year 0 the leap years before AD 4 are 1 BC,
    // 5 BC and so on; that is why 4 BC is refused above.
    const DateEntry cases[] = {
        days("29", "2", "2000"),
        days("29", "2", "1900"),  // no century rule
        days("29", "2", "1", {}, {}, {}, true),
        years(R::Year, "500", true, "200", false),
        years(R::Decade, "1", false),
        years(R::Year, "2147483647", false),
        years(R::Century, "21474836", false),
        days("1", "3", "1990", "2", "4"),
    };
    for (const DateEntry& e : cases)
        EXPECT_EQ(CheckDateEntry(e), std::nullopt) << describe(e);
}

TEST(DateEncoding, ACenturyRowOfOddYearsLoadsWithItsFraction)
{
    // 1950 / 100 + 1 gives 20.5, so a start that is not a round century keeps its fraction. 2049
    // is 1950 + 99, one century's length, so no latest date is shown. The stored resolution 7
    // loads as Century.
    const DecodedDates d = DecodeDateRow({1950, 0, 0, 2049, 0, 0, 7});
    EXPECT_EQ(d.resolution, R::Century);
    EXPECT_EQ(d.year, "20.5");
    EXPECT_EQ(d.lyear, "");
}

}  // namespace
}  // namespace orv::categories
