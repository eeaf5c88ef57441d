/*
 * Maintains dictionary rows and the links that point at them by WordID. A spelling is one row, and
 * rows sharing a WordNum are synonyms of one meaning, so type changes work on the whole set while
 * links are handled per row. The helpers that change rows open no transaction of their own; the
 * public functions wrap them, so that a change over several tables commits once. Questions to the
 * author and refusals come before the writes begin. The in-use test also resets the position
 * shared with the word-use walk.
 */
#include "authoring/keywords/wordupkeep.h"

#include <array>
#include <optional>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/textchecks.h"
#include "authoring/keywords/keywordlinks.h"
#include "authoring/keywords/keywordlists.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::keywords {

namespace {

constexpr const char* LineEnd = "\r\n";

// A link table with the columns that name the owner of a link.
struct LinkTable {
    const char* name;
    std::array<const char*, 2> owner;  // nullptr where a table has one column
};

// In the order the in-use test and the re-pointing visit them.
constexpr std::array<LinkTable, 6> LinkTables{{
    {"tblKeywordDescribes", {"EntityID", nullptr}},
    {"tblKeywordRange", {"EntityID", nullptr}},
    {"tblComponentKeywords", {"EntityID", "ComponentID"}},
    {"tblMaterialKwds", {"EntityID", nullptr}},
    {"TblRangeCompStyle", {"RangeID", "ComponentID"}},
    {"TblProdCompStyle", {"ProductID", "ComponentID"}},
}};

// The position in this array is the button index, so reordering the entries would make the buttons
// switch words to other types.
constexpr std::array<SwitchTarget, SwitchTargetCount> SwitchTargets{{
    {word::Area, "Area of use or activity"},
    {word::Product, "Product"},
    {word::Component, "Component"},
    {word::Style, "(Style) Adjective"},
    {word::Appearance, "(Finish) Appearance Adjective"},
}};

// Tells whether the select yields a row; callers run it in the middle of their changes to test the
// state reached so far.
bool any(dao::Database& db, const std::string& select, const std::vector<dao::Value>& params)
{
    return !db.openRecordset(select, params, dao::RecordsetType::Snapshot).eof();
}

DictionaryRow rowOf(const dao::Recordset& rs)
{
    return {core::intOf(rs, "WordID"), core::textOf(rs, "KeyWord"), static_cast<std::int16_t>(core::intOf(rs, "Flags")),
            core::intOf(rs, "WordNum")};
}

// The rows are copied out before anything is changed, so a caller can retype or delete them while
// going through the list.
std::vector<DictionaryRow> synonymsOf(dao::Database& db, std::int32_t wordNum)
{
    std::vector<DictionaryRow> out;
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordNum = ?", {dao::Value(wordNum)},
                               dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back(rowOf(rs));
    return out;
}

// The first row of the spelling with the type (alone or with the Part
// Phrase bit).
std::optional<DictionaryRow> spellingOfType(dao::Database& db, const std::string& spelling, std::int16_t type)
{
    // Flags are compared for equality, not by mask: a row matches with exactly the type, or with
    // the type plus the Part Phrase bit. countSpellingOfType uses the same condition, so a count
    // above 0 means that this finds a row.
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ? AND (Flags = ? OR Flags = ?)",
                               {dao::Value(spelling), dao::Value(static_cast<int>(type)),
                                dao::Value(static_cast<int>(type) + word::PartPhrase)},
                               dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return rowOf(rs);
}

int countSpellingOfType(dao::Database& db, const std::string& spelling, std::int16_t type)
{
    auto rs = db.openRecordset("SELECT WordID FROM tblKeyword WHERE KeyWord = ? AND (Flags = ? OR Flags = ?)",
                               {dao::Value(spelling), dao::Value(static_cast<int>(type)),
                                dao::Value(static_cast<int>(type) + word::PartPhrase)},
                               dao::RecordsetType::Snapshot);
    return rs.recordCount();
}

// Exchanges the type of one row and, when wordNum is given, moves it to that meaning; without it
// the row keeps the meaning it has. A WordID that is gone is passed over silently.
void setTypeAndMeaning(dao::Database& db, std::int32_t wordId, std::int16_t from, std::int16_t to,
                       std::optional<std::int32_t> wordNum)
{
    auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(wordId)});
    if (rs.eof())
        return;
    rs.edit();
    // The type bit is exchanged; every other bit (the Part Phrase bit among
    // them) stays.
    rs.setField("Flags", (core::intOf(rs, "Flags") & ~static_cast<int>(from)) | to);
    if (wordNum)
        rs.setField("WordNum", *wordNum);
    rs.update();
}

