/*
 * Looks up, adds and respells rows of tblKeyword, and asks the author before a known word gets a
 * further type. A typed word goes through EnterKeyword: GetWordTypeFlags tells whether it is new,
 * already of the type or known under other types, CheckNewKeyword puts the question in the last
 * case, and storeKeyword writes the row. storeKeyword returns its message instead of showing it,
 * so that both of its callers can open the box after the write. No state is kept between calls.
 */
#include "authoring/keywords/dictionary.h"

#include <optional>
#include <vector>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/keywordrows.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/errorinfo.h"
#include "authoring/schema/params.h"
#include "platform/ui/prompter.h"

namespace orv::keywords {

namespace {

constexpr const char* CrLf = "\r\n";

// Fills the placeholders KeyWord, Flags, Flags in that order. Type 2 gives 2 and 4098, so a
// Product row is found with or without the part phrase bit. The sum is taken as int, so it cannot
// overflow 16 bits.
std::vector<dao::Value> spellingAndType(std::string_view word, std::int16_t flags)
{
    return {dao::Value(word), dao::Value(static_cast<int>(flags)),
            dao::Value(static_cast<int>(flags) + word::PartPhrase)};
}

// The "description CR LF help" of a Flags value; nothing when tblKeywordTypes
// has no row for it.
std::optional<std::string> typeDescription(dao::Database& db, std::int32_t flags)
{
    // KeyWordFlags is matched as a whole value, not bit by bit: flags 4098 need a row for 4098,
    // and one for 2 is not found.
    auto rs = db.openRecordset("SELECT TypeDescription, ShortHelp FROM tblKeywordTypes WHERE KeyWordFlags = ?",
                               {dao::Value(flags)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return core::textOf(rs, "TypeDescription") + CrLf + core::textOf(rs, "ShortHelp");
}

void tellLostType(std::int32_t flags)
{
    ui::msgBox("Lost Keyword Type Def for " + std::to_string(flags));
}

// 8192 has none of the five low bits and is not 4096, so it counts as a system word. 4098 has the
// bit 2 and 4096 is excepted, so neither of them does.
bool isSystemOrNullWord(std::int32_t flags)
{
    return (flags & word::Assignable) == 0 && flags != word::PartPhrase;
}

// AddKeyword's write, without a box: what the author is to be told
// afterwards ("" for nothing). Database errors are thrown.
std::string storeKeyword(dao::Database& db, std::string& Word, std::int16_t Flags, std::int32_t WordNum)
{
    core::CleanText(Word);
    if (Word.empty())
        return "Invalid word |" + Word + "|";
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ? AND (Flags = ? OR Flags = ?)",
                               spellingAndType(Word, Flags));
    if (!rs.eof()) {
        // The query asks for Flags or Flags + 4096, so a row of exactly 4096 turns up for type 0
        // or 4096. For type 2 the values are 2 and 4098; the pure phrase row is not matched and a
        // second row is added below.
        if (core::intOf(rs, "Flags") == word::PartPhrase) {
            rs.edit();
            rs.setField("Flags", static_cast<int>(Flags | word::PartPhrase));
            rs.update();
            return {};
        }
        return "Word Already In Dictionary " + Word;
    }
    // Settled after the duplicate check, so a refused word uses up no meaning number. A word of
    // type Ignorable keeps 0, and a WordNum other than 0 is stored as given.
    std::int32_t meaning = WordNum;
    if (meaning == 0 && Flags != word::Ignorable)
        meaning = schema::Params(db).take(schema::params::WordNumber);
    rs.addNew();
    rs.setField("KeyWord", Word);
    rs.setField("Flags", static_cast<int>(Flags));
    rs.setField("WordNum", meaning);
    core::StoreNewKeyword(db, rs);
    return {};
}

}  // namespace

void AddKeyword(dao::Database& db, std::string& Word, std::int16_t Flags, std::int32_t WordNum)
{
    try {
        if (const std::string notice = storeKeyword(db, Word, Flags, WordNum); !notice.empty())
            ui::msgBox(notice);
    } catch (const dao::Error& e) {
        ui::msgBox(core::errorInfoOf(e).numberFirst());
    }
}

void ChangeKeywordSpelling(dao::Database& db, std::int32_t WordID, const std::string& Word, std::int16_t Flags,
                           std::int32_t WordNum)
{
    if (Word.empty()) {
        ui::msgBox("Invalid word |" + Word + "|");
        return;
    }
    {
        auto same = db.openRecordset("SELECT Flags, WordNum FROM tblKeyword WHERE KeyWord = ?", {dao::Value(Word)},
                                     dao::RecordsetType::Snapshot);
        for (; !same.eof(); same.moveNext()) {
            // The row being changed has the caller's own WordNum and so does not block itself.
            // Without that test a change from "oak" to "Oak" would be refused, because spellings
            // compare without regard to case.
            if (core::intOf(same, "Flags") == Flags && core::intOf(same, "WordNum") != WordNum) {
                ui::msgBox("Can't change the spelling of an already existing word", ui::mb::OKOnly | ui::mb::Critical,
                           "Change word spelling");
                return;
            }
        }
    }
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(WordID)});
    if (rs.eof()) {
        ui::msgBox("Word Not In Dictionary");
        return;
    }
    // Only the spelling is the author's change: the type and meaning the
    // window listed may since have changed in the file, and stay as stored.
    rs.edit();
    rs.setField("KeyWord", Word);
    rs.update();
}

std::int32_t GetWordIDForType(dao::Database& db, std::string_view Word, std::int16_t Flags)
{
    auto rs = db.openRecordset("SELECT WordID FROM tblKeyword WHERE KeyWord = ? AND (Flags = ? OR Flags = ?)",
                               spellingAndType(Word, Flags), dao::RecordsetType::Snapshot);
    return rs.eof() ? 0 : core::intOf(rs, "WordID");
}

