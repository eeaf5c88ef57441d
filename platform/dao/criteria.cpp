/*
 * Turns the text of a search condition into a tree of nodes and evaluates that tree against one
 * row's values in memory. The constructor gives the text to Parser, which splits it into tokens
 * and descends from OR, the loosest operator, down to single operands. Field names become row
 * indexes and "?" values become constants during that parse, so evaluation needs neither the
 * resolver nor the parameter list. matches() then walks the tree with eval(), in which Null
 * travels upward as a third truth value; only matches() itself turns a Null result into false.
 */
#include "platform/dao/criteria.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dao/error.h"
#include "platform/dao/like.h"
#include "platform/dao/sqllex.h"
#include "platform/text/collate.h"
#include "platform/text/numbers.h"

namespace orv::dao::detail {

struct Criteria::Node {
    enum Kind {
        Const, Field, Or, And, Not, Cmp, Like, IsNull, Between, In, Neg, Arith, Concat
    } kind = Const;
    Value value;         // Const
    // The index the resolver gave for the name. eval() uses it directly on the row pointer, so the
    // row passed to matches() must hold a value at each index the resolver can return.
    int field = -1;      // Field
    std::string op;      // Cmp: = <> < > <= >=; Arith: + - * / %
    bool negate = false; // NOT LIKE, IS NOT NULL, NOT BETWEEN, NOT IN
    int height = 1;      // levels of this node and the deepest of its kids
    // The order carries meaning: LIKE holds value and pattern, BETWEEN holds value, lower and
    // upper bound, and IN holds the tested value first and the list items after it.
    std::vector<std::unique_ptr<Node>> kids;
};

namespace {

using Node = Criteria::Node;
using NodePtr = std::unique_ptr<Node>;

NodePtr make(Node::Kind k)
{
    auto n = std::make_unique<Node>();
    n->kind = k;
    return n;
}

// Recursive descent with one method per level of precedence, each calling the next tighter one and
// leaving i_ on the first token it did not use. "a = 1 OR b = 2 AND c = 3" becomes Or(Cmp,
// And(Cmp, Cmp)). The parser keeps references to the parameters and the resolver, so it must not
// outlive the constructor call that made it.
class Parser {
public:
    Parser(std::string_view text, const std::vector<Value>& params, const Criteria::Resolver& resolve)
        : text_(text), params_(params), resolve_(resolve), toks_(tokenize(text, errc::SyntaxErrorInExpression))
    {
    }

