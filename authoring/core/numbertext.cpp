/*
 * Filters typing in number boxes, refuses misplaced commas and formats stored numbers for display.
 * CommaNumberChange works on code points because the caret counts characters, not UTF-8 bytes, and
 * converts back just for an edited text. AddThousandCommas takes off the sign, writes out an
 * exponent, groups the whole digits and then pads the fraction. CheckThousandsMarks shows its
 * message itself, so a caller needs only the result.
 */
#include "authoring/core/numbertext.h"

#include "platform/text/codepage.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompter.h"


namespace orv::core {

namespace {

std::u32string toCodePoints(std::string_view utf8)
{
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += text::nextCodePoint(utf8, pos);
    return out;
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    for (const char32_t cp : text)
        text::appendUtf8(out, cp);
    return out;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// The text without its k-th character (1-based) and the caret where the
// filter puts it.
NumberBoxEdit removeTyped(const std::u32string& t, std::size_t k, int caret)
{
    // Needs k from 1 to the text's length: "12a3" with k = 3 joins "12" and "3".
    std::u32string rest = t.substr(0, k - 1) + t.substr(k);
    return {toUtf8(rest), caret};
}

// Whole part of a plain number text with a comma before every complete group
// of three digits counted from the right.
std::string groupThousands(std::string_view whole)
{
    std::string out;
    out.reserve(whole.size() + whole.size() / 3);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come: in "1234567" commas go before indexes 1 and 4, where 6
        // and 3 digits remain. The test on i keeps a comma from leading "123".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return out;
}

// "1.5E+20" -> "150000000000000000000"; "1.5E-05" -> "0.000015".
std::string expandExponent(std::string_view s, std::size_t e)
{
    // Expects an unsigned text with its 'E' at index e. The point is moved by copying digits,
    // never by arithmetic, so no precision is lost.
    std::string_view mantissa = s.substr(0, e);
    std::string_view exponent = s.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.remove_prefix(1);
    }
    std::size_t n = 0;
    for (const char c : exponent) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<std::size_t>(c - '0');
        // The test follows each digit, so n never exceeds 4009 and cannot overflow.
        if (n > 400)
            break;  // beyond any double; keeps the text bounded
    }

    const std::size_t point = mantissa.find('.');
    std::string whole(mantissa.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1));

    if (negative) {
        if (n == 0)
            return std::string(mantissa);
        // The point falls inside the whole digits: "12.5E-1" gives "1" + "." + "2" + "5", which is
        // "1.25".
        if (whole.size() > n)
            return whole.substr(0, whole.size() - n) + "." + whole.substr(whole.size() - n) + fraction;
        // For "1.5E-05" n is 5 and one whole digit exists, so four zeros go between "0." and "15".
        return "0." + std::string(n - whole.size(), '0') + whole + fraction;
    }
    std::string out = whole;
    // The point falls inside the fraction: "1.2345E+2" gives "123.45".
    if (fraction.size() > n)
        return out + fraction.substr(0, n) + "." + fraction.substr(n);
    out += fraction;
    // The fraction has at most n digits here, so the subtraction cannot wrap; "1.5E+20" gets 19
    // zeros.
    out.append(n - fraction.size(), '0');
    return out;
}

}  // namespace

std::optional<NumberBoxEdit> CommaNumberChange(std::string_view text, int caret, bool wholeNumbersOnly)
{
    const std::u32string t = toCodePoints(text);
    if (t.empty() || caret < 1 || static_cast<std::size_t>(caret) > t.size())
        return std::nullopt;
    const auto k = static_cast<std::size_t>(caret);
    const char32_t c = t[k - 1];

    if (c == U',') {
        if (k == 1)
            return removeTyped(t, k, 0);
        if (k > 2 && t[k - 2] == U',')
            return removeTyped(t, k, caret - 1);
        // The comma was typed in front of an existing one. The caret keeps its number and so ends
        // up behind the comma that remains.
        if (k < t.size() && t[k] == U',')
            return removeTyped(t, k, caret);
    }

    bool decimals = !wholeNumbersOnly;
    if (decimals) {
        if (text::isNumeric(text)) {
            for (std::size_t i = 0; i < t.size(); ++i) {
                // Typing 4 to make "1.234" leaves three digits after the point, so the 4 is taken
                // out again.
                if (t[i] == U'.' && t.size() - i - 1 > 2)
                    return removeTyped(t, k, caret - 1);
            }
        } else if (c == U'.' && t.size() == 1 && k == 1) {
            return NumberBoxEdit{"0.", 2};
        } else {
            // A text that does not read as a number loses its right to a point: a typed "." falls
            // through to the removal at the end, while digits and commas still pass.
            decimals = false;
        }
    }

    if (isDigit(c) || c == U',')
        return std::nullopt;
    if (c == U'.' && decimals)
        return std::nullopt;
    return removeTyped(t, k, caret - 1);
}

std::string MisplacedCommaMessage(std::string_view typed)
{
    return "\"" + std::string(typed) +
           "\" is no number: the comma separates thousands (1,250) and the decimal point is \".\" (12.50)";
}

bool CheckThousandsMarks(std::string_view typed, int style, std::string_view title)
{
    if (!text::misplacedThousandsMark(typed))
        return true;
    ui::msgBox(MisplacedCommaMessage(typed), style, title);
    return false;
}

std::string AddThousandCommas(std::string_view number)
{
    std::string_view s = number;
    std::string sign;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        // The sign must not be counted as a digit, or "-123" would be grouped as "-,123".
        sign = s[0];
        s.remove_prefix(1);
    }
    // Declared outside the branch because s becomes a view into it and is read until the end.
    std::string expanded;
    const std::size_t e = s.rfind('E');
    if (e != std::string_view::npos) {
        expanded = expandExponent(s, e);
        s = expanded;
    }

    const std::size_t point = s.find('.');
    std::string out = sign + groupThousands(s.substr(0, point));
    if (point != std::string_view::npos) {
        std::string_view fraction = s.substr(point + 1);
        out += '.';
        out += fraction;
        if (fraction.size() == 1)
            out += '0';
    }
    return out;
}

}  // namespace orv::core
