#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orv::publishing {

// The folder a build writes into is its target's path + this suffix, beside
// the target.
inline constexpr std::string_view BuildingSuffix = ".building";

// Makes a folder that a build wrote beside its target the target, in one
// atomic step (an exchange of the two names; a rename when there is no
// target yet), then removes the previous folder. Before the exchange,
// every file of the new folder that holds the bytes of the previous
// folder's file at the same place takes that file's date
// (paths::keepDatesOfUnchangedFiles). Sub-folders of the previous
// folder that the new one lacks move into it first when `carryOver` accepts
// their name. Once the exchange is made, a failure to move or remove leaves
// the rest beside the target for the next build to remove. Throws
// paths::PathError when the exchange fails (the previous folder then stays
// in place).
void SwapInBuiltFolder(const std::string& building, const std::string& target,
                       const std::function<bool(std::string_view name)>& carryOver);

// Removes the folder of a build that failed or stopped, when there is one.
// Never throws: a folder that cannot be removed is left for the next build,
// which removes it first.
void DiscardBuiltFolder(const std::string& building);

}  // namespace orv::publishing
