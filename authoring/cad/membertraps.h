#pragma once

#include <exception>
#include <functional>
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

// A write refused because its owner is gone (core::OwnerGone) is written in
// the words every window uses, its owner named as the windows show it
// ("The item "desk lamp" has been deleted by another author or program; the
// snap point is not stored."), with the number first only in NumberFirst.
std::string errorText(const std::exception& e, ErrorForm form);

// The box of a member's trap (OK, no title): `prefix` and the error in
// `form`. A category that a refusal found gone then leaves the lists that
// offer it. The box of such a refusal goes to the refusal taker when one
// takes it.
void memberFailureBox(std::string_view prefix, const std::exception& e, ErrorForm form);

// Where the boxes of refused writes (core::OwnerGone) of the members go: the
// taker returns true when it took the box (the automation service, while it
// runs a member, gathers a run of equal refusals into one box). Without a
// taker, or when it returns false, the box is shown as any other.
void setRefusalTaker(std::function<bool(const std::string& box)> taker);

// Runs `run` under a member's trap: on a failure its box, then `neutral`.
template <class T, class F>
T guarded(std::string_view prefix, ErrorForm form, T neutral, F run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        memberFailureBox(prefix, e, form);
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
