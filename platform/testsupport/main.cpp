/*
 * Prepares the environment, then runs the GoogleTest cases and returns their result.
 */
#include <gtest/gtest.h>

#include "platform/testsupport/testenv.h"

int main(int argc, char** argv)
{
    orv::testing::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
