#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::keywords {

// Brings a dictionary into the shape the dictionary tab and keyword searching
// rely on, visiting the words in KeyWord order (words it adds are not
// visited):
//  - a word of one of the five assignable types without a meaning number
//    (WordNum 0) gets the next one from the "WordNumber" counter (100 first
//    when the counter row is missing); Ignorable, Part Phrase and connective
//    words keep 0;
//  - every leading sub-phrase of a word of several words ("oak", "oak dining"
//    of "oak dining table") exists and carries the Part Phrase bit: the first
//    row of that spelling gains it, or the phrase is added as a Part Phrase
//    word (AddKeyword).
// A second run over an unchanged dictionary changes nothing. An empty
// dictionary shows "No Words Found". Everything, the counter included, is
// read and written in `db`. Database errors are thrown.
void RenumberDictionary(dao::Database& db);

// The word of Text that starts at Position (counting from 1, in bytes of the
// UTF-8 text): the characters up to, not including, the next blank or the
// end. Position is left on that blank (or one past the end). False, with an
// empty Word, when Position lies beyond the end.
bool GetNextWord(std::size_t& Position, std::string_view Text, std::string& Word);

}  // namespace orv::keywords
