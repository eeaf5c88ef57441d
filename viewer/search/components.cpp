// The component phrases of a query and the word constraints built from the
// token list.

#include <algorithm>
#include <iterator>

#include "viewer/search/criteria.h"
#include "viewer/search/tokens.h"

namespace orv::viewer::search {

namespace {

// Rewrites a query's token list so that component words stand ahead of the words describing them,
// then turns the list into nested constraints. The passes edit the list in place and copy shared
// words, bracket alternatives or drop brackets; the builder depends on that order, because it
// reads a component word as the subject of the words after it. Passes and builder keep iterators
// across inserts and erases, so the list type must leave other iterators valid. Constraints then
// go through a cycle of marking, testing and clearing. A nonzero result from a pass or the builder
// is an error number, and edits made before it stay.
bool is(const WordNode& t, std::int32_t num)
{
    return t.WordNum == num && (t.Flags & flags::Connective);
}
bool isAndOr(const WordNode& t)
{
    return is(t, words::And) || is(t, words::Or);
}
// Compares the whole flag value, unlike the bit test for connectives, so a token carrying a
// further flag does not count as a component.
bool isComponent(const WordNode& t)
{
    return t.Flags == flags::Component;
}
bool skipped(const WordNode& t)
{
    return t.WordNum < 10;
}
WordNode connective(const char* text, std::int32_t num)
{
    WordNode n;
    n.Text = text;
    n.Flags = flags::Connective;
    n.WordNum = num;
    return n;
}
TokenIt firstUnmarked(WordList& tokens)
{
    return std::find_if(tokens.begin(), tokens.end(), [](const WordNode& t) { return t.Mark != 1; });
}

}  // namespace

// Walks the unmarked tokens and handles two word orders: a component followed by its words stays
// as it is, while words followed by their component get the component moved in front. Returns 0,
// or 1, 2 or 4 for a phrase it cannot settle.
int CheckComponentPhrases(WordList& tokens)
{
    // The component that the current words belong to, 0 for none. A bracket resets it, so the same
    // component word is kept when it comes again inside a new bracket.
    std::int32_t lastComponent = 0;
    for (auto it = firstUnmarked(tokens); it != tokens.end();) {
        if (skipped(*it)) {
            if (is(*it, words::Open) || is(*it, words::Close))
                lastComponent = 0;
            ++it;
            continue;
        }
        if (isComponent(*it)) {
            auto next = std::next(it);
            // A component in this position needs words after it, so one that ends the list is
            // error 2.
            if (next == tokens.end())
                return 2;
            // Two components in a row are stepped over as a pair, and the second becomes the
            // current one. Nothing after the pair means no words for either: error 1.
            if (isComponent(*next)) {
                if (std::next(next) == tokens.end())
                    return 1;
                lastComponent = next->WordNum;
                it = std::next(next);
                continue;
            }
            lastComponent = it->WordNum;
            it = next;
            // Passes over the component's own words and erases repeats of the same component, so
            // "doors oak doors white" becomes "doors oak white". A different component or a
            // closing bracket ends the phrase.
            while (it != tokens.end() && !is(*it, words::Close)) {
                if (isComponent(*it)) {
                    if (it->WordNum != lastComponent)
                        break;
                    it = tokens.erase(it);
                    continue;
                }
                ++it;
            }
            continue;
        }
        // Descriptive words first: bring their component words in front.
        const TokenIt descriptive = it;
        auto c = it;
        // Looks for the component these words lead up to. Repeats of the current component are
        // erased on the way, since they start no new phrase.
        while (c != tokens.end() && !is(*c, words::Close) && !(isComponent(*c) && c->WordNum != lastComponent)) {
            if (isComponent(*c)) {
                c = tokens.erase(c);
                continue;
            }
            ++c;
        }
        // No new component follows, so the words stay where they are. A closing bracket is left
        // for the main loop, which resets the current component there.
        if (c == tokens.end() || is(*c, words::Close)) {
            it = c;
            continue;
        }
        auto last = c;
        // Extends the run over "and"/"or" as long as a component follows, so that "oak doors and
        // drawers" moves both components together. A connective followed by anything else stays
        // outside the run.
        for (;;) {
            auto j = std::next(last);
            if (j == tokens.end() || !isAndOr(*j))
                break;
            auto k = std::next(j);
            if (k == tokens.end() || !isComponent(*k))
                break;
            last = k;
        }
        // Must be taken before the move: afterwards the token behind the run is the first
        // descriptive word, and the walk would go over the same phrase again.
        auto after = std::next(last);
        lastComponent = last->WordNum;
        // Puts the run behind the token before the descriptive words, with end() standing for "no
        // such token". For example "oak doors glass shelves" becomes "doors oak glass shelves"
        // here, and "doors oak shelves glass" on the next round.
        MoveTokenRun(tokens, descriptive == tokens.begin() ? tokens.end() : std::prev(descriptive), c, last);
        // An "or" after the phrase must have something behind it, else error 4. A component
        // directly after the run is error 1, as it is unclear which one the words describe.
        if (after != tokens.end() && is(*after, words::Or)) {
            if (std::next(after) == tokens.end())
                return 4;
            ++after;
        } else if (after != tokens.end() && isComponent(*after)) {
            return 1;
        }
        it = after;
    }
    return 0;
}

// Gives every component of a joined group its own copy of the words that follow the last one:
// "doors or drawers oak" becomes "doors oak or drawers oak".
void DistributeComponentWords(WordList& tokens)
{
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        if (!isComponent(*it))
            continue;
        // The group: component words joined directly or by "and"/"or".
        std::vector<TokenIt> group{it};
        auto j = std::next(it);
        while (j != tokens.end()) {
            if (isComponent(*j)) {
                group.push_back(j++);
            } else if (isAndOr(*j) && std::next(j) != tokens.end() && isComponent(*std::next(j))) {
                group.push_back(std::next(j));
                j = std::next(j, 2);
            } else {
                break;
            }
        }
        if (group.size() < 2) {
            continue;
        }
        std::vector<WordNode> words;
        for (auto d = j; d != tokens.end() && !isComponent(*d) && !is(*d, words::Close) && !isAndOr(*d); ++d) {
            WordNode copy = *d;
            // Copies start unmarked, so passes that begin at the first token whose mark is not 1
            // can see them.
            copy.Mark = 0;
            words.push_back(copy);
        }
        if (words.empty())
            return;
        for (std::size_t g = 0; g + 1 < group.size(); ++g) {
            // Inserting before a fixed position keeps the words in order. An "and" between two
            // members is erased, as separate phrases all have to hold anyway, so "doors and
            // drawers oak" becomes "doors oak drawers oak"; an "or" stays because it changes the
            // meaning.
            auto at = std::next(group[g]);
            for (const WordNode& w : words)
                tokens.insert(at, w);
            if (at != group[g + 1] && is(*at, words::And))
                tokens.erase(at);
        }
        // Steps back one token so that the loop's increment lands on the first token after the
        // group, and the group is not expanded again.
        it = std::prev(j == tokens.end() ? tokens.end() : j);
    }
}

