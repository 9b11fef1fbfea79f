// Resolves every name of a parsed statement against the Catalog and types every expression.
// Input: a Statement from the parser. Output: the same tree with FromItem::source_id/columns,
// SelectCore::output, Expr::type/binding/routine filled in; sequence references turned into
// kSequence nodes. Throws TranslateError (unknown table, column, sequence or function,
// ambiguous column, wrong number of arguments).
#pragma once

#include <string_view>

#include "sql/ast.h"
#include "sql/translator.h"

namespace sql {

// Binding of an ORDER BY name to a select-list alias of the same query.
inline constexpr int kOutputAlias = -2;

void Bind(Statement& statement, const Catalog& catalog, std::string_view text);

// The DUAL pseudo-table, used when the catalog has no DUAL of its own.
inline bool IsBuiltinDual(const FromItem& item) { return item.builtin_dual; }

// Whether the block's select list calls an aggregate function (not as a window function).
bool CallsAggregate(SelectCore& core);

}  // namespace sql
