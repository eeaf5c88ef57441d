/*
 * Completes a dictionary in two phases: the WordIDs are first copied out of a snapshot, then each
 * row is read again by id, given a meaning number if it wants one, and its spelling cut up by
 * GetNextWord. The growing prefixes of that spelling go to markPartPhrase, which may insert rows;
 * because the id list is already fixed, those rows do not disturb the walk.
 */
#include "authoring/keywords/renumber.h"

#include <vector>

#include "authoring/base/fieldvalues.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/schema/params.h"
#include "platform/ui/prompter.h"

namespace orv::keywords {

namespace {

bool wantsMeaning(std::int32_t flags, std::int32_t wordNum)
{
    // Ignorable is tested by equality, not as a bit, so a row that combines it with an assignable
    // type still qualifies.
    return wordNum == 0 && flags != word::Ignorable && (flags & word::Assignable) != 0;
}

// Makes sure the phrase exists and carries the Part Phrase bit.
void markPartPhrase(dao::Database& db, std::string phrase)
{
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value(phrase)});
    if (rs.eof()) {
        // AddKeyword cleans its argument in place; phrase is a by-value copy, so the prefix the
        // caller keeps extending is not touched.
        AddKeyword(db, phrase, word::PartPhrase, 0);
        return;
    }
    const std::int32_t flags = core::intOf(rs, "Flags");
    if ((flags & word::PartPhrase) != 0)
        return;
    rs.edit();
    rs.setField("Flags", flags | word::PartPhrase);
    rs.update();
}

}  // namespace

bool GetNextWord(std::size_t& Position, std::string_view Text, std::string& Word)
{
    Word.clear();
    if (Position < 1 || Position > Text.size())
        return false;
    const std::size_t start = Position - 1;
    std::size_t end = Text.find(' ', start);
    if (end == std::string_view::npos)
        end = Text.size();
    Word = std::string(Text.substr(start, end - start));
    // For "oak dining" from Position 1, end is 3 and Position becomes 4, the blank counted from 1.
    Position = end + 1;
    return true;
}

void RenumberDictionary(dao::Database& db)
{
    std::vector<std::int32_t> ids;
    {
        auto all = db.openRecordset("SELECT * FROM tblKeyword ORDER BY KeyWord", dao::RecordsetType::Snapshot);
        for (; !all.eof(); all.moveNext())
            ids.push_back(core::intOf(all, "WordID"));
    }
    if (ids.empty()) {
        ui::msgBox("No Words Found");
        return;
    }
    schema::Params params(db);
    for (std::int32_t id : ids) {
        std::string keyWord;
        {
            auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(id)});
            if (rs.eof())
                continue;
            keyWord = core::textOf(rs, "KeyWord");
            if (wantsMeaning(core::intOf(rs, "Flags"), core::intOf(rs, "WordNum"))) {
                const std::int32_t meaning = params.take(schema::params::WordNumberRenumber);
                rs.edit();
                rs.setField("WordNum", meaning);
                rs.update();
            }
        }
        std::vector<std::string> words;
        std::string next;
        // The ++pos steps over the blank; without it the next call would return an empty word at
        // the same place forever.
        for (std::size_t pos = 1; GetNextWord(pos, keyWord, next); ++pos)
            words.push_back(next);
        std::string phrase;
        for (std::size_t k = 0; k + 1 < words.size(); ++k) {
            phrase += (k == 0 ? "" : " ") + words[k];
            markPartPhrase(db, phrase);
        }
    }
}

}  // namespace orv::keywords