// Brackets component phrases joined by "or": "doors oak or drawers pine" becomes "( doors oak ) or
// ( drawers pine )". Without brackets the builder would take the "or" as joining single words.
// Always returns 0.
int BracketComponentAlternatives(WordList& tokens)
{
    auto first = std::find_if(tokens.begin(), tokens.end(), isComponent);
    if (first == tokens.end())
        return 0;
    TokenIt phrase = first;
    bool found = false;
    for (auto it = first; it != tokens.end(); ++it) {
        auto next = std::next(it);
        // Only an "or" directly before a component separates phrases; "oak or pine" within one
        // phrase is left alone. A closing bracket before the "or" shows that the left side is
        // already bracketed.
        if (is(*it, words::Or) && next != tokens.end() && isComponent(*next) &&
            !(it != tokens.begin() && is(*std::prev(it), words::Close))) {
            if (!(phrase != tokens.begin() && is(*std::prev(phrase), words::Open)))
                tokens.insert(phrase, connective("(", words::Open));
            tokens.insert(it, connective(")", words::Close));
            phrase = next;
            found = true;
        }
    }
    // The loop closes a phrase only on reaching the next "or", so the last alternative is
    // bracketed here, up to the end of the list.
    if (found && !(phrase != tokens.begin() && is(*std::prev(phrase), words::Open))) {
        tokens.insert(phrase, connective("(", words::Open));
        tokens.push_back(connective(")", words::Close));
    }
    return 0;
}

