#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::core {

// How far publishing has got, kept as the tblParams row "SeekmillState" for
// the whole catalogue and as the SeekmillState column of each publishing set:
//   0 the Publishing Recordset is missing or out of date
//   1 the Publishing Recordset is current, the keyword search database not
//   2 both are current
//   3 both were built and records were edited since
// Record changes lower it with SetSeekmillState, keyword changes with
// StepSeekmillState; the publishing builds raise it.
//
// Both procedures work on the current catalogue (appState().CurrentCatalogue
// .CatDb) and keep globals().CurSeekmillState in step with the state it
// stands for (globals().CurSeekmillPubSetId: 0 the whole catalogue, else a
// publishing set).

// After a change of records. Reset true: everything becomes unbuilt (0).
// Reset false: an edit: the catalogue row goes from 2 to 3 and keeps 0, 1
// and 3; each set goes from 2 to 3 and to 0 from anything else.
// The catalogue row is decided on its stored value (a missing row is 0 and
// is not written). Errors while the catalogue row is changed are thrown;
// errors while the sets are changed end the procedure quietly (a database
// without tblPublishingSets has no sets).
void SetSeekmillState(bool Reset);

// After a change of keywords: the catalogue row goes from 2 to 1 and from 3
// (or more) to 0 and keeps 0 and 1; each set goes from 2 to 1 and to 0 from
// anything else. Errors as SetSeekmillState.
void StepSeekmillState();

// The stored state of the whole catalogue: IntVal of its "SeekmillState"
// row, 0 when the row is missing. Errors are thrown.
std::int16_t ReadCatalogueSeekmillState(dao::Database& db);

// Loads the whole catalogue's state into CurSeekmillState (and makes it the
// state of the whole catalogue), as the main window does when it loads and
// when a catalogue is chosen.
void LoadCurSeekmillState(dao::Database& db);

}  // namespace orv::core
