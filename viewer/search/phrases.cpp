// Price, size and date phrases: the passes that bring them into one shape,
// the numeric part of the criteria and the tests of an item's stored values.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>

#include "viewer/search/criteria.h"
#include "viewer/search/tokens.h"

namespace orv::viewer::search {

namespace {

bool isNum(const WordNode& t) { return t.Flags == flags::Number; }
bool isMeasureClass(const WordNode& t) { return t.Flags == flags::Measure; }
bool isP(const WordNode& t) { return isMeasureClass(t) && t.WordNum == words::Price; }
// Relies on the measures having consecutive numbers from Width to Price; price is included, so the
// numeric pass treats it like a dimension.
bool isDim(const WordNode& t) { return isMeasureClass(t) && t.WordNum >= words::Width && t.WordNum <= words::Price; }
bool isMeasureWord(const WordNode& t) { return isMeasureClass(t) && t.WordNum >= 20 && t.WordNum <= 30; }
bool isOp(const WordNode& t) { return isMeasureClass(t) && t.WordNum >= words::Equal && t.WordNum <= words::LessEqual; }
bool isBT(const WordNode& t) { return isMeasureClass(t) && t.WordNum == words::Between; }
bool isTO(const WordNode& t) { return isMeasureClass(t) && t.WordNum == words::To; }
// Tests a bit of Flags, where the other helpers compare the whole value, so an AND that carries
// further bits is still found.
bool isAnd(const WordNode& t) { return t.WordNum == words::And && (t.Flags & flags::Connective); }
bool isMonth(const WordNode& t) { return t.Flags == flags::Date && t.WordNum >= words::January && t.WordNum <= words::December; }
bool isDateWord(const WordNode& t) { return t.Flags == flags::Date; }
bool isEraWord(const WordNode& t)
{
    return isDateWord(t) && (t.WordNum == words::Century || t.WordNum == words::AD || t.WordNum == words::BC);
}

// Makes a token that a pass inserts. The passes give it Mark 1, the mark that accepted phrases
// carry.
WordNode token(const char* text, std::int32_t flags, std::int32_t num, std::int32_t mark)
{
    WordNode n;
    n.Text = text;
    n.Flags = flags;
    n.WordNum = num;
    n.Mark = mark;
    return n;
}

// The iterator n steps on, or end() when the list ends first.
TokenIt at(WordList& l, TokenIt it, int n)
{
    // Stopping at the end lets callers look several tokens ahead without checking the length;
    // `has` is then simply false.
    for (int i = 0; i < n && it != l.end(); ++i)
        ++it;
    return it;
}
bool has(WordList& l, TokenIt it, int n, bool (*test)(const WordNode&))
{
    const TokenIt t = at(l, it, n);
    return t != l.end() && test(*t);
}

// Moves one token to stand before `before`.
void moveBefore(WordList& l, TokenIt token, TokenIt before)
{
    // Splicing relinks the node without copying it, so iterators to it and to its neighbours stay
    // valid. The passes rely on this when they go on from a moved token.
    l.splice(before, l, token);
}

}  // namespace

// Puts the price word in front of its operator and number and drops repeated price words. Returns
// 0, or 4 when a price word or an operator lacks its number. Rewritten phrases are visited again,
// so one rule can prepare the next.
int CheckPricePhrases(WordList& l)
{
    for (auto it = l.begin(); it != l.end();) {
        if (isOp(*it) && has(l, it, 1, isP) && has(l, it, 2, isNum)) {
            // OP P N: P OP N.
            auto p = std::next(it);
            // "< price 500" becomes "price < 500", and the walk resumes at the price word to check
            // the phrase in its new form.
            moveBefore(l, p, it);
            it = p;
            continue;
        }
        if (isBT(*it) && has(l, it, 1, isP)) {
            // BT P N ...: P BT N ...
            auto p = std::next(it);
            moveBefore(l, p, it);
            it = p;
            continue;
        }
        // A number right behind a measure word belongs to that measure, as in "width 30 price", so
        // the price word is left for the phrase that follows.
        if (isNum(*it) && has(l, it, 1, isP) && !(it != l.begin() && isMeasureWord(*std::prev(it)))) {
            // N P: the P in front of the number, or of its operator.
            auto p = std::next(it);
            TokenIt front = it;
            if (it != l.begin() && isOp(*std::prev(it)))
                front = std::prev(it);
            // In "price < 500 price" the phrase already has its price word, so the second one is
            // erased.
            if (front != it && front != l.begin() && isP(*std::prev(front))) {
                l.erase(p);
            } else if (front != it && front != l.begin() && isMeasureClass(*std::prev(front))) {
                // "width > 30 price ...": the number closes the measure's
                // comparison and the price phrase starts after it.
                it = p;
                continue;
            } else if (front != it || it == l.begin() || !isBT(*std::prev(it))) {
                // "500 price" becomes "price 500", and "< 500 price" becomes "price < 500".
                moveBefore(l, p, front);
            } else {
                l.erase(p);
            }
            it = front;
            continue;
        }
        if (isP(*it)) {
            auto next = std::next(it);
            if (next == l.end())
                return 4;
            if (isOp(*next)) {
                // "price < price 500" loses its second price word before the number is required.
                if (has(l, next, 1, isP))
                    l.erase(std::next(next));
                if (!has(l, next, 1, isNum))
                    return 4;
                it = at(l, next, 2);
                continue;
            }
            if (isBT(*next) || isNum(*next)) {
                // P [BT] N [TO or AND] [P] N [P]: the extra P words go.
                auto j = std::next(next);
                while (j != l.end() && (isNum(*j) || isP(*j) || isTO(*j) || isAnd(*j))) {
                    if (isP(*j)) {
                        j = l.erase(j);
                        continue;
                    }
                    // An AND that is not followed by a number or a price word joins the next
                    // condition of the query, so the price phrase ends before it.
                    if (isAnd(*j) && !has(l, j, 1, isNum) && !has(l, j, 1, isP))
                        break;
                    ++j;
                }
                it = j;
                continue;
            }
            return 4;
        }
        // An operator followed by a price word passes here, because the rule for the price word
        // then decides whether a number follows.
        if (isOp(*it) && !has(l, it, 1, isNum) && !has(l, it, 1, isP))
            return 4;
        ++it;
    }
    return 0;
}

// Turns "N to N" into "between N N" and takes the AND out of "between N and N", so that later
// passes meet one form of range. Returns 0, or 6 when a range lacks an end.
int CheckRangePhrases(WordList& l)
{
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (isBT(*it) && std::next(it) == l.end())
            return 6;
        if (!isTO(*it))
            continue;
        if (it == l.begin())
            return 6;
        auto prev = std::prev(it);
        if (has(l, it, 1, isP) && has(l, it, 2, isNum))
            l.erase(std::next(it));
        auto next = std::next(it);
        const auto dateOrNum = [](const WordNode& t) { return isNum(t) || isDateWord(t); };
        if (next == l.end() || !dateOrNum(*prev) || !dateOrNum(*next))
            return 6;
        // The start of the first value: back over its numbers and date words.
        auto start = prev;
        // A value may be several tokens: in "3 may 1850 to 1870" the start goes back to the 3, and
        // BETWEEN has to stand in front of it.
        while (start != l.begin() && dateOrNum(*std::prev(start)))
            --start;
        // In "between 1850 to 1870" the BETWEEN is already there, so TO is just erased. Stepping
        // back one token lets the loop's increment land on the token after it.
        if (start != l.begin() && isBT(*std::prev(start))) {
            it = std::prev(l.erase(it));
            continue;
        }
        // The TO token itself becomes the BETWEEN and moves to the front: "1850 to 1870" becomes
        // "between 1850 1870". The walk goes on from the end of the first value.
        it->WordNum = words::Between;
        it->Text = "between";
        auto bt = it;
        it = prev;
        moveBefore(l, bt, start);
    }
    // BT N AND N: the AND goes.
    for (auto it = l.begin(); it != l.end(); ++it)
        if (isBT(*it))
            for (auto j = std::next(it); j != l.end() && (isNum(*j) || isDateWord(*j) || isAnd(*j));) {
                if (isAnd(*j)) {
                    // The AND must lead to the second value, which starts with a number or a
                    // month. Only the first AND is removed.
                    if (!has(l, j, 1, isNum) && !has(l, j, 1, isMonth))
                        return 6;
                    j = l.erase(j);
                    break;
                }
                ++j;
            }
    return 0;
}

