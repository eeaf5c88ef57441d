#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::process {

// Starting programs and handing documents and addresses to the desktop.
// Nothing here goes through a shell: a program gets its arguments as a
// vector, exactly as given.

struct Result {
    bool ok = false;
    std::string message;  // why it failed; empty on success
    explicit operator bool() const { return ok; }
};

// Starts a program detached from this one. `program` is a Windows-form path
// ("C:\Cat\viewer"), an absolute native path, or a bare name looked up in
// PATH. Each argument reaches the program as one argument, spaces,
// semicolons and quotes included. Fails when the program cannot be found or
// started.
Result startProgram(std::string_view program, const std::vector<std::string>& args);

// The native path of a program given as startProgram takes it; empty when it
// cannot be found or is not an executable file.
std::string findProgram(std::string_view program);

// The end of a program that runProgram waited for.
struct RunResult {
    bool started = false;
    int exitCode = -1;    // the program's exit code; -1 when it did not start or crashed
    std::string message;  // why it did not start or did not end normally; empty otherwise
    // Started and ended with exit code 0.
    bool succeeded() const { return started && exitCode == 0; }
};

// Runs a program (found as startProgram finds it) and waits for its end,
// however long it takes. Its standard output and error are discarded; it
// inherits this process's environment.
RunResult runProgram(std::string_view program, const std::vector<std::string>& args);

// Opens a document (Windows-form path) with the desktop's application for
// it. Fails, without asking the desktop, when the path is refused or the
// file does not exist. Needs a QGuiApplication.
Result openDocument(std::string_view windowsPath);

// Opens an address with the desktop: only http, https, mailto and file
// addresses are accepted; a file address must name an existing file. Needs a
// QGuiApplication.
Result openAddress(std::string_view url);

// ---- Files opened with the desktop's program for their type ---------------

// What became of a file handed to the desktop.
enum class DesktopOpen {
    Opened,         // xdg-open opened the file
    NoApplication,  // the desktop has no program for the file's type
    Program,        // the file would run as a program rather than be opened
    Failed,         // the file is missing, the xdg tools could not be run, or
                    // the program for the type did not start
};

// The outcome that xdg-open's end gives: exit code 0 opened the file; 3 (no
// tool or method found to open it, as when the type's program is named but
// not installed, or there is no desktop to ask) is a type without a
// program; any other code (4: the program failed) and a crash (exitCode -1)
// are a failed start.
DesktopOpen desktopOpenOutcome(int exitCode);

// Whether files of that file system type (statfs's f_type) carry their own
// execute bits; on those that give every file one mode (iso9660, UDF, FAT,
// NTFS, SMB) the bit does not make a file a program.
bool executeBitsAreRecorded(long fileSystemType);

// True when the desktop might run the file instead of opening it: it has an
// executable bit where the file system records one, starts like a program ("\x7fELF", "#!"), or its name ends
// in a launcher or Windows program extension (".desktop", ".exe", ".bat",
// ".msi", ".lnk", ".sh", ".jar", ...; letter case aside).
bool isProgramFile(const std::string& nativePath);

// Opens an existing file (native path) with the desktop's default program
// for its type, and tells `done` the outcome once. A program file
// (isProgramFile, or a type that names one) is never handed over. xdg-mime
// is asked for the file's type ("query filetype") and that type's default
// program ("query default"): an empty answer to either is NoApplication.
// Those refusals reach `done` before this returns. Otherwise xdg-open is
// started with the path as its one argument and not waited for: `done` runs
// from the calling thread's event loop when it ends (desktopOpenOutcome),
// which is when the program has started or, where the desktop has no opener
// of its own, when the program has ended. The xdg tools are found in PATH; a
// query that has not answered within a minute counts as failed. Needs a
// QCoreApplication; an xdg-open still running when it ends is left to
// itself.
void openWithDefaultProgram(const std::string& nativePath, std::function<void(DesktopOpen)> done);

// The same, telling besides the outcome its cause in words of this system
// (empty when the file was opened), for the box that names the file:
// "no program is set for .txt files (text/plain)", "the program set for
// text/plain files (gone.desktop) is not installed", "the program set for
// text/plain files (broken.desktop) did not start (xdg-open ended with
// 4)", "the file does not exist", "xdg-open is not installed".
void openWithDefaultProgram(const std::string& nativePath,
                            std::function<void(DesktopOpen, const std::string& cause)> done);

}  // namespace orv::process
