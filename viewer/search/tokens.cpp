/*
 * Turns query text into a list of dictionary words and reshapes that list in passes. TokeniseQuery
 * looks up each piece of text, SeparateUnknownWords takes out what has no number or merely starts
 * a longer keyword, and ClassifyWords narrows the remaining words by looking at their neighbours.
 * The bracket, separator, and/or and grouping passes compare Flags for equality with one class, so
 * they rely on a list that has already been classified. The passes share no state but the list
 * itself, whose iterators stay valid while other nodes are moved or erased.
 */
#include "viewer/search/tokens.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

namespace orv::viewer::search {

// The splice relinks nodes without copying them, so iterators held by the caller still point at
// the same words. `after` may not be a node of the run ahead of `last`, because splicing a range
// into itself is undefined.
void MoveTokenRun(WordList& list, TokenIt after, TokenIt first, TokenIt last)
{
    const TokenIt dest = after == list.end() ? list.begin() : std::next(after);
    if (dest == first)
        return;
    list.splice(dest, list, first, std::next(last));
}

TokenIt RemoveToken(WordList& list, TokenIt node)
{
    return list.erase(node);
}

// Returns the new node, which lets ClassifyWords chain a second insertion behind the first.
TokenIt InsertTokenAfter(WordList& list, TokenIt after, WordNode node)
{
    return list.insert(after == list.end() ? list.begin() : std::next(after), std::move(node));
}

char IsQueryDelimiter(char c)
{
    switch (c) {
    case '"': case ',': case ';': case ':': case '?': case '!':
        return c;
    default:
        return 0;
    }
}

namespace {

// The pound sign in Windows-1252. It has to be compared as unsigned char, since a signed char
// would hold this code as a negative number.
constexpr unsigned char Pound = 163;

bool endsWith(const std::string& lower, std::string_view tail)
{
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

bool isVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

bool wordEnds(unsigned char c)
{
    return c == ' ' || IsQueryDelimiter(char(c)) || c == ')' || c == Pound || c == '$' || c == '<' || c == '>' ||
           c == '=';
}

}  // namespace

// Tries plural and singular spellings of a word until the dictionary knows one. On success the
// node keeps the spelling that matched, not the one typed.
void TryWordVariants(WordNode& node, const SearchDatabase& db)
{
    const std::string typed = node.Text;
    std::string lower = typed;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t n = typed.size();
    // Endings are tested on the lower-case copy, but variants are cut from the typed text, so the
    // case of the remaining letters is kept.
    auto cut = [&](std::size_t k) { return typed.substr(0, n - k); };
    std::vector<std::string> variants;
    // No final "s", so the word is taken as a singular: "shelf" gives "shelfs" and "shelves",
    // "lorry" gives "lorrys" and "lorries". "ey" is tested before "y", as "trolley" would
    // otherwise become "trolleies".
    if (!endsWith(lower, "s")) {
        variants.push_back(typed + "s");
        if (n >= 3) {
            if (endsWith(lower, "f"))
                variants.push_back(cut(1) + "ves");
            else if (endsWith(lower, "ey"))
                variants.push_back(cut(2) + "ies");
            else if (endsWith(lower, "y"))
                variants.push_back(cut(1) + "ies");
            else if (endsWith(lower, "x") || endsWith(lower, "h"))
                variants.push_back(typed + "es");
        }
    } else if (endsWith(lower, "ves")) {
        variants = {cut(1), cut(3) + "f"};
    } else if (endsWith(lower, "ies")) {
        variants = {cut(1), cut(3) + "y", cut(3) + "ey"};
    } else if (endsWith(lower, "xes") || endsWith(lower, "hes")) {
        variants = {cut(1), cut(2)};
    } else if (endsWith(lower, "sses")) {
        variants = {cut(1), cut(3), cut(2)};
    } else if (endsWith(lower, "ses")) {
        variants = {cut(1), cut(2)};
    } else if (endsWith(lower, "es")) {
        variants = {cut(1)};
    } else if (n >= 3 && endsWith(lower, "ss") && isVowel(lower[n - 3])) {
        variants = {cut(1), typed + "es"};
    } else if (endsWith(lower, "as") || endsWith(lower, "is") || endsWith(lower, "os") || endsWith(lower, "us")) {
        variants = {cut(1), typed + "ses", typed + "es"};
    } else {
        variants = {cut(1)};
    }
    for (const std::string& v : variants) {
        // Cutting the "s" off a lone "s" leaves nothing to look up.
        if (v.empty())
            continue;
        node.Text = v;
        node.Flags = 0;
        LookupWord(db, node);
        if (node.WordNum != -1)
            return;
    }
    // The failed lookups have overwritten the node, so the typed text goes back for the caller to
    // extend or report.
    node.Text = typed;
    node.WordNum = -1;
    node.Flags = 0;
}

// Reads the query from left to right, and each round skips blanks and delimiters, then builds at
// most one token. Words that are not found stay in the list with WordNum -1 for
// SeparateUnknownWords to collect.
int TokeniseQuery(const SearchDatabase& db, WordList& tokens, std::string_view q)
{
    std::size_t pos = 0;
    const std::size_t end = q.size();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(q[i]); };
    while (pos < end) {
        while (pos < end && at(pos) <= 127 && (at(pos) < 33 || IsQueryDelimiter(q[pos])))
            ++pos;
        if (pos >= end)
            break;
        WordNode tok;
        bool word = true;
        const unsigned char c = at(pos);
        if (std::isdigit(c) || c == '+' || c == '-' || c == '.') {
            int dots = 0;
            while (pos < end) {
                const unsigned char d = at(pos);
                if (std::isdigit(d) || d == ',' || d == '\\' || d == '/' || d == '-' || d == '.') {
                    dots += d == '.';
                    tok.Text += char(d);
                    ++pos;
                } else if (d == 's' && (pos + 1 == end || at(pos + 1) == ' ' || at(pos + 1) == '-')) {
                    tok.Text += char(d);
                    ++pos;
                } else if (d == ' ' && ((!tok.Text.empty() && tok.Text.back() == '-') ||
                                        (pos + 1 < end && at(pos + 1) == '-'))) {
                    ++pos;
                } else {
                    break;
                }
            }
            // Two or more dots do not make a number. Text such as "1.2.3" falls through to the
            // word branch, which carries on from what has been gathered.
            if (dots < 2) {
                word = false;
                LookupWord(db, tok);
                // An unlisted number gets word number 0, as -1 would send it to the unknown words.
                // A listed one keeps its keyword flags beside Number, and ClassifyWords picks
                // between the two readings.
                if (tok.WordNum == -1) {
                    tok.WordNum = 0;
                    tok.Flags = flags::Number | flags::LeadingPart;
                } else {
                    tok.Flags |= flags::Number;
                }
            }
        } else if (c == '(' || c == ')' || c == Pound || c == '$') {
            tok.Text = char(c);
            ++pos;
            word = false;
            LookupWord(db, tok);
        } else if (c == '<' || c == '>' || c == '=') {
            // A comparison, typed with or without blanks round it
            // ("price<837.99", "width >= 30").
            tok.Text = char(c);
            ++pos;
            if (c != '=' && pos < end && q[pos] == '=')
                tok.Text += q[pos++];
            word = false;
            LookupWord(db, tok);
        }
        if (word) {
            // A word, extended while it can start a longer keyword.
            struct Fallback { std::int32_t WordNum, Flags; std::size_t length, pos; };
            // The last match to return to when a longer phrase fails. Suppose "dining" is a
            // leading part: "dining table" is tried next, and if that is unknown the token shrinks
            // back to "dining" and reading resumes right after it, so "table" becomes a token of
            // its own.
            std::optional<Fallback> fallback;
            for (;;) {
                while (pos < end && !wordEnds(at(pos)))
                    tok.Text += q[pos++];
                tok.Flags = 0;
                LookupWord(db, tok);
                if (tok.WordNum == -1)
                    TryWordVariants(tok, db);
                if (tok.WordNum == -1 && fallback) {
                    tok.Text.resize(fallback->length);
                    tok.WordNum = fallback->WordNum;
                    tok.Flags = fallback->Flags;
                    pos = fallback->pos;
                    break;
                }
                if (tok.WordNum == -1 || !(tok.Flags & flags::LeadingPart) || pos >= end)
                    break;
                // A match that is nothing but a leading part does not replace an earlier fallback,
                // so a complete word found before it is kept.
                if (tok.Flags != flags::LeadingPart || !fallback)
                    fallback = Fallback{tok.WordNum, tok.Flags, tok.Text.size(), pos};
                if (at(pos) != ' ') {
                    tok.Text.resize(fallback->length);
                    tok.WordNum = fallback->WordNum;
                    tok.Flags = fallback->Flags;
                    break;
                }
                while (pos < end && at(pos) == ' ')
                    ++pos;
                if (pos >= end || wordEnds(at(pos))) {
                    pos = fallback->pos;
                    break;
                }
                tok.Text += ' ';
            }
        }
        // A "+" starts the number branch but is not accepted inside it, so the text stays empty.
        // Stepping over the character here keeps the outer loop from running forever: "+5" yields
        // "5".
        if (!tok.Text.empty())
            tokens.push_back(std::move(tok));
        else if (pos < end)
            ++pos;  // a character that starts no token
    }
    return 0;
}

// Unknown words move to the end of `unknown` in query order. The query-wide words leave the list
// too and come back as bits of the result.
int SeparateUnknownWords(WordList& tokens, WordList& unknown, const SearchDatabase&)
{
    int result = 0;
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it->WordNum == -1 || it->Flags == flags::LeadingPart) {
            // Taken before the splice, after which `it` belongs to the other list.
            auto next = std::next(it);
            unknown.splice(unknown.end(), tokens, it);
            it = next;
        } else if (it->WordNum == words::All || it->WordNum == words::Every || it->WordNum == words::RefineList) {
            result |= it->WordNum == words::All ? marks::All
                      : it->WordNum == words::Every ? marks::Every
                                                     : marks::RefineList;
            it = tokens.erase(it);
            // A connective that followed the removed word would have nothing left to join, so "all
            // and red" becomes "red".
            if (it != tokens.end() && (it->WordNum == words::And || it->WordNum == words::Or))
                it = tokens.erase(it);
        } else if (it->Flags & flags::Ignorable) {
            it = tokens.erase(it);
        } else {
            ++it;
        }
    }
    return result;
}

