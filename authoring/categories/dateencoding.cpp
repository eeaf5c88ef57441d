/*
 * Checks a typed date range, turns it into stored numbers and turns stored numbers back into box
 * texts. CheckDateEntry has to come first, because EncodeDateEntry repeats none of its checks.
 * Both take their years from the same two encoders, so the size test in the check covers the value
 * that is stored. DecodeDateRow reverses the encoding from the row alone and leaves out a latest
 * date that adds nothing to the earliest. The functions share no state.
 */
#include "authoring/categories/dateencoding.h"

#include <cmath>
#include <limits>

#include "platform/text/numbers.h"

namespace orv::categories {

namespace {

constexpr const char* OrderMessage = "Earliest date must be before latest date";

// Tests for characters, not for a number: a box with a lone space is given, yet valueOf reads it
// as 0.
bool given(const std::string& box)
{
    return !box.empty();
}

// The number a box holds: its leading digits, commas and point, as the
// number text they make; 0 when it holds none.
double valueOf(const std::string& box)
{
    // The scan stops at the first other character, so "12abc" reads as 12 and "-5" as 0. The era
    // therefore comes from the BC flag and not from a typed sign.
    std::size_t n = 0;
    while (n < box.size() && ((box[n] >= '0' && box[n] <= '9') || box[n] == ',' || box[n] == '.'))
        ++n;
    return text::parseNumber(std::string_view(box).substr(0, n)).value_or(0.0);
}

bool isWhole(double v)
{
    return std::nearbyint(v) == v;
}

// Compared as doubles before any narrowing, so a year beyond 32 bits can be refused instead of
// converted.
bool fitsYearField(double v)
{
    return v >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
           v <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

std::int32_t whole(double v)
{
    return text::roundToInt32(v);
}

DateRefusal refusal(std::string message, const char* title, DateBox focus)
{
    return DateRefusal{std::move(message), title, focus};
}

// A BC span starts at its larger year number: decade 50 BC starts at -(50 + 9) = -59, and century
// 3 BC at 1 - 300 = -299.
double encodeStartYear(DateResolution resolution, double n, bool bc)
{
    switch (resolution) {
    case DateResolution::Year: return bc ? -n : n;
    case DateResolution::Decade: return bc ? -(n + 9) : n;
    case DateResolution::Century: break;
    }
    if (bc)
        return 1 - 100 * n;
    // AD century 5 starts at 400. The first century starts at 1, because the formula would give 0,
    // which DecodeDateRow reads as BC.
    return n == 1 ? 1 : (n - 1) * 100;
}

// The end year of a decade or century named n (the latest one given, or the
// earliest when no latest is given).
double encodeEndYear(DateResolution resolution, double n, bool bc)
{
    switch (resolution) {
    case DateResolution::Year: return bc ? -n : n;
    case DateResolution::Decade:
        // The BC decade 50 ends at -50, the year it is named by.
        if (bc)
            return -n;
        // The first AD decade is entered as 1 and ends at 9; the plain sum would give 10.
        return n == 1 ? 9 : n + 9;
    case DateResolution::Century: break;
    }
    // Century 3 BC ends at 99 - 300 = -201, and AD century 5 at 400 + 99 = 499.
    return bc ? 99 - 100 * n : (n - 1) * 100 + 99;
}

double endYearOf(const DateEntry& e)
{
    if (given(e.lyear))
        return encodeEndYear(e.resolution, valueOf(e.lyear), e.lbc);
    // Gives 0 for a single year date. A latest month or day without a latest year makes a range
    // inside one year, so March to May 1990 gets 1990 as its end year too. Decades and centuries
    // get an end year in either case.
    if (e.resolution == DateResolution::Year && !given(e.lmonth) && !given(e.lday))
        return 0;
    return encodeEndYear(e.resolution, valueOf(e.year), e.bc);
}

// An empty box passes, since whether it may be empty is settled by the pair checks. A fraction
// such as 2.5 is refused with the same message as a number out of range.
std::optional<DateRefusal> checkRange(const std::string& box, double lo, double hi, const char* message,
                                      DateBox focus)
{
    if (!given(box))
        return std::nullopt;
    const double v = valueOf(box);
    if (v < lo || v > hi || !isWhole(v))
        return refusal(message, "Dates", focus);
    return std::nullopt;
}

std::optional<DateRefusal> checkOrder(const DateEntry& e)
{
    // With no latest year the range lies within the earliest one.
    const bool sameYear = !given(e.lyear) || (e.lyear == e.year && e.lbc == e.bc);
    if (sameYear) {
        // Days are compared only when the months do not differ: 20 March to 4 May passes although
        // 4 is less than 20.
        if (given(e.lmonth) && e.lmonth != e.month) {
            if (valueOf(e.lmonth) < valueOf(e.month))
                return refusal(OrderMessage, "dates", DateBox::Month);
        } else if (given(e.lday)) {
            if (valueOf(e.lday) < valueOf(e.day))
                return refusal(OrderMessage, "dates", DateBox::Day);
        }
        return std::nullopt;
    }
    // A range from BC to AD meets none of the three conditions from here on and passes: 50 BC to
    // AD 20 is in order although 50 is greater than 20.
    if (e.lbc && !e.bc)
        return refusal("BC comes begore AD", "dates", DateBox::Year);
    const double first = valueOf(e.year);
    const double last = valueOf(e.lyear);
    if (!e.bc && !e.lbc && first > last)
        return refusal(OrderMessage, "dates", DateBox::Year);
    // BC years count down, so 50 BC to 20 BC passes and 20 BC to 50 BC is refused.
    if (e.bc && e.lbc && first < last)
        return refusal(OrderMessage, "dates", DateBox::Year);
    return std::nullopt;
}

std::optional<DateRefusal> checkMonthLength(const std::string& day, const std::string& month,
                                            const std::string& year, bool bc, DateBox focus)
{
    if (!given(day))
        return std::nullopt;
    // Relies on the earlier range checks: the month is 1 to 12 and the year is small enough for
    // the cast.
    const int m = whole(valueOf(month));
    const int days = DaysInMonth(m, static_cast<std::int64_t>(valueOf(year)), bc);
    if (valueOf(day) > days)
        return refusal("Month " + std::to_string(m) + " only has " + std::to_string(days) + " days", "dates", focus);
    return std::nullopt;
}

std::string numberText(std::int64_t v)
{
    return std::to_string(v);
}

}  // namespace

int DaysInMonth(int month, std::int64_t year, bool bc)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    default: break;
    }
    // 1 BC is followed directly by AD 1, so the BC leap years are 1, 5, 9 and so on: 5 % 4 is 1
    // and gives 29 days, while 4 BC gives 28.
    const bool leap = bc ? year % 4 == 1 : year % 4 == 0;
    return leap ? 29 : 28;
}

