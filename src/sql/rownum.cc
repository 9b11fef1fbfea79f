#include "sql/rownum.h"

#include <algorithm>
#include <charconv>

#include "sql/binder.h"
#include "sql/functions.h"
#include "sql/translate_error.h"

namespace sql {
namespace {

bool ContainsRownum(Expr& e) {
  bool found = false;
  Walk(e, [&](Expr& node) { found |= node.kind == ExprKind::kRownum; });
  return found;
}

bool IsAggregateBlock(SelectCore& core) {
  return core.distinct || !core.group_by.empty() || core.having || CallsAggregate(core);
}

// The row limit a `ROWNUM <op> n` conjunct sets; nullopt for a condition that is always true.
std::optional<int64_t> LimitOf(Expr& c) {
  if (c.kind != ExprKind::kCompare) Fail(c.offset, "unsupported ROWNUM condition");
  Expr* l = c.args[0].get();
  Expr* r = c.args[1].get();
  std::string op = c.op;
  if (r->kind == ExprKind::kRownum) {  // n > ROWNUM reads as ROWNUM < n
    std::swap(l, r);
    if (op == "<")
      op = ">";
    else if (op == ">")
      op = "<";
    else if (op == "<=")
      op = ">=";
    else if (op == ">=")
      op = "<=";
  }
  int64_t n = 0;
  if (l->kind != ExprKind::kRownum || r->kind != ExprKind::kNumber || r->literal_index >= 0 ||
      std::from_chars(r->text.data(), r->text.data() + r->text.size(), n).ec != std::errc() ||
      n > (int64_t{1} << 53)) {
    Fail(c.offset, "unsupported ROWNUM condition (use ROWNUM = 1, ROWNUM < n or ROWNUM <= n)");
  }
  if (op == "=") return n == 1 ? 1 : 0;
  if (op == "<") return std::max<int64_t>(n - 1, 0);
  if (op == "<=") return std::max<int64_t>(n, 0);
  if (op == ">") return n < 1 ? std::nullopt : std::optional<int64_t>(0);
  if (op == ">=") return n <= 1 ? std::nullopt : std::optional<int64_t>(0);
  Fail(c.offset, "unsupported ROWNUM condition");
}

void FlattenAnd(ExprPtr e, std::vector<ExprPtr>& out) {
  if (e->kind == ExprKind::kAnd) {
    for (auto& a : e->args) FlattenAnd(std::move(a), out);
  } else {
    out.push_back(std::move(e));
  }
}

struct SortKey {
  size_t column;  // index into the query's output columns
  SortDir dir;
  std::optional<bool> nulls_first;
};

bool IsAggregateBlock(SelectCore& core);

// The order in which `sel` delivers its rows, as keys over its output columns: its own ORDER BY,
// or, for a plain "SELECT ... FROM (<ordered view>)" block, the view's order passed through.
// A key the query does not select is added to its select list under a hidden name (and its
// views then print "*" as the visible columns). nullopt when the order cannot be named.
std::optional<std::vector<SortKey>> OrderOf(Select& sel) {
  std::vector<SortKey> keys;
  if (sel.order_by.empty()) {
    if (sel.cores.size() != 1) return std::nullopt;
    SelectCore& core = sel.cores.front();
    if (core.from.size() != 1 || !core.from[0].subquery || core.limit || IsAggregateBlock(core)) {
      return std::nullopt;
    }
    FromItem& view = core.from[0];
    auto inner = OrderOf(*view.subquery);
    if (view.subquery->Output().size() > view.columns.size()) {
      // The view gained a hidden key this block does not pass on: keep it out of "*".
      view.hidden_columns = true;
      return std::nullopt;
    }
    if (!inner || inner->empty()) return std::nullopt;
    const auto& view_out = view.subquery->Output();
    for (const SortKey& k : *inner) {
      size_t found = core.output.size();
      for (size_t i = 0; i < core.output_origin.size(); ++i) {
        if (core.output_origin[i].first == view.source_id &&
            core.output_origin[i].second == view_out[k.column].name) {
          found = i;
          break;
        }
      }
      if (found == core.output.size()) return std::nullopt;
      keys.push_back({found, k.dir, k.nulls_first});
    }
    return keys;
  }
  const auto& out = sel.Output();
  for (auto& o : sel.order_by) {
    Expr& e = *o.expr;  // moved into the select list when it becomes a hidden key
    int index = -1;
    if (e.kind == ExprKind::kNumber && e.literal_index < 0) {
      index = std::stoi(e.text) - 1;
    } else if (e.kind == ExprKind::kColumn && e.binding.source_id == kOutputAlias) {
      for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].name == e.name) {
          index = static_cast<int>(i);
          break;
        }
      }
    } else if (e.kind == ExprKind::kColumn && e.binding.depth == 0 && sel.cores.size() == 1) {
      const auto& origin = sel.cores.front().output_origin;
      for (size_t i = 0; i < origin.size(); ++i) {
        if (origin[i].first == e.binding.source_id && origin[i].second == e.name) {
          index = static_cast<int>(i);
          break;
        }
      }
    }
    if (index < 0 && sel.cores.size() == 1 && !sel.cores.front().distinct &&
        e.binding.source_id != kOutputAlias) {
      SelectCore& block = sel.cores.front();
      std::string hidden = "ORA_ROWNUM_KEY" + std::to_string(block.output.size() + 1);
      ColumnDef def{hidden, e.type, 0};
      auto ref = MakeExpr(ExprKind::kColumn, e.offset);
      ref->name = hidden;
      ref->type = e.type;
      ref->binding.source_id = kOutputAlias;
      SelectItem item;
      item.expr = std::move(o.expr);
      item.alias = hidden;
      o.expr = std::move(ref);
      block.items.push_back(std::move(item));
      block.output.push_back(def);
      block.output_origin.emplace_back(-1, "");
      index = static_cast<int>(block.output.size()) - 1;
    }
    if (index < 0 || static_cast<size_t>(index) >= out.size()) return std::nullopt;
    keys.push_back({static_cast<size_t>(index), o.dir, o.nulls_first});
  }
  return keys;
}

