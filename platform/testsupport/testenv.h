#pragma once

#include <string>

namespace orv::testing {

// Prepares the process for tests: points the settings at a private file in a
// temporary folder (so no test touches the developer's settings) and selects
// the offscreen window platform. Called by both test mains before any test.
void prepareTestEnvironment();

// The settings file this test process uses.
std::string testSettingsFile();

}  // namespace orv::testing
