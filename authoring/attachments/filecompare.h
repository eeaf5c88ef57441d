#pragma once

// Pieces the download and document routines share (not for other modules).

#include <chrono>
#include <string>

#include "authoring/attachments/attachments.h"
#include "platform/ui/prompter.h"

namespace orv::attachments::detail {

// Names copied in from outside are at most this long (the rename dialogs
// enforce it); stored names at most MaxStoredName.
inline constexpr std::size_t MaxCopiedName = 50;
inline constexpr std::size_t MaxStoredName = 255;

// An OK box through the Prompter.
void tell(std::string text, ui::Icon icon = ui::Icon::None, std::string title = {});

// True when a file title must go through the rename dialog: characters
// outside IsValidFileName's set, over 50 characters, or not one component.
bool nameNeedsRename(const std::string& name);

// The stored file and the chosen one compared as the add routines compare
// them: time to the whole second and size in bytes; `clash` is filled for
// the file options dialog when they differ.
bool sameTimeAndSize(const std::string& stored, const std::string& chosen, const std::string& storedName,
                     FileClash& clash);

}  // namespace orv::attachments::detail
