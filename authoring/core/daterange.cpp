/*
 * Turns one stored date range into a line of text. The recordset overload copies the current row
 * into a DateRangeRecord, and the record overload picks one of five forms by resolution and by
 * which start fields are set. The forms share small field tests that are false for a missing
 * value, while num raises an error where such a value would have to be printed. Much of the
 * branching decides where BC and AD appear, so that an era shared by both ends is normally written
 * once.
 */
#include "authoring/core/daterange.h"

#include "platform/dao/error.h"
#include "platform/text/numbers.h"

#include <array>

namespace orv::core {

namespace {

using Field = std::optional<std::int32_t>;

// Tests that fail for a field without a value.
bool eq(const Field& f, std::int64_t v) { return f && *f == v; }
// Not the opposite of eq: a field without a value fails both, so !ne(f, 0) does not prove that f
// is 0.
bool ne(const Field& f, std::int64_t v) { return f && *f != v; }
bool lt(const Field& f, std::int64_t v) { return f && *f < v; }
bool gt(const Field& f, std::int64_t v) { return f && *f > v; }
bool ge(const Field& f, std::int64_t v) { return f && *f >= v; }
bool between(const Field& f, std::int64_t lo, std::int64_t hi) { return f && *f >= lo && *f <= hi; }
// Two fields that both lack a value do not count as the same.
bool same(const Field& a, const Field& b) { return a && b && *a == *b; }

// The number of a field that has to enter the text.
std::int64_t num(const Field& f, const char* name)
{
    if (!f)
        throw dao::Error(dao::errc::InvalidUseOfNull, std::string("Invalid use of Null (") + name + ")");
    return *f;
}

std::string str(std::int64_t v)
{
    return std::to_string(v);
}

// A true quotient, whole when it is one, otherwise the ordinary number text.
std::string quotient(std::int64_t a, std::int64_t b)
{
    return text::doubleText(static_cast<double>(a) / static_cast<double>(b));
}

std::string monthOf(const Field& f, const char* name)
{
    const std::int64_t m = num(f, name);
    // Numbers from 0 to 255 that are no month, such as 0 or 13, pass this test and give an empty
    // name.
    if (m < 0 || m > 255)
        throw dao::Error(dao::errc::Overflow, std::string("Overflow (") + name + ")");
    return GetMonthAbbrev(static_cast<int>(m));
}

std::string dayForm(const DateRangeRecord& r)
{
    // Both ends in one month share its name: 3/4/1999 to 5/4/1999 becomes "3 to 5 Apr 1999".
    // Without an end day the long form is used and stops after the start.
    const bool sameMonth = same(r.E_Year, r.S_Year) && same(r.E_Month, r.S_Month) && ne(r.E_Day, 0);
    std::string t;
    if (sameMonth)
        t = str(num(r.S_Day, "S_Day")) + " to " + str(num(r.E_Day, "E_Day")) + " " + monthOf(r.S_Month, "S_Month") + " ";
    else
        t = str(num(r.S_Day, "S_Day")) + "/" + str(num(r.S_Month, "S_Month")) + "/";

    if (ge(r.S_Year, 0)) {
        t += str(*r.S_Year);
    } else {
        // A missing start year also lands here, since ge fails for it, and num then raises the
        // error.
        t += str(-num(r.S_Year, "S_Year"));
        // With both ends BC the start stays bare and the end carries the era: years -50 and -40
        // give "1/2/50 to 3/4/40 BC". A lone date has end year 0 and so gets its BC here.
        if (sameMonth || ge(r.E_Year, 0))
            t += " BC";
    }

    if (!sameMonth && ne(r.E_Day, 0)) {
        t += " to " + str(*r.E_Day) + "/" + str(num(r.E_Month, "E_Month")) + "/";
        if (gt(r.E_Year, 0)) {
            t += str(*r.E_Year);
            // AD is added where the year alone could mislead: after a BC start, or when the start
            // year has fewer than four digits.
            if (lt(r.S_Year, 0) || between(r.S_Year, 1, 999))
                t += " AD";
        } else {
            t += str(-num(r.E_Year, "E_Year")) + " BC";
        }
    }
    return t;
}

std::string monthForm(const DateRangeRecord& r)
{
    // An end year of 0 means no end, so it must not count as equal to the start year.
    const bool sameYear = ne(r.E_Year, 0) && same(r.E_Year, r.S_Year);
    std::string t = monthOf(r.S_Month, "S_Month") + " ";
    if (sameYear)
        t += " to " + monthOf(r.E_Month, "E_Month") + " ";

    if (gt(r.S_Year, 0)) {
        t += str(*r.S_Year);
    } else {
        t += str(-num(r.S_Year, "S_Year"));
        if (sameYear || ge(r.E_Year, 0))
            t += " BC";
    }

    // Start March 1999 and end June 2001 give "Mar 1999", then " to Jun 2001". The end month is
    // read only when there is an end year, so it may be missing otherwise.
    if (!sameYear && ne(r.E_Year, 0)) {
        t += " to " + monthOf(r.E_Month, "E_Month") + " ";
        if (gt(r.E_Year, 0)) {
            t += str(*r.E_Year);
            if (lt(r.S_Year, 0) || between(r.E_Year, 1, 999))
                t += " AD";
        } else {
            // ne has already shown that E_Year holds a value, so it can be read directly.
            t += str(-*r.E_Year) + " BC";
        }
    } else if (between(r.S_Year, 1, 999)) {
        t += " AD";
    }
    return t;
}

std::string yearForm(const DateRangeRecord& r)
{
    std::string t;
    if (gt(r.S_Year, 0)) {
        t = str(*r.S_Year);
        // With an end year the AD is left to the end: 50 alone gives "50 AD", 50 to 60 gives "50
        // to 60 AD".
        if (eq(r.E_Year, 0) && lt(r.S_Year, 1000))
            t += " AD";
    } else {
        t = str(-num(r.S_Year, "S_Year"));
        // From -500 to 200 both eras are written, "500 BC to 200 AD"; from -500 to -200 only the
        // last, "500 to 200 BC".
        if (ge(r.E_Year, 0))
            t += " BC";
    }
    if (gt(r.E_Year, 0)) {
        t += " to " + str(*r.E_Year);
        if (lt(r.S_Year, 0) || lt(r.E_Year, 1000))
            t += " AD";
    } else if (lt(r.E_Year, 0)) {
        t += " to " + str(-*r.E_Year) + " BC";
    }
    return t;
}

std::string decadeForm(const DateRangeRecord& r)
{
    // Whole-number division and remainder truncate toward zero, as C++ does.
    const bool sameCentury = r.S_Year && r.E_Year && *r.S_Year / 100 == *r.E_Year / 100 &&
                             !(lt(r.S_Year, 0) && gt(r.E_Year, 0));
    std::string t;
    if (sameCentury) {
        const std::int64_t s = *r.S_Year;
        const std::int64_t e = *r.E_Year;
        if (s > 0) {
            t = str(s);
            // The end is the last year of its decade, so e - 9 is that decade's first year. 1960
            // to 1989 gives 1980, hence "1960-80s"; 1960 to 1969 gives 1960 again and stays
            // "1960s".
            if (e - 9 > s)
                t += "-" + str((e - 9) % 100);
            t += "s";
            if (s < 1000)
                t += "  AD";
        } else {
            // BC decades are named by their year nearest to the change of era, and the later
            // decade comes first: -89 to -60 gives "60", then (89 - 9) % 100 = 80, so "60-80s BC".
            t = str(-e);
            if (e - 9 > s)
                t += "-" + str((-s - 9) % 100);
            t += "s BC";
        }
        return t;
    }
    if (gt(r.S_Year, 0)) {
        t = str(*r.S_Year) + "s to ";
        // 1990 to 2009 gives "1990s to 2000s". The first decade AD has no year 0 to be named
        // after, so it is written as 1s.
        if (gt(r.E_Year, 9))
            t += str(*r.E_Year - 9) + "s";
        else
            t += "1s";
        if (lt(r.S_Year, 1000))
            t += " AD";
        return t;
    }
    // The start is the far edge of its decade, so 9 is taken off: -109 gives "100s". A BC end is
    // already the near edge and is printed as it stands.
    t = str(-num(r.S_Year, "S_Year") - 9) + "s ";
    if (lt(r.E_Year, 0))
        t += " to " + str(-*r.E_Year) + "s BC";
    else if (gt(r.E_Year, 10))
        t += " BC to " + str(*r.E_Year - 9) + "s AD";
    else
        t += " BC to 1s AD";
    return t;
}

std::string centuryForm(const DateRangeRecord& r)
{
    std::string t;
    if (gt(r.S_Year, 0)) {
        const std::int64_t s = *r.S_Year;
        // 1800 / 100 + 1 is 19. Year 1 is set apart because the formula would give 1.01.
        t = s == 1 ? "1" : text::doubleText(static_cast<double>(s) / 100 + 1);
        // Taking 99 off the end gives the first year of its century: 1999 becomes 1900, so 1800 to
        // 1999 reads "19 to 20 Cent.". For 1899 the result equals the start and no end is written.
        if (r.E_Year && *r.E_Year - 99 > s)
            t += " to " + text::doubleText(static_cast<double>(*r.E_Year - 99) / 100 + 1);
        t += " Cent.";
        return t;
    }
    const std::int64_t s = num(r.S_Year, "S_Year");
    // Start -299 gives 300 / 100 = 3. With end -101 the last range test holds, as -200 is greater
    // than -299, and (99 + 101) / 100 = 2 makes "3 to 2 Cent. BC".
    t = quotient(1 - s, 100);
    if (gt(r.E_Year, 100))
        t += " Cent. BC to " + text::doubleText(static_cast<double>(*r.E_Year - 99) / 100 + 1) + " Cent. AD";
    else if (between(r.E_Year, 1, 100))
        t += " Cent. Bc to 1 Cent. AD";
    else if (r.E_Year && *r.E_Year <= 0 && *r.E_Year - 99 > s)
        t += " to " + quotient(99 - *r.E_Year, 100) + " Cent. BC";
    else
        t += " Cent. BC";
    return t;
}

}  // namespace

std::string GetMonthAbbrev(int month)
{
    static constexpr std::array<const char*, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Guards the array index, since callers can pass 0 or numbers above 12.
    if (month < 1 || month > 12)
        return {};
    return names[static_cast<std::size_t>(month - 1)];
}

std::string GetDateRangeText(const dao::Recordset& recordset)
{
    // Without rows there is no current row to read the fields from.
    if (recordset.recordCount() == 0)
        return {};
    const auto read = [&](std::string_view name) -> Field {
        const dao::Value v = recordset.field(name);
        if (v.isNull())
            return std::nullopt;
        return v.toInt();
    };
    DateRangeRecord record;
    record.S_Year = read("S_Year");
    record.S_Month = read("S_Month");
    record.S_Day = read("S_Day");
    record.E_Year = read("E_Year");
    record.E_Month = read("E_Month");
    record.E_Day = read("E_Day");
    record.Resolution = read("Resolution");
    return GetDateRangeText(record);
}

std::string GetDateRangeText(const DateRangeRecord& record)
{
    // The finest start field that is set chooses the form: day, then month, then year. A missing
    // day or month counts like 0 here, and a missing resolution falls through to the century form.
    if (eq(record.Resolution, 1)) {
        if (ne(record.S_Day, 0))
            return dayForm(record);
        if (ne(record.S_Month, 0))
            return monthForm(record);
        return yearForm(record);
    }
    if (eq(record.Resolution, 2))
        return decadeForm(record);
    return centuryForm(record);
}

}  // namespace orv::core
