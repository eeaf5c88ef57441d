/*
 * Answers one keyword query against an open search database with a code and either a word list or
 * a list of items. RunKeywordSearch resets the outcome and builds a Search, whose run classifies
 * the tokens, gathers the item word's tables and picks a branch: refineBranch offers words that
 * narrow the query, fullBranch builds criteria and gives items or a shorter offer. Both report
 * through finish, and a branch with nothing to offer returns true to send the query round once
 * more. FilterTableItems does the record scan; table names must be resolved before it runs.
 */
#include "viewer/search/evaluation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <tuple>

#include "shared/searchdb/files.h"
#include "viewer/search/tokens.h"

namespace orv::viewer::search {

namespace sdb = orv::searchdb;

// The node carries a number and no text. Search::finish looks the word up by that number before it
// sorts, so a caller need not fill in the text.
void PushWordNumberNode(WordList& list, std::int32_t wordNum)
{
    WordNode node;
    node.WordNum = wordNum;
    list.push_front(std::move(node));
}

// isSeparator knows this node by its text together with a WordNum of 0, so it must not be given a
// number.
void AppendSeparatorNode(WordList& list)
{
    WordNode node;
    node.Text = std::string(SeparatorText);
    list.push_back(std::move(node));
}

// Sorts and thins the whole of `out`, including what it held on entry, and returns by how much it
// grew. Tokens numbered 7, 3, 7 added to an empty vector give 3, 7 and a result of 2.
int CollectMarkedWordNumbers(std::vector<std::int32_t>& out, std::int32_t classBits, const WordList& tokens)
{
    const std::size_t before = out.size();
    for (const WordNode& t : tokens)
        if (t.Mark == 1 && (t.Flags & classBits))
            out.push_back(t.WordNum);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return int(out.size() - before);
}

namespace {
bool isSeparator(const WordNode& n)
{
    return n.Text == SeparatorText && n.WordNum == 0;
}
}  // namespace

// Exchanges neighbours until a pass changes nothing, and stops at the first separator, so that the
// words behind it keep their order. The All and Every nodes do not take part in an exchange, which
// keeps an All pushed to the front in first place. The texts must be filled in beforehand, as they
// are what is compared.
void SortRefineList(WordList& list)
{
    auto end = std::find_if(list.begin(), list.end(), isSeparator);
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (auto it = list.begin(); it != end && std::next(it) != end; ++it) {
            auto next = std::next(it);
            const bool fixed = it->WordNum == words::All || it->WordNum == words::Every;
            if (!fixed && next->WordNum != words::All && next->WordNum != words::Every &&
                CompareTextNoCase(it->Text, next->Text) > 0) {
                // This swaps the contents and leaves the list nodes where they are, so `end` still
                // points at the separator.
                std::swap(*it, *next);
                exchanged = true;
            }
        }
    }
}

namespace {

// Every word that can mark a constraint of the chain: a record whose word is
// not among them leaves every mark as it is.
void collectMarkingWords(const ConstraintChain& chain, std::vector<std::int32_t>& out)
{
    for (const Constraint& c : chain) {
        // A group adds the words of its sub-chains, however deep, and not a word of its own.
        if (c.isGroup) {
            for (const ConstraintChain& sub : c.chains)
                collectMarkingWords(sub, out);
            continue;
        }
        out.push_back(c.word);
        out.insert(out.end(), c.alternatives.begin(), c.alternatives.end());
    }
}

}  // namespace

