#include "platform/testsupport/testenv.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace orv::testing {

namespace {
std::string& settingsFile()
{
    static std::string file;
    return file;
}
}  // namespace

void prepareTestEnvironment()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary settings folder");
    settingsFile() = pattern + "/settings.ini";
    setenv("ORVANTA_SETTINGS", settingsFile().c_str(), 1);
    // Keep Qt's own per-user files out of the developer's home as well.
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
}

std::string testSettingsFile() { return settingsFile(); }

}  // namespace orv::testing
