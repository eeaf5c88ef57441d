/*
 * Gives the test process an environment of its own, built from one temporary folder and a set of
 * environment variables. The screen size goes into a JSON file that Qt's offscreen platform loads,
 * and the settings and XDG paths are pointed into the same folder. The settings path is kept in a
 * function-local static, so it reads as empty until the preparation has run. Qt reads its platform
 * choice when the application object is made, so the preparation has to come before that.
 */
#include "platform/testsupport/testenv.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <QSize>
#include <gtest/gtest.h>

#include "platform/dao/writelock.h"
#include "platform/ui/scripted_prompter.h"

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
    // mkdtemp replaces the X's in place, so after the call this string is the real folder name
    // that the paths below are built on.
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary settings folder");
    const QSize screen = testScreenSize();
    const std::string screenFile = pattern + "/screen.json";
    {
        // The inner block closes the stream, so the JSON is flushed before Qt is told where to
        // find it.
        std::ofstream out(screenFile);
        out << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " << screen.width()
            << ", \"height\": " << screen.height() << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).c_str(), 1);
    settingsFile() = pattern + "/settings.ini";
    setenv("ORVANTA_SETTINGS", settingsFile().c_str(), 1);
    // Keep Qt's own per-user files out of the developer's home as well.
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    // No box waits on a person while the database is written: every box a
    // test causes is checked against this process's write locks.
    ui::ScriptedPrompter::setBoxCheck([](const ui::ScriptedPrompter::Call& call) {
        // ADD_FAILURE marks the test as failed without ending it, so the box is still answered and
        // the test runs on.
        if (dao::writeTransactionOpen())
            ADD_FAILURE() << "A box came up while a write transaction is open: "
                          << ui::ScriptedPrompter::describe(call);
    });
}

std::string testSettingsFile() { return settingsFile(); }

QSize testScreenSize()
{
    const char* given = std::getenv("ORV_TEST_SCREEN");
    // An empty variable counts as unset. A value such as "1366" or "0x768" throws rather than
    // quietly falling back to the default size.
    if (given && *given) {
        int width = 0;
        int height = 0;
        if (std::sscanf(given, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            return {width, height};
        throw std::runtime_error(std::string("ORV_TEST_SCREEN is not WIDTHxHEIGHT: ") + given);
    }
    return {DefaultScreenWidth, DefaultScreenHeight};
}

}  // namespace orv::testing
