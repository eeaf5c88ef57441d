#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::text {

// Number texts: '.' is always the decimal point and ',' the thousands mark,
// whatever the user's locale.

// The ordinary text of a stored double: up to 15 significant digits, no
// trailing zeros, no leading blank, "E+nn"/"E-nn" form outside the range
// where plain digits are used (1E-4 <= |x| < 1E15). 1250.5 -> "1250.5".
std::string doubleText(double value);

// The same for a single-precision value (7 significant digits; plain digits
// for 1E-4 <= |x| < 1E7). 19.99f -> "19.99".
std::string singleText(float value);

// Parses a number text: optional sign, digits with optional ',' thousands
// marks, optional '.' fraction, optional exponent; surrounding blanks are
// ignored. Returns nothing for any other text.
//
// A ',' is a thousands mark only between groups of three digits of the whole
// part: "1,250", "12,345,678.5"; the group before the first comma is not
// all zeros. A text with a comma anywhere else ("12,50", "1,25", "1234,567",
// "1.250,5") or after a group of zeros ("0,750", "00,500", "0,000,001") is
// no number: whoever typed "12,50" meant 12.50 or 1250, and "0,750" 0.75,
// and neither may be guessed (misplacedThousandsMark tells such a text
// apart).
std::optional<double> parseNumber(std::string_view text);

// True when parseNumber refuses the text only for its commas: without them
// it would be a number ("12,50", "1.250,5"). The windows refuse such an
// entry with one message (authoring/core/numbertext.h).
bool misplacedThousandsMark(std::string_view text);

// True when the whole text is a number as parseNumber reads it.
bool isNumeric(std::string_view text);

// Rounding to a whole number as stored integers get it: halves go to the
// even neighbour. Out-of-range values are clamped.
std::int32_t roundToInt32(double value);
std::int16_t roundToInt16(double value);

// A value as a single-precision field holds it.
float toSingle(double value);

}  // namespace orv::text