// The order matters: the year is known to be given before its last character is read, and months
// and days are in range before order and month length are judged.
std::optional<DateRefusal> CheckDateEntry(const DateEntry& e)
{
    if (!given(e.year))
        return refusal("Must have at least a YEAR to set a date", "Dates", DateBox::Year);

    // An earliest month may stand alone as long as no latest year is given. The focus goes to the
    // empty box of the pair.
    if ((given(e.lyear) && !given(e.lmonth) && given(e.month)) || (given(e.lmonth) && !given(e.month)))
        return refusal("Enter Both MONTHS or neither for earliest and latest date", "Dates",
                       given(e.month) ? DateBox::LMonth : DateBox::Month);

    // A latest day needs no latest month: 5 to 9 March is entered with days 5 and 9 and a single
    // month.
    if ((given(e.day) && !given(e.lday) && (given(e.lmonth) || given(e.lyear))) || (given(e.lday) && !given(e.day)))
        return refusal("Enter Both DAYS or neither for earliest and latest date", "Dates",
                       given(e.day) ? DateBox::LDay : DateBox::Day);

    // A day needs its month: without one neither its length nor its order
    // can be told.
    if (given(e.day) && !given(e.month))
        return refusal("Enter the MONTH of the DAY, or no DAY", "Dates", DateBox::Month);

    // Numbers that the byte-wide month and day fields or the year fields
    // cannot hold.
    for (const auto& [box, focus] : {std::pair{&e.month, DateBox::Month}, std::pair{&e.lmonth, DateBox::LMonth}}) {
        if (auto r = checkRange(*box, 1, 12, "Valid Month Numbers are 1 to 12", focus))
            return r;
    }
    for (const auto& [box, focus] : {std::pair{&e.day, DateBox::Day}, std::pair{&e.lday, DateBox::LDay}}) {
        if (auto r = checkRange(*box, 1, 31, "Valid Day Numbers are 1 to 31", focus))
            return r;
    }
    // The encoded year is tested, not the typed one: century 30,000,000 fits 32 bits, but its
    // start near 3,000,000,000 does not.
    if (!fitsYearField(encodeStartYear(e.resolution, valueOf(e.year), e.bc)))
        return refusal("Year too large", "Dates", DateBox::Year);
    // Without a latest year the end is derived from the earliest, so that box gets the focus.
    if (!fitsYearField(endYearOf(e)))
        return refusal("Year too large", "Dates", given(e.lyear) ? DateBox::LYear : DateBox::Year);

    if (e.resolution == DateResolution::Decade) {
        // The value 1 is let through as the first decade: 1980 and 1 pass, 1985 is refused.
        if (e.year.back() != '0' && valueOf(e.year) != 1)
            return refusal("Last digit of decade must be 0", "dates", DateBox::Year);
        if (given(e.lyear) && e.lyear.back() != '0' && valueOf(e.lyear) != 1)
            return refusal("Last digit of decade must be 0", "dates", DateBox::LYear);
    }

    if (auto r = checkOrder(e))
        return r;

    if (auto r = checkMonthLength(e.day, e.month, e.year, e.bc, DateBox::Day))
        return r;
    const bool latestYear = given(e.lyear);
    // The latest day is measured against the earliest month or year where its own is not given:
    // days 10 and 30 with only month 2 are refused at the latest day.
    return checkMonthLength(e.lday, given(e.lmonth) ? e.lmonth : e.month, latestYear ? e.lyear : e.year,
                            latestYear ? e.lbc : e.bc, DateBox::LDay);
}