// The order of the block's single inline view, as window keys over that view's columns.
std::vector<OrderItem> InheritedOrder(SelectCore& core) {
  std::vector<OrderItem> keys;
  if (core.from.size() != 1 || !core.from[0].subquery) return keys;
  FromItem& view = core.from[0];
  auto order = OrderOf(*view.subquery);
  const auto& out = view.subquery->Output();
  if (out.size() > view.columns.size()) view.hidden_columns = true;
  if (!order) return keys;
  for (const SortKey& k : *order) {
    OrderItem key;
    key.expr = MakeExpr(ExprKind::kColumn, view.offset);
    key.expr->qualifier = view.alias;
    key.expr->name = out[k.column].name;
    key.expr->type = out[k.column].type;
    key.expr->binding = {view.source_id, 0};
    key.dir = k.dir;
    key.nulls_first = k.nulls_first;
    keys.push_back(std::move(key));
  }
  return keys;
}

// A block numbered by ROW_NUMBER() OVER (ORDER BY <its view's order>) delivers its rows in that
// order, so the view's own ORDER BY would only sort the same rows twice: it is dropped when it
// decides nothing else (the view has no row limit of its own) and the block is a plain one over
// that view alone (no grouping, aggregate or DISTINCT that could deliver rows otherwise).
void DropViewOrder(SelectCore& core) {
  if (core.from.size() != 1 || !core.from[0].subquery || IsAggregateBlock(core)) return;
  Select& view = *core.from[0].subquery;
  if (view.order_by.empty() || view.limit) return;
  for (const SelectCore& c : view.cores) {
    if (c.limit) return;
  }
  view.order_by.clear();
}

void RewriteCore(SelectCore& core) {
  if (core.where && ContainsRownum(*core.where)) {
    std::vector<ExprPtr> conjuncts;
    FlattenAnd(std::move(core.where), conjuncts);
    std::vector<ExprPtr> remaining;
    for (auto& c : conjuncts) {
      if (!ContainsRownum(*c)) {
        remaining.push_back(std::move(c));
        continue;
      }
      std::optional<int64_t> limit = LimitOf(*c);
      if (limit) core.limit = std::min(core.limit.value_or(*limit), *limit);
      if (IsAggregateBlock(core)) {
        Fail(c->offset,
             "a ROWNUM limit on a grouped, aggregated or DISTINCT block is not supported");
      }
    }
    if (remaining.size() == 1) {
      core.where = std::move(remaining.front());
    } else if (!remaining.empty()) {
      core.where = MakeExpr(ExprKind::kAnd, remaining.front()->offset);
      core.where->args = std::move(remaining);
    }
  }
  bool numbered_in_view_order = false;
  std::function<void(ExprPtr&)> replace = [&](ExprPtr& e) {
    if (e->kind == ExprKind::kRownum) {
      auto call = MakeExpr(ExprKind::kFunction, e->offset);
      call->name = "ROW_NUMBER";
      call->type = Type::kNumber;
      call->end = e->end;
      call->window = std::make_unique<Window>();
      call->window->order_by = InheritedOrder(core);
      numbered_in_view_order |= !call->window->order_by.empty();
      e = std::move(call);
      return;
    }
    ForEachChild(*e, replace);
  };
  ForEachExpr(core, replace);
  if (numbered_in_view_order) DropViewOrder(core);
}

}  // namespace

void RewriteRownum(Statement& statement) {
  ForEachSelect(statement, [](Select& sel) {
    for (auto& core : sel.cores) RewriteCore(core);
    for (auto& o : sel.order_by) {
      if (ContainsRownum(*o.expr)) Fail(o.expr->offset, "ROWNUM in ORDER BY is not supported");
    }
  });
  auto forbid = [](Expr* e) {
    if (e && ContainsRownum(*e)) Fail(e->offset, "ROWNUM outside a query is not supported");
  };
  for (auto& v : statement.values) forbid(v.get());
  for (auto& a : statement.sets) forbid(a.value.get());
  forbid(statement.where.get());
}

}  // namespace sql
