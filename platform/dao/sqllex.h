#pragma once

// Tokens of the SQL dialect the system's texts are written in. Internal to
// the database layer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::dao::detail {

enum class Tok {
    Word,     // a bare name or keyword: letters, digits, '_' (and any non-ASCII byte)
    Bracket,  // [name]: the text between the brackets
    String,   // 'text' or "text": the text with doubled quotes made single
    Number,   // 12, 1.5, .5, 1E3
    Param,    // ?
    Op,       // = <> < > <= >= ( ) , . * + - / & ; \ !
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::size_t pos = 0;  // byte offset in the statement

    bool is(Tok k) const { return kind == k; }
    bool isOp(std::string_view op) const { return kind == Tok::Op && text == op; }
    // A bare word equal to `kw` without regard to (ASCII) case.
    bool isWord(std::string_view kw) const;
    // A name: a bare word or a bracketed name.
    bool isName() const { return kind == Tok::Word || kind == Tok::Bracket; }
};

// Splits a statement into tokens; the last one is End. Throws Error with
// `syntaxError` and a description naming the statement on an unclosed
// quote or bracket or a character the dialect does not know.
std::vector<Token> tokenize(std::string_view sql, int syntaxError);

bool equalsAsciiNoCase(std::string_view a, std::string_view b);
std::string asciiLower(std::string_view s);

// The name as SQLite writes an identifier: in double quotes, inner quotes doubled.
std::string quoteIdent(std::string_view name);

}  // namespace orv::dao::detail
