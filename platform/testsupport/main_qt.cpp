#include <QApplication>
#include <gtest/gtest.h>

#include "platform/testsupport/testenv.h"

// Window tests: one QApplication on the offscreen platform for the process.
int main(int argc, char** argv)
{
    orv::testing::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
