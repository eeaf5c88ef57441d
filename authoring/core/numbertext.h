#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::core {

// Number boxes hold digits, thousands commas and, where decimals are allowed,
// one point with at most two digits after it.

// A number box's text and caret. The caret counts the characters before it
// (0 = at the start), so after a keystroke the character just typed is the
// caret-th character.
struct NumberBoxEdit {
    std::string text;
    int caret = 0;
    bool operator==(const NumberBoxEdit&) const = default;
};

// The keystroke filter of number boxes: given the text and caret after an
// edit, returns the box's new text and caret when the character just typed
// does not belong in a number (a letter, a sign, a blank, a second point, a
// doubled comma or a comma at the start, a third decimal); nothing when the
// edit stands. A lone "." in a box that allows decimals becomes "0.".
std::optional<NumberBoxEdit> CommaNumberChange(std::string_view text, int caret, bool wholeNumbersOnly);

// The filter applied to a text box: authoring/core/controlhelpers.h.

// A box's text whose commas are no thousands marks ("12,50", "1.250,5";
// text::misplacedThousandsMark) is refused wherever a number box's value is
// stored, with this one message, before anything is written:
//   "12,50" is no number: the comma separates thousands (1,250) and the
//   decimal point is "." (12.50)
std::string MisplacedCommaMessage(std::string_view typed);
// False, after the message (`style` and `title` those of the window's other
// refusals), for such a text; true for any other, which the box's own
// checks then judge.
bool CheckThousandsMarks(std::string_view typed, int style = 0, std::string_view title = {});

// The display text of a stored number's text: a comma before every complete
// group of three whole digits ("1234567" -> "1,234,567"), one decimal digit
// padded to two ("1234.5" -> "1,234.50"), longer fractions kept, and an
// exponent form written out in full ("1.5E+20" -> "150,000,000,000,000,000,000";
// "1.5E-05" -> "0.000015"). A leading sign is kept in front.
std::string AddThousandCommas(std::string_view number);

}  // namespace orv::core
