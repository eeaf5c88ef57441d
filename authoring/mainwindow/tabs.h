#pragma once

#include "platform/dao/database.h"

namespace orv::mainwindow {

class Frm_Select_a_Range;

// The main window's three task panels, chosen with TabStrip2: 1 Categories
// (grpRangeInfo), 2 Contacts (grpContacts), 3 Publish (grpSearchTables);
// exactly one of them is visible after each completed switch.
inline constexpr int CategoriesTab = 1;
inline constexpr int ContactsTab = 2;
inline constexpr int PublishTab = 3;

// True only while the tab switch puts the Contacts tab back after the author
// chose to keep a contact edit; the switch that this raises returns at once.
bool& ContactTabGuard();

// The switch to the tab TabStrip2 has selected.
void ShowSelectedMainTab(dao::Database& db, Frm_Select_a_Range& window);

// The switch to tab TabIndex (1 to 3; any other index does nothing). An
// open contact edit is first offered for abandoning ("Abandon changes to
// contact information"); No keeps the edit and the Contacts tab. Leaving the
// Publish tab gives the database back to shared access. The Publish tab
// needs items ("Create item records to publish" otherwise, and back to the
// Categories tab) and the database to itself: when another process has it
// open, the author is told so and the Categories tab comes back with the
// database shared. db is handed to the Contacts panel. Errors of the
// Publish tab are shown; others are thrown.
void SwitchMainTab(dao::Database& db, Frm_Select_a_Range& window, int TabIndex);

// Gives the database back to shared access when publishing no longer needs
// it: no keyword check runs and the Publish tab is not selected. Errors are
// thrown (dao::Error).
void EndPublishExclusive(Frm_Select_a_Range& window);

// Locks the window's navigation while a category, name or directory edit is
// open: the bar's buttons, the catalogue list, the tab strips, the
// documents panel, the category boxes and the directory boxes are disabled,
// and the add and delete buttons of the levels hidden after the highest
// visible add button has been noted in LastAddVisible.
void DisableMainButtons(Frm_Select_a_Range& window);

// Unlocks it: the same controls enabled (TxtRangeName stays disabled,
// cmdViewRangeDoc and txtURL as they are), the add buttons of levels 0 to
// LastAddVisible and the delete buttons below LastAddVisible shown again,
// and the edit mode ended (KeyPreview false).
void EnableMainButtons(Frm_Select_a_Range& window);

}  // namespace orv::mainwindow
