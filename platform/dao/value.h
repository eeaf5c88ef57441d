#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orv::dao {

// A field's value as the recordsets hand it over: Null, a yes/no flag, a
// whole number, a single- or double-precision number, or a UTF-8 text.
// Reading a field gives the kind of its column (INTEGER, SHORT, BYTE and
// counters give Int; SINGLE gives Single; DOUBLE and DATETIME give Double;
// TEXT and MEMO give Text; YESNO gives Bool). The conversions follow the
// rules of the language the system was written in: numbers become their
// ordinary text, number texts become numbers, and a Null read as anything
// but a Value raises error 94.
class Value {
public:
    enum class Kind { Null, Bool, Int, Single, Double, Text };

    Value() = default;  // Null
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(long i) : v_(std::int64_t{i}) {}
    Value(long long i) : v_(std::int64_t{i}) {}
    Value(unsigned u) : v_(std::int64_t{u}) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    static Value null() { return Value(); }

    Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    bool isNull() const noexcept { return v_.index() == 0; }
    bool isNumber() const noexcept;  // Bool, Int, Single or Double

    // Conversions. Whole numbers from fractions round half to even; texts
    // must be numbers (error 13 otherwise); a Null raises error 94; a value
    // outside the target's range raises error 6 (overflow).
    bool toBool() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    // Numbers in their ordinary text ("19.99", "1250.5"); "True"/"False".
    std::string toText() const;

    // Direct access; the kind must match.
    const std::string& text() const { return std::get<std::string>(v_); }

    // Same kind and same value (Int 1 and Double 1.0 differ; texts compare
    // exactly). For tests and change tracking, not for SQL semantics.
    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, bool, std::int64_t, float, double, std::string> v_;
};

// For test output and messages: "Null", "True", "12", "19.99", "'text'".
std::string debugText(const Value& v);

}  // namespace orv::dao
