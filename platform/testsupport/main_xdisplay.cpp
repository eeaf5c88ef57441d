#include <cstring>
#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/mediabackend.h"

// Window tests on a real X server: the test program starts its own Xvfb with
// openbox before the QApplication, runs on the xcb platform and stops the
// server at the end. Listing the tests starts no server.
int main(int argc, char** argv)
{
    orv::testing::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<orv::testing::RealDisplay> display;
    try {
        display = std::make_unique<orv::testing::RealDisplay>(1366, 768);
    } catch (const std::exception& e) {
        fprintf(stderr, "No real display for the tests: %s\n", e.what());
        return 1;
    }
    display->useForThisProcess();
    orv::ui::chooseMediaBackend();
    int code = 0;
    {
        QApplication app(argc, argv);
        orv::ui::useHouseStyle();
        code = RUN_ALL_TESTS();
    }
    return code;
}
