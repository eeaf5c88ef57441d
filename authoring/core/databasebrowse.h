#pragma once

namespace orv::dao {
class Error;
}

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
// exclusively is refused with RefuseHeldDatabase: the program goes on, the
// path shown and the registry button stay as they were. A cancelled dialog
// changes nothing.
void BrowseForDatabase(FrmSystemUtils& Form);

// The box of a database refused because another program holds it for its
// sole use (3045): who holds it, as the database layer found them, and that
// the catalogue in use is kept. Nothing else happens.
void RefuseHeldDatabase(const dao::Error& e);

}  // namespace orv::core