    NodePtr parseAll()
    {
        checkNesting(toks_, text_, errc::SyntaxErrorInExpression);
        NodePtr n = parseOr();
        // The descent stops at the first token that fits nowhere. In "a = 1 = 2" the second "=" is
        // left over, because a comparison takes one operator, and is reported here.
        if (!peek().is(Tok::End))
            syntax();
        // Too few values are noticed at the "?" that lacks one; too many can be seen only once the
        // whole text has been read.
        if (param_ < params_.size())
            throw Error(errc::InvalidArgument, "Invalid argument.");
        return n;
    }

private:
    // The index is held to the last token, so looking beyond the end yields that token again. The
    // token list must not be empty.
    const Token& peek(std::size_t k = 0) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
    [[noreturn]] void syntax() const
    {
        throw Error(errc::SyntaxErrorInExpression, "Syntax error in query expression '" + std::string(text_) + "'.");
    }
    // Moves on only when the word matches, so callers can try alternatives one after the other.
    // op() works the same way.
    bool word(std::string_view w)
    {
        if (peek().isWord(w)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool op(std::string_view o)
    {
        if (peek().isOp(o)) {
            ++i_;
            return true;
        }
        return false;
    }

    // A node whose kids are all in place: its height is checked, so that
    // evaluating and freeing the tree never recurse deeper than
    // MaxExpressionHeight.
    NodePtr done(NodePtr n) const
    {
        // The kids' heights are final by now, so one look at each is enough. Field and literal
        // have height 1, their comparison 2, and each further AND in a chain adds one: 999 such
        // comparisons reach 1000 and pass, one more is refused.
        for (const auto& k : n->kids)
            n->height = std::max(n->height, k->height + 1);
        if (n->height > Criteria::MaxExpressionHeight)
            throw Error(errc::SyntaxErrorInExpression, tooDeep("Expression too complex", text_));
        return n;
    }
    NodePtr binary(Node::Kind k, NodePtr a, NodePtr b, std::string o = {})
    {
        auto n = make(k);
        n->op = std::move(o);
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return done(std::move(n));
    }
    // Counts one level of nesting (a bracket, a NOT, a sign) while it lives.
    class Nest {
    public:
        explicit Nest(Parser& p) : p_(p)
        {
            // A constructor that throws gets no destructor call, so the count stays raised; the
            // error ends the whole parse, and the count is not used again.
            if (++p_.nesting_ > MaxNesting)
                throw Error(errc::SyntaxErrorInExpression,
                            tooDeep("Expression nested more than " + std::to_string(MaxNesting) + " levels deep",
                                    p_.text_));
        }
        ~Nest() { --p_.nesting_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& p_;
    };

    // The loop makes chains lean left: "a OR b OR c" becomes Or(Or(a, b), c). The tree built so
    // far and the parse of the right side do not touch each other, so the order in which the two
    // arguments are evaluated does not matter.
    NodePtr parseOr()
    {
        NodePtr a = parseAnd();
        while (word("OR"))
            a = binary(Node::Or, std::move(a), parseAnd());
        return a;
    }
    NodePtr parseAnd()
    {
        NodePtr a = parseNot();
        while (word("AND"))
            a = binary(Node::And, std::move(a), parseNot());
        return a;
    }
    // NOT binds looser than a comparison, so "NOT a = 1" negates the whole comparison. It calls
    // itself to accept repeated NOTs, and Nest limits how deep that goes.
    NodePtr parseNot()
    {
        if (word("NOT")) {
            Nest nest(*this);
            auto n = make(Node::Not);
            n->kids.push_back(parseNot());
            return done(std::move(n));
        }
        return parseComparison();
    }
    NodePtr parseComparison()
    {
        NodePtr a = parseAdd();
        const Token& t = peek();
        if (t.kind == Tok::Op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                  t.text == "<=" || t.text == ">=")) {
            std::string o = t.text;
            ++i_;
            return binary(Node::Cmp, std::move(a), parseAdd(), o);
        }
        bool negate = false;
        // NOT after an operand is taken only when LIKE, BETWEEN or IN follows. Any other NOT stays
        // unread and ends up as a syntax error in parseAll().
        if (peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN") || peek(1).isWord("IN"))) {
            negate = true;
            ++i_;
        }
        if (word("LIKE")) {
            auto n = binary(Node::Like, std::move(a), parseAdd());
            n->negate = negate;
            return n;
        }
        if (word("BETWEEN")) {
            auto n = make(Node::Between);
            n->negate = negate;
            n->kids.push_back(std::move(a));
            n->kids.push_back(parseAdd());
            // The bounds are read by parseAdd(), which never takes an AND, so the first AND
            // belongs to BETWEEN: "a BETWEEN 1 AND 2 AND b = 3" is And(Between(a, 1, 2), Cmp(b,
            // 3)).
            if (!word("AND"))
                syntax();
            n->kids.push_back(parseAdd());
            return done(std::move(n));
        }
        if (word("IN")) {
            auto n = make(Node::In);
            n->negate = negate;
            n->kids.push_back(std::move(a));
            if (!op("("))
                syntax();
            // At least one item is required: for "IN ()" the operand parser meets the closing
            // bracket and throws. Items are siblings, so a long list does not make the tree
            // higher.
            do {
                n->kids.push_back(parseAdd());
            } while (op(","));
            if (!op(")"))
                syntax();
            return done(std::move(n));
        }
        if (negate)
            syntax();
        if (word("IS")) {
            auto n = make(Node::IsNull);
            n->negate = word("NOT");
            if (!word("NULL"))
                syntax();
            n->kids.push_back(std::move(a));
            return done(std::move(n));
        }
        return a;
    }
    // "&" shares its level with "+" and "-", and all three group from the left.
    NodePtr parseAdd()
    {
        NodePtr a = parseMul();
        for (;;) {
            if (op("+"))
                a = binary(Node::Arith, std::move(a), parseMul(), "+");
            else if (op("-"))
                a = binary(Node::Arith, std::move(a), parseMul(), "-");
            else if (op("&"))
                a = binary(Node::Concat, std::move(a), parseMul());
            else
                return a;
        }
    }
    // The three operators have equal rank and group from the left: "8 / 4 MOD 3" is (8 / 4) MOD 3,
    // which gives 2.
    NodePtr parseMul()
    {
        NodePtr a = parseUnary();
        for (;;) {
            if (op("*"))
                a = binary(Node::Arith, std::move(a), parseUnary(), "*");
            else if (op("/"))
                a = binary(Node::Arith, std::move(a), parseUnary(), "/");
            else if (word("MOD"))
                a = binary(Node::Arith, std::move(a), parseUnary(), "%");
            else
                return a;
        }
    }
    // A sign binds tighter than multiplication. A plus leaves no node behind, yet it counts as
    // nesting, because a run of plus signs recurses just as minus signs do.
    NodePtr parseUnary()
    {
        if (op("-")) {
            Nest nest(*this);
            auto n = make(Node::Neg);
            n->kids.push_back(parseUnary());
            return done(std::move(n));
        }
        if (op("+")) {
            Nest nest(*this);
            return parseUnary();
        }
        return parsePrimary();
    }
    NodePtr constant(Value v)
    {
        auto n = make(Node::Const);
        n->value = std::move(v);
        return n;
    }
    NodePtr parsePrimary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Number:
            ++i_;
            if (auto v = numberLiteral(t.text))
                return constant(std::move(*v));
            throw Error(errc::SyntaxErrorInExpression,
                        "Number out of range in query expression '" + std::string(text_) + "'.");
        case Tok::String:
            ++i_;
            return constant(Value(t.text));
        case Tok::Param:
            ++i_;
            // The message counts the values still lacking: three "?" and one value give "Expected
            // 2". The "?" that failed is itself among those counted, so the subtraction cannot go
            // below one.
            if (param_ >= params_.size()) {
                std::size_t expected = 0;
                for (const auto& x : toks_)
                    expected += x.is(Tok::Param) ? 1 : 0;
                throw Error(errc::MissingColumn,
                            "Too few parameters. Expected " + std::to_string(expected - params_.size()) + ".");
            }
            // Values are handed out in the order in which the "?" marks stand in the text.
            return constant(params_[param_++]);
        case Tok::Op:
            if (t.text == "(") {
                ++i_;
                Nest nest(*this);
                NodePtr n = parseOr();
                if (!op(")"))
                    syntax();
                return n;
            }
            syntax();
        case Tok::Word:
            // These words are constants only when written bare; a bracketed name goes straight to
            // the field case below.
            if (t.isWord("NULL")) {
                ++i_;
                return constant(Value());
            }
            if (t.isWord("TRUE")) {
                ++i_;
                return constant(Value(true));
            }
            if (t.isWord("FALSE")) {
                ++i_;
                return constant(Value(false));
            }
            // Must come before the fall into the field case, which would otherwise report a
            // function name as an unknown field.
            if (peek(1).isOp("("))
                throw Error(errc::UndefinedFunction, "Undefined function '" + t.text + "' in expression.");
            [[fallthrough]];
        case Tok::Bracket: {
            std::string name = t.text;
            ++i_;
            // Joins the parts of a qualified name such as "t1.WordID" before resolving it. A dot
            // with no name after it is left unread.
            while (peek().isOp(".") && peek(1).isName()) {
                name += ".";
                name += peek(1).text;
                i_ += 2;
            }
            const int idx = resolve_(name);
            if (idx < 0)
                throw Error(errc::UnknownFieldInExpression,
                            "The database engine does not recognize '" + name + "' as a valid field name or expression.");
            auto n = make(Node::Field);
            n->field = idx;
            return n;
        }
        case Tok::End:
            syntax();
        }
        syntax();
    }

