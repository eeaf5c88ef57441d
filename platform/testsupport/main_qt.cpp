#include <QApplication>
#include <gtest/gtest.h>

#include "platform/testsupport/testenv.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/mediabackend.h"

// Window tests: one QApplication on the offscreen platform for the process,
// in the style the programs use.
int main(int argc, char** argv)
{
    orv::testing::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    orv::ui::chooseMediaBackend();
    QApplication app(argc, argv);
    orv::ui::useHouseStyle();
    return RUN_ALL_TESTS();
}
