#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::core {

// The help file of the program: ov_hlv.hlp in the folder _HlvHelp_ of the
// system database's folder.
std::string DefaultHelpFile();

// Shows one topic of the help file the main window set when it loaded
// (DefaultHelpFile() while it has not loaded), through the Prompter.
void ShowHelpTopic(std::int32_t ContextId);

// Starts the catalogue viewer ovview of the current catalogue's
// folder (found in any letter case), with no arguments. A folder without it
// is given the installed viewer first, as PlaceViewer gives it to a new
// catalogue. When there is still none (no installed viewer known, a folder
// that takes neither a link nor a copy, or the folder is missing), tells
// the author "Couldn't find Viewer Application" with the path looked for and
// how to put the viewer there, and starts nothing.
void LaunchViewer();

// Records the catalogue's currency symbol in the tblParams row
// "CurrencySymbol" of `Db` and, when the dictionary holds no word of that
// spelling (of any type, compared without regard to case), adds it as a
// price word (Flags 32, WordNum 23, the meaning of "Price"). `Symbol` is not
// empty; callers clean it and hold it to 10 characters. Database errors are
// thrown.
void SetCurrencySymbol(dao::Database& Db, std::string_view Symbol);

}  // namespace orv::core