// Deletes a word with what hangs on it, inside the caller's transaction. Rows in the six link
// tables are not touched here, so a caller that wants to keep those links has to repoint them
// first.
void deleteWordRows(dao::Database& db, std::int32_t wordId)
{
    std::int32_t wordNum = 0;
    {
        auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(wordId)});
        if (rs.eof())
            return;
        // The meaning has to be read before the row goes, since the membership check below depends
        // on it.
        wordNum = core::intOf(rs, "WordNum");
        rs.deleteRecord();
    }
    DeleteRows(db.openRecordset("SELECT * FROM tblProductStyleLink WHERE ProdKwd = ? OR StyleKwd = ?",
                               {dao::Value(wordId), dao::Value(wordId)}));
    // The test runs after the deletion, so it sees only the remaining spellings: with two
    // synonyms, the first deletion keeps the group membership and the second removes it. WordNum 0
    // is skipped because it names no single meaning; null words are stored with it.
    if (wordNum != 0 && !any(db, "SELECT WordID FROM tblKeyword WHERE WordNum = ?", {dao::Value(wordNum)})) {
        try {
            DeleteRows(db.openRecordset("SELECT * FROM tblGroupForWord WHERE WordNum = ?", {dao::Value(wordNum)}));
        } catch (const dao::Error& e) {
            // Only the table builder creates the group tables.
            if (e.number() != dao::errc::TableNotFound)
                throw;
        }
    }
}

// Moves links from one word to another without giving an owner the same word twice. With from 7
// and to 9, a row of entity 5 becomes a link to 9, unless entity 5 already has 9; then the row is
// deleted. Where a table has two owner columns, both must match to count as a duplicate. The
// caller provides the transaction and must make sure that from and to differ.
void repoint(dao::Database& db, std::int32_t from, std::int32_t to)
{
    for (const LinkTable& table : LinkTables) {
        auto rs = db.openRecordset(std::string("SELECT * FROM ") + table.name + " WHERE WordID = ?",
                                   {dao::Value(from)});
        for (; !rs.eof(); rs.moveNext()) {
            // Table and column names come from the constant list above; the word and owner values
            // are bound.
            std::string where = " WHERE WordID = ?";
            std::vector<dao::Value> params{dao::Value(to)};
            for (const char* column : table.owner) {
                if (column == nullptr)
                    continue;
                where += std::string(" AND ") + column + " = ?";
                params.push_back(rs.field(column));
            }
            // Asked anew for each row, so links moved earlier in this loop count as well: of two
            // rows with the same owner, the first is moved and the second deleted.
            if (any(db, std::string("SELECT WordID FROM ") + table.name + where, params)) {
                rs.deleteRecord();
            } else {
                rs.edit();
                rs.setField("WordID", to);
                rs.update();
            }
        }
    }
}

}  // namespace

std::vector<DictionaryRow> DictionaryWords(dao::Database& db, std::int32_t Mask)
{
    std::vector<DictionaryRow> out;
    auto rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY KeyWord", dao::RecordsetType::Snapshot);
    // One shared bit is enough: Mask 6 accepts Flags 2 as well as Flags 4. A Mask of 0 returns
    // nothing.
    for (; !rs.eof(); rs.moveNext())
        if ((core::intOf(rs, "Flags") & Mask) != 0)
            out.push_back(rowOf(rs));
    return out;
}

void DeleteWordByID(dao::Database& db, std::int32_t WordID)
{
    dao::Transaction transaction(db);
    deleteWordRows(db, WordID);
    transaction.commit();
}

bool IsWordInUse(dao::Database& db, std::int32_t WordID)
{
    // This makes the function more than a query: calling it during a word-use walk discards the
    // walk's position, even when the answer is false.
    WordUseTable() = -1;
    for (const LinkTable& table : LinkTables)
        if (any(db, std::string("SELECT WordID FROM ") + table.name + " WHERE WordID = ?", {dao::Value(WordID)}))
            return true;
    return false;
}

void RepointWordLinks(dao::Database& db, std::int32_t From, std::int32_t To)
{
    // Without this return each link would find itself as the duplicate in repoint and be deleted,
    // leaving the word with no links.
    if (From == To)
        return;
    dao::Transaction transaction(db);
    repoint(db, From, To);
    transaction.commit();
}