void DropRedundantBrackets(WordList& tokens)
{
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<TokenIt> open;
        for (auto it = tokens.begin(); it != tokens.end() && !changed; ++it) {
            if (is(*it, words::Open)) {
                open.push_back(it);
                continue;
            }
            if (!is(*it, words::Close) || open.empty())
                continue;
            const TokenIt from = open.back();
            open.pop_back();
            const auto next = std::next(it);
            const bool nothingOrAnd = next == tokens.end() || is(*next, words::And);
            const bool orBefore = from != tokens.begin() && is(*std::prev(from), words::Or);
            // Exactly one token between the brackets, and that a component. Such a pair goes only
            // when no "or" touches it, since next to an "or" it marks an alternative.
            const bool oneComponent = std::next(from) != it && std::next(from, 2) == it && isComponent(*std::next(from));
            // An outermost pair that begins and ends with inner brackets. These need not be one
            // pair: in "( ( a ) or ( b ) )" the outer brackets add nothing to the alternatives
            // inside.
            const bool doubled = open.empty() && std::next(from) != it && is(*std::next(from), words::Open) &&
                                 is(*std::prev(it), words::Close) &&
                                 (next == tokens.end() || is(*next, words::Or));
            if ((oneComponent && nothingOrAnd && !orBefore) || doubled) {
                tokens.erase(from);
                tokens.erase(it);
                changed = true;
            }
        }
    }
}

// Moves unmarked words that stand before the first component, or up to the list's end if there is
// none, back to the marked words ahead of the numeric part. The builder reads the item's own words
// only up to the first measure, number or date.
void MoveStrayDescriptiveWords(WordList& tokens)
{
    auto first = firstUnmarked(tokens);
    if (first == tokens.end() || isComponent(*first))
        return;
    auto last = first;
    while (std::next(last) != tokens.end() && !isComponent(*std::next(last)))
        ++last;
    // A run ending in an opening bracket belongs to the bracketed phrase after it; moving it would
    // part the bracket from its contents.
    if (is(*last, words::Open))
        return;
    TokenIt target = tokens.end();
    for (auto t = tokens.begin(); t != first; ++t) {
        if (t->Flags == flags::Measure || t->Flags == flags::Number || t->Flags == flags::Date)
            break;
        if (t->Mark == 1)
            target = t;
    }
    MoveTokenRun(tokens, target, first, last);
}

// ---- Word constraints -----------------------------------------------------

void MarkConstraints(ConstraintChain& constraints, std::int32_t subject, std::int32_t word)
{
    // Marks are only ever set here, so calls for several subject and word pairs add up until the
    // marks are cleared. Groups pass the pair down to each of their chains.
    for (Constraint& c : constraints) {
        if (c.isGroup) {
            for (ConstraintChain& chain : c.chains)
                MarkConstraints(chain, subject, word);
        } else if (c.subject == subject) {
            if (c.word == word ||
                (!c.matched && std::find(c.alternatives.begin(), c.alternatives.end(), word) != c.alternatives.end()))
                c.matched = true;
        }
    }
}

// Every entry of a chain must hold, while a group needs just one of its chains. An empty chain
// holds, so a query without constraints lets everything through.
int ConstraintsSatisfied(const ConstraintChain& constraints)
{
    for (const Constraint& c : constraints) {
        if (c.isGroup) {
            if (c.chains.empty())
                continue;
            if (std::none_of(c.chains.begin(), c.chains.end(),
                             [](const ConstraintChain& ch) { return ConstraintsSatisfied(ch) == 1; }))
                return 0;
        } else if (!c.matched) {
            return 0;
        }
    }
    return 1;
}

// Needed before testing another item, or matches from the previous one would still count. Plain
// constraints have no chains, so the recursion needs no group test.
void ClearConstraintMarks(ConstraintChain& constraints)
{
    for (Constraint& c : constraints) {
        c.matched = false;
        for (ConstraintChain& chain : c.chains)
            ClearConstraintMarks(chain);
    }
}

void FreeSearchCriteria(SearchCriteria& criteria)
{
    criteria = SearchCriteria{};
}

// The numeric part (prices, sizes, dates) from `it`; returns where it ended.
int BuildNumericCriteria(WordList& tokens, TokenIt& it, SearchCriteria& criteria);

