/*
 * Walks the statement syntax tree. ForEachChild lists a node's direct children, including its
 * window clauses. Walk recurses over them pre-order. ForEachExpr lists a block's own expressions.
 * ForEachSelect combines these so that it also enters subqueries and inline views, calling back on
 * each query after everything nested in it.
 */
#include "sql/ast.h"

namespace sql {

void ForEachChild(Expr& e, const std::function<void(ExprPtr&)>& fn) {
  for (auto& a : e.args) fn(a);
  if (e.window) {
    for (auto& p : e.window->partition_by) fn(p);
    for (auto& o : e.window->order_by) fn(o.expr);
  }
}

void ForEachExpr(SelectCore& core, const std::function<void(ExprPtr&)>& fn) {
  for (auto& item : core.items) fn(item.expr);
  for (auto& f : core.from) {
    if (f.on) fn(f.on);
  }
  if (core.where) fn(core.where);
  for (auto& g : core.group_by) fn(g);
  if (core.having) fn(core.having);
}

void Walk(Expr& e, const std::function<void(Expr&)>& fn) {
  fn(e);
  ForEachChild(e, [&](ExprPtr& child) {
    // Null children, such as an absent operand, are skipped.
    if (child) Walk(*child, fn);
  });
}

ExprPtr MakeExpr(ExprKind kind, size_t offset) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->offset = offset;
  return e;
}

namespace {

void VisitExpr(Expr& e, const std::function<void(Select&)>& fn);

void VisitSelect(Select& sel, const std::function<void(Select&)>& fn) {
  for (auto& core : sel.cores) {
    for (auto& f : core.from) {
      // Inline views come first, then the expressions, which reach their own subqueries. fn(sel)
      // runs last, which makes the order innermost first.
      if (f.subquery) VisitSelect(*f.subquery, fn);
    }
    ForEachExpr(core, [&](ExprPtr& e) { VisitExpr(*e, fn); });
  }
  for (auto& o : sel.order_by) VisitExpr(*o.expr, fn);
  fn(sel);
}

void VisitExpr(Expr& e, const std::function<void(Select&)>& fn) {
  Walk(e, [&](Expr& node) {
    if (node.subquery) VisitSelect(*node.subquery, fn);
  });
}

}  // namespace

void ForEachSelect(Statement& st, const std::function<void(Select&)>& fn) {
  if (st.select) VisitSelect(*st.select, fn);
  for (auto& v : st.values) VisitExpr(*v, fn);
  // Queries can also sit in INSERT values, UPDATE assignments and the WHERE of UPDATE or DELETE,
  // not only in st.select.
  for (auto& a : st.sets) VisitExpr(*a.value, fn);
  if (st.where) VisitExpr(*st.where, fn);
}

}  // namespace sql
