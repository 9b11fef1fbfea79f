// Recursive-descent parser for the Oracle subset the server sends (queries with comma and ANSI
// joins, subqueries, set operators, window functions, INSERT, UPDATE, DELETE, and the DDL of the
// embedded ERP's schema). Input: the lexer's tokens; output: the syntax tree of ast.h.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "sql/lexer.h"

namespace sql {

// Nesting deeper than this (parentheses, subqueries, operators) is refused, so hostile input
// cannot exhaust the stack.
inline constexpr int kMaxParseDepth = 200;

// `text` is the statement the tokens came from (for positions in messages).
[[nodiscard]] std::optional<Statement> Parse(std::string_view text,
                                             const std::vector<Token>& tokens, Error* error);

}  // namespace sql
