/*
 * Converts a tagged value to a flag, a number or text, and compares two values. Each conversion
 * switches on the kind; the numeric ones send text through textToNumber, and whole-number results
 * from fractions or text also pass roundWhole. Failed conversions throw Error, while direct access
 * to the wrong kind throws std::bad_variant_access.
 */
#include "platform/dao/value.h"

#include <cmath>
#include <limits>
#include <variant>

#include "platform/dao/error.h"
#include "platform/text/numbers.h"

namespace orv::dao {

namespace {

[[noreturn]] void nullUse()
{
    throw Error(errc::InvalidUseOfNull, "Invalid use of Null");
}

[[noreturn]] void mismatch()
{
    throw Error(errc::TypeMismatch, "Type mismatch");
}

[[noreturn]] void overflow()
{
    throw Error(errc::Overflow, "Overflow");
}

// The flag words give -1 and 0, matching how a Bool converts to a number. Other spellings, such as
// "tRUE", go to parseNumber.
double textToNumber(const std::string& s)
{
    if (s == "True" || s == "true" || s == "TRUE")
        return -1;
    if (s == "False" || s == "false" || s == "FALSE")
        return 0;
    auto n = orv::text::parseNumber(s);
    if (!n)
        mismatch();
    return *n;
}

std::int64_t roundWhole(double d, double lo, double hi)
{
    // NaN compares false with both bounds, so it would slip past the range check into an undefined
    // cast.
    if (std::isnan(d))
        overflow();
    const double r = std::nearbyint(d);  // halves to the even neighbour
    if (r < lo || r > hi)
        overflow();
    return static_cast<std::int64_t>(r);
}

}  // namespace

void Value::wrongKind()
{
    throw std::bad_variant_access();
}

bool operator==(const Value& a, const Value& b)
{
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.u_.b == b.u_.b;
    case Value::Kind::Int: return a.u_.i == b.u_.i;
    case Value::Kind::Single: return a.u_.f == b.u_.f;
    case Value::Kind::Double: return a.u_.d == b.u_.d;
    case Value::Kind::Text: return a.s_ == b.s_;
    }
    return false;
}

bool Value::isNumber() const noexcept
{
    const auto k = kind();
    return k == Kind::Bool || k == Kind::Int || k == Kind::Single || k == Kind::Double;
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return u_.b;
    case Kind::Int: return u_.i != 0;
    case Kind::Single: return u_.f != 0;
    case Kind::Double: return u_.d != 0;
    case Kind::Text: return textToNumber(s_) != 0;
    }
    return false;
}

std::int64_t Value::otherToInt64() const
{
    constexpr double lo = -9223372036854775808.0;
    // The int64 maximum would become 2^63 as a double and let an overflowing value through the
    // upper bound.
    constexpr double hi = 9223372036854774784.0;  // largest double below 2^63
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return u_.b ? -1 : 0;
    case Kind::Int: return u_.i;
    case Kind::Single: return roundWhole(u_.f, lo, hi);
    case Kind::Double: return roundWhole(u_.d, lo, hi);
    case Kind::Text: return roundWhole(textToNumber(s_), lo, hi);
    }
    return 0;
}

std::int32_t Value::toInt() const
{
    // Rounding comes before the 32-bit check: 2147483647.4 gives 2147483647, but 2147483647.5
    // rounds to 2147483648 and overflows.
    const std::int64_t v = toInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        overflow();
    return static_cast<std::int32_t>(v);
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return u_.b ? -1.0 : 0.0;
    // Beyond 2^53 a double cannot hold every whole number: 9007199254740993 becomes
    // 9007199254740992.
    case Kind::Int: return static_cast<double>(u_.i);
    case Kind::Single: return u_.f;
    case Kind::Double: return u_.d;
    case Kind::Text: return textToNumber(s_);
    }
    return 0;
}

std::string Value::toText() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return u_.b ? "True" : "False";
    case Kind::Int: return std::to_string(u_.i);
    case Kind::Single: return orv::text::singleText(u_.f);
    case Kind::Double: return orv::text::doubleText(u_.d);
    case Kind::Text: return s_;
    }
    return {};
}

std::string debugText(const Value& v)
{
    // Null is answered here because toText throws on it. Quotes inside a text are not escaped.
    switch (v.kind()) {
    case Value::Kind::Null: return "Null";
    case Value::Kind::Text: return "'" + v.text() + "'";
    default: return v.toText();
    }
}

}  // namespace orv::dao
