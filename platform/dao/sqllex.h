#pragma once

// Tokens of the SQL dialect the system's texts are written in. Internal to
// the database layer.
//
// Invariants:
//  (1) Any bytes may be handed to tokenize(): it returns tokens or throws
//      Error with the caller's number, nothing else.
//  (2) A bracketed name never holds a NUL byte, so a name written out for
//      SQLite (quoteIdent) always reaches it whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/value.h"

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

// What a text may hold besides tokens. The dialect has no comments; a table
// definition as SQLite keeps it (the text the file stores) may hold "-- ..."
// up to the end of the line, "/* ... */" and `quoted` names, which are read
// as SQLite reads them, so a comment can never pass for part of the
// definition.
enum class Source { Dialect, StoredDefinition };

// Splits a statement into tokens; the last one is End. Throws Error with
// `syntaxError` and a description naming the statement on an unclosed
// quote, bracket or comment or a character the dialect does not know.
std::vector<Token> tokenize(std::string_view sql, int syntaxError, Source source = Source::Dialect);

// The deepest nesting a statement or criteria text may have: brackets
// inside brackets, and for criteria also NOT and signs in a row. Deeper
// texts are refused with the caller's syntax error before they are read
// further, so no reader recurses without bound.
inline constexpr int MaxNesting = 100;
// Throws Error(`syntaxError`) when the brackets of `toks` nest deeper than
// MaxNesting.
void checkNesting(const std::vector<Token>& toks, std::string_view text, int syntaxError);
// The description of a text refused for its depth: "<what> in query
// expression '<the text's first 200 bytes>...'".
std::string tooDeep(std::string_view what, std::string_view text);

// The value of a Number token: a whole number of at most 18 digits as an
// integer, any other as a double. Nothing when the double would be out of
// range (1e999) or too small to be told from zero (1e-400).
std::optional<Value> numberLiteral(std::string_view text);

bool equalsAsciiNoCase(std::string_view a, std::string_view b);
std::string asciiLower(std::string_view s);

// The name as SQLite writes an identifier: in double quotes, inner quotes doubled.
std::string quoteIdent(std::string_view name);

}  // namespace orv::dao::detail
