#pragma once

// Pattern matching of the LIKE operator of the system's SQL dialect:
// "?" one character, "*" any run of characters, "#" one digit, "[abc]",
// "[a-z]" and "[!abc]" one character of (or not of) a set; any other
// character stands for itself, without regard to case. Internal to the
// database layer.
//
// Time is linear in the pattern's length plus the product of the text's and
// the pattern's lengths at worst, whatever either holds.

#include <string_view>

namespace orv::dao::detail {

bool likeMatch(std::string_view text, std::string_view pattern);

}  // namespace orv::dao::detail
