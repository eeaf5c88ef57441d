#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    Value(bool b) : kind_(Kind::Bool) { u_.b = b; }
    Value(int i) : kind_(Kind::Int) { u_.i = i; }
    Value(long i) : kind_(Kind::Int) { u_.i = i; }
    Value(long long i) : kind_(Kind::Int) { u_.i = i; }
    Value(unsigned u) : kind_(Kind::Int) { u_.i = u; }
    Value(float f) : kind_(Kind::Single) { u_.f = f; }
    Value(double d) : kind_(Kind::Double) { u_.d = d; }
    Value(std::string s) : kind_(Kind::Text), s_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::Text), s_(s) {}
    Value(const char* s) : kind_(Kind::Text), s_(s) {}

    static Value null() { return Value(); }

    Kind kind() const noexcept { return kind_; }
    bool isNull() const noexcept { return kind_ == Kind::Null; }
    bool isNumber() const noexcept;  // Bool, Int, Single or Double

    // Conversions. Whole numbers from fractions round half to even; texts
    // must be numbers (error 13 otherwise); a Null raises error 94; a value
    // outside the target's range raises error 6 (overflow).
    bool toBool() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const { return kind_ == Kind::Int ? u_.i : otherToInt64(); }
    double toDouble() const;
    // Numbers in their ordinary text ("19.99", "1250.5"); "True"/"False".
    std::string toText() const;

    // Direct access; the kind must match (std::bad_variant_access otherwise).
    const std::string& text() const
    {
        if (kind_ != Kind::Text)
            wrongKind();
        return s_;
    }

    // Same kind and same value (Int 1 and Double 1.0 differ; texts compare
    // exactly). For tests and change tracking, not for SQL semantics.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::int64_t otherToInt64() const;
    [[noreturn]] static void wrongKind();

    // A tagged union rather than a std::variant: a recordset hands over one
    // Value per field read, and this one is made, copied and dropped inline
    // (a text of up to 15 bytes without touching the heap).
    Kind kind_ = Kind::Null;
    union {
        bool b;
        std::int64_t i;
        float f;
        double d;
    } u_{};
    std::string s_;  // the text of a Text; empty otherwise
};

// For test output and messages: "Null", "True", "12", "19.99", "'text'".
std::string debugText(const Value& v);

}  // namespace orv::dao
