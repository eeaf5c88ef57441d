#pragma once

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

}  // namespace orv::items