// Appends to the constraints already in criteria, so start with an empty one; after an error it
// holds what was built so far. Without an item word nothing is added and the result is 0.
int BuildSearchCriteria(WordList& tokens, SearchCriteria& criteria)
{
    auto item = std::find_if(tokens.begin(), tokens.end(), [](const WordNode& t) { return t.Flags == flags::Item; });
    if (item == tokens.end())
        return 0;
    const std::int32_t itemWord = item->WordNum;
    ConstraintChain& top = criteria.constraints;
    auto plain = [&](std::int32_t subject, std::int32_t word) {
        Constraint c;
        c.subject = subject;
        c.word = word;
        return c;
    };
    // 1. Area words.
    for (auto t = tokens.begin(); t != item; ++t) {
        if (t->Flags != flags::Area)
            continue;
        // An area word that comes first or directly after another is a constraint of its own.
        // After any other token it becomes an alternative to the last one: "kitchen or bathroom"
        // gives one constraint with two accepted words.
        if (t == tokens.begin() || std::prev(t)->Flags == flags::Area)
            top.push_back(plain(itemWord, t->WordNum));
        else if (top.empty())
            return 8;
        else
            top.back().alternatives.push_back(t->WordNum);
    }
    // 2. The item's own words.
    auto t = std::next(item);
    // Set by "or" and used up by the next word: "red or blue matt" gives red with the alternative
    // blue, then matt as a separate constraint.
    bool alternative = false;
    for (; t != tokens.end(); ++t) {
        if (t->Flags == flags::Component || t->Flags == flags::Measure || t->Flags == flags::Number ||
            t->Flags == flags::Date)
            break;
        if (is(*t, words::Or)) {
            alternative = true;
        } else if (is(*t, words::And)) {
        } else if (is(*t, words::Open) || is(*t, words::Close) || is(*t, words::Separator)) {
            break;
        } else if (alternative) {
            if (top.empty())
                return 8;
            top.back().alternatives.push_back(t->WordNum);
            alternative = false;
        } else {
            top.push_back(plain(itemWord, t->WordNum));
        }
    }
    // The numeric part.
    if (int e = BuildNumericCriteria(tokens, t, criteria))
        return e;
    // 3. Component phrases and groups.
    std::int32_t subject = 0;
    // The innermost open chain is on top. The pointers into the vectors stay good because an outer
    // chain does not grow while an inner one is open.
    std::vector<ConstraintChain*> stack{&top};
    Constraint* group = nullptr;  // the group just closed, for "(...) or (...)"
    alternative = false;
    for (; t != tokens.end(); ++t) {
        ConstraintChain& chain = *stack.back();
        if (t->Flags == flags::Component) {
            subject = t->WordNum;
        } else if (is(*t, words::Or)) {
            alternative = true;
        } else if (is(*t, words::And)) {
        } else if (is(*t, words::Open)) {
            // After "(...) or" the new bracket adds a chain to the same group, so "( doors oak )
            // or ( drawers pine )" is one group with two chains. Otherwise the bracket starts a
            // new group, which must hold as well.
            if (group && alternative) {
                group->chains.emplace_back();
                stack.push_back(&group->chains.back());
            } else {
                Constraint g;
                g.isGroup = true;
                g.chains.emplace_back();
                chain.push_back(std::move(g));
                stack.push_back(&chain.back().chains.back());
            }
            group = nullptr;
            alternative = false;
        } else if (is(*t, words::Close)) {
            // The query's own chain must stay at the bottom of the stack, so a closing bracket
            // without an opening one is error 10.
            if (stack.size() < 2)
                return 10;
            stack.pop_back();
            // The enclosing chain's last entry is the group just closed, as nothing was added
            // there meanwhile. The pointer is dropped before or right after that chain grows
            // again.
            group = &stack.back()->back();
            if (std::next(t) != tokens.end() && is(*std::next(t), words::Or)) {
                ++t;
                alternative = true;
            }
        } else if (t->Flags == flags::Measure || t->Flags == flags::Number || t->Flags == flags::Date) {
        } else {
            std::int32_t s = subject;
            // Before any component word, a word describes the item itself, which is accepted only
            // if the item is marked. After one, only style and appearance words are allowed.
            if (s == 0) {
                if (item->Mark != 1)
                    return -9;
                s = itemWord;
            } else if (t->Flags != flags::Style && t->Flags != flags::Appearance) {
                return 9;
            }
            // An alternative needs a plain constraint just before it in the same chain; at the
            // start of a bracket or after a group there is none, hence error 9.
            if (alternative && !group) {
                if (chain.empty() || chain.back().isGroup)
                    return 9;
                chain.back().alternatives.push_back(t->WordNum);
            } else {
                chain.push_back(plain(s, t->WordNum));
            }
            alternative = false;
            group = nullptr;
        }
    }
    // Groups left open are closed at the end; empty groups hold.
    return 0;
}

}  // namespace orv::viewer::search
