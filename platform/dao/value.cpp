#include "platform/dao/value.h"

#include <cmath>
#include <limits>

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
    if (std::isnan(d))
        overflow();
    const double r = std::nearbyint(d);  // halves to the even neighbour
    if (r < lo || r > hi)
        overflow();
    return static_cast<std::int64_t>(r);
}

}  // namespace

bool Value::isNumber() const noexcept
{
    const auto k = kind();
    return k == Kind::Bool || k == Kind::Int || k == Kind::Single || k == Kind::Double;
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Int: return std::get<std::int64_t>(v_) != 0;
    case Kind::Single: return std::get<float>(v_) != 0;
    case Kind::Double: return std::get<double>(v_) != 0;
    case Kind::Text: return textToNumber(std::get<std::string>(v_)) != 0;
    }
    return false;
}

std::int64_t Value::toInt64() const
{
    constexpr double lo = -9223372036854775808.0;
    constexpr double hi = 9223372036854774784.0;  // largest double below 2^63
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int: return std::get<std::int64_t>(v_);
    case Kind::Single: return roundWhole(std::get<float>(v_), lo, hi);
    case Kind::Double: return roundWhole(std::get<double>(v_), lo, hi);
    case Kind::Text: return roundWhole(textToNumber(std::get<std::string>(v_)), lo, hi);
    }
    return 0;
}

std::int32_t Value::toInt() const
{
    const std::int64_t v = toInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        overflow();
    return static_cast<std::int32_t>(v);
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return std::get<bool>(v_) ? -1.0 : 0.0;
    case Kind::Int: return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Single: return std::get<float>(v_);
    case Kind::Double: return std::get<double>(v_);
    case Kind::Text: return textToNumber(std::get<std::string>(v_));
    }
    return 0;
}

std::string Value::toText() const
{
    switch (kind()) {
    case Kind::Null: nullUse();
    case Kind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case Kind::Int: return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Single: return orv::text::singleText(std::get<float>(v_));
    case Kind::Double: return orv::text::doubleText(std::get<double>(v_));
    case Kind::Text: return std::get<std::string>(v_);
    }
    return {};
}

std::string debugText(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return "Null";
    case Value::Kind::Text: return "'" + v.text() + "'";
    default: return v.toText();
    }
}

}  // namespace orv::dao
