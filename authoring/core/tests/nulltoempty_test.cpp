/*
 * Checks that NullToEmpty() turns a null database value into an empty string and leaves other
 * values alone, among them 0 and false, which must not be taken for null.
 */
#include "authoring/core/nulltoempty.h"

#include <gtest/gtest.h>

namespace orv::core {
namespace {

TEST(NullToEmpty, OnlyNullChanges)
{
    const dao::Value cases[][2] = {
        {dao::Value(), dao::Value("")},
        {dao::Value(""), dao::Value("")},
        {dao::Value("abc"), dao::Value("abc")},
        {dao::Value(0), dao::Value(0)},
        {dao::Value(19.99), dao::Value(19.99)},
        {dao::Value(false), dao::Value(false)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NullToEmpty(c[0]), c[1]) << dao::debugText(c[0]);
}

}  // namespace
}  // namespace orv::core
