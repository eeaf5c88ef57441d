#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::core {

// The help file of the program: ov_hlv.hlp in the folder _HlvHelp_ of the
// system database's folder.
std::string DefaultHelpFile();

// The folder of the help pages this program brings (a native path), which
// the program sets at start; empty while none is known.
void setInstalledHelpPages(std::string nativeFolder);
const std::string& installedHelpPages();

// The help file to show a page of: the one the main window set when it
// loaded (DefaultHelpFile() while it has not loaded). Where that folder has
// no such page (a catalogue chosen with System Settings' Browse for Database
// lies in a folder that never had the help pages) and the installed pages
// have it, the installed pages' help file. Nothing is written into the
// catalogue's folder: it may be shared, and the pages an author keeps there
// are shown as they are.
std::string HelpFileFor(ui::HelpCommand command, std::int32_t ContextId);

// Shows one topic of the help file (HelpFileFor), through the Prompter.
void ShowHelpTopic(std::int32_t ContextId);
// Shows the help's contents page the same way.
void ShowHelpContents();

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
