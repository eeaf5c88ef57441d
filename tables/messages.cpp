/*
 * Writes messages to an error stream behind the program's name, adds a message box for database
 * errors when boxes are on, and judges from environment variables whether such a box could be
 * seen.
 */
#include "tables/messages.h"

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/ui/prompter.h"

namespace orv::tables {

Messages::Messages(std::ostream& err, bool boxes) : err_(err), boxes_(boxes) {}

std::string Messages::boxText(const dao::Error& error)
{
    if (!error.description().empty())
        return error.description();
    return "Database error " + std::to_string(error.number()) + " (no description available).";
}

void Messages::databaseError(const dao::Error& error)
{
    const std::string text = boxText(error);
    err_ << ProgramName << ": " << text << " (error " << error.number() << ")" << std::endl;
    if (boxes_)
        ui::msgBox(text, ui::mb::OKOnly | ui::mb::Exclamation, ProgramName);
}

void Messages::note(std::string_view text)
{
    err_ << ProgramName << ": " << text << std::endl;
}

bool displayAvailable()
{
    // A variable set to an empty text counts as unset.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("QT_QPA_PLATFORM")) {
        const std::string platform = std::getenv("QT_QPA_PLATFORM");
        // Only the start is compared, so "minimalegl" counts as minimal too. Once QT_QPA_PLATFORM
        // is set, DISPLAY and WAYLAND_DISPLAY are not consulted.
        if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0)
            return false;
        return true;
    }
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace orv::tables
