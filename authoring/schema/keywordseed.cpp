/*
 * Adds the system words of the keyword search to tblKeyword, one group per flags value. A word its
 * group already holds is left untouched, so the seeding can be repeated. Both entry points run the
 * same seedGroup loop and differ in their errors: SeedSystemKeywords reports a database error and
 * returns, while AddSystemKeywords lets it through. An error while a word is given its WordID
 * reaches the caller from both.
 */
#include "authoring/schema/keywordseed.h"

#include <array>
#include <string>

#include "authoring/base/keywordrows.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {

namespace {

// Words may share a number: "Width" and "Wide" are both 20, "height" and "High" both 21. Seeding
// compares only the word, so a changed number does not reach rows already stored.
constexpr std::array<SystemWord, 17> kMeasureWords{{
    {"=", 10}, {">", 11}, {"<", 12}, {">=", 13}, {"<=", 14},
    {"Width", 20}, {"height", 21}, {"Depth", 22}, {"Wide", 20}, {"Deep", 22}, {"High", 21},
    {"Price", 23}, {"\xC2\xA3", 23},  // the pound sign
    {"Between", 24}, {"To", 25}, {"-", 25}, {"*", 99},
}};

constexpr std::array<SystemWord, 5> kConnectives{{
    {"And", 1}, {"With", 1}, {"Or", 2}, {"(", 3}, {")", 4},
}};

constexpr std::array<SystemWord, 10> kIgnorable{{
    {"a", 0}, {"the", 0}, {"in", 0}, {"of", 0}, {"for", 0},
    {"from", 0}, {"st", 0}, {"nd", 0}, {"rd", 0}, {"th", 0},
}};

constexpr std::array<SystemWord, 3> kSearchControl{{
    {"all", 90}, {"every", 91}, {"refinelist", 92},
}};

// "May" is the full month name and its abbreviation alike: seeded once.
constexpr std::array<SystemWord, 31> kDateWords{{
    {"Year", 50},
    {"Jan", 51}, {"January", 51}, {"Feb", 52}, {"February", 52}, {"Mar", 53}, {"March", 53},
    {"Apr", 54}, {"April", 54}, {"May", 55}, {"Jun", 56}, {"June", 56},
    {"Jul", 57}, {"July", 57}, {"Aug", 58}, {"August", 58}, {"Sep", 59}, {"September", 59},
    {"Oct", 60}, {"October", 60}, {"Nov", 61}, {"November", 61}, {"Dec", 62}, {"December", 62},
    {"C", 67}, {"C.", 67}, {"Cent", 67}, {"Cent.", 67}, {"Century", 67},
    {"AD", 68}, {"BC", 69},
}};

// Named because seedGroup also uses it to recognise the date group.
constexpr std::int32_t kDateFlags = 64;

// The flags stand twice, as the number stored in new rows and inside the query text, and the two
// must agree. Otherwise the added words would fall outside the query and the next run would add
// them again.
const std::array<SystemWordGroup, 5> kGroups{{
    {32, "SELECT * from tblKeyword WHERE Flags = 32", kMeasureWords},
    {8192, "SELECT * from tblKeyword WHERE Flags = 8192", kConnectives},
    {16384, "SELECT * from tblKeyword WHERE Flags = 16384", kIgnorable},
    {512, "SELECT * from tblKeyword WHERE Flags = 512", kSearchControl},
    {kDateFlags, "SELECT * FROM tblKeyWord WHERE Flags = 64", kDateWords},
}};

// Raised past the seeding's own error handling: an error while a new row is
// given its WordID belongs to the caller.
struct WordIdFailure {
    // Carries the database error so that both entry points can throw it on as a plain dao::Error;
    // callers do not meet this wrapper.
    dao::Error error;
};

// Tries a plain update first, which is enough where the database numbers WordID itself. Only a
// Null-in-key error shows that a number has to be supplied, and the row, still unsaved, then goes
// to StoreNewKeyword. Other errors of the update stay dao::Error, so each entry point treats them
// in its own way.
void storeNewWord(dao::Database& db, dao::Recordset& words)
{
    try {
        words.update();
        return;
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::NullInKey)
            throw;
    }
    // The key is a plain integer the database does not fill.
    try {
        core::StoreNewKeyword(db, words);
    } catch (const dao::Error& e) {
        throw WordIdFailure{e};
    }
}

void seedGroup(dao::Database& db, const SystemWordGroup& group)
{
    dao::Recordset words = db.openRecordset(group.query);
    for (const SystemWord& word : group.words) {
        // Searches only the rows of this group's query: the same word stored under other flags
        // does not count as present.
        if (words.findFirst("KeyWord = ?", {dao::Value(word.keyWord)}))
            continue;
        words.addNew();
        words.setField("KeyWord", word.keyWord);
        words.setField("Flags", group.flags);
        words.setField("WordNum", word.wordNum);
        storeNewWord(db, words);
    }
    // The recordset holds only rows with flags 64, so a "J" of another type is kept. The loop also
    // removes repeated rows.
    if (group.flags == kDateFlags) {
        // "J" is no date word.
        for (bool found = words.findFirst("KeyWord = ?", {dao::Value("J")}); found;
             found = words.findNext("KeyWord = ?", {dao::Value("J")}))
            words.deleteRecord();
    }
}

}  // namespace

std::span<const SystemWordGroup> systemWordGroups()
{
    return kGroups;
}

void SeedSystemKeywords(dao::Database& db)
{
    try {
        for (const SystemWordGroup& group : kGroups)
            seedGroup(db, group);
    } catch (const WordIdFailure& failure) {
        // Thrown from inside a handler, so the dao::Error handler below does not catch it and it
        // reaches the caller.
        throw failure.error;
    } catch (const dao::Error& e) {
        // The try surrounds the whole loop: the first error ends the seeding, later groups are not
        // tried, and nothing here takes back words already stored.
        reportStepError(e);
    }
}

void AddSystemKeywords(dao::Database& db)
{
    // A dao::Error is left uncaught on purpose, so that building a blank database fails as a whole
    // and its file is removed, instead of finishing with words missing.
    try {
        for (const SystemWordGroup& group : kGroups)
            seedGroup(db, group);
    } catch (const WordIdFailure& failure) {
        throw failure.error;
    }
}

}  // namespace orv::schema
