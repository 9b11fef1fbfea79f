// Rewrites Oracle's ROWNUM, block by block, on a bound statement:
//  - `ROWNUM = 1`, `ROWNUM < n`, `ROWNUM <= n` (either operand order) among a block's WHERE
//    conjuncts become a row limit of that block (SelectCore::limit);
//  - ROWNUM elsewhere becomes ROW_NUMBER() OVER (...), numbering the rows in FROM order. When
//    the block reads one ordered inline view, the window orders by that view's ORDER BY keys
//    (mapped to its output columns), since Oracle numbers the rows in the order the view
//    delivers them.
// Other ROWNUM conditions throw TranslateError.
#pragma once

#include "sql/ast.h"

namespace sql {

void RewriteRownum(Statement& statement);

}  // namespace sql