// Rows of types 2 and 8 give 10. EnterKeyword tests the result with a mask, so one query tells
// whether the spelling already has a type.
std::int16_t GetWordTypeFlags(dao::Database& db, std::string_view Word)
{
    auto rs = db.openRecordset("SELECT Flags FROM tblKeyword WHERE KeyWord = ?", {dao::Value(Word)},
                               dao::RecordsetType::Snapshot);
    std::int32_t flags = 0;
    for (; !rs.eof(); rs.moveNext())
        flags |= core::intOf(rs, "Flags");
    return static_cast<std::int16_t>(flags);
}

std::int32_t GetWordNumForType(dao::Database& db, std::string_view Word, std::int16_t Flags)
{
    auto rs = db.openRecordset("SELECT WordNum FROM tblKeyword WHERE KeyWord = ? AND (Flags = ? OR Flags = ?)",
                               {dao::Value(Word), dao::Value(static_cast<int>(Flags)),
                                dao::Value(static_cast<int>(Flags | word::PartPhrase))},
                               dao::RecordsetType::Snapshot);
    // A null word has the stored number 0 as well, so the box is what tells a missing word from
    // such a row.
    if (rs.eof()) {
        const std::string flags = std::to_string(Flags);
        ui::msgBox("No Word Found!!! " + flags + CrLf + std::string(Word) + " " + flags);
        return 0;
    }
    return core::intOf(rs, "WordNum");
}

std::optional<DictionaryRow> GetWordRow(dao::Database& db, std::int32_t WordID)
{
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(WordID)},
                               dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return DictionaryRow{WordID, core::textOf(rs, "KeyWord"), static_cast<std::int16_t>(core::intOf(rs, "Flags")),
                         core::intOf(rs, "WordNum")};
}

bool CheckNewKeyword(dao::Database& db, std::string_view Word, std::int16_t Flags, KeywordUseQuestion& ask)
{
    // The flags are copied first, so the recordset is out of scope before typeDescription opens
    // its own and before a box or the question waits for the author.
    std::vector<std::int32_t> rowFlags;
    {
        auto rs = db.openRecordset("SELECT Flags FROM tblKeyword WHERE KeyWord = ?", {dao::Value(Word)},
                                   dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            rowFlags.push_back(core::intOf(rs, "Flags"));
    }
    if (rowFlags.empty())
        return false;

    NewDefinitionQuestion question{std::string(Word), {}, {}};
    if (auto description = typeDescription(db, Flags))
        question.newType = *description;
    else
        tellLostType(Flags);

    // All rows are searched for a system or null word before any definition is gathered: one such
    // row refuses the spelling, whatever its other rows are.
    for (std::int32_t flags : rowFlags) {
        if (!isSystemOrNullWord(flags))
            continue;
        const char* what = (flags & word::Ignorable) != 0 ? " is defined as a null word" : " is a reserved word";
        ui::msgBox(std::string(Word) + what + CrLf + "and cannot be used as a keyword",
                   ui::mb::OKOnly | ui::mb::Critical, "Add new keyword");
        return false;
    }

    for (std::int32_t flags : rowFlags) {
        const auto description = typeDescription(db, flags);
        if (!description) {
            tellLostType(flags);
            continue;
        }
        // The separator goes in front of each definition but the first, so a row skipped for its
        // lost type leaves no gap.
        if (!question.existingDefinitions.empty())
            question.existingDefinitions += std::string(CrLf) + CrLf;
        question.existingDefinitions += *description;
    }
    return ask.addExtraDefinition(question);
}

KeywordEntry EnterKeyword(dao::Database& db, std::string& Text, std::int16_t Flags, KeywordUseQuestion& ask,
                          const KeywordLinkWrite& link)
{
    if (!core::IsValidKeyword(Text))
        return {EntryOutcome::Refused, 0};
    core::CleanText(Text);
    const std::int16_t known = GetWordTypeFlags(db, Text);
    EntryOutcome outcome = EntryOutcome::Existing;
    // For type 2, known flags of 0 or 4096 add the word without a question, 2 or 10 mean it is
    // there already, and 8 leads to CheckNewKeyword.
    if (known == 0 || known == word::PartPhrase) {
        outcome = EntryOutcome::Added;
    } else if ((known & Flags) == 0) {
        if (!CheckNewKeyword(db, Text, Flags, ask))
            return {EntryOutcome::Declined, 0};
        outcome = EntryOutcome::Added;
    }
    if (outcome == EntryOutcome::Added && link) {
        // Every question has been asked; the word and its link are written
        // together and the author is told only once the write has ended.
        std::string notice;
        std::int32_t wordId = 0;
        try {
            dao::Transaction write(db);
            // If the word has turned up in the table meanwhile, this returns a notice and does not
            // throw. The ID found next is then that of the row already there, and the link is
            // still written.
            notice = storeKeyword(db, Text, Flags, 0);
            wordId = GetWordIDForType(db, Text, Flags);
            if (wordId != 0)
                link(wordId);
            write.commit();
        } catch (const core::OwnerGone&) {
            throw;  // the caller's words for it, after the rollback
        } catch (const dao::Error& e) {
            notice = core::errorInfoOf(e).numberFirst();
            // The row was taken back with the failed write, so its ID must not reach the caller.
            // The outcome stays Added, and the 0 tells that nothing was stored.
            wordId = 0;
        }
        if (!notice.empty())
            ui::msgBox(notice);
        return {outcome, wordId};
    }
    if (outcome == EntryOutcome::Added)
        AddKeyword(db, Text, Flags, 0);
    return {outcome, GetWordIDForType(db, Text, Flags)};
}

}  // namespace orv::keywords
