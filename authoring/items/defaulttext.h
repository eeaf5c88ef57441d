#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::items {

// A value an item shows from its category stands in parentheses; the
// author's first keystroke in the box makes it the item's own by dropping
// them.

struct BoxText {
    std::string text;
    int caret = 0;  // characters before the caret
    bool operator==(const BoxText&) const = default;
};

// Removes every "(" and ")" from the text; for each one removed the caret
// moves one place to the left as long as more than one character stands
// before it.
BoxText StripParentheses(std::string_view text, int caret);

// True when a box's text is a value shown from the category.
inline bool IsShownDefault(std::string_view text)
{
    return text.starts_with('(');
}

// A value of the category as its box shows it: "(" text ")".
inline std::string ShownDefault(std::string_view text)
{
    return "(" + std::string(text) + ")";
}

// A price as its box shows it: the single-precision value's text with
// thousands commas and two decimals when it has a fraction (1250.5 shows
// "1,250.50", 12 shows "12").
std::string PriceText(float price);

// A size as its box shows it, with thousands commas ("1,200").
std::string SizeText(double size);

// The price a typed text stands for, in single precision; thousands commas
// are accepted ("1,250.5" is 1250.5). A text that is no number is 0.
float StoredPrice(std::string_view text);

// The value of a colour box: a whole number from 0 to 255, read as
// text::parseNumber reads it. Nothing for any other text, an empty one and
// one with a comma included.
std::optional<int> ColourValue(std::string_view text);

}  // namespace orv::items
