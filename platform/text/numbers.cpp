#include "platform/text/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orv::text {

namespace {

// The text of a value with at most `digits` significant digits, as stored
// numbers are shown: plain digits for 1E-4 <= |x| < 10^digits, otherwise
// mantissa and a signed exponent of at least two digits.
std::string significantText(double value, int digits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    if (value == 0)
        return "0";

    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    // buf: [-]d.ddddde[+-]xx
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const std::size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, 1) + s.substr(2, e - 2);  // all digits, no point
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < digits) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += mantissa;
        } else {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            if (mantissa.size() <= intDigits) {
                out += mantissa;
                out.append(intDigits - mantissa.size(), '0');
            } else {
                out += mantissa.substr(0, intDigits);
                out += '.';
                out += mantissa.substr(intDigits);
            }
        }
        return out;
    }
    out += mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
        out += '.';
        out += mantissa.substr(1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += exp;
    return out;
}

}  // namespace

std::string doubleText(double value)
{
    return significantText(value, 15);
}

std::string singleText(float value)
{
    return significantText(static_cast<double>(value), 7);
}

std::optional<double> parseNumber(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    text = text.substr(b, e - b);
    if (text.empty())
        return std::nullopt;

    // Build a plain form: sign, digits, point, fraction, exponent; commas
    // are thousands marks and are dropped, but only among the whole digits.
    std::string plain;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    // The whole part: groups of digits between commas, the first of one to
    // three digits, not all of them zeros, and every later one of exactly
    // three. A first group of zeros ("0,750", "00,500") counts no thousands:
    // whoever typed it meant a decimal comma.
    bool digits = false;
    bool grouped = false;
    bool zeros = true;  // the digits of the group so far are all zeros
    std::size_t group = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ',')) {
        if (text[i] != ',') {
            plain += text[i];
            digits = true;
            zeros = zeros && text[i] == '0';
            ++group;
        } else {
            if (group == 0 || (grouped ? group != 3 : group > 3 || zeros))
                return std::nullopt;
            grouped = true;
            group = 0;
        }
        ++i;
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        plain += '.';
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            plain += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        bool expDigits = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            plain += text[i++];
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

bool misplacedThousandsMark(std::string_view text)
{
    if (text.find(',') == std::string_view::npos || parseNumber(text))
        return false;
    std::string plain(text);
    std::erase(plain, ',');
    return parseNumber(plain).has_value();
}

bool isNumeric(std::string_view text)
{
    return parseNumber(text).has_value();
}

std::int32_t roundToInt32(double value)
{
    const double r = std::nearbyint(value);
    if (std::isnan(r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::int16_t roundToInt16(double value)
{
    const std::int32_t r = roundToInt32(value);
    if (r > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (r < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(r);
}

float toSingle(double value)
{
    return static_cast<float>(value);
}

}  // namespace orv::text