// Decides each run of records with one item key once: first by the word constraints, where there
// are any, then by price, size and date. Hits are appended to outcome.Items in table order, and
// the constraint marks in `criteria` are used as working state, so the criteria cannot be shared
// with another scan at the same time.
int FilterTableItems(const SearchDatabase& db, const TableList& tables, SearchCriteria& criteria,
                     SearchOutcome& outcome)
{
    const PriceSizeCriteria& ps = criteria.priceSize;
    std::optional<ItemKeyedTable<sdb::PriceRecord>> price;
    std::optional<ItemKeyedTable<sdb::SizeRecord>> size;
    std::optional<ItemKeyedTable<sdb::DateRecord>> date;
    // At most one lookup per record of the candidate tables.
    std::size_t lookups = 0;
    for (const SearchTableNode& t : tables)
        if (const TableFile* file = db.openTable(t.fileName))
            lookups += file->records(sdb::SearchTableRecord::Size);
    // A catalogue without prices (or dates) has no such table; the first
    // item asked about is handed on, so that its list page can tell a
    // table lost from one never written.
    const auto noTable = [&](bool isPrice, int code) {
        // One record is enough: the first table that has one supplies the key, and the break ends
        // the search for more. The code is returned even when no table yields a record.
        for (const SearchTableNode& t : tables)
            if (const TableFile* file = db.openTable(t.fileName))
                if (const char* r = file->record(0, sdb::SearchTableRecord::Size)) {
                    const auto& m = db.byteOrder();
                    outcome.PastTheEnd.push_back(
                        {ItemHit{m.int32At(r + 4), m.int32At(r + 8), m.int32At(r + 12)}, isPrice, true});
                    break;
                }
        return code;
    };
    // Each table is opened only when its criterion was given. The lambda `passes` later takes a
    // filled optional as the sign that its test applies.
    if (criteria.hasPriceSize && ps.price.given && !price.emplace(db, sdb::PriceFile.name, lookups).isOpen())
        return noTable(true, -15);
    if (criteria.hasPriceSize && ps.anySize() &&
        !size.emplace(db, sdb::SizeFile.name, lookups).isOpen())
        return -16;
    if (criteria.hasDate && !date.emplace(db, sdb::DateFile.name, lookups).isOpen())
        return noTable(false, -14);
    // A table whose records are out of the items' order would pass or fail
    // items at random: the search gives none and names it.
    for (const auto& [used, table] : {std::pair{price.has_value(), &sdb::PriceFile},
                                      std::pair{size.has_value(), &sdb::SizeFile},
                                      std::pair{date.has_value(), &sdb::DateFile}})
        if (used)
            if (const std::string& fault = ItemTableFault(db, *table); !fault.empty()) {
                outcome.Damage = fault;
                return -18;
            }

    // These let `unrecorded` note one item for price and one for date, however many items lack a
    // record.
    bool pricePastEnd = false, datePastEnd = false;
    const auto unrecorded = [&](bool& noted, const ItemHit& h, bool isPrice) {
        if (noted)
            return;
        noted = true;
        outcome.PastTheEnd.push_back({h, isPrice});
    };
    // An item without a record in a table that is needed fails. The tests run in the order price,
    // size, date, and a failed one spares the lookups after it.
    auto passes = [&](const ItemHit& h) {
        bool ok = true;
        if (price) {
            const auto p = price->find(h.catalogueId, h.RangeID, h.ProductID);
            ok = p && MatchPrice(ps, p->Price);
            if (!p && price->pastEnd())
                unrecorded(pricePastEnd, h, true);
        }
        if (size && ok) {
            const auto s = size->find(h.catalogueId, h.RangeID, h.ProductID);
            // MatchSize counts the measures that are met, and one not asked for counts as met, so
            // 3 means that nothing is violated.
            ok = s && MatchSize(ps, s->X, s->Y, s->Z) == 3;
        }
        if (date && ok) {
            const auto d = date->find(h.catalogueId, h.RangeID, h.ProductID);
            if (!d && date->pastEnd())
                unrecorded(datePastEnd, h, false);
            ok = d && MatchDate(criteria.date,
                                DateRange{d->S_Year, d->S_Month, d->S_Day, d->E_Year, d->E_Month, d->E_Day, d->Resolution});
        }
        return ok;
    };

    const bool withWords = !criteria.constraints.empty();
    std::vector<std::int32_t> marking;
    collectMarkingWords(criteria.constraints, marking);
    std::sort(marking.begin(), marking.end());
    marking.erase(std::unique(marking.begin(), marking.end()), marking.end());
    // The marks must be clear before the next test, because its answer is reused for each item
    // that has no marking record.
    ClearConstraintMarks(criteria.constraints);
    // What an item none of whose records marks anything gives.
    const bool unmarkedHolds = ConstraintsSatisfied(criteria.constraints) == 1;

    const auto& m = db.byteOrder();
    // A record holds int32 values in the database's byte order: the item key at offsets 4, 8 and
    // 12, the word at 16, and at 0 a value that is handed to MarkConstraints.
    const auto keyOf = [&](const char* r) { return ItemHit{m.int32At(r + 4), m.int32At(r + 8), m.int32At(r + 12)}; };
    // Kept across tables, so without word constraints an item whose records end one table and
    // begin the next is given once.
    std::optional<ItemHit> previous;
    int result = 0;
    for (const SearchTableNode& t : tables) {
        const TableFile* file = db.openTable(t.fileName);
        const std::string_view table = file ? file->whole() : std::string_view();
        // A view shorter or longer than the file's own size ends the scan with -17 before a record
        // of that table is read.
        if (!file || table.size() != file->size()) {
            result = -17;
            break;
        }
        const std::size_t n = table.size() / sdb::SearchTableRecord::Size;
        const auto record = [&](std::size_t i) { return table.data() + i * sdb::SearchTableRecord::Size; };
        if (!withWords) {
            for (std::size_t i = 0; i < n; ++i) {
                const ItemHit key = keyOf(record(i));
                // Only the first record of a run is tested; the others of the same item would give
                // the same answer.
                if (previous && *previous == key)
                    continue;
                previous = key;
                if (passes(key))
                    outcome.Items.push_back(key);
            }
            continue;
        }
        // Records of one item follow each other; the item is decided when
        // its key ends. Equal keys are equal bytes.
        const char* collected = nullptr;
        bool marked = false;
        auto decide = [&] {
            if (!collected)
                return;
            // Testing the chain is needed only when a record of this item set a mark; otherwise
            // the answer worked out before the loop holds.
            const bool holds = marked ? ConstraintsSatisfied(criteria.constraints) == 1 : unmarkedHolds;
            if (holds) {
                const ItemHit key = keyOf(collected);
                if (passes(key))
                    outcome.Items.push_back(key);
            }
            // The next item must start with clear marks, or words of this one would count towards
            // it.
            if (marked)
                ClearConstraintMarks(criteria.constraints);
            marked = false;
        };
        for (std::size_t i = 0; i < n; ++i) {
            const char* r = record(i);
            // A third key part of -1 ends this table's records. The break leads to the last
            // decide(), so the item before it is still settled.
            if (m.int32At(r + 12) == -1)
                break;
            // The 12 bytes from offset 4 are the three key parts. The old item must be decided
            // before `collected` moves on and before the new record sets marks.
            if (collected && std::memcmp(collected + 4, r + 4, 12) != 0)
                decide();
            collected = r;
            const std::int32_t word = m.int32At(r + 16);
            // Words outside the chain are skipped here, which leaves `marked` false and saves a
            // test of the whole chain.
            if (std::find(marking.begin(), marking.end(), word) != marking.end()) {
                MarkConstraints(criteria.constraints, m.int32At(r), word);
                marked = true;
            }
        }
        // The last item has no following key to trigger its decision.
        decide();
    }
    outcome.Count = std::int32_t(outcome.Items.size());
    return result;
}

