#pragma once

#include <string>

#include <QSize>

namespace orv::testing {

// Prepares the process for tests: points the settings at a private file in a
// temporary folder (so no test touches the developer's settings) and selects
// the offscreen window platform with one screen of testScreenSize() at 96
// dpi. Every scripted box, input box, file or colour dialog that comes up
// while this process holds a database's write lock fails the running test.
// Called by both test mains before any test.
void prepareTestEnvironment();

// The size of the test screen: ORV_TEST_SCREEN ("1366x768") where it is
// set, else a desktop screen on which every window has its design size.
inline constexpr int DefaultScreenWidth = 1920;
inline constexpr int DefaultScreenHeight = 1200;
QSize testScreenSize();

// The settings file this test process uses.
std::string testSettingsFile();

}  // namespace orv::testing
