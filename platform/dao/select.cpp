/*
 * Turns a table name or a SELECT in the engine's dialect into the SQLite statements of a
 * SelectPlan, with the values to bind. translateSelect builds the plan of a table name itself and
 * gives a SELECT to a Translator, which tokenizes it, parses its joins, rewrites the rest token by
 * token into pieces and renders these into the opening statement, the same without row ids, and
 * the start of the re-read. Values leave the text as "?" and are kept in reading order;
 * SelectCache rests on that order to reuse a plan for texts that differ only in values.
 */
#include "platform/dao/select.h"

#include <array>
#include <cctype>
#include <cmath>

#include "platform/dao/error.h"
#include "platform/dao/sqllex.h"
#include "platform/dao/store.h"

namespace orv::dao::detail {

namespace {

// Words of the dialect that are not names. Anything else bare is a name and
// is quoted for SQLite, so names that are SQLite keywords ("Key", "Table")
// still work.
constexpr std::array<std::string_view, 37> keywords = {
    "SELECT", "DISTINCT", "DISTINCTROW", "ALL", "TOP", "PERCENT", "AS", "FROM", "WHERE", "AND",
    "OR", "NOT", "LIKE", "IS", "NULL", "IN", "BETWEEN", "EXISTS", "INNER", "LEFT",
    "RIGHT", "OUTER", "JOIN", "ON", "ORDER", "BY", "GROUP", "HAVING", "ASC", "DESC",
    "UNION", "TRUE", "FALSE", "MOD", "XOR", "ESCAPE", "CROSS",
};

constexpr std::array<std::string_view, 9> aggregates = {
    "COUNT", "SUM", "AVG", "MIN", "MAX", "FIRST", "LAST", "STDEV", "VAR",
};

// Only a bare word can be a keyword: a bracketed [Order] is a name whatever it spells.
bool isKeyword(const Token& t)
{
    if (t.kind != Tok::Word)
        return false;
    for (auto k : keywords)
        if (equalsAsciiNoCase(t.text, k))
            return true;
    return false;
}

bool isAggregate(std::string_view w)
{
    for (auto a : aggregates)
        if (equalsAsciiNoCase(w, a))
            return true;
    return false;
}

std::string asciiUpper(std::string_view s)
{
    std::string r(s);
    // Only a to z change, by 32 in ASCII ('s' 115 becomes 'S' 83); other bytes pass as they are,
    // whatever the locale.
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

// Token positions count from 0 and the message counts from 1, so an error at the very first
// character reads "near character 1".
[[noreturn]] void syntaxAt(std::string_view source, const Token& at, std::string_view what = "Syntax error")
{
    throw Error(errc::SyntaxErrorInQuery, std::string(what) + " in query expression '" + std::string(source) +
                                              "' near character " + std::to_string(at.pos + 1) + ".");
}

Value numberValue(std::string_view source, const Token& t)
{
    if (auto v = numberLiteral(t.text))
        return std::move(*v);
    syntaxAt(source, t, "Number out of range");
}

[[noreturn]] void reservedTable(std::string_view name)
{
    throw Error(errc::TableNotFound, "The database engine cannot find the input table or query '" + std::string(name) +
                                         "'. Make sure it exists and that its name is spelled correctly.");
}

// A fragment of the output, joined to the others by render. One with a bind is a "?" that carries
// the index of its value, so pieces can be moved or merged and still find it.
struct Piece {
    std::string text;
    int bind = -1;  // index into the bind list
};
using Pieces = std::vector<Piece>;

// The clause matters to emit only for numbers: in ORDER BY and GROUP BY they stay in the text,
// elsewhere they are bound.
enum class Clause { Select, From, Where, GroupBy, Having, OrderBy };

// One item of a FROM clause: a table, a parenthesised join or a sub-select,
// with the join that attaches it to what comes before.
struct FromItem {
    std::string join;  // "" for the first, ",", "INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "CROSS JOIN"
    enum Kind { Table, Group, Subquery } kind = Table;
    TableRef table;
    std::vector<FromItem> inner;  // Group
    Pieces sub;                   // Subquery, with its brackets
    std::string alias;            // Subquery
    bool hasOn = false;
    Pieces on;
};

// Translates one SELECT and is then used up: run() moves the plan out of out_. The parse methods
// share the cursor i_ and leave it on the first token they did not take. Table names, read-only
// marks and binds gather in the members on the way.
class Translator {
public:
    Translator(std::string_view source, const std::vector<Value>& params)
        : source_(source), params_(params), toks_(tokenize(source, errc::SyntaxErrorInQuery))
    {
        // Comes before any parsing, because parseFromItem and parseJoinList call each other once
        // for each bracketed join, and flatten and emitFrom recurse over the same nesting.
        checkNesting(toks_, source_, errc::SyntaxErrorInQuery);
    }

    TranslatedSelect run();

private:
    // A look past the end gives the last token, the End that the loops stop on, so callers look
    // one or two tokens ahead without checking bounds.
    const Token& peek(std::size_t k = 0) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
    [[noreturn]] void syntax(const Token& at) const { syntaxAt(source_, at); }
    bool atClauseEnd() const
    {
        // GROUP and ORDER end a clause only when BY follows.
        const Token& t = peek();
        return t.is(Tok::End) || t.isOp(";") || t.isWord("WHERE") || t.isWord("HAVING") || t.isWord("UNION") ||
               ((t.isWord("GROUP") || t.isWord("ORDER")) && peek(1).isWord("BY"));
    }
    bool atJoinWord() const
    {
        const Token& t = peek();
        return t.isWord("INNER") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("CROSS") || t.isWord("JOIN");
    }
    // Values are appended in the order their tokens are read. SelectCache::translate collects its
    // values in the same order and indexes them with this plan's bind orders, so a value bound out
    // of turn or twice would shift those after it.
    void bind(Pieces& out, Value v)
    {
        binds_.push_back(std::move(v));
        out.push_back(Piece{"?", static_cast<int>(binds_.size() - 1)});
    }
    // One token of an expression or list: names quoted, texts, numbers and
    // "?" bound.
    void emit(const Token& t, Clause clause, Pieces& out);

    std::vector<FromItem> parseJoinList(bool inParen);
    FromItem parseFromItem();
    Pieces parseCondition(bool inParen);
    std::vector<FromItem> flatten(std::vector<FromItem> items);
    void emitFrom(const std::vector<FromItem>& items, Pieces& out, bool keyed);

    // The source and the parameters are borrowed, not copied; both must outlive the translator, as
    // they do in translateSelect, where it lives for one expression.
    std::string_view source_;
    const std::vector<Value>& params_;
    std::vector<Token> toks_;
    std::size_t i_ = 0;
    std::size_t nextParam_ = 0;
    std::vector<Value> binds_;
    SelectPlan out_;
};

void Translator::emit(const Token& t, Clause clause, Pieces& out)
{
    // The next token is found from the address of `t`, so `t` has to be an element of toks_ and
    // not a copy. For the last token the result is that token itself.
    const Token& nx = toks_[std::min(static_cast<std::size_t>(&t - toks_.data()) + 1, toks_.size() - 1)];
    switch (t.kind) {
    case Tok::Word:
        if (isKeyword(t)) {
            if (t.isWord("TRUE"))
                out.push_back(Piece{"(-1)"});
            else if (t.isWord("FALSE"))
                out.push_back(Piece{"0"});
            else if (t.isWord("MOD"))
                out.push_back(Piece{"%"});
            else if (t.isWord("DISTINCTROW") || t.isWord("TOP") || t.isWord("PERCENT") || t.isWord("XOR"))
                syntax(t);
            else {
                // Met anywhere, in COUNT(DISTINCT x) or in a sub-select too, DISTINCT makes the
                // whole selection read-only. DISTINCTROW and TOP are accepted only straight after
                // the first SELECT, where run() takes them before emit could see them.
                if (t.isWord("DISTINCT"))
                    out_.readOnly = true;
                out.push_back(Piece{asciiUpper(t.text)});
            }
        } else if (nx.isOp("(")) {
            if (isReservedTableName(t.text))
                reservedTable(t.text);  // SQLite's table-valued functions
            // A row of an aggregate stands for several stored rows, so it has no row id to write
            // through.
            if (isAggregate(t.text))
                out_.readOnly = true;
            // A function name goes out unquoted, so it may hold only letters, digits and
            // underscores; a name in the other branches may hold more because quoteIdent wraps it.
            for (char c : t.text)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                    syntax(t);
            out.push_back(Piece{t.text});
        } else {
            if (isReservedTableName(t.text))
                reservedTable(t.text);
            out.push_back(Piece{quoteIdent(t.text)});
        }
        break;
    case Tok::Bracket:
        if (isReservedTableName(t.text))
            reservedTable(t.text);
        out.push_back(Piece{quoteIdent(t.text)});
        break;
    case Tok::String: bind(out, Value(t.text)); break;
    case Tok::Number:
        if (clause == Clause::OrderBy || clause == Clause::GroupBy) {
            // The value is dropped; the call is there for the error it raises on a number out of
            // range.
            numberValue(source_, t);  // in range
            out.push_back(Piece{t.text});  // a column position, not a value
        } else {
            bind(out, numberValue(source_, t));
        }
        break;
    case Tok::Param:
        if (nextParam_ >= params_.size()) {
            // Counts every "?" of the text, not just those read so far: with three "?" and one
            // value given the message says 2 are expected.
            std::size_t expected = 0;
            for (const auto& x : toks_)
                expected += x.is(Tok::Param) ? 1 : 0;
            throw Error(errc::MissingColumn,
                        "Too few parameters. Expected " + std::to_string(expected - params_.size()) + ".");
        }
        bind(out, params_[nextParam_++]);
        break;
    case Tok::Op:
        // The dialect joins texts with &, which SQLite reads as a bitwise and; its own operator
        // for joining is ||. A semicolon gets here only from inside an expression or brackets,
        // since run() handles the one that ends the statement.
        if (t.text == "&")
            out.push_back(Piece{"||"});
        else if (t.text == "\\" || t.text == "!" || t.text == ";")
            syntax(t);
        else
            out.push_back(Piece{t.text});
        break;
    case Tok::End: syntax(t);
    }
}

// Reads one operand of a join: a sub-select, a bracketed join or a table, each with what belongs
// to it. The join word before it and the ON after it are left to parseJoinList.
FromItem Translator::parseFromItem()
{
    FromItem item;
    const Token& t = peek();
    if (t.isOp("(")) {
        if (peek(1).isWord("SELECT")) {
            item.kind = FromItem::Subquery;
            // The sub-select's tables are not entered in the plan, so there is no row id to reach
            // its rows by.
            out_.readOnly = true;
            int depth = 0;
            // Copies from the opening bracket to the one that matches it, both included. The first
            // pass raises depth to 1, so the loop cannot stop before the match; a text that ends
            // first is a syntax error. Joins inside are passed on as written.
            do {
                const Token& k = peek();
                if (k.is(Tok::End))
                    syntax(k);
                if (k.isOp("("))
                    ++depth;
                else if (k.isOp(")"))
                    --depth;
                emit(k, Clause::Where, item.sub);
                ++i_;
            } while (depth > 0);
            peek().isWord("AS") ? (void)++i_ : (void)0;
            if (peek().isName() && !isKeyword(peek())) {
                item.alias = peek().text;
                ++i_;
            }
            return item;
        }
        // parseJoinList stops on the closing bracket without taking it, so it is checked and
        // skipped here.
        ++i_;
        item.kind = FromItem::Group;
        item.inner = parseJoinList(true);
        if (!peek().isOp(")"))
            syntax(peek());
        ++i_;
        return item;
    }
    if (!t.isName() || isKeyword(t))
        syntax(t);
    if (isReservedTableName(t.text))
        reservedTable(t.text);
    item.table.table = t.text;
    ++i_;
    if (peek().isWord("AS") && peek(1).isName()) {
        item.table.alias = peek(1).text;
        // Without AS, a keyword is not taken for an alias: in "A LEFT JOIN B" the word LEFT must
        // remain for parseJoinList.
        i_ += 2;
    } else if (peek().isName() && !isKeyword(peek())) {
        item.table.alias = peek().text;
        ++i_;
    }
    return item;
}

// Collects an ON condition up to the next join word, comma or clause, or up to the bracket that
// closes the group when inParen is set. These end it only outside the condition's own brackets, so
// the comma in "ON f(a, b) = c" belongs to it. An empty condition is a syntax error.
Pieces Translator::parseCondition(bool inParen)
{
    Pieces on;
    int depth = 0;
    for (;;) {
        const Token& t = peek();
        if (depth == 0) {
            if (atClauseEnd() || atJoinWord() || t.isOp(",") || (inParen && t.isOp(")")))
                break;
        }
        if (t.is(Tok::End))
            syntax(t);
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        emit(t, Clause::Where, on);
        ++i_;
    }
    if (on.empty())
        syntax(peek());
    return on;
}

// Reads operands and the joins between them until the clause ends or, inside brackets, until the
// closing bracket. Each item carries the join that attaches it to the items on its left; the first
// carries an empty one. Inside brackets a clause word such as WHERE is a syntax error, as is the
// end of the text.
std::vector<FromItem> Translator::parseJoinList(bool inParen)
{
    std::vector<FromItem> items;
    items.push_back(parseFromItem());
    for (;;) {
        const Token& t = peek();
        if (inParen && t.isOp(")"))
            return items;
        if (!inParen && atClauseEnd())
            return items;
        std::string join;
        if (t.isOp(",")) {
            ++i_;
            join = ",";
        } else if (t.isWord("INNER") || t.isWord("JOIN")) {
            // A JOIN on its own counts as an INNER JOIN.
            if (t.isWord("INNER"))
                ++i_;
            if (!peek().isWord("JOIN"))
                syntax(peek());
            ++i_;
            join = "INNER JOIN";
        } else if (t.isWord("LEFT") || t.isWord("RIGHT")) {
            join = t.isWord("LEFT") ? "LEFT JOIN" : "RIGHT JOIN";
            ++i_;
            if (peek().isWord("OUTER"))
                ++i_;
            if (!peek().isWord("JOIN"))
                syntax(peek());
            ++i_;
        } else if (t.isWord("CROSS")) {
            ++i_;
            if (!peek().isWord("JOIN"))
                syntax(peek());
            ++i_;
            join = "CROSS JOIN";
        } else {
            syntax(t);
        }
        FromItem item = parseFromItem();
        item.join = join;
        if (peek().isWord("ON")) {
            ++i_;
            item.hasOn = true;
            item.on = parseCondition(inParen);
        }
        items.push_back(std::move(item));
    }
}

// Looks into nested groups too, because a single outer join at any depth means that flatten cannot
// merge the group into the joins around it.
bool onlyInnerJoins(const std::vector<FromItem>& items)
{
    for (const auto& it : items) {
        if (!(it.join.empty() || it.join == "," || it.join == "INNER JOIN" || it.join == "CROSS JOIN"))
            return false;
        if (it.kind == FromItem::Group && !onlyInnerJoins(it.inner))
            return false;
    }
    return true;
}

// Parenthesised joins are written out without their brackets where that
// keeps their meaning, so every table's row id can be named: a leading
// group joins as it stands; a group attached by an inner join whose own
// joins are all inner becomes a run of inner joins whose last condition also
// carries the group's condition.
std::vector<FromItem> Translator::flatten(std::vector<FromItem> items)
{
    std::vector<FromItem> flat;
    for (std::size_t k = 0; k < items.size(); ++k) {
        FromItem& it = items[k];
        if (it.kind != FromItem::Group) {
            flat.push_back(std::move(it));
            continue;
        }
        const bool leading = k == 0;
        const bool innerAttach = it.join == "INNER JOIN" && onlyInnerJoins(it.inner);
        // This group keeps its brackets. In "A LEFT JOIN (B INNER JOIN C ON p) ON q" an A without
        // a match gets one row with B and C both Null, which a plain run of joins would not give.
        // Groups inside it are still flattened.
        if (!leading && !innerAttach) {
            it.inner = flatten(std::move(it.inner));
            flat.push_back(std::move(it));
            continue;
        }
        std::vector<FromItem> sub = flatten(std::move(it.inner));
        sub.front().join = it.join;
        if (it.hasOn) {
            // The group's condition may name any of its tables, so it goes on the last one, where
            // all of them have been joined. "A INNER JOIN (B INNER JOIN C ON p) ON q" becomes "A
            // INNER JOIN B INNER JOIN C ON (p) AND (q)". The brackets keep an OR inside p or q
            // from combining with the AND.
            FromItem& last = sub.back();
            if (last.hasOn && &last != &sub.front()) {
                Pieces merged{Piece{"("}};
                merged.insert(merged.end(), last.on.begin(), last.on.end());
                merged.push_back(Piece{")"});
                merged.push_back(Piece{"AND"});
                merged.push_back(Piece{"("});
                merged.insert(merged.end(), it.on.begin(), it.on.end());
                merged.push_back(Piece{")"});
                last.on = std::move(merged);
            } else {
                last.on = std::move(it.on);
                last.hasOn = true;
            }
        }
        for (auto& s : sub)
            flat.push_back(std::move(s));
    }
    return flat;
}

// Writes the items and enters their tables in out_.tables in the same order, which is also the
// order of the row ids run() adds to the select list. A table inside remaining brackets is entered
// with keyed false; a sub-select is not entered.
void Translator::emitFrom(const std::vector<FromItem>& items, Pieces& out, bool keyed)
{
    for (const auto& it : items) {
        if (it.join == ",")
            out.push_back(Piece{","});
        else if (!it.join.empty())
            out.push_back(Piece{it.join});
        switch (it.kind) {
        case FromItem::Table: {
            out.push_back(Piece{quoteIdent(it.table.table)});
            if (!it.table.alias.empty())
                out.push_back(Piece{quoteIdent(it.table.alias)});
            TableRef ref = it.table;
            ref.keyed = keyed;
            out_.tables.push_back(std::move(ref));
            break;
        }
        case FromItem::Group:
            out.push_back(Piece{"("});
            emitFrom(it.inner, out, false);  // tables inside brackets have no row id outside them
            out.push_back(Piece{")"});
            break;
        case FromItem::Subquery:
            out.insert(out.end(), it.sub.begin(), it.sub.end());
            if (!it.alias.empty())
                out.push_back(Piece{quoteIdent(it.alias)});
            break;
        }
        if (it.hasOn) {
            out.push_back(Piece{"ON"});
            out.insert(out.end(), it.on.begin(), it.on.end());
        }
    }
}

// Appends the pieces from `from` up to but not including `to`, and notes the index of each "?" in
// `order` as it is written, so the order matches the placeholders of the text. Names stay joined
// around a dot, as in "T"."a"; other pieces are spaced except after an opening bracket and before
// a closing one or a comma.
void render(const Pieces& pieces, std::size_t from, std::size_t to, std::string& sql, std::vector<int>& order)
{
    for (std::size_t k = from; k < to; ++k) {
        const Piece& p = pieces[k];
        const bool glue = p.text == "." || (k > from && pieces[k - 1].text == ".");
        if (!sql.empty() && !glue && sql.back() != '(' && sql.back() != ' ' && p.text != ")" && p.text != ",")
            sql += ' ';
        sql += p.text;
        if (p.bind >= 0)
            order.push_back(p.bind);
    }
}

TranslatedSelect Translator::run()
{
    Pieces pieces{Piece{"SELECT"}};
    // Token 0 is taken as the SELECT, which isSelectText found at the start and which already
    // stands in the pieces.
    i_ = 1;
    if (peek().isWord("DISTINCTROW")) {
        out_.distinctRow = true;
        ++i_;
    } else if (peek().isWord("DISTINCT")) {
        out_.readOnly = true;
        pieces.push_back(Piece{"DISTINCT"});
        ++i_;
    } else if (peek().isWord("ALL")) {
        ++i_;
    }
    std::string limit;
    if (peek().isWord("TOP")) {
        // Only a plain count of at most 18 digits is taken; any such number fits a signed 64-bit
        // integer. It goes into the statement as text, so nothing but digits may pass.
        if (!peek(1).is(Tok::Number) || peek(1).text.find_first_not_of("0123456789") != std::string::npos ||
            peek(1).text.size() > 18 || peek(2).isWord("PERCENT"))
            syntax(peek());
        limit = peek(1).text;
        i_ += 2;
    }
    const std::size_t selectBegin = pieces.size();
    std::size_t selectEnd = 0, fromBegin = 0, fromEnd = 0;
    Clause clause = Clause::Select;
    int depth = 0;
    bool fromSeen = false;

    for (;;) {
        const Token& t = peek();
        if (t.is(Tok::End))
            break;
        if (t.isOp(";")) {
            while (peek().isOp(";"))
                ++i_;
            if (!peek().is(Tok::End))
                syntax(peek());
            break;
        }
        // Only a FROM outside brackets is parsed for its joins. One within brackets, as in "WHERE
        // x IN (SELECT y FROM z)", goes through emit like any other word, and its tables stay out
        // of the plan.
        if (depth == 0 && t.isWord("FROM")) {
            if (clause == Clause::Select && !fromSeen)
                selectEnd = pieces.size();
            if (fromSeen)
                out_.readOnly = true;  // a second SELECT after UNION
            const bool first = !fromSeen;
            fromSeen = true;
            ++i_;
            pieces.push_back(Piece{"FROM"});
            const std::size_t begin = pieces.size();
            const std::size_t refsBefore = out_.tables.size();
            emitFrom(flatten(parseJoinList(false)), pieces, true);
            if (first) {
                fromBegin = begin;
                fromEnd = pieces.size();
            } else {
                // Tables of a later SELECT are taken off the list again, since the row ids are
                // added to the first select list only.
                out_.tables.resize(refsBefore);
            }
            clause = Clause::From;
            continue;
        }
        if (depth == 0 && t.kind == Tok::Word) {
            if (t.isWord("WHERE"))
                clause = Clause::Where;
            else if (t.isWord("GROUP") && peek(1).isWord("BY"))
                clause = Clause::GroupBy, out_.readOnly = true;
            else if (t.isWord("HAVING"))
                clause = Clause::Having, out_.readOnly = true;
            else if (t.isWord("ORDER") && peek(1).isWord("BY"))
                clause = Clause::OrderBy;
            else if (t.isWord("UNION"))
                clause = Clause::Select, out_.readOnly = true;
        }
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")")) {
            if (depth == 0)
                syntax(t);
            --depth;
        }
        emit(t, clause, pieces);
        ++i_;
    }
    if (depth != 0 || !fromSeen)
        syntax(peek());
    // More values than "?" are refused here; too few were already refused by emit at the first "?"
    // without a value.
    if (nextParam_ < params_.size())
        throw Error(errc::InvalidArgument, "Invalid argument.");