void DropEqualLatest(DateEntry& e)
{
    // Also leaves an entry without a latest year alone, as its empty text differs from the
    // earliest year.
    if (e.lyear != e.year || e.lbc != e.bc)
        return;
    if (e.resolution != DateResolution::Year) {
        e.lyear.clear();
        return;
    }
    // A differing month or day keeps the latest year. Once the three boxes are empty, endYearOf
    // gives 0, the form of a single date.
    if (e.lmonth == e.month && e.lday == e.day) {
        e.lyear.clear();
        e.lmonth.clear();
        e.lday.clear();
    }
}

DateRow EncodeDateEntry(const DateEntry& e)
{
    DateRow row;
    row.Resolution = static_cast<std::int32_t>(e.resolution);
    row.S_Year = whole(encodeStartYear(e.resolution, valueOf(e.year), e.bc));
    row.E_Year = whole(endYearOf(e));
    // Months and days stay 0 for decades and centuries.
    if (e.resolution != DateResolution::Year)
        return row;
    if (given(e.month)) {
        row.S_Month = whole(valueOf(e.month));
        // A latest day without its own month takes the earliest one: 5 to 9 March stores month 3
        // twice, with days 5 and 9.
        if (given(e.lmonth))
            row.E_Month = whole(valueOf(e.lmonth));
        else if (given(e.lday))
            row.E_Month = row.S_Month;
    }
    if (given(e.day)) {
        row.S_Day = whole(valueOf(e.day));
        if (given(e.lday))
            row.E_Day = whole(valueOf(e.lday));
    }
    return row;
}

DecodedDates DecodeDateRow(const DateRow& r)
{
    DecodedDates d;
    // Widened to 64 bits so that negating the lowest 32-bit year, or subtracting from it, cannot
    // overflow.
    const std::int64_t s = r.S_Year;
    const std::int64_t e = r.E_Year;
    if (r.Resolution == 1) {
        d.resolution = DateResolution::Year;
        d.bc = s <= 0;
        d.year = numberText(d.bc ? -s : s);
        // An end year equal to the start is not shown: March to May 1990 comes back with one year
        // and two months, as it was entered.
        if (e != 0 && e != s) {
            d.lbc = e <= 0;
            d.lyear = numberText(e > 0 ? e : -e);
        }
        if (r.S_Month != 0) {
            d.month = numberText(r.S_Month);
            // An equal end month is shown only when the years differ, as in March 1990 to March
            // 1991.
            if (r.E_Month != 0 && (r.E_Month != r.S_Month || e != s))
                d.lmonth = numberText(r.E_Month);
            if (r.S_Day != 0) {
                d.day = numberText(r.S_Day);
                // The end day is left out only when the whole end date repeats the start.
                if (r.E_Day != 0 && (r.E_Day != r.S_Day || r.E_Month != r.S_Month || e != s))
                    d.lday = numberText(r.E_Day);
            }
        }
        return d;
    }
    if (r.Resolution == 2) {
        d.resolution = DateResolution::Decade;
        d.bc = s <= 0;
        // A start of -59 gives 59 - 9 = 50, the name of the BC decade.
        d.year = numberText(d.bc ? -s - 9 : s);
        // A single decade ends 9 years after its start, or 8 for the first AD one, so neither
        // passes. 1990 to 2009 does, since 2000 is greater than 1990, and shows 2000 as the
        // latest.
        if (e - 9 > s) {
            d.lbc = e <= 0;
            d.lyear = e > 0 ? (e == 9 ? "1" : numberText(e - 9)) : numberText(-e);
        }
        return d;
    }
    // A century: the quotients are true divisions, so a row that does not
    // hold whole centuries shows their fraction.
    d.resolution = DateResolution::Century;
    d.bc = s <= 0;
    // 400 gives 4 + 1 = 5 for AD; for BC, -299 gives 300 / 100 = 3.
    if (!d.bc)
        d.year = s == 1 ? "1" : text::doubleText(static_cast<double>(s) / 100 + 1);
    else
        d.year = text::doubleText(static_cast<double>(1 - s) / 100);
    // A single century fails this test: 499 - 99 is 400, not more than its start. An end of -201
    // under an earlier start gives 300 / 100 = 3.
    if (e - 99 > s) {
        d.lbc = e <= 0;
        if (e > 0)
            d.lyear = e == 99 ? "1" : text::doubleText(static_cast<double>(e - 99) / 100 + 1);
        else
            d.lyear = text::doubleText(static_cast<double>(99 - e) / 100);
    }
    return d;
}

}  // namespace orv::categories
