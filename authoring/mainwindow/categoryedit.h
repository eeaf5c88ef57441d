#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::mainwindow {

class Frm_Select_a_Range;

// Adding, renaming and re-directing categories in the main window.
//
// Adding has two steps: the name is typed in the name box txtNewName(N)
// that takes the place of the level box cmbRange(N), then (once the name is
// accepted) the name of the category's own directory in TxtRangeName; only
// then are the rows and the directory made. Renaming has the first step
// only and changes the name alone. Renaming a directory (cmdEditDir) renames
// it on disk and in every stored path at and below it. While a step is open
// the window's navigation is locked (DisableMainButtons), the Escape key
// cancels the step (the code each step leaves in EscapeAction), and while
// the directory of a new category is asked for, its name box is read-only.
//
// Every refusal is told in a box of its own and leaves the step open with
// what was typed. Database errors are thrown to the window's handlers.

// Opens the name box of level 0 for a new top-level category.
void BeginAddTopRange(Frm_Select_a_Range& w);
// Closes the name box of level 0 and shows the level boxes again.
void CancelAddTopRange(Frm_Select_a_Range& w);
// Opens the name box of level Level + 1 for a new sub-category of the
// category selected at Level (0 to 5).
void BeginAddSubRange(int Level, Frm_Select_a_Range& w);
// Closes the name box of level Level + 1 and restores the level boxes.
void CancelAddSubRange(int Level, Frm_Select_a_Range& w);
// Opens the name box over level SelLevel with its category's name; nothing
// when no level has had the focus or its box shows no category.
void BeginRenameRange(Frm_Select_a_Range& w);
// The Update of the name box of level Level: checks the cleaned name (not
// empty, at most 50 characters, no sibling of that name, letter case aside,
// the category's own name excepted); for a new category opens the
// directory step, for a rename renames and selects the category again.
void ApplyRangeName(dao::Database& db, int Level, Frm_Select_a_Range& w);
// The same for the name box of level Level + 1.
void ApplySubRangeName(dao::Database& db, int Level, Frm_Select_a_Range& w);
// Puts the directory of the category whose directory row is LocationID into
// txtPath, ending in "\".
void ShowParentRangePath(dao::Database& db, Frm_Select_a_Range& w, std::int32_t LocationID);
// The Update of the directory step: checks the directory name and creates
// the top-level category / the sub-category.
void CreateTopRange(dao::Database& db, Frm_Select_a_Range& w);
void CreateSubRange(dao::Database& db, Frm_Select_a_Range& w);
// Abandons a new top-level category after its name was accepted.
void CancelCreateTopRange(Frm_Select_a_Range& w);
// Ends a step below the top level (created, renamed or abandoned): lists
// level Level + 1 again, closes its name box and selects the typed name
// when it is listed.
void EndAddSubRange(dao::Database& db, int Level, Frm_Select_a_Range& w);
// Lists the children of the category with code Structure in cmbRange(Level)
// (by name) and in RangeLevels(Level).
void FillSubRangeLevel(dao::Database& db, int Level, const std::string& Structure, Frm_Select_a_Range& w);

// The directory of the current category: opens its name for editing,
// closes the edit showing the stored name, and applies the edited name
// (then closes the edit, unless the name was refused as not a valid single
// directory name).
void BeginEditRangeDirectory(Frm_Select_a_Range& w);
void CancelEditRangeDirectory(Frm_Select_a_Range& w);
void RenameRangeDirectory(dao::Database& db, Frm_Select_a_Range& w);

}  // namespace orv::mainwindow