    std::size_t keyedCount = 0;
    for (const auto& r : out_.tables)
        keyedCount += r.keyed ? 1 : 0;
    // One table with a row id is enough for a keyed plan; tables inside brackets then stay without
    // one. A read-only plan has none, and its tables lose their marks so that no row id column is
    // added below.
    out_.keyed = !out_.readOnly && keyedCount > 0;
    if (!out_.keyed)
        for (auto& r : out_.tables)
            r.keyed = false;
    if (out_.readOnly && out_.distinctRow)
        out_.distinctRow = false;

    // Hidden row ids go right before FROM.
    std::string sql, plain;
    // fromBegin is the piece after FROM, so fromBegin - 1 is FROM itself. "SELECT a FROM T" gives
    // `SELECT "a"`, then `, "T".rowid`, then ` FROM "T"`; plainSql leaves out the middle part. The
    // row ids contain no "?", so one bindOrder serves both statements.
    render(pieces, 0, fromBegin - 1, sql, out_.bindOrder);
    if (out_.keyed)
        plain = sql;
    for (const auto& ref : out_.tables)
        if (ref.keyed)
            sql += ", " + quoteIdent(ref.handle()) + ".rowid";
    const std::size_t fromAt = sql.size();
    // Marks the spot just before " FROM", behind the last row id, where further hidden columns can
    // be inserted.
    out_.hiddenEnd = fromAt;
    render(pieces, fromBegin - 1, pieces.size(), sql, out_.bindOrder);
    // TOP stands at the front in the dialect and LIMIT at the end in SQLite. It is added before
    // the tail is copied to the plain statement, so both carry it.
    if (!limit.empty())
        sql += " LIMIT " + limit;
    if (out_.keyed)
        plain.append(sql, fromAt, std::string::npos);
    out_.sql = std::move(sql);
    out_.plainSql = std::move(plain);

