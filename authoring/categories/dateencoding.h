#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv::categories {

// The date range of a category or an item as the dates window edits it, and
// its stored form (the seven fields of tblRangeDates and tblProductDates).
//
// Years before the era are stored negative. A decade or a century is stored
// as the span of years it covers: the AD decade 1990 is 1990 to 1999, the BC
// decade 1990 (named by its last year) is 1999 BC to 1990 BC; the AD century
// 20 is 1900 to 1999 (the first century is 1 to 99), the BC century 1 is
// 99 BC to 1 BC. A single date keeps E_Year 0.

enum class DateResolution : std::int32_t { Year = 1, Decade = 2, Century = 3 };

// The window's boxes and option buttons: the earliest and latest year, month
// and day as typed (whole numbers, thousands commas allowed; an empty box is
// "not given"), and the era buttons of each date.
struct DateEntry {
    DateResolution resolution = DateResolution::Year;
    std::string year, month, day;
    bool bc = false;  // BC selected for the earliest date
    std::string lyear, lmonth, lday;
    bool lbc = false;  // BC selected for the latest date
    bool operator==(const DateEntry&) const = default;
};

// The stored fields.
struct DateRow {
    std::int32_t S_Year = 0, S_Month = 0, S_Day = 0;
    std::int32_t E_Year = 0, E_Month = 0, E_Day = 0;
    std::int32_t Resolution = 1;
    bool operator==(const DateRow&) const = default;
};

// The boxes of the window, for the box a refusal puts the focus into.
enum class DateBox { Year, Month, Day, LYear, LMonth, LDay };

// Why an entry cannot be stored: the message, the title of its box (every
// refusal has the critical icon and an OK button) and the box to go to.
struct DateRefusal {
    std::string message;
    std::string title;
    DateBox focus = DateBox::Year;
    bool operator==(const DateRefusal&) const = default;
};

// The days of a month: 31 or 30 by the month, and for February 29 in an AD
// year divisible by 4 or a BC year that leaves 1 when divided by 4 (there is
// no century rule), else 28.
int DaysInMonth(int month, std::int64_t year, bool bc);

// The checks of the window's Update, in order; the first that fails refuses
// the entry. Beyond the checks of the month and day pairs, decades, order
// and month lengths, an entry is refused when it has a day without a month,
// a month outside 1 to 12 or a day outside 1 to 31, or a year whose stored
// form does not fit the year fields.
std::optional<DateRefusal> CheckDateEntry(const DateEntry& entry);

// Drops a latest date that equals the earliest (same year text and era, and
// for years the same month and day texts): its boxes are emptied.
void DropEqualLatest(DateEntry& entry);

// The stored form of an entry that passed CheckDateEntry. Months and days are
// stored only with the year resolution.
DateRow EncodeDateEntry(const DateEntry& entry);

// What the window shows for a stored row: the resolution, the six box texts
// and the eras. The latest era is given only when the row has a latest year
// (otherwise the window's latest era buttons stay as they are). A
// resolution other than 1 or 2 counts as a century.
struct DecodedDates {
    DateResolution resolution = DateResolution::Year;
    std::string year, month, day;
    bool bc = false;
    std::string lyear, lmonth, lday;
    std::optional<bool> lbc;
    bool operator==(const DecodedDates&) const = default;
};
DecodedDates DecodeDateRow(const DateRow& row);

}  // namespace orv::categories
