#pragma once

namespace orv::dao {

// True while this process holds the write lock of any database: a write
// transaction, or a single write, is open on one of them. No box may be
// shown then (the test programs check every box against this).
bool writeTransactionOpen();

}  // namespace orv::dao