// Tells whether a lone number's text has the shape of a date, by counting digits and separators;
// the values are checked later by DateReader. Returns 0 if it has, 4 for a number without
// separators such as "500", and 11 for a malformed one such as "1850/1870".
int CheckNumberText(std::string_view text)
{
    int digits = 0, separators = 0;
    bool firstDash = false, laterDash = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == ',' || c == '/' || c == '\\' || c == '-') {
            ++separators;
            if (separators == 1)
                firstDash = c == '-';
            else if (c == '-')
                laterDash = true;
        } else if (c == 's' && (i + 1 == text.size() || text[i + 1] == '-')) {
            // The s of a decade counts as four digits, so "50s" passes the length test just as
            // "1850s" does.
            if (separators == 0 || (separators == 1 && firstDash))
                digits = std::max(digits, 4);
        } else {
            break;
        }
    }
    // Holds only when no character stopped the loop; text with a foreign character is refused
    // whatever its digits.
    if (i == text.size()) {
        if (digits == 4 && separators == 0)
            return 0;
        // Two separators are day, month and year: "12/5/1850" and "12-5-1850" pass, while
        // "12-5/1850" does not.
        if (separators == 2 && !(firstDash && !laterDash))
            return 0;
        // A first dash with no later one joins two years, as in "1850-1870", or two days of one
        // date, as in "12-14/5/1850".
        if ((separators == 1 || separators == 3) && firstDash && !laterDash)
            return 0;
    }
    return separators == 0 ? 4 : 11;
}

