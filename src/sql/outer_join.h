// Rewrites Oracle's "(+)" outer-join marks into ANSI LEFT JOINs, block by block. Input: a bound
// statement. Every WHERE conjunct that marks columns of one optional table moves into that
// table's ON; unmarked conjuncts stay in WHERE (they filter after the join, as in Oracle); the
// FROM items are reordered so that each ON only names items to its left. Forms Oracle refuses
// (marks on two tables in one condition, a mark inside OR or IN, a mark next to a subquery,
// tables outer-joined to each other, marks mixed with ANSI joins) throw TranslateError.
#pragma once

#include "sql/ast.h"

namespace sql {

void RewriteOuterJoins(Statement& statement);

// One block; exposed for tests.
void RewriteOuterJoins(SelectCore& core);

}  // namespace sql