bool CanSwitchWordType(dao::Database& db, std::int32_t WordID, std::int16_t ShownType)
{
    // No type is shown, so there is no noun or adjective link to protect.
    if (ShownType == 0)
        return true;
    const char* refusal = nullptr;
    // A noun is judged by the kind of the items it describes, read through the join, and not by
    // tblProductStyleLink. Every other type is judged by its use as StyleKwd there.
    if (ShownType == word::Product) {
        if (any(db,
                "SELECT tblProduct.ProductID FROM tblKeywordDescribes INNER JOIN tblProduct "
                "ON tblKeywordDescribes.EntityID = tblProduct.ProductID WHERE tblKeywordDescribes.WordID = ? "
                "AND (tblProduct.Kind = ? OR tblProduct.Kind = ? OR tblProduct.Kind = ?)",
                {dao::Value(WordID), dao::Value(1000), dao::Value(2000), dao::Value(3000)}))
            refusal = "This noun keyword has linked adjectives.";
    } else if (any(db, "SELECT ProductID FROM tblProductStyleLink WHERE StyleKwd = ?", {dao::Value(WordID)})) {
        refusal = "This adjective keyword has linked nouns.";
    }
    if (refusal == nullptr)
        return true;
    ui::msgBox(std::string(refusal) + LineEnd + "Its word group cannot be changed while these links exist" + LineEnd +
                   "Either remove the links and move the word, or delete the word." + LineEnd + LineEnd +
                   "In either case you can find all occurances of the word, and remove links or delete the word," +
                   LineEnd + "by running the 'Show Word Use' function on this form.",
               ui::mb::OKOnly | ui::mb::Critical, "Change word group");
    return false;
}

SwitchTarget SwitchTargetAt(int index)
{
    // The checked access throws std::out_of_range for an index outside 0 to 4; a negative one
    // turns into a huge unsigned value and fails the same way.
    return SwitchTargets.at(static_cast<std::size_t>(index));
}

// Works in two stages: it first decides a fate for each synonym while the tables are unchanged,
// then carries the fates out in one transaction. Refusal boxes and the question therefore appear
// while no transaction of this function is open, and answering No leaves the rows as they were. A
// refused synonym gets no step, yet the function still returns true, even if every synonym was
// refused.
bool SwitchWordType(dao::Database& db, std::int32_t WordNum, std::int16_t ShownType, int TargetIndex)
{
    const SwitchTarget target = SwitchTargetAt(TargetIndex);
    const std::int16_t T = target.type;
    const std::vector<DictionaryRow> synonyms = synonymsOf(db, WordNum);

    // The counting pass: the target meaning is that of the last synonym
    // whose spelling the target type has.
    int count = 0;
    std::int32_t targetWordNum = 0;
    std::int32_t targetWordId = 0;
    for (const DictionaryRow& s : synonyms) {
        const int n = countSpellingOfType(db, s.KeyWord, T);
        // The count covers all synonyms together, so one spelling known to the target type is
        // enough to take the second branch below. If two synonyms match, the later one overwrites
        // the target found for the earlier.
        count += n;
        if (n > 0) {
            const auto found = spellingOfType(db, s.KeyWord, T);
            targetWordNum = found->WordNum;
            targetWordId = found->WordID;
        }
    }

    // What becomes of each synonym that may switch.
    enum class Fate { Retype, JoinTarget, Delete, HandOnAndDelete };
    struct Step {
        std::int32_t wordId;
        Fate fate;
    };
    std::vector<Step> steps;
    std::int32_t destination = 0;
    if (count == 0) {
        for (const DictionaryRow& s : synonyms)
            if (CanSwitchWordType(db, s.WordID, ShownType))
                steps.push_back({s.WordID, Fate::Retype});
    } else {
        bool inUse = false;
        // The call stands left of the ||, so it runs for every synonym even after one was found in
        // use.
        for (const DictionaryRow& s : synonyms)
            inUse = IsWordInUse(db, s.WordID) || inUse;
        if (inUse) {
            if (ui::msgBox(std::string("A word with same spelling exist as ") + target.name + LineEnd +
                               "Switch to this Use",
                           ui::mb::YesNo | ui::mb::DefaultButton2) != ui::Answer::Yes)
                return false;
            // The links go to the first synonym, unless it is itself deleted:
            // then to the target type's word of the target meaning.
            destination = countSpellingOfType(db, synonyms.front().KeyWord, T) > 0 ? targetWordId
                                                                                   : synonyms.front().WordID;
        }
        // Take synonyms "red" and "crimson" where the target type has only "red". If either is in
        // use, "red" hands its links on and is deleted, while "crimson" takes the target's
        // WordNum. If neither is, "red" is deleted and "crimson" changes type but keeps its own
        // WordNum. The spelling counts are still valid here because nothing has been written yet.
        for (const DictionaryRow& s : synonyms) {
            if (!CanSwitchWordType(db, s.WordID, ShownType))
                continue;
            const bool spelt = countSpellingOfType(db, s.KeyWord, T) > 0;
            if (inUse)
                steps.push_back({s.WordID, spelt ? Fate::HandOnAndDelete : Fate::JoinTarget});
            else
                steps.push_back({s.WordID, spelt ? Fate::Delete : Fate::Retype});
        }
    }

    dao::Transaction transaction(db);
    for (const Step& step : steps) {
        switch (step.fate) {
        case Fate::Retype:
            setTypeAndMeaning(db, step.wordId, ShownType, T, std::nullopt);
            break;
        case Fate::JoinTarget:
            setTypeAndMeaning(db, step.wordId, ShownType, T, targetWordNum);
            break;
        case Fate::HandOnAndDelete:
            // Links must move before the deletion, as repoint finds them by the old WordID. A word
            // is never repointed onto itself, which would delete its links.
            if (step.wordId != destination)
                repoint(db, step.wordId, destination);
            deleteWordRows(db, step.wordId);
            break;
        case Fate::Delete:
            deleteWordRows(db, step.wordId);
            break;
        }
    }
    transaction.commit();
    return true;
}

