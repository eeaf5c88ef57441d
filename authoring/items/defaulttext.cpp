#include "authoring/items/defaulttext.h"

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
    if (out.caret > static_cast<int>(out.text.size()))
        out.caret = static_cast<int>(out.text.size());
    return out;
}

}  // namespace orv::items