namespace {

// The state of a single query. The word counts only go up and the lists are appended to, so each
// query needs a fresh one.
struct Search {
    Search(const SearchDatabase& d, SearchOutcome& o) : db(d), out(o) {}
    const SearchDatabase& db;
    SearchOutcome& out;
    WordList tokens;
    WordList itemAreas;
    WordList areaItems;
    TableList tables;
    SearchCriteria criteria;
    // Bits of marks:: found in the query; run rewrites them before its second round.
    int queryMarks = 0;
    std::int32_t itemWord = 0;
    std::vector<std::int32_t> queryWords;  // the query's dictionary words, ascending
    int items = 0, areas = 0, components = 0, appearances = 0, styles = 0;

    // Sets the code and the word list. For codes 2 and 3 the query's own words are dropped, the
    // rest get their texts and are then sorted by them, so the order of these steps matters. Code
    // 1 gets texts but keeps its order, and -2 passes the unknown words on as they are.
    void finish(int code, WordList words = {})
    {
        out.Code = code;
        if (code == 2 || code == 3) {
            // A refine list offers only words the query does not hold yet
            // (nor a synonym of one).
            words.remove_if([&](const WordNode& n) {
                // With queryWords 105 and 240, a list of All, 105, 310 keeps All and 310.
                // binary_search relies on run having sorted queryWords.
                return !isSeparator(n) && n.WordNum != words::All && n.WordNum != words::Every &&
                       std::binary_search(queryWords.begin(), queryWords.end(), n.WordNum);
            });
        }
        if (code == 2 || code == 3 || code == 1) {
            for (WordNode& n : words)
                if (!isSeparator(n))
                    LookupWordNumber(db, n);
            if (code != 1)
                SortRefineList(words);
            out.Count = std::int32_t(words.size());
        } else if (code == -2) {
            out.Count = std::int32_t(words.size());
        }
        out.Words = std::move(words);
    }

    bool resolved()
    {
        return ResolveTableNames(db, tables) == 0;
    }

