/*
 * Steps a base-36 code by one, working from the last character leftwards for as long as a carry
 * remains.
 */
#include "authoring/base/code36.h"

#include <string_view>

namespace orv::core {

void NextCode36(std::string& code)
{
    static constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
    // Shifted by one against digits, so a digit's index finds its successor: '9' gives 'A'.
    static constexpr std::string_view successors = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = code.size(); i-- > 0;) {
        if (code[i] == 'Z') {
            code[i] = '0';
            continue;
        }
        const std::size_t k = digits.find(code[i]);
        if (k != std::string_view::npos)
            code[i] = successors[k];
        return;
    }
}

}  // namespace orv::core
