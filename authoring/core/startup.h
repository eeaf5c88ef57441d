#pragma once

#include <chrono>
#include <string_view>

namespace orv::core {

// How the program was started: by the author, or by the CAD-side client
// (the automation server then runs start-up at the client's first request).
enum class StartMode { Ordinary, Automation };

// The start procedure: clears the process flags, fills the keyword type
// tables and, for an ordinary start, runs StartUp and leaves automation mode.
// An error that reaches it is shown as "Main Caught Error " followed by the
// error's description.
void Main(StartMode mode);

// Brings the program up: shows the splash, reads the settings, opens the
// system database as the current catalogue (CatDb) and a second time as the
// master catalogue (MasterDb), refuses a database without a keyword
// dictionary, reads the image settings and the item file prefix, keeps the
// splash up until 5 whole seconds have passed, then shows the main window.
// The system database becomes the current catalogue with every field of
// CurrentCatalogue, also when StartUp runs again after a catalogue switch.
//
// Failures: a database another process holds exclusively shows
// "Another user has exclusive use of the database." and ends the program
// when there is no catalogue to work on (the program's start); when the main
// window has a catalogue open (start-up run again for a newly registered
// database), it is refused with RefuseHeldDatabase instead, and the
// catalogue, the handles and every window stay as they were (Refused). Any
// other failure sets NoDatabase and shows System Settings with the reason in
// red. Errors after the database was accepted (reading the image settings or
// the prefix, showing the main window) are thrown to the caller.
enum class StartUpOutcome { Started, Failed, Refused };
StartUpOutcome StartUp();

// Reads the values of the settings key `subkey` (the key of that name below
// the program's settings root) into RegPaths, CadMapDir and the drive-letter maps
// (which become the identity maps). True when dbDrive, dbName and dbPath
// were all read. A value of more than 254 characters counts as missing. When
// the key does not exist the result is false and nothing changes.
bool ReadRegistrySettings(std::string_view subkey);

// The start-up part of the CAD client's request for the next command: runs
// StartUp when it is still pending (StartUpPending 1) and marks it done.
// Errors of StartUp are thrown to the caller.
void RunPendingStartUp();

// The time start-up keeps the splash on the screen, at least.
inline constexpr std::chrono::seconds SplashTime{5};

// The clock start-up measures the splash time with. Tests install their own
// so that nothing waits.
class StartUpClock {
public:
    virtual ~StartUpClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    // Lets some time pass (the splash stays painted meanwhile).
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// Installs a clock (not owned; nullptr: the real clock) and returns the
// previous one (nullptr for the real clock).
StartUpClock* setStartUpClock(StartUpClock* clock);

}  // namespace orv::core
