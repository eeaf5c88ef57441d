#pragma once

// A real X server for the tests of what only a real display delivers
// (window activation, keyboard focus, drop-down lists, menus): an Xvfb on a
// display number it picks itself among the free ones, with the openbox window
// manager on it, started before the QApplication and stopped at the end.
// Input reaches the windows through the X server's test extension (xdotool),
// the way a person's mouse and keyboard would.
//
// The server and the window manager are this object's children: they are
// stopped (by their process ids) when it goes, also when a test fails.

#include <string>
#include <sys/types.h>
#include <vector>

namespace orv::testing {

class RealDisplay {
public:
    // Starts Xvfb with one screen `width` x `height` x 24 and openbox on it,
    // and waits (generously) until the window manager has taken the screen.
    // Throws std::runtime_error naming what is missing or failed.
    RealDisplay(int width = 1366, int height = 768);
    ~RealDisplay();
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;

    // ":<n>", the value for DISPLAY.
    const std::string& name() const { return name_; }
    // Sets DISPLAY and selects Qt's xcb platform for this process (before
    // the QApplication is made) and for the programs it starts.
    void useForThisProcess() const;

private:
    std::string name_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
};

// Runs an X tool (xdotool, xwininfo, xprop, import ...) on the display of
// DISPLAY with `args`; its standard output, or nothing when it could not run
// or did not end with code 0.
struct ToolResult {
    bool ok = false;
    std::string output;
};
ToolResult runXTool(const std::string& tool, const std::vector<std::string>& args);

// The CPU time (user and system, in seconds) this process has used so far.
double processCpuSeconds();

}  // namespace orv::testing
