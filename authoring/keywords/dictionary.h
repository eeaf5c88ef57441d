#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::keywords {

// The keyword dictionary of a catalogue database (tblKeyword): the words
// that can be assigned, with their types and meaning numbers, and the system
// words of the keyword search. Every window that enters or looks up a word
// goes through this module; nothing else adds dictionary rows.
//
// Invariants:
//  (1) Spellings compare without regard to case; a stored spelling keeps the
//      case it was entered in, cleaned (CleanText) and free of ( ) < > &.
//  (2) A spelling exists at most once per type: no two rows share a spelling
//      and a Flags value f or f + 4096 for one type bit f.
//  (3) A row whose Flags And 31 is 0 and whose Flags is not exactly 4096 is a
//      system or null word: it is never assigned and never given another
//      definition. A pure Part Phrase row (4096) is no such word.
//  (4) Meaning numbers of assignable words come from the "WordNumber"
//      counter (101 first when the counter row is missing); null words
//      (16384) have 0. New WordIDs come from the "WordID" counter where the
//      database does not number them (core::StoreNewKeyword). Each counter
//      step is one transaction of its own.
//  (5) Typed spellings reach SQL only as bound values.
//
// Messages are shown through the Prompter with the exact texts the author
// knows; database errors other than those named are thrown unless a routine
// says it reports them.

// Type bits of tblKeyword.Flags.
namespace word {
inline constexpr std::int16_t Area = 1;
inline constexpr std::int16_t Product = 2;
inline constexpr std::int16_t Component = 4;
inline constexpr std::int16_t Style = 8;
inline constexpr std::int16_t Appearance = 16;
inline constexpr std::int16_t Assignable = 31;     // the five assignable bits
inline constexpr std::int16_t PartPhrase = 4096;
inline constexpr std::int16_t Connective = 8192;
inline constexpr std::int16_t Ignorable = 16384;
}  // namespace word

// Adds the spelling with type Flags. Word is cleaned first and holds the
// cleaned spelling on return. WordNum 0 asks for a new meaning (none for an
// Ignorable word); any other value makes the row a synonym of that meaning.
// Refusals, each with its message and nothing written: an empty spelling
// ("Invalid word |" word "|"), a spelling already present for the type
// ("Word Already In Dictionary " word; a pure Part Phrase row asked for
// type 0 or 4096 is only marked 4096, without a message). Any other database
// failure is shown as "<number> <description>" and the row is not added.
void AddKeyword(dao::Database& db, std::string& Word, std::int16_t Flags, std::int32_t WordNum);

// Rewrites KeyWord of the row with that WordID; Flags and WordNum are the
// type and meaning the caller listed the word under, used for the check, and
// never written (another program may have changed them since). Refuses an
// empty Word ("Invalid word ||"), a spelling that another meaning of the
// same type has ("Can't change the spelling of an already existing word",
// critical, "Change word spelling") and an unknown WordID ("Word Not In
// Dictionary").
void ChangeKeywordSpelling(dao::Database& db, std::int32_t WordID, const std::string& Word, std::int16_t Flags,
                           std::int32_t WordNum);

// The WordID of the first row (in table order) of the spelling whose Flags
// are Flags or Flags + 4096; 0 when there is none.
std::int32_t GetWordIDForType(dao::Database& db, std::string_view Word, std::int16_t Flags);

// The OR of the Flags of every row of the spelling; 0 for an unknown one.
std::int16_t GetWordTypeFlags(dao::Database& db, std::string_view Word);

// The WordNum of the first row of the spelling whose Flags are Flags or
// Flags Or 4096. None: "No Word Found!!! " flags CR LF word " " flags, and 0.
std::int32_t GetWordNumForType(dao::Database& db, std::string_view Word, std::int16_t Flags);

// One dictionary row.
struct DictionaryRow {
    std::int32_t WordID = 0;
    std::string KeyWord;
    std::int16_t Flags = 0;
    std::int32_t WordNum = 0;
};
// The row of a WordID; nothing when there is none.
std::optional<DictionaryRow> GetWordRow(dao::Database& db, std::int32_t WordID);

// What KeyWordUseQuery shows when a spelling known under other types is
// offered for a new one.
struct NewDefinitionQuestion {
    std::string word;
    std::string existingDefinitions;  // each definition "description CR LF help", blank line between
    std::string newType;              // the new type's "description CR LF help"; empty when it has none
};

// Asks the author whether to add another definition of a word.
class KeywordUseQuestion {
public:
    virtual ~KeywordUseQuestion() = default;
    virtual bool addExtraDefinition(const NewDefinitionQuestion& question) = 0;
};

// True only when the author agreed to add Word as another definition with
// type Flags. False without a question for an unknown spelling, and after
// the critical message (title "Add new keyword") word " is a reserved word"
// or word " is defined as a null word" followed by CR LF "and cannot be used
// as a keyword" when a row of the spelling is a system or null word
// (invariant 3). A type without a tblKeywordTypes row is told as "Lost
// Keyword Type Def for " flags; the question is still asked.
bool CheckNewKeyword(dao::Database& db, std::string_view Word, std::int16_t Flags, KeywordUseQuestion& ask);

// The word-entry sequence every keyword box runs for a typed word of type
// Flags.
enum class EntryOutcome {
    Refused,   // IsValidKeyword refused it (told); Text is left as typed
    Added,     // a new row was added for the type (its id is 0 when storing failed)
    Existing,  // the spelling already had the type
    Declined,  // known under other types only, and no new definition was made
};
struct KeywordEntry {
    EntryOutcome outcome = EntryOutcome::Refused;
    std::int32_t wordId = 0;  // the WordID to link; 0 when there is none
};
// Checks Text (IsValidKeyword), replaces it by its cleaned form, then adds
// the word for the type when the spelling is unknown or only a Part Phrase,
// uses it when it has the type, and otherwise asks CheckNewKeyword before
// adding it. The id is GetWordIDForType of the cleaned text.
//
// `link`, when given, writes what ties the word to its entity (called with
// the WordID). For a word the call adds, it runs inside the transaction
// that adds the word, so the word and its link are one write: a link
// refused (it throws, core::OwnerGone for an entity another author
// deleted) takes the new word back with it, and the exception reaches the
// caller once that transaction has ended. A word that is already there is
// left to the caller to link (`link` is not called).
using KeywordLinkWrite = std::function<void(std::int32_t WordID)>;
KeywordEntry EnterKeyword(dao::Database& db, std::string& Text, std::int16_t Flags, KeywordUseQuestion& ask,
                          const KeywordLinkWrite& link = {});

}  // namespace orv::keywords