// Bits outside this set do not count: flags 2 and 8 together give 2, while 4096 alone gives 0.
int CountWordClasses(std::int32_t f)
{
    int n = 0;
    for (std::int32_t bit : {1, 2, 4, 8, 16, 32, 1024, 8192})
        n += (f & bit) ? 1 : 0;
    return n;
}

namespace {
// Narrows the flags before the lookup, because the node is the lookup's sole source for the wanted
// class. One text can have a different word number in each class.
void settle(const SearchDatabase& db, WordNode& node, std::int32_t cls)
{
    node.Flags = cls;
    LookupWordForClass(db, node);
}

// One other token must carry all of `bits` at once; bits spread over several tokens do not match.
bool otherHas(const WordList& tokens, const WordNode* self, std::int32_t bits)
{
    for (const WordNode& t : tokens)
        if (&t != self && (t.Flags & bits) == bits)
            return true;
    return false;
}
}  // namespace

// Works from left to right, so words before the current one are already narrowed while those after
// it may still carry several classes.
int ClassifyWords(const SearchDatabase& db, WordList& tokens)
{
    bool ambiguous = false;
    const bool single = tokens.size() == 1;
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        if (it->Flags == 0)
            continue;
        // Read before the mask below replaces the flags.
        const bool leading = it->Flags & flags::LeadingPart;
        std::int32_t f = it->Flags & flags::ClassMask;
        it->Flags = f;
        if (CountWordClasses(f) < 2) {
            if (leading && (f & ~flags::Number))
                settle(db, *it, f);
            ambiguous = false;
            continue;
        }
        if ((f & flags::Style) && (f & flags::Appearance)) {
            // A word that can be both a style and an appearance becomes three tokens, "antique or
            // antique", one for each reading. The copy is made before settling changes the
            // original, and `it` ends on the copy so the loop does not visit the new nodes.
            WordNode style = *it;
            settle(db, *it, flags::Appearance);
            settle(db, style, flags::Style);
            WordNode orNode;
            orNode.Text = "or";
            orNode.Flags = flags::Connective;
            orNode.WordNum = words::Or;
            auto orIt = InsertTokenAfter(tokens, it, std::move(orNode));
            it = InsertTokenAfter(tokens, orIt, std::move(style));
            ambiguous = false;
            continue;
        }
        // A lone word has no neighbours to decide by, so a fixed preference applies: area, then
        // item, then number.
        if (single) {
            if (f & flags::Area)
                settle(db, *it, flags::Area);
            else if (f & flags::Item)
                settle(db, *it, flags::Item);
            else if (f & flags::Number) {
                it->Flags = flags::Number;
                it->WordNum = 0;
            }
            ambiguous = CountWordClasses(it->Flags) > 1;
            continue;
        }
        // The numeric reading holds if a measure stands on either side or a date follows.
        // Otherwise it is dropped and the keyword classes compete.
        if (f & flags::Number) {
            const bool prevMeasure = it != tokens.begin() && (std::prev(it)->Flags & flags::Measure);
            auto next = std::next(it);
            const bool nextMeasure =
                next != tokens.end() && (next->Flags & (flags::Measure | flags::Date));
            if (prevMeasure || nextMeasure) {
                it->Flags = flags::Number;
                it->WordNum = 0;
                ambiguous = false;
                continue;
            }
            f &= ~flags::Number;
            it->Flags = f;
            if (CountWordClasses(f) < 2) {
                if (f)
                    settle(db, *it, f);
                ambiguous = false;
                continue;
            }
        }
        // With two words that could each be area or item, the first becomes the area because the
        // second can still be the item. The second then finds no other item and takes that role.
        if (f & flags::Area) {
            if (otherHas(tokens, &*it, flags::Item))
                settle(db, *it, flags::Area);
            else if (f & flags::Item)
                settle(db, *it, otherHas(tokens, &*it, flags::Area | flags::Item) ? flags::Area : flags::Item);
        }
        f = it->Flags;
        // If another word can be the item, this one describes it, and the first class it has in
        // this order wins. Without such a word it becomes the item itself.
        if (CountWordClasses(f) > 1) {
            if (otherHas(tokens, &*it, flags::Item)) {
                for (std::int32_t cls : {flags::Style, flags::Appearance, flags::Component})
                    if (f & cls) {
                        settle(db, *it, cls);
                        break;
                    }
            } else if (f & flags::Item) {
                settle(db, *it, flags::Item);
            }
        }
        ambiguous = CountWordClasses(it->Flags) > 1;
    }
    return ambiguous ? 1 : 0;
}

