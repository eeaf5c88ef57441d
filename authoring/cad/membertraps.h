#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "authoring/cad/commandpump.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

// How a member's trap writes the error behind its prefix.
enum class ErrorForm {
    Joined,       // "<description><number>" (describedError)
    Spaced,       // "<description> <number>"
    Description,  // "<description>"
    NumberFirst,  // "<number> <description>" (the service's error replies)
};

std::string errorText(const std::exception& e, ErrorForm form);

// Runs `run` under a member's trap: on a failure a box (OK, no title) with
// `prefix` and the error in `form`, then `neutral`.
template <class T, class F>
T guarded(std::string_view prefix, ErrorForm form, T neutral, F run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        ui::msgBox(std::string(prefix) + errorText(e, form));
        return neutral;
    }
}

// The same for a member without a result.
template <class F>
void guardedRun(std::string_view prefix, ErrorForm form, F run)
{
    guarded(prefix, form, 0, [&] {
        run();
        return 0;
    });
}

}  // namespace orv::cad
