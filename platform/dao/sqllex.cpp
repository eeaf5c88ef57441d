/*
 * Cuts SQL text into tokens, and holds the helpers that compare and quote names and turn number
 * texts into values. The tokenizer makes one pass from left to right and yields a list with a
 * closing token; the nesting check runs over such a finished list, and the number conversion
 * expects text of the form the tokenizer cuts. Syntax failures are thrown as Error with the number
 * the caller passes in, while a number that can't be represented comes back as an empty optional.
 * Letters and digits are tested by byte value, so the locale has no influence.
 */
#include "platform/dao/sqllex.h"

#include <charconv>
#include <cmath>

#include "platform/dao/error.h"

namespace orv::dao::detail {

// Folds just A-Z; other bytes must match exactly, so accented letters in UTF-8 stay
// case-sensitive.
bool equalsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Folds the same letters as equalsAsciiNoCase, so two names equal there give the same text here.
std::string asciiLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

std::string quoteIdent(std::string_view name)
{
    std::string r;
    r.reserve(name.size() + 2);
    r += '"';
    for (char c : name) {
        // An embedded quote is doubled so that it can't end the identifier: a"b becomes "a""b".
        if (c == '"')
            r += '"';
        r += c;
    }
    r += '"';
    return r;
}

bool Token::isWord(std::string_view kw) const
{
    // The kind is checked first, so a bracketed [select] or a quoted 'select' is not taken for the
    // keyword.
    return kind == Tok::Word && equalsAsciiNoCase(text, kw);
}

namespace {

bool isWordStart(unsigned char c)
{
    // Bytes from 0x80 up count as letters, which keeps a multi-byte UTF-8 name in one word. The
    // parameter must be unsigned, or that test would fail where char is signed.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isWordChar(unsigned char c)
{
    return isWordStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<Token> tokenize(std::string_view sql, int syntaxError, Source source)
{
    // Always throws, and the code after each call relies on that. Offsets count from 0, the
    // message from 1.
    auto fail = [&](std::size_t at, const char* what) -> void {
        throw Error(syntaxError, std::string(what) + " in '" + std::string(sql) + "' at character " +
                                     std::to_string(at + 1) + ".");
    };
    std::vector<Token> out;
    out.reserve(sql.size() / 4 + 4);
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Elsewhere "--" is no comment: 5--3 gives 5, two minus operators and 3.
        if (source == Source::StoredDefinition) {
            // Comments as SQLite reads them: "--" to the end of the line, "/*"
            // to "*/" (or to the end of the text, as SQLite allows).
            if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
                const std::size_t eol = sql.find('\n', i);
                i = eol == std::string_view::npos ? n : eol + 1;
                continue;
            }
            if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
                const std::size_t close = sql.find("*/", i + 2);
                i = close == std::string_view::npos ? n : close + 2;
                continue;
            }
        }
        Token t;
        t.pos = i;
        if (isWordStart(static_cast<unsigned char>(c))) {
            std::size_t j = i + 1;
            while (j < n && isWordChar(static_cast<unsigned char>(sql[j])))
                ++j;
            t.kind = Tok::Word;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(sql[i + 1]) &&
                                  (out.empty() || !(out.back().isName() || out.back().isOp(")"))))) {
            // With ".5" after an operator, the first loop reads nothing and the point is taken
            // below. After a name or ")" the point is an operator instead, as in a qualified
            // column.
            std::size_t j = i;
            while (j < n && isDigit(sql[j]))
                ++j;
            if (j < n && sql[j] == '.') {
                ++j;
                while (j < n && isDigit(sql[j]))
                    ++j;
            }
            // The exponent is taken only when a digit follows it. For "1e+", j stays on the "e"
            // and the check below refuses the text.
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < n && isDigit(sql[k])) {
                    while (k < n && isDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            // Refuses "12abc" rather than splitting it into a number and a word.
            if (j < n && isWordStart(static_cast<unsigned char>(sql[j])))
                fail(j, "Syntax error in number");
            t.kind = Tok::Number;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            std::string s;
            for (;;) {
                if (j >= n)
                    fail(i, "Unclosed quote");
                if (sql[j] == c) {
                    // A doubled quote stands for one: 'it''s' yields it's. The other kind of quote
                    // needs no doubling.
                    if (j + 1 < n && sql[j + 1] == c) {
                        s += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                s += sql[j++];
            }
            t.kind = Tok::String;
            t.text = std::move(s);
            i = j;
        } else if (c == '[' || (c == '`' && source == Source::StoredDefinition)) {
            // The name runs to the first closing character, with no escape for it inside.
            const std::size_t close = sql.find(c == '[' ? ']' : '`', i + 1);
            if (close == std::string_view::npos)
                fail(i, "Unclosed bracket");
            t.kind = Tok::Bracket;
            t.text = std::string(sql.substr(i + 1, close - i - 1));
            if (t.text.empty())
                fail(i, "Empty name");
            // SQLite stops reading a statement at a zero byte, so none may get into a name.
            if (t.text.find('\0') != std::string::npos)
                fail(i, "Unexpected character");
            i = close + 1;
        } else if (c == '?') {
            t.kind = Tok::Param;
            t.text = "?";
            ++i;
        } else {
            t.kind = Tok::Op;
            // Two-character operators are tried first, otherwise "<=" would come out as "<" and
            // "=".
            if ((c == '<' || c == '>') && i + 1 < n && (sql[i + 1] == '=' || (c == '<' && sql[i + 1] == '>'))) {
                t.text = std::string(sql.substr(i, 2));
                i += 2;
            } else if (c == '!' && i + 1 < n && sql[i + 1] == '=') {
                // Both spellings of "not equal" leave here as "<>", so later code has one to
                // handle.
                t.text = "<>";
                i += 2;
            } else {
                switch (c) {
                case '=': case '<': case '>': case '(': case ')': case ',': case '.': case '*':
                case '+': case '-': case '/': case '&': case ';': case '\\': case '!':
                    t.text = std::string(1, c);
                    ++i;
                    break;
                default:
                    // i has not moved on this path; without the throw the loop would never end.
                    fail(i, "Unexpected character");
                }
            }
        }
        out.push_back(std::move(t));
    }
    // Closing token just past the last character; an empty text yields this token alone.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Works on tokens, so parentheses inside strings or bracketed names don't count. Exactly
// MaxNesting levels still pass, and balance is not judged here.
void checkNesting(const std::vector<Token>& toks, std::string_view text, int syntaxError)
{
    int depth = 0;
    for (const Token& t : toks) {
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        if (depth > MaxNesting)
            throw Error(syntaxError,
                        tooDeep("Expression nested more than " + std::to_string(MaxNesting) + " levels deep", text));
    }
}

// Quotes at most the first 200 bytes of the text, marking a cut with "...".
std::string tooDeep(std::string_view what, std::string_view text)
{
    return std::string(what) + " in query expression '" + std::string(text.substr(0, 200)) +
           (text.size() > 200 ? "...'." : "'.");
}

std::optional<Value> numberLiteral(std::string_view text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Any 18 digits fit in a long long, whose maximum has 19. Longer whole numbers go on as
    // doubles and may lose their last digits.
    if (text.find_first_of(".eE") == std::string_view::npos && text.size() <= 18) {
        long long whole = 0;
        if (std::from_chars(first, last, whole).ec != std::errc())
            return std::nullopt;
        return Value(whole);
    }
    double d = 0;
    // A leading "." (".5") is a number of the dialect that from_chars reads as well.
    const auto r = std::from_chars(first, last, d);
    // from_chars reports a range error for values too large and too small alike, so 1e999 and
    // 1e-400 both end here. Comparing r.ptr refuses leftover characters.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d))
        return std::nullopt;
    return Value(d);
}

}  // namespace orv::dao::detail
