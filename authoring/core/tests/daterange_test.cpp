#include "authoring/core/daterange.h"

#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"

#include <gtest/gtest.h>

namespace orv::core {
namespace {

struct Row {
    int sYear, sMonth, sDay, eYear, eMonth, eDay, resolution;
    const char* text;
};

DateRangeRecord record(const Row& r)
{
    return {r.sYear, r.sMonth, r.sDay, r.eYear, r.eMonth, r.eDay, r.resolution};
}

TEST(GetDateRangeText, TableOfForms)
{
    const Row rows[] = {
        // Day form.
        {1999, 4, 3, 0, 0, 0, 1, "3/4/1999"},
        {1999, 3, 3, 1999, 3, 15, 1, "3 to 15 Mar 1999"},
        {1999, 3, 3, 1999, 6, 5, 1, "3/3/1999 to 5/6/1999"},
        {850, 3, 3, 0, 0, 0, 1, "3/3/850"},
        {850, 3, 3, 1200, 6, 5, 1, "3/3/850 to 5/6/1200 AD"},
        {-50, 3, 3, 0, 0, 0, 1, "3/3/50 BC"},
        {-50, 3, 3, -50, 3, 15, 1, "3 to 15 Mar 50 BC"},
        {-50, 3, 3, 20, 6, 5, 1, "3/3/50 BC to 5/6/20 AD"},
        {-50, 3, 3, -40, 6, 5, 1, "3/3/50 to 5/6/40 BC"},
        // Month form.
        {1999, 3, 0, 0, 0, 0, 1, "Mar 1999"},
        {1999, 3, 0, 1999, 6, 0, 1, "Mar  to Jun 1999"},
        {1999, 3, 0, 2001, 6, 0, 1, "Mar 1999 to Jun 2001"},
        {850, 3, 0, 0, 0, 0, 1, "Mar 850 AD"},
        {850, 3, 0, 950, 6, 0, 1, "Mar 850 to Jun 950 AD"},
        {850, 3, 0, 1200, 6, 0, 1, "Mar 850 to Jun 1200"},
        {-50, 3, 0, -50, 6, 0, 1, "Mar  to Jun 50 BC"},
        {-50, 3, 0, 20, 6, 0, 1, "Mar 50 BC to Jun 20 AD"},
        {-50, 3, 0, -40, 6, 0, 1, "Mar 50 to Jun 40 BC"},
        // Year form.
        {1999, 0, 0, 2005, 0, 0, 1, "1999 to 2005"},
        {850, 0, 0, 0, 0, 0, 1, "850 AD"},
        {850, 0, 0, 1200, 0, 0, 1, "850 to 1200"},
        {-500, 0, 0, 0, 0, 0, 1, "500 BC"},
        {-500, 0, 0, 200, 0, 0, 1, "500 BC to 200 AD"},
        {-500, 0, 0, -400, 0, 0, 1, "500 to 400 BC"},
        // Decade form.
        {1960, 0, 0, 1969, 0, 0, 2, "1960s"},
        {1960, 0, 0, 1989, 0, 0, 2, "1960-80s"},
        {1, 0, 0, 9, 0, 0, 2, "1s  AD"},
        {960, 0, 0, 969, 0, 0, 2, "960s  AD"},
        {1990, 0, 0, 2009, 0, 0, 2, "1990s to 2000s"},
        {960, 0, 0, 1019, 0, 0, 2, "960s to 1010s AD"},
        {-59, 0, 0, -50, 0, 0, 2, "50s BC"},
        {-59, 0, 0, -40, 0, 0, 2, "40-50s BC"},
        {-159, 0, 0, -40, 0, 0, 2, "150s  to 40s BC"},
        {-59, 0, 0, 19, 0, 0, 2, "50s  BC to 10s AD"},
        {-59, 0, 0, 9, 0, 0, 2, "50s  BC to 1s AD"},
        // Century form.
        {1900, 0, 0, 1999, 0, 0, 3, "20 Cent."},
        {1800, 0, 0, 1999, 0, 0, 3, "19 to 20 Cent."},
        {1, 0, 0, 99, 0, 0, 3, "1 Cent."},
        {-99, 0, 0, -1, 0, 0, 3, "1 Cent. BC"},
        {-299, 0, 0, -101, 0, 0, 3, "3 to 2 Cent. BC"},
        {-99, 0, 0, 99, 0, 0, 3, "1 Cent. Bc to 1 Cent. AD"},
        {-199, 0, 0, 199, 0, 0, 3, "2 Cent. BC to 2 Cent. AD"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetDateRangeText(record(r)), r.text)
            << r.sYear << "," << r.sMonth << "," << r.sDay << "," << r.eYear << "," << r.eMonth << "," << r.eDay
            << " res " << r.resolution;
    }
}

TEST(GetDateRangeText, FurtherEdges)
{
    const Row rows[] = {
        // A start with no end day shows no end but still looks at E_Year for "BC".
        {-50, 3, 3, -40, 6, 0, 1, "3/3/50"},
        // A single date or same-month range with a day never carries "AD".
        {850, 3, 3, 850, 3, 9, 1, "3 to 9 Mar 850"},
        // Every resolution other than 1 and 2 is a century.
        {1900, 0, 0, 1999, 0, 0, 0, "20 Cent."},
        {1900, 0, 0, 1999, 0, 0, 4, "20 Cent."},
        // A month outside 1..12 leaves its blanks.
        {1999, 13, 0, 0, 0, 0, 1, " 1999"},
        // Boundaries off the hundreds give fractional centuries.
        {1950, 0, 0, 1999, 0, 0, 3, "20.5 Cent."},
        {-50, 0, 0, -1, 0, 0, 3, "0.51 Cent. BC"},
        // A decade range within the first century BC with an end in the 0s AD.
        {-19, 0, 0, 5, 0, 0, 2, "10s  BC to 1s AD"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetDateRangeText(record(r)), r.text)
            << r.sYear << "," << r.sMonth << "," << r.sDay << "," << r.eYear << "," << r.eMonth << "," << r.eDay
            << " res " << r.resolution;
    }
}

TEST(GetDateRangeText, FieldsWithoutValue)
{
    // A comparison with a missing value fails; no number of it enters the text.
    DateRangeRecord noEnd{1999, 0, 0, std::nullopt, 0, 0, 1};
    EXPECT_EQ(GetDateRangeText(noEnd), "1999");
    DateRangeRecord noResolution{1900, 0, 0, 1999, 0, 0, std::nullopt};
    EXPECT_EQ(GetDateRangeText(noResolution), "20 Cent.");

    // A missing value whose number is needed is an error.
    const DateRangeRecord needed[] = {
        {std::nullopt, 0, 0, 2000, 0, 0, 1},  // the start year of the year form
        {1999, std::nullopt, 3, 0, 0, 0, 1},  // the month of a day-form start
        {1999, 3, 0, 2001, std::nullopt, 0, 1},  // the end month's name
        {std::nullopt, 0, 0, 1999, 0, 0, 2},  // the start decade
    };
    for (const DateRangeRecord& r : needed) {
        try {
            GetDateRangeText(r);
            ADD_FAILURE() << "no error";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number(), dao::errc::InvalidUseOfNull);
        }
    }
}

TEST(GetDateRangeText, ReadsTheCurrentRowOfARecordset)
{
    testing::TempDir dir;
    dao::Database db = dao::Database::create(dir.windowsPath() + "\\cat.mdb", "");
    db.execute("CREATE TABLE tblRangeDates (RangeID INTEGER, S_Year INTEGER, S_Month BYTE, S_Day BYTE, "
               "E_Year INTEGER, E_Month BYTE, E_Day BYTE, Resolution BYTE, CONSTRAINT ThePrimaryKey PRIMARY KEY (RangeID))");
    EXPECT_EQ(GetDateRangeText(db.openRecordset("SELECT * FROM tblRangeDates WHERE RangeID = 1")), "");

    dao::Recordset add = db.openRecordset("tblRangeDates");
    const int rows[][8] = {{1, 1960, 0, 0, 1989, 0, 0, 2}, {2, -50, 3, 0, 20, 6, 0, 1}};
    const char* names[] = {"RangeID", "S_Year", "S_Month", "S_Day", "E_Year", "E_Month", "E_Day", "Resolution"};
    for (const auto& row : rows) {
        add.addNew();
        for (int i = 0; i < 8; ++i)
            add.setField(names[i], row[i]);
        add.update();
    }
    EXPECT_EQ(GetDateRangeText(db.openRecordset("SELECT * FROM tblRangeDates WHERE RangeID = 1")), "1960-80s");

    dao::Recordset both = db.openRecordset("SELECT * FROM tblRangeDates ORDER BY RangeID");
    both.moveLast();
    EXPECT_EQ(GetDateRangeText(both), "Mar 50 BC to Jun 20 AD");
    EXPECT_EQ(both.field("RangeID").toInt(), 2);  // the position stays

    // A field that is missing from the recordset is the recordset's error.
    EXPECT_THROW(GetDateRangeText(db.openRecordset("SELECT RangeID, S_Year FROM tblRangeDates")), dao::Error);
}

TEST(GetMonthAbbrev, NamesTwelveMonths)
{
    const char* names[] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", ""};
    for (int m = 0; m <= 13; ++m)
        EXPECT_EQ(GetMonthAbbrev(m), names[m]) << m;
    EXPECT_EQ(GetMonthAbbrev(-1), "");
    EXPECT_EQ(GetMonthAbbrev(255), "");
}

}  // namespace
}  // namespace orv::core