// Checks each measure and date phrase, completes it to the form BuildNumericCriteria reads, marks
// it and lines it up behind the item word. Returns 0, or 3, 4 or 11 for a phrase that cannot be
// completed. It expects ranges already in the BETWEEN form of CheckRangePhrases.
int CheckNumericPhrases(WordList& l)
{
    auto item = std::find_if(l.begin(), l.end(), [](const WordNode& t) { return t.Flags == flags::Item; });
    TokenIt place = item;  // accepted phrases follow the item word, each behind the last
    auto accept = [&](TokenIt first, TokenIt end) {
        auto last = std::prev(end);
        // Marks the run up to and including its last token. `end` was found before the move, so
        // returning it resumes the walk where the phrase stood.
        for (auto t = first;; ++t) {
            t->Mark = 1;
            if (t == last)
                break;
        }
        if (place != l.end() && place != last)
            MoveTokenRun(l, place, first, last);
        place = last;
        return end;
    };
    for (auto it = l.begin(); it != l.end();) {
        // This also guards the steps below: a measure token that gets past it has a successor,
        // which the dimension case reads without a further check.
        if (isMeasureClass(*it) && std::next(it) == l.end())
            return 3;
        if (isOp(*it) && has(l, it, 1, isNum)) {
            if (!has(l, it, 2, isMeasureWord))
                return 4;
            // "> 30 width" becomes "width > 30", and stepping back one token has the measure word
            // looked at next.
            moveBefore(l, at(l, it, 2), it);
            it = std::prev(it);
            continue;
        }
        if (isNum(*it) && has(l, it, 1, isDim)) {
            auto dim = std::next(it);
            // "30 width" becomes "width = 30" and is then accepted as a measure phrase with an
            // operator.
            moveBefore(l, dim, it);
            l.insert(it, token("=", flags::Measure, words::Equal, 1));
            it = dim;
            continue;
        }
        if (isDim(*it)) {
            auto next = std::next(it);
            if (isNum(*next)) {
                // A bare "width 30" means equality. With the operator added the phrase is three
                // tokens long, which is where the accepted run ends.
                l.insert(next, token("=", flags::Measure, words::Equal, 1));
                it = accept(it, at(l, it, 3));
                continue;
            }
            if (isOp(*next)) {
                if (!has(l, next, 1, isNum))
                    return 4;
                it = accept(it, at(l, it, 3));
                continue;
            }
            if (isBT(*next)) {
                // A BETWEEN phrase of a measure needs both numbers next to each other, four tokens
                // in all.
                if (!has(l, next, 1, isNum) || !has(l, next, 2, isNum))
                    return 3;
                it = accept(it, at(l, it, 4));
                continue;
            }
            return 4;
        }
        if (isBT(*it)) {
            // "between 30 40 width" is a measure range written backwards; the measure word goes to
            // the front and the phrase is looked at again.
            if (has(l, it, 1, isNum) && has(l, it, 2, isNum) && has(l, it, 3, isDim)) {
                moveBefore(l, at(l, it, 3), it);
                it = std::prev(it);
                continue;
            }
            // A date range: numbers and date words.
            auto j = std::next(it);
            int error = 0;
            for (; j != l.end() && (isNum(*j) || isDateWord(*j)); ++j) {
                if (!isNum(*j))
                    continue;
                auto next = std::next(j);
                // A number before a month is a day, and one before an era word needs no four
                // digits, so "3 may" and "50 bc" skip the text check.
                if (next != l.end() && (isMonth(*next) || isEraWord(*next)))
                    continue;
                if (int e = CheckNumberText(j->Text); e && !error)
                    error = e;
            }
            // The loop did not move, so BETWEEN is followed by neither a number nor a date word.
            if (j == std::next(it))
                return 3;
            if (error)
                return error;
            it = accept(it, j);
            continue;
        }
        if (isMonth(*it)) {
            if (!has(l, it, 1, isNum))
                return 11;
            auto end = at(l, it, 2);
            if (end != l.end() && isEraWord(*end))
                ++end;
            it = accept(it, end);
            continue;
        }
        if (isNum(*it)) {
            auto next = std::next(it);
            if (next != l.end() && isEraWord(*next)) {
                auto end = std::next(next);
                // A century may carry an era word of its own, as in "5 century bc"; after AD or BC
                // the phrase ends.
                if (next->WordNum == words::Century && end != l.end() && isEraWord(*end))
                    ++end;
                it = accept(it, end);
                continue;
            }
            if (next != l.end() && isMonth(*next)) {
                auto year = std::next(next);
                // A day and a month need a year behind them: "3 may" alone gives 11.
                if (year == l.end() || !isNum(*year))
                    return 11;
                if (int e = CheckNumberText(year->Text))
                    return e;
                auto end = std::next(year);
                if (end != l.end() && isEraWord(*end))
                    ++end;
                it = accept(it, end);
                continue;
            }
            if (int e = CheckNumberText(it->Text))
                return e;
            it = accept(it, next);
            continue;
        }
        ++it;
    }
    return 0;
}

