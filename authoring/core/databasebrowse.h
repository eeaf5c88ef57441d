#pragma once

namespace orv::core {

class FrmSystemUtils;

// Lets the author pick the system database on System Settings. The file
// must be a catalogue database that ovmaker edits; only then does its full
// path go into txtDbPathAndName and cmdUpdateRegistry become enabled.
// Nothing is written to the settings or the database.
//
// Refusals: a file without a category table, "NOT CORRECT DATABASE TYPE";
// a reduced-edition database (no keyword dictionary), the critical box
// "Find database"; a file that cannot be opened (not a database, another
// password), its description and number. A database another program holds
// exclusively ends the program after telling the author. A cancelled dialog
// changes nothing.
void BrowseForDatabase(FrmSystemUtils& Form);

}  // namespace orv::core