namespace {
bool isWord(const WordNode& t, std::int32_t num)
{
    return t.WordNum == num && (t.Flags & flags::Connective);
}
}  // namespace

// Matches brackets with a stack of open ones and removes pairs that group nothing useful. "(red)"
// loses its brackets, "(red or blue)" keeps them, and a pair round an area or item word always
// goes. Pairs handled before an imbalance is found stay changed.
int CheckBrackets(WordList& tokens)
{
    std::vector<TokenIt> open;
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (isWord(*it, words::Open)) {
            open.push_back(it++);
            continue;
        }
        if (!isWord(*it, words::Close)) {
            ++it;
            continue;
        }
        if (open.empty())
            return 1;
        const TokenIt from = open.back();
        open.pop_back();
        bool areaOrItem = false;
        int plain = 0;
        for (auto w = std::next(from); w != it; ++w) {
            areaOrItem = areaOrItem || w->Flags == flags::Area || w->Flags == flags::Item;
            // Connectives, including nested brackets flagged only as such, are not counted as
            // content.
            plain += w->Flags != flags::Connective ? 1 : 0;
        }
        if (areaOrItem || plain < 2) {
            tokens.erase(from);
            it = tokens.erase(it);
        } else {
            ++it;
        }
    }
    return open.empty() ? 0 : 1;
}

