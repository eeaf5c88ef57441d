/*
 * Checks that NextCode36 advances a code in place from the right, counting 0-9 and then A-Z with
 * carry; the width stays, so ZZ wraps to 00 and an empty code stays empty.
 */
#include "authoring/base/code36.h"

#include <gtest/gtest.h>

namespace orv::core {
namespace {

TEST(NextCode36, StepsWithCarryAndKeepsWidth)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"00", "01"},  {"09", "0A"}, {"0Y", "0Z"}, {"0Z", "10"},  {"1Z9", "1ZA"},
        {"ZZ", "00"},  {"Z", "0"},   {"", ""},
        // A character outside 0-9 A-Z stops the carry and stays.
        {"A-Z", "A-0"}, {"y9", "yA"}, {"9y", "9y"}, {"a.ZZ", "a.00"},
    };
    for (const auto& c : cases) {
        std::string code = c.before;
        NextCode36(code);
        EXPECT_EQ(code, c.after) << "from \"" << c.before << "\"";
    }
}

}  // namespace
}  // namespace orv::core