    // The re-read keeps the fields and the joins but drops the selection's own WHERE, order and
    // limit, and ends open for a condition to be added. Its binds are therefore a subset: "SELECT
    // a + 1 FROM T WHERE b = 2" has bindOrder 0, 1 and rereadBindOrder 0.
    if (out_.keyed) {
        std::string list, from;
        render(pieces, selectBegin, selectEnd, list, out_.rereadBindOrder);
        render(pieces, fromBegin, fromEnd, from, out_.rereadBindOrder);
        // The 20 extra bytes are "SELECT " (7), " FROM " (6) and " WHERE " (7).
        out_.rereadPrefix.reserve(list.size() + from.size() + 20);
        out_.rereadPrefix += "SELECT ";
        out_.rereadPrefix += list;
        out_.rereadFieldsEnd = out_.rereadPrefix.size();
        out_.rereadPrefix += " FROM ";
        out_.rereadPrefix += from;
        out_.rereadPrefix += " WHERE ";
    }
    TranslatedSelect t;
    // Values are copied, not moved, since one may be needed in both lists. Both loops have to run
    // before out_ is moved into the plan, which itself holds no values and so can be shared.
    for (int i : out_.bindOrder)
        t.binds.push_back(binds_[static_cast<std::size_t>(i)]);
    for (int i : out_.rereadBindOrder)
        t.rereadBinds.push_back(binds_[static_cast<std::size_t>(i)]);
    t.plan = std::make_shared<const SelectPlan>(std::move(out_));
    return t;
}

}  // namespace