// Before any item the separator merely means "and". After one, it is removed and the words between
// the latest item and it get Mark 1. Since it can leave an "and" at either end, CheckAndOr is the
// pass that can deal with the result.
void ResolveSeparatorWord(WordList& tokens)
{
    std::optional<TokenIt> lastItem;
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it->Flags == flags::Item)
            lastItem = it;
        if (it->WordNum == words::Separator && (it->Flags & flags::Connective)) {
            if (!lastItem) {
                it->WordNum = words::And;
                it->Text = "and";
            } else {
                for (auto m = std::next(*lastItem); m != it; ++m)
                    m->Mark = 1;
                it = tokens.erase(it);
                continue;
            }
        }
        ++it;
    }
}

int CheckAndOr(WordList& tokens)
{
    auto andOr = [](const WordNode& t) { return isWord(t, words::And) || isWord(t, words::Or); };
    if (!tokens.empty() && andOr(tokens.front()))
        return 1;
    // Cannot empty the list, because the front token is known not to be a connective of this kind.
    while (!tokens.empty() && andOr(tokens.back()))
        tokens.pop_back();
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (isWord(*it, words::And) && it != tokens.begin() && std::next(it) != tokens.end()) {
            const WordNode& before = *std::prev(it);
            const WordNode& after = *std::next(it);
            // "and" is kept between words of the same class, as in "red and blue", and dropped
            // between different ones, as in "red and chair". A date before it always keeps it.
            if (before.Flags != after.Flags && before.Flags != flags::Date) {
                it = tokens.erase(it);
                continue;
            }
        }
        ++it;
    }
    return 0;
}

