#pragma once

// Criteria texts of FindFirst/FindNext: an expression as after WHERE,
// evaluated on a row's values in memory. Literals and "?" values are data,
// never SQL. Internal to the database layer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/value.h"

namespace orv::dao::detail {

class Criteria {
public:
    // The highest expression tree a criteria text may make: evaluating and
    // freeing it recurse once per level.
    static constexpr int MaxExpressionHeight = 1000;

    // Resolves a field name ("KeyWord", "t1.WordID") to its index in the
    // row, or -1.
    using Resolver = std::function<int(std::string_view)>;

    // Throws Error: 3075 syntax, a number literal out of range (1e999,
    // 1e-400), brackets, NOTs and signs nested deeper than MaxNesting
    // (sqllex.h) or an expression more than MaxExpressionHeight levels high
    // (a chain of ANDs); 3070 unknown field, 3085 a function, 3061 too few
    // "?" values, 3001 too many. Any bytes may be handed to it: it returns
    // or throws Error (or what `resolve` throws), nothing else.
    Criteria(std::string_view text, const std::vector<Value>& params, const Resolver& resolve);
    ~Criteria();
    Criteria(Criteria&&) noexcept;
    Criteria& operator=(Criteria&&) noexcept;

    // True when the expression is true for the row (Null counts as false).
    // Throws Error 3464 when a text is compared with a number it cannot be.
    bool matches(const Value* row) const;  // the row's values, one per field

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

}  // namespace orv::dao::detail
