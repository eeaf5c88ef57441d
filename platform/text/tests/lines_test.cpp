/*
 * Checks that line splitting takes CR LF, lone CR and lone LF alike, and that a text file's lines
 * survive encoding and decoding.
 */
#include <gtest/gtest.h>

#include "platform/text/lines.h"

using namespace orv::text;

TEST(Lines, SplitAcceptsEveryEnding)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    // An ending closes its line and starts no empty one after it.
    EXPECT_EQ(splitLines("a\r\n"), (V{"a"}));
    EXPECT_EQ(splitLines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(splitLines(""), V{});
}

TEST(Lines, TextFileIsCp1252WithCrLf)
{
    const std::string bytes = encodeTextFile({"COUNT = 1", "\xC2\xA3" "5"});
    EXPECT_EQ(bytes, "COUNT = 1\r\n\xA3" "5\r\n");
    EXPECT_EQ(decodeTextFile(bytes), (std::vector<std::string>{"COUNT = 1", "\xC2\xA3" "5"}));
}
