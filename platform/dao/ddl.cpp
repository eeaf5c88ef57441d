/*
 * Turns DDL text in the schema dialect into statement structures, and writes such structures out
 * again as SQLite DDL. parseDdl picks the kind of statement from the leading words, then moves a
 * DdlParser, a cursor over the token list, to the end of the text; a syntax error leaves as an
 * Error whose number depends on the clause being read. The SQLite writers take structures, quote
 * the names in them and check nothing, so they lean on what the parser has enforced, such as at
 * least one column per table. sqliteTypeName and parseSqliteTypeName are two directions of one
 * mapping and must change together.
 */
#include "platform/dao/ddl.h"

#include <algorithm>

#include "platform/dao/error.h"
#include "platform/dao/sqllex.h"

namespace orv::dao::detail {

namespace {

struct TypeWord {
    std::string_view word;
    ColumnType type;
};

// Several spellings share one type, and some are wider than they look: FLOAT and NUMBER are
// 64-bit, while REAL and FLOAT4 are 32-bit. A word missing from this table makes the column
// definition a syntax error.
constexpr TypeWord typeWords[] = {
    {"INTEGER", ColumnType::Integer},  {"INT", ColumnType::Integer},      {"LONG", ColumnType::Integer},
    {"INTEGER4", ColumnType::Integer}, {"SHORT", ColumnType::Short},      {"SMALLINT", ColumnType::Short},
    {"INTEGER2", ColumnType::Short},   {"BYTE", ColumnType::Byte},        {"TINYINT", ColumnType::Byte},
    {"INTEGER1", ColumnType::Byte},    {"AUTOINCREMENT", ColumnType::Counter},
    {"COUNTER", ColumnType::Counter},  {"TEXT", ColumnType::Text},        {"CHAR", ColumnType::Text},
    {"VARCHAR", ColumnType::Text},     {"CHARACTER", ColumnType::Text},   {"STRING", ColumnType::Text},
    {"MEMO", ColumnType::Memo},        {"LONGTEXT", ColumnType::Memo},    {"LONGCHAR", ColumnType::Memo},
    {"NOTE", ColumnType::Memo},        {"SINGLE", ColumnType::Single},    {"REAL", ColumnType::Single},
    {"FLOAT4", ColumnType::Single},    {"IEEESINGLE", ColumnType::Single}, {"DOUBLE", ColumnType::Double},
    {"FLOAT", ColumnType::Double},     {"FLOAT8", ColumnType::Double},    {"NUMBER", ColumnType::Double},
    {"IEEEDOUBLE", ColumnType::Double}, {"YESNO", ColumnType::YesNo},     {"BIT", ColumnType::YesNo},
    {"LOGICAL", ColumnType::YesNo},    {"LOGICAL1", ColumnType::YesNo},   {"BOOLEAN", ColumnType::YesNo},
    {"DATETIME", ColumnType::DateTime}, {"DATE", ColumnType::DateTime},   {"TIME", ColumnType::DateTime},
    {"TIMESTAMP", ColumnType::DateTime},
};

// Both the width of a TEXT column declared without one and the largest width that may be declared.
constexpr int MaxTextWidth = 255;

// A cursor over the tokens of one statement. The accept methods move only on a match, so a caller
// can try alternatives in turn; the expect methods raise the given error instead of returning
// false.
class DdlParser {
public:
    DdlParser(std::string_view sql, int err) : sql_(sql), err_(err), toks_(tokenize(sql, err)) {}

