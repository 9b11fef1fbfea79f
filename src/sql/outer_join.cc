/*
 * Turns '(+)' marks in a block's WHERE into LEFT JOINs and refuses marks anywhere else. WHERE is
 * split into its AND-ed conjuncts. MarkedSource checks each conjunct and names the one source it
 * marks. Marked conjuncts go to that source's ON list, and the other sources they name are
 * recorded as dependencies. FROM is then rebuilt with unmarked items first, and each optional item
 * is placed once everything it depends on is placed.
 */
#include "sql/outer_join.h"

#include <algorithm>
#include <map>
#include <set>

#include "sql/oracle_messages.h"
#include "sql/translate_error.h"

namespace sql {
namespace {

bool HasMark(Expr& e) {
  bool found = false;
  Walk(e, [&](Expr& node) { found |= node.kind == ExprKind::kColumn && node.outer_mark; });
  return found;
}

void FlattenAnd(ExprPtr e, std::vector<ExprPtr>& out) {
  if (e->kind == ExprKind::kAnd) {
    for (auto& a : e->args) FlattenAnd(std::move(a), out);
  } else {
    out.push_back(std::move(e));
  }
}

// The inverse of FlattenAnd: no conjuncts give null, meaning no condition. One conjunct is
// returned unchanged, and more become one AND node at the first conjunct's offset.
ExprPtr JoinAnd(std::vector<ExprPtr> conjuncts) {
  if (conjuncts.empty()) return nullptr;
  if (conjuncts.size() == 1) return std::move(conjuncts.front());
  auto e = MakeExpr(ExprKind::kAnd, conjuncts.front()->offset);
  e->args = std::move(conjuncts);
  return e;
}

// Checks one conjunct and returns the source its marks point to (-1: none).
int MarkedSource(Expr& conjunct) {
  int source = -1;
  size_t first_offset = 0;
  bool has_subquery = false;
  // under_or_in passes down to every descendant. A mark anywhere below an OR, an IN list or an IN
  // subquery node therefore raises ORA-01719, and this includes the IN's left operand.
  std::function<void(Expr&, bool)> visit = [&](Expr& e, bool under_or_in) {
    if (e.subquery) has_subquery = true;
    if (e.kind == ExprKind::kColumn && e.outer_mark) {
      if (under_or_in) {
        Fail(e.offset, OraMessage(Ora::k01719));
      }
      // A nonzero depth binds the column outside this block, and marking such a column raises
      // ORA-01705.
      if (e.binding.depth != 0) {
        Fail(e.offset, OraMessage(Ora::k01705));
      }
      if (source >= 0 && source != e.binding.source_id) {
        Fail(e.offset, OraMessage(Ora::k01468));
      }
      if (source < 0) first_offset = e.offset;
      source = e.binding.source_id;
    }
    bool below = under_or_in || e.kind == ExprKind::kOr || e.kind == ExprKind::kInList ||
                 e.kind == ExprKind::kInSelect;
    ForEachChild(e, [&](ExprPtr& child) { visit(*child, below); });
  };
  visit(conjunct, false);
  // Checked after the walk, so a subquery anywhere in the conjunct, before or after the mark,
  // fails at the first mark's offset.
  if (source >= 0 && has_subquery) {
    Fail(first_offset, OraMessage(Ora::k01799));
  }
  return source;
}

// Only columns of this block (depth 0) with a resolved source are counted. They become the
// dependencies that decide where an optional item may be placed.
std::set<int> ReferencedSources(Expr& e) {
  std::set<int> ids;
  Walk(e, [&](Expr& node) {
    if (node.kind == ExprKind::kColumn && node.binding.depth == 0 && node.binding.source_id >= 0) {
      ids.insert(node.binding.source_id);
    }
  });
  return ids;
}

void ForbidMarks(Expr* e) {
  if (!e) return;
  Walk(*e, [](Expr& node) {
    if (node.kind == ExprKind::kColumn && node.outer_mark) {
      Fail(node.offset, OraMessage(Ora::k00920));
    }
  });
}

}  // namespace

void RewriteOuterJoins(SelectCore& core) {
  for (auto& item : core.items) ForbidMarks(item.expr.get());
  for (auto& f : core.from) ForbidMarks(f.on.get());
  for (auto& g : core.group_by) ForbidMarks(g.get());
  ForbidMarks(core.having.get());
  // Marks in select items, ON, GROUP BY and HAVING were refused above, so only WHERE can carry
  // them. A block whose WHERE has no mark is left untouched.
  if (!core.where || !HasMark(*core.where)) return;
  for (auto& f : core.from) {
    if (f.join != JoinKind::kComma) {
      Fail(f.offset, OraMessage(Ora::k25156));
    }
  }

  std::vector<ExprPtr> conjuncts;
  FlattenAnd(std::move(core.where), conjuncts);
  std::map<int, std::vector<ExprPtr>> on_conditions;  // optional source -> its conditions
  std::map<int, std::set<int>> depends;               // optional source -> sources its ON names
  std::vector<ExprPtr> remaining;
  for (auto& c : conjuncts) {
    int source = MarkedSource(*c);
    if (source < 0) {
      remaining.push_back(std::move(c));
      continue;
    }
    // Example: for 'a.id = b.id(+)' the marked source is b and depends[b] gets a, so b must be
    // placed after a.
    for (int id : ReferencedSources(*c)) {
      if (id != source) depends[source].insert(id);
    }
    Walk(*c, [](Expr& node) { node.outer_mark = false; });
    on_conditions[source].push_back(std::move(c));
  }
  core.where = JoinAnd(std::move(remaining));

  // Preserved items keep their order and come first; each optional item follows everything
  // its ON names.
  std::vector<FromItem> pending = std::move(core.from);
  core.from.clear();
  std::set<int> placed;
  for (auto& f : pending) {
    if (!on_conditions.count(f.source_id)) {
      placed.insert(f.source_id);
      core.from.push_back(std::move(f));
      // A moved-from item's id is reset to -1 to mark it as taken, and both loops below skip such
      // entries.
      f.source_id = -1;
    }
  }
  // Each pass places the first pending item whose dependencies are all placed, then starts over.
  // If a pass finds items pending but places none, those items depend on each other, and ORA-01416
  // is raised at the first of them.
  for (;;) {
    bool progress = false;
    bool left = false;
    for (auto& f : pending) {
      if (f.source_id < 0) continue;
      left = true;
      const auto& deps = depends[f.source_id];
      if (!std::all_of(deps.begin(), deps.end(), [&](int id) { return placed.count(id) > 0; })) {
        continue;
      }
      f.join = JoinKind::kLeft;
      f.on = JoinAnd(std::move(on_conditions[f.source_id]));
      placed.insert(f.source_id);
      core.from.push_back(std::move(f));
      f.source_id = -1;
      progress = true;
      break;
    }
    if (!left) break;
    if (!progress) {
      for (auto& f : pending) {
        if (f.source_id >= 0) {
          Fail(f.offset, OraMessage(Ora::k01416));
        }
      }
    }
  }
  // With no preserved item left of it, an optional item's conditions are plain filters.
  if (!core.from.empty() && core.from.front().on) {
    // Reached only when every item is optional, as in 'FROM a WHERE a.x(+) = 1'. Item a has no
    // preserved item before it, so its ON is ANDed back into WHERE.
    std::vector<ExprPtr> where;
    if (core.where) where.push_back(std::move(core.where));
    where.push_back(std::move(core.from.front().on));
    core.where = JoinAnd(std::move(where));
  }
  if (!core.from.empty()) core.from.front().join = JoinKind::kComma;
}

void RewriteOuterJoins(Statement& statement) {
  ForEachSelect(statement, [](Select& sel) {
    for (auto& core : sel.cores) RewriteOuterJoins(core);
  });
  // Marks outside a query (UPDATE / DELETE conditions, VALUES) are not outer joins.
  for (auto& v : statement.values) ForbidMarks(v.get());
  for (auto& a : statement.sets) ForbidMarks(a.value.get());
  ForbidMarks(statement.where.get());
}

}  // namespace sql
