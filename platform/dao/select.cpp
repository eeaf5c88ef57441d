#include "platform/dao/select.h"

#include <array>
#include <cctype>
#include <cmath>

#include "platform/dao/error.h"
#include "platform/dao/sqllex.h"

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

enum class Clause { Select, From, Where, GroupBy, Having, OrderBy };

std::string asciiUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

Value numberValue(const std::string& text)
{
    if (text.find_first_of(".eE") == std::string::npos && text.size() <= 18)
        return Value(static_cast<long long>(std::stoll(text)));
    return Value(std::stod(text));
}

struct Piece {
    std::string text;
    int bind = -1;  // index into the bind list
};

}  // namespace

bool isSelectText(std::string_view source)
{
    std::size_t i = 0;
    while (i < source.size() && (source[i] == ' ' || source[i] == '\t' || source[i] == '\r' || source[i] == '\n' ||
                                 source[i] == '('))
        ++i;
    return source.size() - i >= 6 && equalsAsciiNoCase(source.substr(i, 6), "SELECT") &&
           (source.size() - i == 6 || !std::isalnum(static_cast<unsigned char>(source[i + 6])));
}

TranslatedSelect translateSelect(std::string_view source, const std::vector<Value>& params)
{
    TranslatedSelect out;
    if (!isSelectText(source)) {
        // A table name, bare or in brackets.
        std::string_view name = source;
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == ';'))
            name.remove_suffix(1);
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
        if (!params.empty())
            throw Error(errc::InvalidArgument, "Invalid argument.");
        out.tables.push_back(TableRef{std::string(name), {}});
        const std::string q = quoteIdent(name);
        out.sql = "SELECT *, " + q + ".rowid FROM " + q;
        out.keyed = true;
        out.rereadPrefix = "SELECT * FROM " + q + " WHERE ";
        return out;
    }

    const auto toks = tokenize(source, errc::SyntaxErrorInQuery);
    auto syntax = [&](const Token& at) -> void {
        throw Error(errc::SyntaxErrorInQuery,
                    "Syntax error in query expression '" + std::string(source) + "' near character " +
                        std::to_string(at.pos + 1) + ".");
    };

    std::vector<Piece> pieces;
    std::vector<Value> binds;
    std::size_t nextParam = 0;
    Clause clause = Clause::Select;
    int depth = 0;
    int subqueryDepth = -1;  // depth at which a sub-select in FROM opened
    bool expectTable = false;
    bool inOn = false;
    std::size_t selectBegin = 0, selectEnd = 0, fromBegin = 0, fromEnd = 0;
    bool fromSeen = false;
    std::string limit;

    auto bindValue = [&](Value v) {
        binds.push_back(std::move(v));
        pieces.push_back(Piece{"?", static_cast<int>(binds.size() - 1)});
    };

    std::size_t i = 0;
    if (toks[0].isOp("("))
        syntax(toks[0]);
    // SELECT [DISTINCT | DISTINCTROW | ALL] [TOP n]
    pieces.push_back(Piece{"SELECT"});
    i = 1;
    if (toks[i].isWord("DISTINCTROW")) {
        out.distinctRow = true;
        ++i;
    } else if (toks[i].isWord("DISTINCT")) {
        out.readOnly = true;
        pieces.push_back(Piece{"DISTINCT"});
        ++i;
    } else if (toks[i].isWord("ALL")) {
        ++i;
    }
    if (toks[i].isWord("TOP")) {
        if (!toks[i + 1].is(Tok::Number) || toks[i + 2].isWord("PERCENT"))
            syntax(toks[i]);
        limit = toks[i + 1].text;
        i += 2;
    }
    selectBegin = pieces.size();

    for (; !toks[i].is(Tok::End); ++i) {
        const Token& t = toks[i];
        const Token& nx = toks[i + 1];
        if (t.isOp(";")) {
            bool onlySemis = true;
            for (std::size_t j = i; !toks[j].is(Tok::End); ++j)
                onlySemis = onlySemis && toks[j].isOp(";");
            if (!onlySemis)
                syntax(t);
            break;
        }
        // Clause changes happen at the outer level only.
        if (depth == 0 && t.kind == Tok::Word) {
            Clause to = clause;
            bool change = true;
            if (t.isWord("FROM"))
                to = Clause::From;
            else if (t.isWord("WHERE"))
                to = Clause::Where;
            else if (t.isWord("GROUP") && nx.isWord("BY"))
                to = Clause::GroupBy;
            else if (t.isWord("HAVING"))
                to = Clause::Having;
            else if (t.isWord("ORDER") && nx.isWord("BY"))
                to = Clause::OrderBy;
            else if (t.isWord("UNION"))
                to = Clause::Select, out.readOnly = true;
            else
                change = false;
            if (change) {
                if (clause == Clause::Select && to != Clause::Select && !fromSeen)
                    selectEnd = pieces.size();
                if (clause == Clause::From && to != Clause::From)
                    fromEnd = pieces.size();
                if (to == Clause::From) {
                    if (fromSeen)
                        out.readOnly = true;  // a second SELECT after UNION
                    fromSeen = true;
                    pieces.push_back(Piece{"FROM"});
                    fromBegin = pieces.size();
                    expectTable = true;
                    inOn = false;
                    clause = to;
                    continue;
                }
                if (to == Clause::GroupBy || to == Clause::Having)
                    out.readOnly = true;
                clause = to;
                expectTable = false;
            }
        }

        if (t.isOp("(")) {
            ++depth;
            if (clause == Clause::From && nx.isWord("SELECT") && subqueryDepth < 0) {
                subqueryDepth = depth;
                out.readOnly = true;
                expectTable = false;
            }
            pieces.push_back(Piece{"("});
            continue;
        }
        if (t.isOp(")")) {
            if (depth == 0)
                syntax(t);
            if (depth == subqueryDepth)
                subqueryDepth = -1;
            --depth;
            pieces.push_back(Piece{")"});
            continue;
        }

        const bool inFromTables = clause == Clause::From && subqueryDepth < 0;
        if (inFromTables && t.kind == Tok::Word &&
            (t.isWord("JOIN") || t.isWord("INNER") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("CROSS"))) {
            inOn = false;
            if (t.isWord("JOIN"))
                expectTable = true;
            pieces.push_back(Piece{asciiUpper(t.text)});
            continue;
        }
        if (inFromTables && t.isWord("ON")) {
            inOn = true;
            expectTable = false;
            pieces.push_back(Piece{"ON"});
            continue;
        }
        if (inFromTables && t.isOp(",") && !inOn) {
            expectTable = true;
            pieces.push_back(Piece{","});
            continue;
        }
        if (inFromTables && expectTable && t.isName() && !isKeyword(t)) {
            TableRef ref{t.text, {}};
            std::size_t j = i + 1;
            if (toks[j].isWord("AS") && toks[j + 1].isName()) {
                ref.alias = toks[j + 1].text;
                j += 2;
            } else if (toks[j].isName() && !isKeyword(toks[j])) {
                ref.alias = toks[j].text;
                j += 1;
            }
            pieces.push_back(Piece{quoteIdent(ref.table)});
            if (!ref.alias.empty())
                pieces.push_back(Piece{quoteIdent(ref.alias)});
            out.tables.push_back(std::move(ref));
            expectTable = false;
            i = j - 1;
            continue;
        }

        switch (t.kind) {
        case Tok::Word:
            if (isKeyword(t)) {
                if (t.isWord("TRUE"))
                    pieces.push_back(Piece{"(-1)"});
                else if (t.isWord("FALSE"))
                    pieces.push_back(Piece{"0"});
                else if (t.isWord("MOD"))
                    pieces.push_back(Piece{"%"});
                else if (t.isWord("DISTINCTROW") || t.isWord("TOP") || t.isWord("PERCENT") || t.isWord("XOR"))
                    syntax(t);
                else {
                    if (t.isWord("DISTINCT"))
                        out.readOnly = true;
                    pieces.push_back(Piece{asciiUpper(t.text)});
                }
            } else if (nx.isOp("(")) {
                if (isAggregate(t.text))
                    out.readOnly = true;
                // A function: the name must be a plain word.
                for (char c : t.text)
                    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                        syntax(t);
                pieces.push_back(Piece{t.text});
            } else {
                pieces.push_back(Piece{quoteIdent(t.text)});
            }
            break;
        case Tok::Bracket:
            pieces.push_back(Piece{quoteIdent(t.text)});
            break;
        case Tok::String:
            bindValue(Value(t.text));
            break;
        case Tok::Number:
            if (clause == Clause::OrderBy || clause == Clause::GroupBy)
                pieces.push_back(Piece{t.text});
            else
                bindValue(numberValue(t.text));
            break;
        case Tok::Param:
            if (nextParam >= params.size()) {
                std::size_t expected = 0;
                for (const auto& x : toks)
                    expected += x.is(Tok::Param) ? 1 : 0;
                throw Error(errc::MissingColumn,
                            "Too few parameters. Expected " + std::to_string(expected - params.size()) + ".");
            }
            bindValue(params[nextParam++]);
            break;
        case Tok::Op:
            if (t.text == "&")
                pieces.push_back(Piece{"||"});
            else if (t.text == "\\" || t.text == "!")
                syntax(t);
            else
                pieces.push_back(Piece{t.text});
            break;
        case Tok::End:
            break;
        }
    }
    if (depth != 0)
        syntax(toks.back());
    if (!fromSeen)
        syntax(toks.back());
    if (clause == Clause::Select && selectEnd == 0)
        selectEnd = pieces.size();
    if (clause == Clause::From)
        fromEnd = pieces.size();
    if (nextParam < params.size())
        throw Error(errc::InvalidArgument, "Invalid argument.");
    if (out.tables.empty())
        out.readOnly = true;

    out.keyed = !out.readOnly;
    // Hidden row ids go right before FROM.
    auto render = [&](std::size_t from, std::size_t to, std::string& sql, std::vector<Value>& b) {
        for (std::size_t k = from; k < to; ++k) {
            const Piece& p = pieces[k];
            const bool glue = p.text == "." || (k > from && pieces[k - 1].text == ".");
            if (!sql.empty() && !glue && sql.back() != '(' && p.text != ")" && p.text != ",")
                sql += ' ';
            sql += p.text;
            if (p.bind >= 0)
                b.push_back(binds[static_cast<std::size_t>(p.bind)]);
        }
    };
    std::string sql;
    std::vector<Value> allBinds;
    render(0, fromBegin - 1, sql, allBinds);  // up to, not including, FROM
    if (out.keyed) {
        for (const auto& ref : out.tables)
            sql += ", " + quoteIdent(ref.handle()) + ".rowid";
    }
    render(fromBegin - 1, pieces.size(), sql, allBinds);
    if (!limit.empty())
        sql += " LIMIT " + limit;
    out.sql = std::move(sql);
    out.binds = std::move(allBinds);

    if (out.keyed) {
        std::string pre = "SELECT";
        std::vector<Value> preBinds;
        std::string list;
        render(selectBegin, selectEnd, list, preBinds);
        pre += " " + list + " FROM";
        std::string from;
        render(fromBegin, fromEnd, from, preBinds);
        pre += " " + from + " WHERE ";
        out.rereadPrefix = std::move(pre);
        out.rereadBinds = std::move(preBinds);
    }
    return out;
}

}  // namespace orv::dao::detail
