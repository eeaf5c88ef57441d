#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::schema {

// The system words every keyword dictionary holds, with the word numbers the
// search index builder and the viewer recognise them by.
struct SystemWord {
    std::string_view keyWord;  // stored exactly so (case as given)
    std::int32_t wordNum;
};

struct SystemWordGroup {
    std::int32_t flags;        // 32, 8192, 16384, 512 or 64
    std::string_view query;    // the group's rows: those whose Flags equal `flags`
    std::span<const SystemWord> words;
};

// The five groups in seeding order: 32 comparison, measure, price and range
// words; 8192 connectives; 16384 ignorable words; 512 search-control words;
// 64 date words. 66 words in all.
std::span<const SystemWordGroup> systemWordGroups();

// Makes sure each system word is in tblKeyword with its group's Flags and its
// WordNum, then deletes every Flags 64 row spelled "J" (either case).
//
// A word counts as present when a row of exactly the group's Flags has the
// same spelling without regard to case; existing rows are never changed. A
// new row takes its WordID from the tblParams counter "WordID" when the
// database does not fill the key itself.
//
// Errors: any error of the seeding itself (opening, searching, adding,
// storing, deleting; a missing tblKeyword) shows "<number> <description>"
// (OK, no icon, the program's title) and ends the seeding; words stored
// before stay. An error while a new row is given its WordID (the counter, or
// storing the row with it) is thrown; a lagging counter is moved past the
// highest WordID in use (core::StoreNewKeyword).
void SeedSystemKeywords(dao::Database& db);

// The same work without the message: every error is thrown (for building a
// new database, where any failure is the build's).
void AddSystemKeywords(dao::Database& db);

}  // namespace orv::schema