    // True when a table about to be scanned (the first, or all) is damaged:
    // its fault goes into the outcome, which then gives no items.
    bool damaged(bool firstOnly)
    {
        // Taken from the number of all tables, even when only the first is examined.
        const bool sole = tables.size() == 1;
        for (const SearchTableNode& t : tables) {
            if (std::string fault = SearchTableFault(db, t, sole); !fault.empty()) {
                out.Damage = std::move(fault);
                return true;
            }
            if (firstOnly)
                break;
        }
        return false;
    }

    void run(std::string_view query);
    // True when the search widens.
    bool refineBranch();
    bool fullBranch();
};

// Stops at the first stage that fails, each with its own code. After that the query is known to
// hold exactly one item word, which both branches rely on.
void Search::run(std::string_view query)
{
    if (TokeniseQuery(db, tokens, query) != 0)
        return finish(-1);
    WordList unknown;
    queryMarks = SeparateUnknownWords(tokens, unknown, db);
    if (!unknown.empty())
        return finish(-2, std::move(unknown));
    if (ClassifyWords(db, tokens) != 0)
        return finish(-3);
    for (const WordNode& t : tokens)
        if (t.WordNum > 0)
            queryWords.push_back(t.WordNum);
    std::sort(queryWords.begin(), queryWords.end());
    for (const WordNode& t : tokens) {
        // Flags is compared as a whole, so a token with more than one bit set falls to the default
        // and is not counted.
        switch (t.Flags) {
        case flags::Item:
            // Only the first item word brings in tables. A second one is just counted and ends the
            // search with -4 below.
            if (++items == 1) {
                CollectTablesOfItemWord(db, tables, t.WordNum);
                itemWord = t.WordNum;
            }
            break;
        case flags::Area:
            ++areas;
            // An area word is handed on only once the item word has its tables, so the order of
            // the tokens counts here.
            if (items == 1)
                AddAreaWordToTables(db, tables, t.WordNum);
            break;
        case flags::Component: ++components; break;
        case flags::Appearance: ++appearances; break;
        case flags::Style: ++styles; break;
        default: break;
        }
    }
    if (items > 1)
        return finish(-4);
    // The paired words are collected only where a list is offered: the
    // area items when there is no item word, the item's areas in the
    // refine branch.
    if (items == 0) {
        for (const WordNode& t : tokens)
            if (t.Flags == flags::Area)
                CollectPairedWords(db, areaItems, t.WordNum, false);
        if (areas > 0 && !areaItems.empty())
            return finish(1, std::move(areaItems));
        return finish(-10);
    }
    for (int round = 0; round < 2; ++round) {
        // CollectMarkedWordNumbers reads only tokens with Mark 1. Without component words all
        // tokens are marked outright; with them the marking is left to GroupAreaAndItemWords.
        if (components == 0)
            for (WordNode& t : tokens)
                t.Mark = 1;
        else
            GroupAreaAndItemWords(tokens);
        // An item word without an area leads to the refine branch unless the query asks for all
        // areas; a RefineList mark leads there in any case.
        const bool refine = (areas == 0 && !(queryMarks & marks::All)) || (queryMarks & marks::RefineList);
        const bool widen = refine ? refineBranch() : fullBranch();
        if (!widen)
            return;
        // With All and Every set and RefineList cleared, the second round enters fullBranch and
        // there takes a path to items instead of offering another list. The criteria of the first
        // round are freed because that round builds them anew.
        queryMarks = (queryMarks | marks::All | marks::Every) & ~marks::RefineList;
        FreeSearchCriteria(criteria);
    }
    finish(4);
}

// Returns true, without calling finish, when there is no real choice to offer; each false return
// has already set the outcome.
bool Search::refineBranch()
{
    CollectPairedWords(db, itemAreas, itemWord, true);
    if (itemAreas.empty()) {
        finish(-10);
        return false;
    }
    // With no style, appearance or area word the full choice is offered: All and the item's areas,
    // the separator, then Every and the style words.
    if (styles == 0 && appearances == 0 && areas == 0 && !(queryMarks & marks::Every)) {
        WordList words = std::move(itemAreas);
        PushWordNumberNode(words, words::All);
        AppendSeparatorNode(words);
        WordList styleWords;
        // The style words offered are those listed for the table: a list
        // that lost some (its table shows which) offers none.
        if (!tables.empty() && resolved() && damaged(true)) {
            // If the names cannot be resolved, the damage check is skipped and the list is still
            // offered, since the style words are found by tableKey and not by file name.
            finish(-18);
            return false;
        }
        if (!tables.empty())
            CollectStyleWordsOfTable(db, styleWords, tables.front().tableKey);
        PushWordNumberNode(styleWords, words::Every);
        words.splice(words.end(), styleWords);
        finish(2, std::move(words));
        return false;
    }
    if (!resolved()) {
        finish(-12);
        return false;
    }
    // The table's chains are followed next: a damaged table (or a lost
    // cross-reference file of it) gives no refine list.
    if (damaged(true)) {
        finish(-18);
        return false;
    }
    const std::string& table = tables.front().fileName;
    std::vector<std::int32_t> styleNums, areaNums;
    CollectMarkedWordNumbers(styleNums, flags::Style | flags::Appearance, tokens);
    CollectMarkedWordNumbers(areaNums, flags::Area, tokens);
    const std::int32_t styleChain = FollowWordChain(db, styleNums, table, true);
    // The chain results are told apart by sign: -2 without an area word falls back to the item's
    // areas, -1 ends with code 4 and no items, and anything else goes on to the cross words.
    if (styleChain == -2 && areas == 0) {
        WordList words = std::move(itemAreas);
        PushWordNumberNode(words, words::All);
        finish(2, std::move(words));
        return false;
    }
    if (styleChain == -1) {
        finish(4);
        return false;
    }
    const std::int32_t areaChain = areaNums.empty() ? 0 : FollowWordChain(db, areaNums, table, false);
    if (areaChain == -1) {
        finish(4);
        return false;
    }
    itemAreas.clear();
    // The last argument picks the kind collected, true for areas and false for styles. The chain
    // of the other kind goes first and the chain of the same kind second, so the call for styles
    // below swaps them.
    CollectCrossWords(db, std::max(styleChain, 0), std::max(areaChain, 0), itemAreas, table, true);
    if (!(queryMarks & marks::RefineList) && !itemAreas.empty()) {
        // A single area is no choice, so the search widens; two or more are offered with All in
        // front.
        if (itemAreas.size() >= 2) {
            PushWordNumberNode(itemAreas, words::All);
            finish(2, std::move(itemAreas));
            return false;
        }
        return true;
    }
    WordList styleList;
    CollectCrossWords(db, std::max(areaChain, 0), std::max(styleChain, 0), styleList, table, false);
    if (itemAreas.empty()) {
        if (!styleList.empty()) {
            finish(3, std::move(styleList));
            return false;
        }
        return true;
    }
    if (!styleList.empty() || itemAreas.size() >= 2) {
        WordList words = std::move(itemAreas);
        // All is offered only while the query neither names an area nor already asks for all of
        // them.
        if (areas == 0 && !(queryMarks & marks::All))
            PushWordNumberNode(words, words::All);
        if (!styleList.empty()) {
            AppendSeparatorNode(words);
            words.splice(words.end(), styleList);
        }
        finish(2, std::move(words));
        return false;
    }
    return true;
}

// Brings the tokens into one shape, builds the criteria from them, then chooses between items and
// a list. Each pass expects the result of the ones before it, so their order is fixed. It returns
// true only when the area chain leaves no style words to offer.
bool Search::fullBranch()
{
    auto fail = [&](int code, int detail = 0) {
        out.Detail = detail;
        finish(code);
        return false;
    };
    if (CheckBrackets(tokens) != 0)
        return fail(-5);
    ResolveSeparatorWord(tokens);
    if (CheckAndOr(tokens) != 0)
        return fail(-11, 1);
    GroupAreaAndItemWords(tokens);
    // The value of a failed check is passed on as Detail, next to the code that names the pass.
    if (int e = CheckPricePhrases(tokens))
        return fail(-6, e);
    if (int e = CheckRangePhrases(tokens))
        return fail(-7, e);
    if (int e = CheckNumericPhrases(tokens))
        return fail(-8, e);
    if (int e = CheckComponentPhrases(tokens))
        return fail(-9, e);
    // The phrase passes remove and move tokens, so the connectives are checked again; Detail 2
    // tells this failure from the first.
    if (CheckAndOr(tokens) != 0)
        return fail(-11, 2);
    PairDimensionComparisons(tokens);
    RewritePriceBelow(tokens);
    DistributeComponentWords(tokens);
    BracketComponentAlternatives(tokens);
    DropRedundantBrackets(tokens);
    MoveStrayDescriptiveWords(tokens);
    FreeSearchCriteria(criteria);
    if (int e = BuildSearchCriteria(tokens, criteria))
        return fail(-8, e);

    auto filtered = [&] {
        // A filter scan reads all the tables, so all are checked, where a listing needs only the
        // first.
        if (damaged(false))
            return fail(-18);
        const int r = FilterTableItems(db, tables, criteria, out);
        return fail(r == 0 ? 4 : r);
    };
    // Takes a function because the callers treat a failed listing differently: one returns the
    // result as the code, the other as the Detail of -8.
    auto listed = [&](auto code) {
        if (damaged(true))
            return fail(-18);
        const int r = ListTableItems(db, tables.front().fileName, out);
        return code(r);
    };
    if (criteria.hasPriceSize || styles > 0 || appearances > 0 || criteria.hasDate) {
        if (!resolved())
            return fail(-12);
        return filtered();
    }
    if (queryMarks & marks::Every) {
        if (!resolved())
            return fail(-12);
        if (areas == 0)
            return listed([&](int r) { return fail(r == 0 ? 4 : r); });
        return filtered();
    }
    if (!resolved())
        return fail(-12);
    // The table's style words and chains are read next.
    if (damaged(true))
        return fail(-18);
    WordList styleList;
    CollectStyleWordsOfTable(db, styleList, tables.front().tableKey);
    // Without style words, or with component words in the query, no list is offered and the items
    // are given directly.
    if (styleList.empty() || components > 0) {
        if (areas == 0 && components == 0)
            return listed([&](int r) { return r == 0 ? fail(4) : fail(-8, r); });
        return filtered();
    }
    std::vector<std::int32_t> areaNums;
    CollectMarkedWordNumbers(areaNums, flags::Area, tokens);
    const std::string& table = tables.front().fileName;
    const std::int32_t areaChain = areaNums.empty() ? 0 : FollowWordChain(db, areaNums, table, false);
    // -2 offers the table's whole style list as it was read; further down it is replaced by the
    // styles that cross with the chosen areas.
    if (areaChain == -2) {
        PushWordNumberNode(styleList, words::Every);
        finish(3, std::move(styleList));
        return false;
    }
    if (areaChain == -1)
        return fail(4);
    styleList.clear();
    CollectCrossWords(db, areaChain, 0, styleList, table, false);
    if (styleList.empty())
        return true;
    PushWordNumberNode(styleList, words::Every);
    WordList areaList;
    CollectCrossWords(db, 0, areaChain, areaList, table, true);
    // Code 3 means a style list alone, code 2 an area list followed by the separator and the
    // styles.
    if (areaList.empty()) {
        finish(3, std::move(styleList));
        return false;
    }
    AppendSeparatorNode(areaList);
    areaList.splice(areaList.end(), styleList);
    finish(2, std::move(areaList));
    return false;
}

}  // namespace