void PairDimensionComparisons(WordList& l)
{
    // X OP1 N1 X OP2 N2 becomes X OP1 N1 OP2 N2: one phrase whose two
    // comparisons both hold.
    for (auto it = l.begin(); it != l.end(); ++it) {
        // The price word, numbered 30, is left out here.
        if (!(isMeasureWord(*it) && it->WordNum <= 29))
            continue;
        auto op1 = at(l, it, 1), n1 = at(l, it, 2), x2 = at(l, it, 3), op2 = at(l, it, 4), n2 = at(l, it, 5);
        // at() stops at the end of the list, so `n2` not being the end shows that the four tokens
        // before it exist as well.
        if (n2 == l.end() || !isOp(*op1) || !isNum(*n1) || !isMeasureWord(*x2) || x2->WordNum != it->WordNum ||
            !isOp(*op2) || !isNum(*n2) || op1->WordNum < 11 || op2->WordNum < 11)
            continue;
        // "width > 30 width < 50" becomes "width > 30 < 50". Left apart, the second phrase would
        // replace the first in BuildNumericCriteria, which resets the bounds at each measure word.
        l.erase(x2);
    }
}

int RewritePriceBelow(WordList& l)
{
    // P < N and P <= N: P >= 0 < N, so that a price below a value is never
    // a negative one.
    for (auto it = l.begin(); it != l.end(); ++it) {
        auto op = std::next(it);
        if (isP(*it) && op != l.end() && isOp(*op) && (op->WordNum == words::Less || op->WordNum == words::LessEqual)) {
            // Both tokens are inserted before `op` and so land in this order: "price < 500"
            // becomes "price >= 0 < 500". The operator behind the price word is then no longer a
            // less-than, so running the pass again changes nothing.
            l.insert(op, token(">=", flags::Measure, words::GreaterEqual, 1));
            l.insert(op, token("0", flags::Number, 0, 1));
        }
    }
    return 0;
}

// ---- Criteria --------------------------------------------------------------

namespace {

// Splits text at each character that is not a digit: "1850-70s" gives 1850 and 70 and sets
// `decade`. `decade` is set but not cleared here, so the caller starts it at false. At most four
// runs are returned.
std::vector<std::int32_t> digitRuns(const std::string& text, bool& decade)
{
    std::vector<std::int32_t> runs;
    std::int64_t v = 0;
    bool in = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // The cap keeps a long run of digits inside int32, and the 64-bit product cannot
            // overflow on the way to it.
            v = std::min<std::int64_t>(v * 10 + (c - '0'), 1'000'000'000);
            in = true;
            continue;
        }
        if (c == 's')
            decade = true;
        if (in)
            runs.push_back(std::int32_t(v));
        v = 0;
        in = false;
    }
    if (in)
        runs.push_back(std::int32_t(v));
    if (runs.size() > 4)
        runs.resize(4);
    return runs;
}

