#pragma once

namespace orv::core {

// The master keyword lock: the row Key = 1 of tblKeyWordUpdateLock in the
// master catalogue (appState().MasterDb), held in edit for as long as this
// process changes the master searches. The row lock holds across processes
// and machines; closing the database or ending the process frees it.

// Takes the lock. True when this process now holds it. A master catalogue
// without the table gains it, with its row, and the lock is then taken.
// False, after a message to the author, when another holder has the row
// ("Someone else is updating  the master keyword searches") or on any other
// database error (its number and description); the program goes on.
bool LockMasterKeywordUpdate();

// Gives the lock back. Harmless when the lock is not held.
void UnlockMasterKeywordUpdate();

}  // namespace orv::core