    std::string_view text_;
    const std::vector<Value>& params_;
    const Criteria::Resolver& resolve_;
    std::vector<Token> toks_;
    std::size_t i_ = 0;
    std::size_t param_ = 0;
    int nesting_ = 0;
};

[[noreturn]] void mismatch()
{
    throw Error(errc::DataTypeMismatch, "Data type mismatch in criteria expression.");
}

// Expects an operand that is not Null. Text counts as a number if it parses as one; otherwise the
// whole evaluation ends in a mismatch error.
double number(const Value& v)
{
    if (v.kind() == Value::Kind::Text) {
        auto d = orv::text::parseNumber(v.text());
        if (!d)
            mismatch();
        return *d;
    }
    return v.toDouble();
}

// <0, 0, >0; the operands are not Null.
int compare(const Value& a, const Value& b)
{
    // Two texts are compared as text, without regard to case. As soon as one side is not text both
    // are compared as numbers, so "10" against 9 gives 1.
    const bool at = a.kind() == Value::Kind::Text;
    const bool bt = b.kind() == Value::Kind::Text;
    if (at && bt)
        return orv::text::compareNoCase(a.text(), b.text());
    // Whole numbers are compared as such, since a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int) {
        const auto x = a.toInt64(), y = b.toInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = number(a), y = number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Three-valued truth: Null stays Null.
Value truth(bool b)
{
    return Value(b);
}

// Recurses once per level, within the height that done() enforced during the parse.
Value eval(const Node& n, const Value* row)
{
    switch (n.kind) {
    case Node::Const: return n.value;
    case Node::Field: return row[static_cast<std::size_t>(n.field)];
    case Node::Or: {
        const Value a = eval(*n.kids[0], row);
        // A true left side settles the result, so the right side is not evaluated and cannot raise
        // a mismatch. False OR Null stays Null, True OR Null is true.
        if (!a.isNull() && a.toBool())
            return truth(true);
        const Value b = eval(*n.kids[1], row);
        if (!b.isNull() && b.toBool())
            return truth(true);
        if (a.isNull() || b.isNull())
            return Value();
        return truth(false);
    }
    case Node::And: {
        const Value a = eval(*n.kids[0], row);
        // The mirror of OR: one false side decides, even beside a Null, while True AND Null stays
        // Null.
        if (!a.isNull() && !a.toBool())
            return truth(false);
        const Value b = eval(*n.kids[1], row);
        if (!b.isNull() && !b.toBool())
            return truth(false);
        if (a.isNull() || b.isNull())
            return Value();
        return truth(true);
    }
    case Node::Not: {
        const Value a = eval(*n.kids[0], row);
        // With a Null operand the negation is Null as well, so such a row matches neither a
        // condition nor its NOT.
        return a.isNull() ? Value() : truth(!a.toBool());
    }
    case Node::Cmp: {
        const Value a = eval(*n.kids[0], row);
        const Value b = eval(*n.kids[1], row);
        if (a.isNull() || b.isNull())
            return Value();
        const int c = compare(a, b);
        if (n.op == "=") return truth(c == 0);
        if (n.op == "<>") return truth(c != 0);
        if (n.op == "<") return truth(c < 0);
        if (n.op == ">") return truth(c > 0);
        if (n.op == "<=") return truth(c <= 0);
        return truth(c >= 0);
    }
    case Node::Like: {
        const Value a = eval(*n.kids[0], row);
        const Value b = eval(*n.kids[1], row);
        if (a.isNull() || b.isNull())
            return Value();
        // The negation is applied after the Null check, so a Null operand gives Null for LIKE and
        // NOT LIKE alike.
        return truth(likeMatch(a.toText(), b.toText()) != n.negate);
    }
    case Node::IsNull: return truth(eval(*n.kids[0], row).isNull() != n.negate);
    case Node::Between: {
        const Value a = eval(*n.kids[0], row);
        const Value lo = eval(*n.kids[1], row);
        const Value hi = eval(*n.kids[2], row);
        if (a.isNull() || lo.isNull() || hi.isNull())
            return Value();
        return truth((compare(a, lo) >= 0 && compare(a, hi) <= 0) != n.negate);
    }
    case Node::In: {
        const Value a = eval(*n.kids[0], row);
        if (a.isNull())
            return Value();
        // A Null item leaves the answer open unless another item matches: 2 IN (2, Null) is true,
        // 1 IN (2, Null) is Null, 1 IN (2, 3) is false. Items after the first match are not
        // evaluated.
        bool sawNull = false;
        for (std::size_t k = 1; k < n.kids.size(); ++k) {
            const Value b = eval(*n.kids[k], row);
            if (b.isNull()) {
                sawNull = true;
                continue;
            }
            if (compare(a, b) == 0)
                return truth(!n.negate);
        }
        return sawNull ? Value() : truth(n.negate);
    }
    case Node::Neg: {
        const Value a = eval(*n.kids[0], row);
        if (a.isNull())
            return Value();
        // The smallest whole number has no whole negative: it goes on as a double.
        if (a.kind() == Value::Kind::Int && a.toInt64() != std::numeric_limits<std::int64_t>::min())
            return Value(static_cast<long long>(-a.toInt64()));
        return Value(-number(a));
    }
    case Node::Arith: {
        const Value a = eval(*n.kids[0], row);
        const Value b = eval(*n.kids[1], row);
        if (a.isNull() || b.isNull())
            return Value();
        // "+" joins only when both sides are text; "2" + 3 falls through to the numeric path and
        // gives 5.
        if (n.op == "+" && a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text)
            return Value(a.text() + b.text());
        const double x = number(a), y = number(b);
        if (n.op == "+") return Value(x + y);
        if (n.op == "-") return Value(x - y);
        if (n.op == "*") return Value(x * y);
        // A divisor equal to zero gives Null, so the row simply fails to match instead of the
        // search ending in an error.
        if (y == 0)
            return Value();
        if (n.op == "/") return Value(x / y);
        // MOD works on rounded operands: 7.6 MOD 3 becomes 8 MOD 3, which is 2.
        return Value(std::fmod(std::nearbyint(x), std::nearbyint(y)));
    }
    case Node::Concat: {
        const Value a = eval(*n.kids[0], row);
        const Value b = eval(*n.kids[1], row);
        // Unlike the arithmetic operators, "&" treats a single Null as empty text; only two Nulls
        // give Null.
        if (a.isNull() && b.isNull())
            return Value();
        return Value((a.isNull() ? std::string() : a.toText()) + (b.isNull() ? std::string() : b.toText()));
    }
    }
    return Value();
}

}  // namespace

Criteria::Criteria(std::string_view text, const std::vector<Value>& params, const Resolver& resolve)
{
    Parser p(text, params, resolve);
    root_ = p.parseAll();
}

// Defaulted here and not in the header, because deleting the tree needs the complete Node type.
// The same holds for the move assignment, which frees the old tree.
Criteria::~Criteria() = default;
Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;

// Needs a live tree, so it must not be called on an object that has been moved from.
bool Criteria::matches(const Value* row) const
{
    const Value v = eval(*root_, row);
    return !v.isNull() && v.toBool();
}

}  // namespace orv::dao::detail