int monthLength(int month, int year)
{
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    // A year of 0 or below gives 28 days.
    case 2: return (year > 0 && year % 4 == 0) ? 29 : 28;
    default: return 31;
    }
}

// Reads the date tokens in query order and builds one range. A number first counts as a year and
// is turned into a day when a month follows it. finish must be called once, after the last token,
// and `d` is usable only if it returns 0.
struct DateReader {
    DateRange d;
    // The fields of `d` are narrowed to eight bits at the end; held there from the start, a day of
    // 257 would become 1 before the range check could refuse it.
    int sDay = 0, eDay = 0, sMonth = 0, eMonth = 0;  // wide while reading (255 = invalid)
    bool end = false;                                // filling the end year
    // `endGiven` lets finish tell an end year that was named but is missing from one that was not
    // asked for.
    bool startYearSet = false, endGiven = false;
    bool monthGiven = false, ad = false, bc = false;
    bool startMonthNamed = false, endMonthNamed = false;
    bool afterMonth = false;
    std::int32_t& year() { return end ? d.E_Year : d.S_Year; }

    void number(const std::string& text)
    {
        bool decade = false;
        auto runs = digitRuns(text, decade);
        if (decade)
            d.Resolution = 2;
        if (runs.empty())
            return;
        // The number after a month is its year, so only the first run of digits is used.
        if (afterMonth) {
            afterMonth = false;
            if (!end) {
                d.S_Year = runs[0];
                startYearSet = true;
            } else {
                d.E_Year = runs[0];
            }
            return;
        }
        if (runs.size() == 4) {
            // "12-14/5/1850" is a start day, an end day, their common month and the year.
            sDay = runs[0], eDay = runs[1], sMonth = runs[2], d.S_Year = runs[3];
            startYearSet = true;
        } else if (runs.size() == 3) {
            // The first full date fills the start and the second the end.
            if (!startYearSet) {
                sDay = runs[0], sMonth = runs[1], d.S_Year = runs[2];
                startYearSet = true;
            } else {
                eDay = runs[0], eMonth = runs[1], d.E_Year = runs[2];
                end = endGiven = true;
            }
        } else if (runs.size() == 2) {
            if (startYearSet) {
                // A pair of years after a start year makes no sense; 255 is no month, so finish
                // refuses the date with 11.
                sMonth = 255;
                return;
            }
            const std::int32_t a = runs[0], b = runs[1];
            d.S_Year = a;
            startYearSet = endGiven = true;
            // A shortened second year borrows digits from the first: "1850-5" gives 1855 and
            // "1850-70" gives 1870, while "1850-1870" is taken as written.
            if (b >= 100)
                d.E_Year = b;
            else if (b < 10 && a >= 11)
                d.E_Year = a / 10 * 10 + b;
            else if (a >= 101)
                d.E_Year = a / 100 * 100 + b;
            else
                d.E_Year = b;
            end = true;
        } else if (!startYearSet) {
            d.S_Year = runs[0];
            startYearSet = true;
        } else {
            end = endGiven = true;
            d.E_Year = runs[0];
            // After a decade a short end takes the century of the start: "1850s" followed by "70s"
            // gives 1870.
            if (d.Resolution == 2 && d.E_Year < 100)
                d.E_Year += d.S_Year / 100 * 100;
        }
    }
    void month(std::int32_t m)
    {
        if (!monthGiven) {
            monthGiven = startMonthNamed = true;
            if (startYearSet && !end) {
                // In "3 may 1850" the 3 was stored as the start year. The month shows it to be a
                // day, and the year is freed for the 1850 that follows.
                sDay = d.S_Year;
                d.S_Year = 0;
                startYearSet = false;
            }
            sMonth = m;
        } else {
            if (end) {
                // The same for the end date: in "between 3 may 1850 5 june 1860" the 5 had been
                // stored as the end year.
                eDay = d.E_Year;
                d.E_Year = 0;
            }
            end = endGiven = endMonthNamed = true;
            eMonth = m;
        }
        afterMonth = true;
    }
    void century()
    {
        d.Resolution = 3;
        std::int32_t& y = year();
        // Stores the first year of the century: 18 gives 1700. A 1 stays 1, because 0 would count
        // as a missing year in finish.
        if (y >= 2)
            y = (y - 1) * 100;
        else if (y < -1)
            y = (y + 1) * 100;
    }
    void era(bool isBc)
    {
        if (!isBc) {
            ad = true;
            return;
        }
        bc = true;
        auto negate = [&](std::int32_t& y) {
            if (d.Resolution == 3) {
                if (y == 1 || y == -1)
                    y = 0;
                // "5 century bc" was stored as 400; adding 100 and negating gives -500, which
                // finish spreads to -499 up to -400.
                y += 100;
            }
            y = -y;
        };
        if (end && !ad) {
            negate(d.S_Year);
            negate(d.E_Year);
        } else {
            negate(year());
        }
    }

