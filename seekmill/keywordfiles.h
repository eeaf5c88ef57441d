#pragma once

// The dictionary part of the search database: "tblkeyword.tbl" and
// "tblWordNumIndex.tbl", written twice in a build (every word first, then
// the words in use only), the in-use completion between the two, and the
// character order "tblCharSortTable.tbl".
//
// Every failure is reported through BuildReport::ReportError, which sets the
// build's abort flag. A failure leaves the files as far as they were written.

#include "platform/dao/database.h"
#include "seekmill/buildreport.h"
#include "seekmill/buildwork.h"

namespace orv::seekmill {

enum class KeywordPass {
    // Pass 0: fills the keyword arrays from tblKeyword and writes every word.
    // Reports the number of words with ReportCountOne.
    AllWords,
    // Pass 1: writes only the words marked in use; the record numbers of the
    // index then point into the rewritten keyword file.
    WordsInUse,
};

void writeKeywordFiles(dao::Database& db, BuildWork& work, BuildReport& report, KeywordPass pass);

// Marks in use every word whose WordNum is at most 100 (signed), then every
// synonym of a word in use.
void completeWordsInUse(KeywordArrays& keywords);

// "tblCharSortTable.tbl": the byte-order marker, then one Windows-1252 byte
// per tblCharSortOrder row in the database's order of the characters (0 for
// an empty text). False after a reported failure.
bool writeCharSortTable(dao::Database& db, const BuildWork& work, BuildReport& report);

}  // namespace orv::seekmill
