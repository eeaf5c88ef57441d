#pragma once

#include "platform/dao/database.h"

namespace orv::core {

// Stores the pending new row of a tblKeyword recordset of `db`. In the
// dictionary layout WordID is a plain integer key that the database does not
// fill: the first store is refused with error 3058, and the row then takes the
// next WordID from the tblParams counter "WordID" (a missing counter gives 1
// and is created holding 2) and is stored again. When the database fills the
// key itself the first store succeeds. A counter behind the highest WordID in
// use (the store refused with 3022) gives the row that highest + 1 and moves
// the counter past it, in one transaction. Other errors are thrown.
void StoreNewKeyword(dao::Database& db, dao::Recordset& keywords);

}  // namespace orv::core
