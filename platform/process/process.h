#pragma once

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

}  // namespace orv::process