void ForceLinksToWord(dao::Database& db, std::int32_t Chosen, const std::vector<std::int32_t>& Others)
{
    // One transaction spans all the words, so a failure on a later one also undoes the links
    // already moved. Chosen may appear in Others and is skipped, because repointing it onto itself
    // would delete its links.
    dao::Transaction transaction(db);
    for (std::int32_t other : Others)
        if (other != Chosen)
            repoint(db, other, Chosen);
    transaction.commit();
}

void DeleteUnlinkedProductStyles(dao::Database& db)
{
    dao::Transaction transaction(db);
    // The inner joins drop links whose word or item no longer exists, so such rows never reach the
    // deletion below.
    auto rs = db.openRecordset(
        "SELECT tblKeywordDescribes.* FROM (tblKeywordDescribes INNER JOIN tblKeyword "
        "ON tblKeywordDescribes.WordID = tblKeyword.WordID) INNER JOIN tblProduct "
        "ON tblKeywordDescribes.EntityID = tblProduct.ProductID WHERE tblProduct.Kind >= ?",
        {dao::Value(1000)}, dao::RecordsetType::Snapshot);
    // The pairs are gathered first and deleted in a second pass, so the recordset being read is
    // finished before its table changes.
    std::vector<std::pair<std::int32_t, std::int32_t>> unlinked;
    for (; !rs.eof(); rs.moveNext()) {
        const std::int32_t item = core::intOf(rs, "EntityID");
        const std::int32_t wordId = core::intOf(rs, "WordID");
        auto flags = db.openRecordset("SELECT Flags FROM tblKeyword WHERE WordID = ?", {dao::Value(wordId)},
                                      dao::RecordsetType::Snapshot);
        if (flags.eof() || (core::intOf(flags, "Flags") & word::Style) == 0)
            continue;
        // The noun is left out of the test: a link from any noun of the same item keeps the
        // adjective, but a link on another item does not.
        if (!any(db, "SELECT ProductID FROM tblProductStyleLink WHERE ProductID = ? AND StyleKwd = ?",
                 {dao::Value(item), dao::Value(wordId)}))
            unlinked.emplace_back(item, wordId);
    }
    for (const auto& [item, wordId] : unlinked)
        DeleteRows(db.openRecordset("SELECT * FROM tblKeywordDescribes WHERE EntityID = ? AND WordID = ?",
                                   {dao::Value(item), dao::Value(wordId)}));
    transaction.commit();
}

bool AddSpecialWord(dao::Database& db, std::string Word, SpecialWord kind)
{
    // Cleaning comes first so that the duplicate check looks for the same text that is then handed
    // to AddKeyword.
    core::CleanText(Word);
    if (any(db, "SELECT WordID FROM tblKeyword WHERE KeyWord = ?", {dao::Value(Word)})) {
        ui::msgBox("Word allready defined in dictionary", ui::mb::OKOnly | ui::mb::Exclamation, "Add special word");
        return false;
    }
    // And and Or share the Connective type and are told apart only by WordNum, 1 or 2. Null words
    // take the Ignorable type with WordNum 0.
    switch (kind) {
    case SpecialWord::And: AddKeyword(db, Word, word::Connective, 1); break;
    case SpecialWord::Or: AddKeyword(db, Word, word::Connective, 2); break;
    case SpecialWord::Null: AddKeyword(db, Word, word::Ignorable, 0); break;
    }
    return !Word.empty();
}

}  // namespace orv::keywords