bool isReservedTableName(std::string_view name)
{
    return isInternalTable(name) || (name.size() >= 7 && equalsAsciiNoCase(name.substr(0, 7), "pragma_"));
}

bool isSelectText(std::string_view source)
{
    std::size_t i = 0;
    while (i < source.size() && (source[i] == ' ' || source[i] == '\t' || source[i] == '\r' || source[i] == '\n'))
        ++i;
    // The character after the word decides: "Selections" is a table name, "SELECT*" a statement.
    // The length test comes first, so a text that ends with the word is not read past its end.
    return source.size() - i >= 6 && equalsAsciiNoCase(source.substr(i, 6), "SELECT") &&
           (source.size() - i == 6 || !std::isalnum(static_cast<unsigned char>(source[i + 6])));
}

TranslatedSelect translateSelect(std::string_view source, const std::vector<Value>& params)
{
    if (!isSelectText(source)) {
        // A table name, bare or in brackets.
        std::string_view name = source;
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        // Blanks and semicolons after the name are dropped before the brackets are looked for;
        // blanks inside the brackets remain part of the name.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == ';'))
            name.remove_suffix(1);
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
        if (!params.empty())
            throw Error(errc::InvalidArgument, "Invalid argument.");
        // A name with a NUL byte is refused because SQLite reads a statement only up to the first
        // one.
        if (isReservedTableName(name) || name.find('\0') != std::string_view::npos)
            reservedTable(name);
        auto plan = std::make_shared<SelectPlan>();
        plan->tables.push_back(TableRef{std::string(name), {}, true});
        const std::string q = quoteIdent(name);
        plan->sql = "SELECT *, " + q + ".rowid FROM " + q;
        // Steps back over " FROM " (6 characters) and the quoted name, to just behind the hidden
        // row id. With a quoted name of 3 characters the statement has 28 and hiddenEnd is 19.
        plan->hiddenEnd = plan->sql.size() - 6 - q.size();
        plan->plainSql = "SELECT * FROM " + q;
        plan->keyed = true;
        plan->rereadPrefix = "SELECT * FROM " + q + " WHERE ";
        // The length of "SELECT *", the place before " FROM" in the re-read.
        plan->rereadFieldsEnd = 8;
        TranslatedSelect out;
        out.plan = std::move(plan);
        return out;
    }
    return Translator(source, params).run();
}

