#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::core {

// Makes a catalogue of the master list the current catalogue. `row` is an
// updatable recordset of tblCatlogueData positioned on the catalogue's row
// (ManufacturerID, CatalogueName, Ident, Directory as a stored path, DbName).
// CurrentCatalogue takes the row's values; the CAD link's cursors are
// closed (CloseCadCursors), the previous handle opened by a switch is closed
// (a close that fails is given up: the handle counts as closed), and CatDb
// is opened on the catalogue's database, shared. The catalogue is lent to
// the switch (core::CatalogueLent, "catalogue switch") until it returns.
//
// True when CatDb is open on the catalogue's database. On failure:
//   - another process holds the database exclusively: "Another user has
//     exclusive use of the database." box, false;
//   - anything else: the author is asked to find the database ("Find It
//     Now"). A chosen file's folder is stored in the row's Directory and the
//     open is tried again (asking again when it still fails); declining asks
//     whether to delete the row from the list; false.
// A row with a field left empty gives false.
bool OpenCatalogue(dao::Recordset& row);

// True when the category or any category below it belongs to the
// publishing set: a category without an exclusion row for the set belongs to
// it; an excluded one belongs to it when any of its children does.
bool IsRangeInPubSet(std::int32_t RangeID, std::int32_t PubSetId);

}  // namespace orv::core