    // Checks first, then fills the missing end parts, puts the ends in order and only then widens
    // decades and centuries. Returns 0, 11 for a date that is incomplete or malformed, or 12 for a
    // day its month does not have.
    int finish()
    {
        // A decade starts at a multiple of ten, or at 1 for the first one, so "1855s" is refused.
        if (d.Resolution == 2 && ((d.S_Year % 10 && std::abs(d.S_Year) != 1) || (d.E_Year % 10 && std::abs(d.E_Year) != 1)))
            return 11;
        // A year below 1000 is accepted only with AD or BC; a plain 850 gives 11.
        if (!ad && !bc && ((d.S_Year >= 1 && d.S_Year < 1000) || (d.E_Year >= 1 && d.E_Year < 1000)))
            return 11;
        if (d.Resolution >= 2 && (sMonth || eMonth || sDay || eDay))
            return 11;
        // Year 0 stands for a missing year, as after "may" without a number.
        if (d.S_Year == 0 || (endGiven && d.E_Year == 0))
            return 11;
        if (sMonth > 12 || eMonth > 12 || sDay > 31 || eDay > 31 || sDay < 0 || eDay < 0)
            return 11;
        if (sDay && !sMonth)
            return 11;
        // A range with a start day and its own end month needs an end day too.
        if (eMonth && sDay && !eDay)
            return 11;
        if (sDay && sDay > monthLength(sMonth, d.S_Year))
            return 12;
        // The end day is measured against the start's month and year where the end has none of its
        // own, as in "12-14/5/1850".
        if (eDay && eDay > monthLength(eMonth ? eMonth : sMonth, d.E_Year ? d.E_Year : d.S_Year))
            return 12;
        d.S_Month = std::uint8_t(sMonth), d.E_Month = std::uint8_t(eMonth);
        d.S_Day = std::uint8_t(sDay), d.E_Day = std::uint8_t(eDay);
        // A single date becomes a range with equal ends, which is how MatchDate recognises it.
        if (d.E_Year == 0)
            d.E_Year = d.S_Year;
        if (d.E_Month == 0)
            d.E_Month = d.S_Month;
        if (d.E_Day == 0)
            d.E_Day = d.S_Day;
        // The earlier date must come first before the widening below, which pushes the start and
        // the end outwards differently.
        if (std::tuple(d.E_Year, d.E_Month, d.E_Day) < std::tuple(d.S_Year, d.S_Month, d.S_Day)) {
            std::swap(d.S_Year, d.E_Year);
            std::swap(d.S_Month, d.E_Month);
            std::swap(d.S_Day, d.E_Day);
        }
        if (d.Resolution == 2) {
            // A decade of 1850 ends in 1859; the one starting at year 1 ends in 9 and not in 10.
            d.E_Year = d.E_Year == 1 ? 9 : d.E_Year + 9;
            if (d.S_Year < 0)
                d.S_Year = d.S_Year == -1 ? -9 : d.S_Year - 9;
        } else if (d.Resolution == 3) {
            // A century stored as 1700 ends in 1799, and the first one, stored as 1, ends in 99.
            // For -100 the end is -1, since there is no year 0.
            if (d.E_Year == 1)
                d.E_Year = 99;
            else if (d.E_Year == -100)
                d.E_Year = -1;
            else if (d.E_Year < 0)
                d.E_Year += 100;
            else
                d.E_Year += 99;
            if (d.S_Year < 0)
                d.S_Year += 1;
        }
        return 0;
    }
};

}  // namespace