void RunKeywordSearch(const SearchDatabase& db, std::string_view query, SearchOutcome& outcome)
{
    outcome.Code = 0;
    outcome.Detail = 0;
    outcome.Count = 0;
    outcome.Words.clear();
    outcome.Items.clear();
    outcome.Damage.clear();
    outcome.PastTheEnd.clear();
    // Both are taken and dropped here, so that what is taken after the run belongs to this query.
    db.takeDamage();
    db.takeRefused();
    Search search{db, outcome};
    search.run(query);
    // A damaged file met on the way (a cross-reference file read as none)
    // makes the whole search one on a damaged database.
    if (std::string met = db.takeDamage(); !met.empty()) {
        outcome.Code = -18;
        // A fault that the search itself named is kept in preference to the one met on the way.
        if (outcome.Damage.empty())
            outcome.Damage = std::move(met);
    }
    // So does a file the publish record refuses; it is the one named unless
    // the damage found is of that file itself.
    if (std::string refused = db.takeRefused();
        !refused.empty() && (outcome.Code != -18 || !db.namesRefused(outcome.Damage))) {
        outcome.Code = -18;
        outcome.Damage = std::move(refused);
    }
    // These steps come after both overrides, since either can turn a finished search into -18,
    // which must leave neither words nor items.
    if (outcome.Code == -18)
        outcome.Words.clear();
    if (outcome.Code == 4)
        outcome.Count = std::int32_t(outcome.Items.size());
    if (outcome.Code == -18) {
        outcome.Items.clear();
        outcome.Count = 0;
    }
}

}  // namespace orv::viewer::search