// Reorders the list to areas, then the first item, then the words that described it. "red chair
// kitchen or office" becomes "kitchen or office chair red", with all these tokens marked 1.
void GroupAreaAndItemWords(WordList& tokens)
{
    TokenIt areaEnd = tokens.end();  // last token of the area runs moved so far
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it->Flags != flags::Area || it->Mark == 2) {
            ++it;
            continue;
        }
        const TokenIt first = it;
        TokenIt last = it;
        for (;;) {
            auto c = std::next(last);
            if (c == tokens.end() || c->Flags != flags::Connective)
                break;
            auto a = std::next(c);
            if (a == tokens.end() || a->Flags != flags::Area)
                break;
            last = a;
        }
        // Saved before the move, after which the node behind `last` is a different one.
        const TokenIt resume = std::next(last);
        for (auto m = first;; ++m) {
            m->Mark = 2;  // taken into a run; set to 1 below
            if (m == last)
                break;
        }
        MoveTokenRun(tokens, areaEnd, first, last);
        areaEnd = last;
        it = resume;
    }
    for (WordNode& t : tokens)
        if (t.Mark == 2)
            t.Mark = 1;
    auto item = std::find_if(tokens.begin(), tokens.end(), [](const WordNode& t) { return t.Flags == flags::Item; });
    if (item == tokens.end())
        return;
    item->Mark = 1;
    // Walks back over the words in front of the item, stopping at an area or component word, which
    // does not belong to the description.
    auto begin = item;
    while (begin != tokens.begin()) {
        auto p = std::prev(begin);
        if (p->Flags == flags::Area || p->Flags == flags::Component)
            break;
        if (areaEnd != tokens.end() && p == areaEnd)
            break;
        p->Mark = 1;
        begin = p;
    }
    // The describing words go first and the item is then put ahead of them: "legs red chair"
    // becomes "red legs chair", then "chair red legs". With no describing words the run would be
    // empty, and std::prev(item) would lie outside it.
    if (begin != item)
        MoveTokenRun(tokens, areaEnd, begin, std::prev(item));
    MoveTokenRun(tokens, areaEnd, item, item);
}

}  // namespace orv::viewer::search