// Consumes the run of measure, number and date tokens at `it` and leaves `it` at the first token
// of another kind. All the date tokens of the run go into one DateReader, so a run gives at most
// one date. Returns 0, 7 for a measure phrase out of shape, or the error of the date.
int BuildNumericCriteria(WordList& l, TokenIt& it, SearchCriteria& c)
{
    auto numeric = [](const WordNode& t) { return isMeasureClass(t) || isDateWord(t) || isNum(t); };
    DateReader date;
    bool anyDate = false;
    for (; it != l.end() && numeric(*it); ++it) {
        if (isMeasureClass(*it) && it->WordNum >= words::Width && it->WordNum <= words::Price) {
            // The measure word, then its comparisons: OP N or BT N N, one
            // or (paired, see PairDimensionComparisons) more.
            PriceSizeCriteria& p = c.priceSize;
            const bool isPrice = it->WordNum == words::Price;
            // For a price this points at the height bounds, but the price paths do not touch it.
            MeasureBounds<std::int32_t>* size = it->WordNum == words::Width   ? &p.width
                                                : it->WordNum == words::Depth ? &p.depth
                                                                              : &p.height;
            // A later phrase of the same measure takes the place of an
            // earlier one.
            if (isPrice)
                p.price = {};
            else
                *size = {};
            auto op = std::next(it);
            if (op == l.end() || (!isOp(*op) && !isBT(*op)))
                return 7;
            c.hasPriceSize = true;
            // Reads comparisons until another kind of token comes, so "width > 30 < 50" puts both
            // limits into the same bounds.
            while (op != l.end() && (isOp(*op) || isBT(*op))) {
                auto v1 = std::next(op);
                if (v1 == l.end())
                    return 7;
                // An operator has one value, so `v2` is then `v1`; in both cases `v2` is the last
                // token of the comparison.
                auto v2 = isBT(*op) ? std::next(v1) : v1;
                if (v2 == l.end())
                    return 7;
                if (isPrice) {
                    const float a = std::strtof(v1->Text.c_str(), nullptr), b = std::strtof(v2->Text.c_str(), nullptr);
                    if (isBT(*op))
                        p.price.between(a, b);
                    else
                        p.price.compare(op->WordNum, a);
                } else {
                    const std::int32_t a = std::atoi(v1->Text.c_str()), b = std::atoi(v2->Text.c_str());
                    if (isBT(*op))
                        size->between(a, b);
                    else
                        size->compare(op->WordNum, a);
                }
                // Left on the last token used, because the outer loop steps on by one.
                it = v2;
                op = std::next(v2);
            }
            continue;
        }
        // A BETWEEN that does not follow a measure opens a date range. It can be skipped, as
        // DateReader takes a second number as the end by itself.
        if (isBT(*it))
            continue;
        if (isMeasureClass(*it))
            return 7;
        anyDate = true;
        if (isNum(*it))
            date.number(it->Text);
        else if (isMonth(*it))
            date.month(it->WordNum - 50);
        else if (it->WordNum == words::Century)
            date.century();
        else if (it->WordNum == words::AD || it->WordNum == words::BC)
            date.era(it->WordNum == words::BC);
    }
    if (anyDate) {
        // The criteria get the date only after finish has accepted and completed it.
        if (int e = date.finish())
            return e;
        c.hasDate = true;
        c.date = date.d;
    }
    return 0;
}

// Without a price criterion the answer is 0, unlike MatchSize, where a measure not given counts as
// met.
int MatchPrice(const PriceSizeCriteria& c, float price)
{
    return c.price.given && c.price.holds(price);
}

// Returns how many of the three measures are met, from 0 to 3; the caller compares with 3.
int MatchSize(const PriceSizeCriteria& c, std::int32_t first, std::int32_t second, std::int32_t third)
{
    auto met = [](const MeasureBounds<std::int32_t>& m, std::int32_t v) { return !m.given || m.holds(v); };
    return int(met(c.width, first)) + int(met(c.depth, second)) + int(met(c.height, third));
}

// Whether c to d lies inside a to b. A `d` of 0 means there is no end, and `c` alone is tested.
int RangeWithin(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    return a <= c && (d == 0 ? c <= b : d <= b);
}

int RangesOverlap(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    // A range that starts before `a` must reach it, which a single value with `d` 0 cannot do. One
    // that starts at `a` or later only has to start by `b`.
    if (c < a)
        return d != 0 && a <= d;
    return c <= b;
}

