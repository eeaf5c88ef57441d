#pragma once

namespace orv::dao {

// True while this process holds the write lock of any database: a write
// transaction, or a single write, is open on one of them. No box may be
// shown then (the test programs check every box against this).
bool writeTransactionOpen();

// Commits every batch of this process that gives way
// (BatchedTransaction::giveWay), as a box is about to come up: such a batch
// is held open between outside calls and never holds a box inside it. A
// commit that fails leaves its batch as it was.
void finishBatchesThatGiveWay();

}  // namespace orv::dao