// Returns the stored plan when a statement of the same shape was translated before, with this
// text's own values put in its bind order. Only texts that translateSelect accepted are stored, so
// a hit needs no syntax check beyond tokenizing; number ranges and the count of parameters are
// still checked here.
TranslatedSelect SelectCache::translate(std::string_view source, const std::vector<Value>& params)
{
    if (!isSelectText(source))
        return translateSelect(source, params);
    // The shape: every token, with texts, numbers and "?" as placeholders
    // (numbers that are column positions or a TOP count stay, being part of
    // the statement); the values in the order of the text.
    const auto toks = tokenize(source, errc::SyntaxErrorInQuery);
    std::string shape;
    shape.reserve(source.size() + toks.size());
    std::vector<Value> values;
    std::size_t paramCount = 0;
    bool positions = false;  // in ORDER BY or GROUP BY
    int depth = 0;
    for (std::size_t k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        // Has to agree with the clause that Translator::run gives emit: a number kept there as a
        // position must stay in the shape here, or the values would no longer line up with the
        // binds. Looking at the next token is in range because End follows any word.
        if (depth == 0 && t.kind == Tok::Word) {
            if ((t.isWord("ORDER") || t.isWord("GROUP")) && toks[k + 1].isWord("BY"))
                positions = true;
            else if (t.isWord("WHERE") || t.isWord("HAVING") || t.isWord("UNION") || t.isWord("FROM") ||
                     t.isWord("SELECT"))
                positions = false;
        }
        switch (t.kind) {
        case Tok::String:
            shape += "\x01s";
            values.emplace_back(t.text);
            break;
        case Tok::Number:
            if (positions || (k > 0 && toks[k - 1].isWord("TOP"))) {
                shape += '\x02';
                shape += t.text;
            } else {
                shape += "\x01n";
                values.push_back(numberValue(source, t));
            }
            break;
        case Tok::Param:
            shape += "\x01p";
            // With too few parameters the list stays short; the count is compared below before
            // anything is read from it.
            if (paramCount < params.size())
                values.push_back(params[paramCount]);
            ++paramCount;
            break;
        // Each kind has its own leading byte, which also separates the tokens: Key and [Key] give
        // different shapes, and two adjacent names cannot run together.
        case Tok::Word: shape += '\x03'; shape += t.text; break;
        case Tok::Bracket: shape += '\x04'; shape += t.text; break;
        case Tok::Op: shape += '\x05'; shape += t.text; break;
        case Tok::End: break;
        }
    }
    auto it = shapes_.find(shape);
    if (it == shapes_.end()) {
        TranslatedSelect fresh = translateSelect(source, params);
        // At 500 shapes the map is emptied as a whole instead of dropping single entries. Plans
        // still in use live on through their shared pointers.
        if (shapes_.size() >= 500)
            shapes_.clear();
        shapes_.emplace(std::move(shape), fresh.plan);
        return fresh;
    }
    if (paramCount > params.size())
        throw Error(errc::MissingColumn,
                    "Too few parameters. Expected " + std::to_string(paramCount - params.size()) + ".");
    if (paramCount < params.size())
        throw Error(errc::InvalidArgument, "Invalid argument.");
    TranslatedSelect out;
    out.plan = it->second;
    out.binds.reserve(out.plan->bindOrder.size());
    for (int i : out.plan->bindOrder)
        out.binds.push_back(values[static_cast<std::size_t>(i)]);
    for (int i : out.plan->rereadBindOrder)
        out.rereadBinds.push_back(values[static_cast<std::size_t>(i)]);
    return out;
}

}  // namespace orv::dao::detail
