#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/paths/paths.h"

namespace orv::core {

// The number and description under which a failure is shown to the author.
// Windows of the application core show them as "<number> <description>" or
// "<description> <number>", as each handler does.
struct ErrorInfo {
    int number = 0;
    std::string description;

    // "3024 Could not find file ..."
    std::string numberFirst() const;
    // "Could not find file ... 3024"
    std::string descriptionFirst() const;
};

// The number and description of any error the core's windows catch:
//   dao::Error          its own number and description;
//   paths::PathError    the classic file-system numbers: 76 "Path not found",
//                       68 "Device unavailable", 52 "Bad file name or number"
//                       (also for a name refused as unsafe), 58 "File already
//                       exists", 61 "Disk full", 75 "Path/File access error";
//   ui::CancelError     32755 and its description;
//   ftp::Error          its own number (120xx) and text;
//   anything else       5 and the exception's text.
ErrorInfo errorInfoOf(const std::exception& error);

// ovmaker's one error reporter: a handler that catches a failure shows it
// with this, as "<number> <description>" of errorInfoOf, in a box of the
// given style and title (the program's title when empty). Logic never calls
// it; it throws.
void reportError(const std::exception& error, int style = 0, std::string_view title = {});

// How reportError words a write refused because its owner is gone
// (OwnerGone) when the handler has no words of its own for it: the program
// installs its windows' refusal (the owner named as shown, "; the change is
// not stored."). Without it, such a refusal is reported as any other error.
class OwnerGone;
using OwnerGoneReporter = std::function<void(const OwnerGone& gone, int style, std::string_view title)>;
void setOwnerGoneReporter(OwnerGoneReporter reporter);

// The classic file-system number and description of a path failure (the
// table above).
ErrorInfo fileErrorOf(const paths::PathError& error);

}  // namespace orv::core
