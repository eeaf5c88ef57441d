/*
 * Turns numbers into box text with thousands commas and reads typed text back through
 * text::parseNumber; the functions keep no state between calls.
 */
#include "authoring/items/defaulttext.h"

#include <cmath>

#include "authoring/core/numbertext.h"
#include "platform/text/numbers.h"

namespace orv::items {

BoxText StripParentheses(std::string_view text, int caret)
{
    BoxText out;
    out.caret = caret;
    for (char c : text) {
        if (c == '(' || c == ')') {
            if (out.caret > 1)
                --out.caret;
        } else {
            out.text += c;
        }
    }
    // The loop never takes the caret below 1, so "()" with caret 1 ends as empty text and needs 0
    // here.
    if (out.caret > static_cast<int>(out.text.size()))
        out.caret = static_cast<int>(out.text.size());
    return out;
}

std::string PriceText(float price)
{
    return core::AddThousandCommas(text::singleText(price));
}

std::string SizeText(double size)
{
    return core::AddThousandCommas(text::doubleText(size));
}

float StoredPrice(std::string_view text)
{
    return text::toSingle(text::parseNumber(text).value_or(0));
}

std::optional<int> ColourValue(std::string_view text)
{
    const std::optional<double> value = text::parseNumber(text);
    // The range test must precede the cast, since converting a double beyond int's range is
    // undefined; 12.5 fails the whole-number test.
    if (!value || *value != std::nearbyint(*value) || *value < 0 || *value > 255)
        return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace orv::items
