#pragma once

// Memo files: MemoFiles\M<n> (no extension) holds the notes of one item list
// one after another, each as its Windows-1252 text followed by CR LF, with
// no header. The item list names a note by the file and the byte positions
// of its first character and just after its last.
//
// A note starts a new file when it would end past MemoFileLimit bytes in the
// open one (a longer note gets a file of its own); a note shared by several
// items of one list is written once and every item's entry points at it.
// Every list starts a new file for its first note.

#include <cstdint>
#include <vector>

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

inline constexpr std::int32_t MemoFileLimit = 4000;

// Writes the notes of the items of one list (in the order given) and refills
// MemoCache: one entry per item that has a note (its first tblXmemo row).
// A Null MemoText is an empty note; a missing tblMemo row gives the text
// "Lost The Memo Record!!!!!!!!!!!!!!!!". On failure the failure rule.
void WriteMemoFiles(InternetFileBuilder& b, const std::vector<std::int32_t>& productIds);
// The same for the items of a recordset that offers ProductID (left on its
// first row).
void WriteMemoFiles(InternetFileBuilder& b, dao::Recordset& items);

}  // namespace orv::publishing
