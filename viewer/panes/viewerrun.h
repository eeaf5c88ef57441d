#pragma once

// One run of the viewer program: the application object started, the
// splash shown, the main window run modally, everything freed again.
//
// Invariants:
//  (1) The root is the program's own directory, never the current one.
//  (2) The splash stays up at least 3 whole seconds (by the run's clock)
//      from when it became visible, and hides as soon as the main window's
//      set-up is done when that took longer.
//  (3) "Embedding" or "Automation" on the command line (after "/" or "-",
//      any letter case) ends the run with code 0 before any window shows.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::viewer {

class CViewerDlg;

// Whole seconds, and a short pause between two readings while the splash
// waits; tests pass their own.
struct SplashClock {
    std::function<std::int64_t()> seconds;
    std::function<void()> pause;
    static SplashClock system();
};

bool IsAutomationSwitch(std::string_view argument);

struct ViewerRunHooks {
    SplashClock clock = SplashClock::system();
    // Called once the main window shows (tests look at it and close it).
    std::function<void(CViewerDlg&)> whenShown;
};

// `programDirectory`: the directory of the program file, ending in '/'.
// `arguments`: the command line after the program name. Returns the
// program's exit code.
int RunViewer(const std::string& programDirectory, const std::vector<std::string>& arguments,
              const ViewerRunHooks& hooks = {});

}  // namespace orv::viewer
