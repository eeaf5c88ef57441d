#pragma once

#include <iosfwd>
#include <string_view>

#include "platform/dao/error.h"

namespace orv::tables {

// The program's name: the title of its message boxes and the prefix of its
// lines on the error stream.
inline constexpr std::string_view ProgramName = "ovtables";

// Where the table builder's messages go. Every message is written to the
// error stream, so the program can be used from a terminal and in scripts;
// a database error is also shown as a message box (exclamation icon, OK,
// the program's name as title) through the process-wide Prompter when boxes
// are on.
class Messages {
public:
    Messages(std::ostream& err, bool boxes);

    // A database error the program caught: its description, or a text of
    // its own naming the error number when the description is empty.
    void databaseError(const dao::Error& error);
    // Anything else worth telling a user: the error stream only.
    void note(std::string_view text);

    // The text a database error is shown with.
    static std::string boxText(const dao::Error& error);

private:
    std::ostream& err_;
    bool boxes_;
};

// True when message boxes can be seen: a display (DISPLAY or WAYLAND_DISPLAY)
// or a window platform chosen with QT_QPA_PLATFORM. The platforms that show
// nothing (offscreen, minimal) count as no display, since a box there would
// wait for an answer nobody can give.
bool displayAvailable();

}  // namespace orv::tables