// Compares the asked range `q` with the stored range `r` at the finest level the query gives:
// years, then months, then days. `q` must come from DateReader::finish, with its ends filled in
// and in order, while in `r` a 0 means a part that is not recorded.
int MatchDate(const DateRange& q, const DateRange& r)
{
    if (q.S_Year == q.E_Year) {
        // For a single year the record must have Resolution 1 and lie in that year alone; a stored
        // decade or century that contains it does not match.
        if (r.Resolution != 1 || r.S_Year != q.S_Year || (r.E_Year != r.S_Year && r.E_Year != 0))
            return 0;
        if (q.S_Month == 0)
            return 1;
        if (q.S_Month == q.E_Month) {
            // For a single month the record must name that month and not run on into another.
            if (r.S_Month != q.S_Month || (r.E_Month != r.S_Month && r.E_Month != 0))
                return 0;
            if (q.S_Day == 0)
                return 1;
            if (q.S_Day == q.E_Day)
                return r.S_Day == q.S_Day && (r.E_Day == r.S_Day || r.E_Day == 0);
            // The record may reach beyond the query by its width plus one day on each side. Days
            // 10 to 14 give w = 4 and limits of 5 and 19, so a record of 12 to 18 passes and one
            // of 12 to 25 fails.
            const int w = q.E_Day - q.S_Day;
            return RangesOverlap(q.S_Day, q.E_Day, r.S_Day, r.E_Day) &&
                   RangeWithin(q.S_Day - w - 1, q.E_Day + w + 1, r.S_Day, r.E_Day);
        }
        if (q.S_Day == 0) {
            // The same rule in months: March to May gives limits of 0 and 8, so May to August
            // passes and May to September fails.
            const int w = q.E_Month - q.S_Month;
            return RangesOverlap(q.S_Month, q.E_Month, r.S_Month, r.E_Month) &&
                   RangeWithin(q.S_Month - w - 1, q.E_Month + w + 1, r.S_Month, r.E_Month);
        }
        if (!RangeWithin(q.S_Month, q.E_Month, r.S_Month, r.E_Month))
            return 0;
        if (r.E_Month && r.E_Day) {
            // Days matter only in the edge months: for 10 March to 5 May a record that ends on 8
            // March is too early.
            if (r.E_Month == q.S_Month && r.E_Day < q.S_Day)
                return 0;
            if (r.S_Month == q.E_Month && r.S_Day > q.E_Day)
                return 0;
            return 1;
        }
        if (r.S_Day) {
            // A record without an end day counts as ending on its start day.
            const int endDay = r.E_Day ? r.E_Day : r.S_Day;
            if (r.S_Month == q.S_Month && endDay < q.S_Day)
                return 0;
            if (r.S_Month == q.E_Month && r.S_Day > q.E_Day)
                return 0;
        }
        return 1;
    }
    const int w = q.E_Year - q.S_Year;
    if (!RangesOverlap(q.S_Year, q.E_Year, r.S_Year, r.E_Year))
        return 0;
    // With years only, 1850 to 1859 gives w = 9 and limits of 1840 and 1869. A record of 1855 to
    // 1869 passes, while one of 1700 to 1900 overlaps but is too wide.
    if (q.S_Month == 0)
        return RangeWithin(q.S_Year - w - 1, q.E_Year + w + 1, r.S_Year, r.E_Year);
    if (!RangeWithin(q.S_Year, q.E_Year, r.S_Year, r.E_Year))
        return 0;
    // Works on a copy, so that missing end parts can be filled from the start without touching the
    // stored record.
    DateRange rr = r;
    if (rr.E_Month == 0)
        rr.E_Month = rr.S_Month;
    if (rr.E_Year == 0)
        rr.E_Year = rr.S_Year;
    if (q.S_Day && rr.S_Day) {
        if (rr.E_Day == 0)
            rr.E_Day = rr.S_Day;
        if (rr.S_Year == q.S_Year && rr.S_Month == q.S_Month && rr.E_Day < q.S_Day)
            return 0;
        if (rr.S_Year == q.E_Year && rr.S_Month == q.E_Month && rr.S_Day > q.E_Day)
            return 0;
        return 1;
    }
    if (rr.S_Month && !rr.S_Day) {
        // A record without days is compared by month in the query's first and last year.
        if (rr.E_Year == q.S_Year && rr.E_Month < q.S_Month)
            return 0;
        if (rr.S_Year == q.E_Year && rr.E_Month > q.E_Month)
            return 0;
        return 1;
    }
    if (rr.S_Month == 0) {
        // A record without a month cannot be placed within its year. Across more than two years'
        // difference that is accepted.
        if (w > 2)
            return 1;
        // In a shorter range the record's year must be covered well enough: from March 1850 to
        // June 1851, 1850 passes since March is before August, and 1851 passes since June is after
        // April. A start in September 1850 would refuse 1850.
        if (rr.S_Year == rr.E_Year && rr.S_Year == q.S_Year)
            return q.S_Month < 8;
        if (rr.S_Year == rr.E_Year && rr.S_Year == q.E_Year)
            return q.E_Month > 4;
    }
    return 1;
}

}  // namespace orv::viewer::search