    const Token& peek(std::size_t ahead = 0) const
    {
        // Clamped to the last token, so looking beyond the end keeps giving the End token.
        return toks_[std::min(i_ + ahead, toks_.size() - 1)];
    }
    // Moves i_ even when it already stands on the last token. A caller that may have read End this
    // way has to fail before it calls atEnd(), which indexes without the clamp.
    const Token& next() { return toks_[std::min(i_++, toks_.size() - 1)]; }
    bool atEnd() const
    {
        // Looks past closing semicolons without consuming them, so "DROP TABLE T;;" is complete,
        // while a second statement after the semicolon is not the end.
        std::size_t j = i_;
        while (toks_[j].isOp(";"))
            ++j;
        return toks_[j].is(Tok::End);
    }
    bool acceptWord(std::string_view w)
    {
        if (peek().isWord(w)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool acceptOp(std::string_view op)
    {
        if (peek().isOp(op)) {
            ++i_;
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(int number, std::string_view what) const
    {
        // Adds the full stop, so the texts passed in go without one.
        throw Error(number, std::string(what) + ".");
    }
    void expectWord(std::string_view w, int number, std::string_view what)
    {
        if (!acceptWord(w))
            fail(number, what);
    }
    void expectOp(std::string_view op, int number, std::string_view what)
    {
        if (!acceptOp(op))
            fail(number, what);
    }
    std::string name(int number, std::string_view what)
    {
        const Token& t = peek();
        if (!t.isName())
            fail(number, what);
        ++i_;
        return t.text;
    }
    // Reads a bracketed list of one or more names. "()" and "(a,)" both fail, because a name must
    // follow the opening bracket and each comma; quotedList can therefore count on a non-empty
    // list.
    std::vector<std::string> nameList(int number, std::string_view what)
    {
        std::vector<std::string> names;
        expectOp("(", number, what);
        do {
            names.push_back(name(number, what));
        } while (acceptOp(","));
        expectOp(")", number, what);
        return names;
    }
    int errorNumber() const { return err_; }
    std::string_view sql() const { return sql_; }

private:
    std::string_view sql_;
    int err_;
    std::vector<Token> toks_;
    std::size_t i_ = 0;
};

const char* fieldSyntax = "Syntax error in field definition";

// Reads a column's name, type word and optional width, and stops before its constraints. `number`
// is the error for a bad name; a bad type or width raises the field definition error whatever the
// caller passed.
ColumnSpec parseColumn(DdlParser& p, int number)
{
    ColumnSpec c;
    c.name = p.name(number, fieldSyntax);
    const Token& t = p.next();
    if (t.kind != Tok::Word)
        p.fail(errc::SyntaxErrorInFieldDefinition, fieldSyntax);
    const TypeWord* found = nullptr;
    for (const auto& w : typeWords)
        if (equalsAsciiNoCase(t.text, w.word))
            found = &w;
    if (!found)
        p.fail(errc::SyntaxErrorInFieldDefinition, fieldSyntax);
    c.type = found->type;
    // The default width, which a width in brackets replaces below.
    if (c.type == ColumnType::Text)
        c.size = MaxTextWidth;
    if (p.acceptOp("(")) {
        const Token& n = p.next();
        // A width is allowed on text types alone, and only as plain digits: "LONG (4)" and "TEXT
        // (2.5)" are both refused.
        if (c.type != ColumnType::Text || n.kind != Tok::Number ||
            n.text.find_first_not_of("0123456789") != std::string::npos)
            p.fail(errc::SyntaxErrorInFieldDefinition, fieldSyntax);
        // More than four digits become 100000 without being converted, so std::stol cannot
        // overflow on a long number and the range check below refuses it. "0255" has four digits
        // and passes as 255; "00255" has five and is refused.
        const long width = n.text.size() > 4 ? 100000 : std::stol(n.text);
        if (width < 1 || width > MaxTextWidth)
            p.fail(errc::SyntaxErrorInFieldDefinition, "Size of field '" + c.name + "' is out of range");
        c.size = static_cast<int>(width);
        p.expectOp(")", errc::SyntaxErrorInFieldDefinition, fieldSyntax);
    }
    return c;
}

// Column constraints after the type: NOT NULL, [CONSTRAINT name] PRIMARY KEY / UNIQUE.
void parseColumnConstraints(DdlParser& p, CreateTable* table, ColumnSpec& c)
{
    // Takes constraints in any order until a token starts none of them. That token, usually a
    // comma or closing bracket, is left for the caller. `table` is null for ALTER TABLE ... ADD
    // COLUMN, where a key or UNIQUE is refused because there is no table structure to record it
    // in.
    for (;;) {
        if (p.acceptWord("NOT")) {
            p.expectWord("NULL", errc::SyntaxErrorInFieldDefinition, fieldSyntax);
            c.notNull = true;
            continue;
        }
        std::string constraintName;
        if (p.acceptWord("CONSTRAINT"))
            constraintName = p.name(errc::SyntaxErrorInConstraint, "Syntax error in CONSTRAINT clause");
        if (p.acceptWord("PRIMARY")) {
            p.expectWord("KEY", errc::SyntaxErrorInConstraint, "Syntax error in CONSTRAINT clause");
            // Also refuses a second key, whether the first was declared on a column or as a table
            // constraint.
            if (!table || table->primaryKey)
                p.fail(errc::SyntaxErrorInConstraint, "Syntax error in CONSTRAINT clause");
            table->primaryKey = KeySpec{constraintName, {c.name}};
            continue;
        }
        if (p.acceptWord("UNIQUE")) {
            if (!table)
                p.fail(errc::SyntaxErrorInConstraint, "Syntax error in CONSTRAINT clause");
            table->uniques.push_back(KeySpec{constraintName, {c.name}});
            continue;
        }
        // A name must belong to a PRIMARY KEY or UNIQUE. "CONSTRAINT c NOT NULL" ends here, since
        // NOT is looked for only before the name is read.
        if (!constraintName.empty())
            p.fail(errc::SyntaxErrorInConstraint, "Syntax error in CONSTRAINT clause");
        return;
    }
}

// Tries to read one table-level constraint. False means that nothing was consumed, so parseCreate
// can read the same token as the start of a column.
bool parseTableConstraint(DdlParser& p, CreateTable& t)
{
    const char* what = "Syntax error in CONSTRAINT clause";
    std::string constraintName;
    const bool named = p.peek().isWord("CONSTRAINT");
    // The leading word alone decides: an item that starts with one of these four words is read as
    // a constraint, not as a column of that name.
    if (!named && !p.peek().isWord("PRIMARY") && !p.peek().isWord("UNIQUE") && !p.peek().isWord("FOREIGN"))
        return false;
    if (named) {
        p.next();
        constraintName = p.name(errc::SyntaxErrorInConstraint, what);
    }
    if (p.acceptWord("PRIMARY")) {
        p.expectWord("KEY", errc::SyntaxErrorInConstraint, what);
        if (t.primaryKey)
            p.fail(errc::SyntaxErrorInConstraint, "Multiple primary keys");
        // An unnamed key declared at table level gets the name "PrimaryKey", whereas an unnamed
        // UNIQUE or FOREIGN KEY keeps an empty name and is written without a CONSTRAINT clause.
        t.primaryKey = KeySpec{constraintName.empty() ? "PrimaryKey" : constraintName,
                               p.nameList(errc::SyntaxErrorInConstraint, what)};
    } else if (p.acceptWord("UNIQUE")) {
        t.uniques.push_back(KeySpec{constraintName, p.nameList(errc::SyntaxErrorInConstraint, what)});
    } else if (p.acceptWord("FOREIGN")) {
        p.expectWord("KEY", errc::SyntaxErrorInConstraint, what);
        ForeignKeySpec fk;
        fk.name = constraintName;
        fk.columns = p.nameList(errc::SyntaxErrorInConstraint, what);
        p.expectWord("REFERENCES", errc::SyntaxErrorInConstraint, what);
        fk.refTable = p.name(errc::SyntaxErrorInConstraint, what);
        // The referenced columns may be left out. When given, they pair with the key's own columns
        // by position, so the two lists must be equally long.
        if (p.peek().isOp("("))
            fk.refColumns = p.nameList(errc::SyntaxErrorInConstraint, what);
        if (!fk.refColumns.empty() && fk.refColumns.size() != fk.columns.size())
            p.fail(errc::SyntaxErrorInConstraint, what);
        t.foreignKeys.push_back(std::move(fk));
    } else {
        p.fail(errc::SyntaxErrorInConstraint, what);
    }
    return true;
}

// Null when there is no such column. The pointer goes into t.columns, so adding a column can
// invalidate it.
const ColumnSpec* findColumn(const CreateTable& t, std::string_view name)
{
    for (const auto& c : t.columns)
        if (equalsAsciiNoCase(c.name, name))
            return &c;
    return nullptr;
}

CreateTable parseCreate(DdlParser& p)
{
    const char* what = "Syntax error in CREATE TABLE statement";
    CreateTable t;
    t.table = p.name(errc::SyntaxErrorInCreateTable, what);
    p.expectOp("(", errc::SyntaxErrorInCreateTable, what);
    bool first = true;
    for (;;) {
        // From the second item on, either the closing bracket or a comma must come first. "()" and
        // "(a LONG,)" therefore fail, as the bracket is then read where a column name is due.
        if (!first) {
            if (p.acceptOp(")"))
                break;
            p.expectOp(",", errc::SyntaxErrorInCreateTable, what);
        }
        first = false;
        if (parseTableConstraint(p, t))
            continue;
        ColumnSpec c = parseColumn(p, errc::SyntaxErrorInFieldDefinition);
        if (findColumn(t, c.name))
            p.fail(errc::FieldDefinedTwice, "Field '" + c.name + "' is defined more than once");
        // Runs before the column joins t.columns; a key or UNIQUE found here is recorded in the
        // table by the column's name.
        parseColumnConstraints(p, &t, c);
        t.columns.push_back(std::move(c));
    }
    if (!p.atEnd())
        p.fail(errc::SyntaxErrorInCreateTable, what);
    // A list made up of constraints alone is refused, which also lets sqliteCreateTable put a
    // comma before every constraint.
    if (t.columns.empty())
        p.fail(errc::SyntaxErrorInCreateTable, what);
    // Runs after the whole list is read, because a constraint may stand before the columns it
    // names. The referenced columns of a foreign key are not looked up, as they belong to a table
    // this text does not describe.
    auto checkColumns = [&](const std::vector<std::string>& cols) {
        for (const auto& c : cols)
            if (!findColumn(t, c))
                p.fail(errc::SyntaxErrorInConstraint, "The constraint names the field '" + c + "', which the table does not have");
    };
    if (t.primaryKey)
        checkColumns(t.primaryKey->columns);
    for (const auto& u : t.uniques)
        checkColumns(u.columns);
    for (const auto& f : t.foreignKeys)
        checkColumns(f.columns);
    return t;
}

}  // namespace

DdlStatement parseDdl(std::string_view sql)
{
    // These tokens serve only to choose the branch; the branch taken builds its own parser and
    // starts again from the first word.
    const auto toks = tokenize(sql, errc::InvalidSqlStatement);
    const char* other = "Invalid SQL statement; only CREATE TABLE, DROP TABLE and ALTER TABLE can be executed";
    // The order of the tests matters: toks[1] is read only once toks[0] is a word, so there is
    // still the End token behind it. An empty text has End at toks[0] and falls through to the
    // error at the bottom.
    if (toks[0].isWord("CREATE") && toks[1].isWord("TABLE")) {
        DdlParser p(sql, errc::SyntaxErrorInCreateTable);
        p.next();
        p.next();
        return parseCreate(p);
    }
    if (toks[0].isWord("CREATE") && (toks[1].isWord("INDEX") || (toks[1].isWord("UNIQUE") && toks[2].isWord("INDEX")))) {
        const char* what = "Syntax error in CREATE INDEX statement";
        DdlParser p(sql, errc::SyntaxErrorInCreateIndex);
        p.next();
        CreateIndex i;
        i.unique = p.acceptWord("UNIQUE");
        // Steps over INDEX, which the condition above has already checked.
        p.next();
        i.name = p.name(errc::SyntaxErrorInCreateIndex, what);
        p.expectWord("ON", errc::SyntaxErrorInCreateIndex, what);
        i.table = p.name(errc::SyntaxErrorInCreateIndex, what);
        p.expectOp("(", errc::SyntaxErrorInCreateIndex, what);
        do {
            std::string column = p.name(errc::SyntaxErrorInCreateIndex, what);
            // True in the pair stands for descending. ASC is the default, so it is read and
            // dropped.
            const bool descending = p.acceptWord("DESC");
            if (!descending)
                p.acceptWord("ASC");
            // Names compare without regard to case, so "(Code, CODE DESC)" is refused at its
            // second column.
            for (const auto& c : i.columns)
                if (equalsAsciiNoCase(c.first, column))
                    p.fail(errc::SyntaxErrorInCreateIndex, what);
            i.columns.emplace_back(std::move(column), descending);
        } while (p.acceptOp(","));
        p.expectOp(")", errc::SyntaxErrorInCreateIndex, what);
        if (!p.atEnd())
            p.fail(errc::SyntaxErrorInCreateIndex, what);
        return i;
    }
    if (toks[0].isWord("DROP") && toks[1].isWord("TABLE")) {
        DdlParser p(sql, errc::SyntaxErrorInDropTable);
        p.next();
        p.next();
        DropTable d{p.name(errc::SyntaxErrorInDropTable, "Syntax error in DROP TABLE statement")};
        if (!p.atEnd())
            p.fail(errc::SyntaxErrorInDropTable, "Syntax error in DROP TABLE statement");
        return d;
    }
    if (toks[0].isWord("ALTER") && toks[1].isWord("TABLE")) {
        const char* what = "Syntax error in ALTER TABLE statement";
        DdlParser p(sql, errc::SyntaxErrorInAlterTable);
        p.next();
        p.next();
        std::string table = p.name(errc::SyntaxErrorInAlterTable, what);
        if (p.acceptWord("ADD")) {
            p.acceptWord("COLUMN");
            // Errors inside the column's definition carry the field definition number; anything
            // left over after it carries the ALTER TABLE number.
            AddColumn a{table, parseColumn(p, errc::SyntaxErrorInFieldDefinition)};
            parseColumnConstraints(p, nullptr, a.column);
            if (!p.atEnd())
                p.fail(errc::SyntaxErrorInAlterTable, what);
            return a;
        }
        if (p.acceptWord("DROP")) {
            p.acceptWord("COLUMN");
            DropColumn d{table, p.name(errc::SyntaxErrorInAlterTable, what)};
            if (!p.atEnd())
                p.fail(errc::SyntaxErrorInAlterTable, what);
            return d;
        }
        p.fail(errc::SyntaxErrorInAlterTable, what);
    }
    throw Error(errc::InvalidSqlStatement, std::string(other) + ".");
}

// SQLite derives a column's affinity from parts of its type name: INT gives integer, TEXT gives
// text, REAL and DOUB give real. Each name here holds one of these and still tells the types
// apart. None is exactly INTEGER, so a single-column key does not become an alias of the rowid.
std::string sqliteTypeName(ColumnType type, int size)
{
    switch (type) {
    case ColumnType::Integer: return "INT32";
    case ColumnType::Short: return "INT16";
    case ColumnType::Byte: return "UINT8";
    case ColumnType::Counter: return "COUNTER_INT32";
    case ColumnType::Text: return "TEXT(" + std::to_string(size) + ")";
    case ColumnType::Memo: return "MEMO_TEXT";
    case ColumnType::Single: return "SINGLE_REAL";
    case ColumnType::Double: return "DOUBLE";
    case ColumnType::YesNo: return "YESNO_INT";
    case ColumnType::DateTime: return "DATETIME_REAL";
    }
    return "INT32";
}

// Reads back a type name written by sqliteTypeName, giving the type and its size. Nothing is
// returned for any other name, including a bare "TEXT".
std::optional<std::pair<ColumnType, int>> parseSqliteTypeName(std::string_view d)
{
    static const std::pair<std::string_view, ColumnType> fixed[] = {
        {"INT32", ColumnType::Integer},       {"INT16", ColumnType::Short},      {"UINT8", ColumnType::Byte},
        {"COUNTER_INT32", ColumnType::Counter}, {"MEMO_TEXT", ColumnType::Memo}, {"SINGLE_REAL", ColumnType::Single},
        {"DOUBLE", ColumnType::Double},       {"YESNO_INT", ColumnType::YesNo},  {"DATETIME_REAL", ColumnType::DateTime},
    };
    for (const auto& [name, type] : fixed)
        if (equalsAsciiNoCase(d, name))
            return std::make_pair(type, columnSize(type, 0));
    // For "TEXT(50)", 8 characters long, the digits are the 2 from position 5. The length test
    // rules out "TEXT()", and the limit of three digits keeps std::stoi in range.
    if (d.size() > 6 && equalsAsciiNoCase(d.substr(0, 5), "TEXT(") && d.back() == ')') {
        const auto digits = d.substr(5, d.size() - 6);
        if (!digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string_view::npos)
            return std::make_pair(ColumnType::Text, std::stoi(std::string(digits)));
    }
    return std::nullopt;
}

// The size is in bytes, except for Text, where it is the width in characters that was passed in.
// Memo has no fixed size and gives 0.
int columnSize(ColumnType type, int textWidth)
{
    switch (type) {
    case ColumnType::Integer: return 4;
    case ColumnType::Short: return 2;
    case ColumnType::Byte: return 1;
    case ColumnType::Counter: return 4;
    case ColumnType::Text: return textWidth;
    case ColumnType::Memo: return 0;
    case ColumnType::Single: return 4;
    case ColumnType::Double: return 8;
    case ColumnType::YesNo: return 1;
    case ColumnType::DateTime: return 8;
    }
    return 0;
}

std::string sqliteColumnDef(const ColumnSpec& c, bool inPrimaryKey)
{
    std::string s = quoteIdent(c.name) + " " + sqliteTypeName(c.type, c.size);
    // Key columns need this spelled out, because SQLite accepts NULL in the primary key of an
    // ordinary table unless the key is an INTEGER rowid alias.
    if (c.notNull || inPrimaryKey)
        s += " NOT NULL";
    // Set on the column itself, so comparisons, keys and indexes on it use this collation by
    // default.
    if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
        s += " COLLATE ";
        s += TextCollation;
    }
    return s;
}

std::string sqliteIndexName(std::string_view table, std::string_view index)
{
    // SQLite keeps index names unique across the whole database, so the table's name goes in
    // front: index ByName on table Parts becomes Parts.ByName. It is quoted as one identifier,
    // since an unquoted dot would separate a schema name from an index name.
    return std::string(table) + "." + std::string(index);
}

// Writes no COLLATE, so a text column is indexed under the collation it was declared with, which
// is what lets SQLite use the index for "=" on that column.
std::string sqliteCreateIndex(const CreateIndex& i)
{
    std::string s = i.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    s += quoteIdent(sqliteIndexName(i.table, i.name));
    s += " ON ";
    s += quoteIdent(i.table);
    s += " (";
    for (std::size_t k = 0; k < i.columns.size(); ++k) {
        if (k)
            s += ", ";
        s += quoteIdent(i.columns[k].first);
        if (i.columns[k].second)
            s += " DESC";
    }
    return s + ")";
}

namespace {

std::string quotedList(const std::vector<std::string>& names)
{
    std::string s = "(";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            s += ",";
        s += quoteIdent(names[i]);
    }
    return s + ")";
}

}  // namespace

std::string sqliteCreateTable(const CreateTable& t)
{
    std::string s = "CREATE TABLE ";
    s += quoteIdent(t.table);
    s += " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        bool inKey = false;
        // Matched without regard to case, so a key written as (id) still makes the column Id NOT
        // NULL.
        if (t.primaryKey)
            for (const auto& k : t.primaryKey->columns)
                inKey = inKey || equalsAsciiNoCase(k, t.columns[i].name);
        if (i)
            s += ", ";
        s += sqliteColumnDef(t.columns[i], inKey);
    }
    // Starts a constraint, with its name if it has one. The leading comma is right because at
    // least one column has been written before it.
    auto constraint = [&s](const std::string& name) {
        s += ", ";
        if (!name.empty()) {
            s += "CONSTRAINT ";
            s += quoteIdent(name);
            s += ' ';
        }
    };
    if (t.primaryKey) {
        constraint(t.primaryKey->name);
        s += "PRIMARY KEY ";
        s += quotedList(t.primaryKey->columns);
    }
    for (const auto& u : t.uniques) {
        constraint(u.name);
        s += "UNIQUE ";
        s += quotedList(u.columns);
    }
    for (const auto& f : t.foreignKeys) {
        constraint(f.name);
        s += "FOREIGN KEY ";
        s += quotedList(f.columns);
        s += " REFERENCES ";
        s += quoteIdent(f.refTable);
        // Without this list SQLite takes the foreign key to refer to the primary key of the
        // referenced table.
        if (!f.refColumns.empty()) {
            s += ' ';
            s += quotedList(f.refColumns);
        }
    }
    s += ')';
    return s;
}

}  // namespace orv::dao::detail
