/*
 * Resolves the names in a parsed statement against the catalog and gives every expression a Type.
 * Bind creates a Binder, and BindStatement dispatches on the statement kind. Queries go through
 * BindSelect, which binds each SELECT block with BindCore and then checks set-operation widths,
 * merges column types and binds ORDER BY. Lookup uses a chain of Scope objects: a block's FROM
 * items form one level whose parent is the enclosing block's, so correlated subqueries bind outer
 * columns and record how many levels out they went. Every FROM item and the UPDATE/DELETE target
 * takes its source_id from one counter shared by the whole statement.
 */
#include "sql/binder.h"

#include <cctype>

#include "sql/functions.h"
#include "sql/oracle_messages.h"
#include "sql/printer.h"
#include "sql/translate_error.h"

namespace sql {
namespace {

// One level of name lookup: the FROM items visible in a block, and parent, which is the enclosing
// block's scope or null at the top. Items point into a SelectCore's from vector or at the binder's
// target_, so a Scope must not outlive them.
struct Scope {
  const Scope* parent = nullptr;
  std::vector<FromItem*> items;
};

// Formats a name for error messages in double quotes, qualified when a qualifier is given: ("T",
// "C") gives "T"."C", and ("", "*") gives "*".
std::string Quoted(const std::string& qualifier, const std::string& name) {
  return qualifier.empty() ? "\"" + name + "\"" : "\"" + qualifier + "\".\"" + name + "\"";
}

class Binder {
 public:
  // text_ is the statement's source, read only by DefaultName. It is a view, so the text must
  // outlive the binder.
  Binder(const Catalog& catalog, std::string_view text) : catalog_(catalog), text_(text) {}

  void BindStatement(Statement& st) {
    switch (st.kind) {
      case StatementKind::kSelect:
      case StatementKind::kCreateView:
        BindSelect(*st.select, nullptr);
        // An explicit column list on a query or view renames the first block's output columns in
        // order, and its length must equal the output width. CREATE TABLE and CREATE SEQUENCE have
        // nothing to bind.
        if (!st.columns.empty()) {
          auto& out = st.select->cores.front().output;
          if (out.size() != st.columns.size()) {
            Fail(st.select->offset, OraMessage(Ora::k01730));
          }
          for (size_t i = 0; i < out.size(); ++i) out[i].name = st.columns[i];
        }
        break;
      case StatementKind::kInsert:
        BindInsert(st);
        break;
      case StatementKind::kUpdate:
      case StatementKind::kDelete:
        BindUpdateDelete(st);
        break;
      case StatementKind::kCreateIndex:
        BindCreateIndex(st);
        break;
      case StatementKind::kCreateTable:
      case StatementKind::kCreateSequence:
        break;
    }
  }

 private:
  // The dereference after Fail relies on Fail not returning, which holds because it throws as
  // binder.h states.
  const TableDef& Table(const std::string& name, size_t offset) {
    const TableDef* t = catalog_.FindTable(name);
    if (!t) Fail(offset, OraMessageAbout(Ora::k00942, name));
    return *t;
  }

  // Exact, case-sensitive comparison that returns the first match. The lexer upper-cases unquoted
  // identifiers, so quoted names match only in their exact case.
  static const ColumnDef* FindColumn(const std::vector<ColumnDef>& columns,
                                     const std::string& name) {
    for (const auto& c : columns) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }

  // target_columns always receives every table column, whichever columns are listed. Without a
  // column list, all table columns are used in declaration order, and their error offsets point at
  // the table name.
  void BindInsert(Statement& st) {
    const TableDef& table = Table(st.table, st.table_offset);
    st.target_columns = table.columns;
    if (st.columns.empty()) {
      for (const auto& c : table.columns) st.columns.push_back(c.name);
      st.column_offsets.assign(st.columns.size(), st.table_offset);
    }
    for (size_t i = 0; i < st.columns.size(); ++i) {
      if (!FindColumn(table.columns, st.columns[i])) {
        Fail(st.column_offsets[i], OraMessage(Ora::k00904, {Quoted("", st.columns[i])}));
      }
    }
    if (st.select) {
      BindSelect(*st.select, nullptr);
      // A row narrower than the column list raises one message and a wider row raises the other.
      // For example, two values for three columns takes the first branch.
      if (st.select->Output().size() != st.columns.size()) {
        Fail(st.select->offset, st.select->Output().size() < st.columns.size()
                                    ? OraMessage(Ora::k00947)
                                    : OraMessage(Ora::k00913));
      }
    } else {
      if (st.values.size() != st.columns.size()) {
        // An empty VALUES list has no value to point at, so the error is reported at the table
        // name.
        Fail(st.values.empty() ? st.table_offset : st.values.front()->offset,
             st.values.size() < st.columns.size() ? OraMessage(Ora::k00947)
                                                  : OraMessage(Ora::k00913));
      }
      // VALUES are bound in an empty scope, so a bare name there can only resolve as a routine or
      // a sequence reference; anything else fails.
      Scope scope;
      for (auto& v : st.values) BindExpr(*v, scope);
    }
  }

  // The target lives in the member target_ so that the Scope's pointer to it stays valid. Its
  // source id is copied to the statement so later stages can match bindings to it. SET columns are
  // checked by name only, and each SET value and the WHERE clause see only the target, with no
  // parent scope.
  void BindUpdateDelete(Statement& st) {
    const TableDef& table = Table(st.table, st.table_offset);
    st.target_columns = table.columns;
    target_.table = st.table;
    target_.alias = st.alias;
    target_.columns = table.columns;
    target_.source_id = next_source_id_++;
    st.target_source_id = target_.source_id;
    Scope scope;
    scope.items.push_back(&target_);
    for (auto& a : st.sets) {
      if (!FindColumn(table.columns, a.column)) {
        Fail(a.offset, OraMessage(Ora::k00904, {Quoted("", a.column)}));
      }
      BindExpr(*a.value, scope);
    }
    if (st.where) BindExpr(*st.where, scope);
  }

  void BindCreateIndex(Statement& st) {
    const TableDef& table = Table(st.table, st.table_offset);
    for (size_t i = 0; i < st.columns.size(); ++i) {
      std::string name = st.columns[i];
      // Only the part of an entry before its first blank is looked up: for "COL X", only "COL" is
      // checked.
      if (auto blank = name.find(' '); blank != std::string::npos) name.resize(blank);
      if (!FindColumn(table.columns, name)) {
        Fail(st.column_offsets[i], OraMessage(Ora::k00904, {Quoted("", name)}));
      }
    }
  }

  // ---- queries ----------------------------------------------------------------------------

  void BindSelect(Select& sel, const Scope* parent) {
    // Every block of a set operation binds against the same parent scope. After that, every block
    // must have as many columns as the first; a two-column block UNION a three-column block fails
    // at the second block.
    for (auto& core : sel.cores) BindCore(core, parent);
    size_t width = sel.cores.front().output.size();
    for (auto& core : sel.cores) {
      if (core.output.size() != width) {
        Fail(core.offset, OraMessage(Ora::k01789));
      }
    }
    // Column types of a set operation: the first block's, unless unknown there (NULL).
    for (size_t i = 0; i < width; ++i) {
      // For each column, the first block whose type is known supplies it, but it is copied only
      // into the first block and only when that block's type is unknown. For example, SELECT NULL
      // ... UNION SELECT 5 makes the first block's column kNumber.
      for (auto& core : sel.cores) {
        if (core.output[i].type != Type::kUnknown) {
          if (sel.cores.front().output[i].type == Type::kUnknown) {
            sel.cores.front().output[i].type = core.output[i].type;
          }
          break;
        }
      }
    }
    if (sel.order_by.empty()) return;
    const auto& out = sel.Output();
    for (auto& o : sel.order_by) {
      Expr& e = *o.expr;
      // A number literal the lexer left in the text (literal_index < 0) is a column position.
      // ORDER BY 2 on a two-column result takes column 2's type, while 0, 3 or 2.0 fail.
      if (e.kind == ExprKind::kNumber && e.literal_index < 0) {
        long position = std::strtol(e.text.c_str(), nullptr, 10);
        if (position < 1 || static_cast<size_t>(position) > out.size() ||
            e.text.find('.') != std::string::npos) {
          Fail(e.offset, OraMessage(Ora::k01785));
        }
        e.type = out[position - 1].type;
        continue;
      }
      // In a single block, an unqualified name equal to a select-list alias binds to the output
      // (kOutputAlias) before any table column is tried. Otherwise the name is bound as an
      // ordinary expression over the block's FROM items and outer scopes.
      if (sel.cores.size() == 1) {
        SelectCore& core = sel.cores.front();
        if (e.kind == ExprKind::kColumn && e.qualifier.empty()) {
          if (const SelectItem* item = FindAliasItem(core, e.name)) {
            e.binding.source_id = kOutputAlias;
            e.type = item->expr->type;
            continue;
          }
        }
        Scope scope = CoreScope(core, parent);
        BindExpr(e, scope);
        continue;
      }
      // A set operation orders by its result columns only.
      if (e.kind == ExprKind::kColumn) {
        // Only an unqualified or qualified name matching a result column name is accepted;
        // expressions and positions that fell through fail below.
        if (const ColumnDef* c = FindColumn(out, e.name)) {
          e.binding.source_id = kOutputAlias;
          e.type = c->type;
          continue;
        }
      }
      Fail(e.offset, OraMessage(Ora::k01785));
    }
  }

  // Returns the first select item whose non-empty alias equals name, so unaliased items never
  // match.
  static const SelectItem* FindAliasItem(const SelectCore& core, const std::string& name) {
    for (const auto& item : core.items) {
      if (!item.alias.empty() && item.alias == name) return &item;
    }
    return nullptr;
  }

  // The scope holds pointers into core.from, so core.from must not be resized while the scope is
  // in use.
  Scope CoreScope(SelectCore& core, const Scope* parent) {
    Scope scope;
    scope.parent = parent;
    for (auto& f : core.from) scope.items.push_back(&f);
    return scope;
  }

  void BindCore(SelectCore& core, const Scope* parent) {
    // Every FROM item gets its id and columns before any expression is bound. As a result, an ON
    // condition may reference any item of the block, including later ones.
    for (auto& f : core.from) {
      f.source_id = next_source_id_++;
      if (f.subquery) {
        // An inline view sees the enclosing blocks, not its siblings.
        BindSelect(*f.subquery, parent);
        f.columns = f.subquery->Output();
      } else if (f.table == "DUAL" && !catalog_.FindTable("DUAL")) {
        f.builtin_dual = true;
        f.columns = {ColumnDef{"DUMMY", Type::kText, 1}};
      } else {
        f.columns = Table(f.table, f.offset).columns;
      }
    }
    // Clauses bind in this order: ON, WHERE, GROUP BY, HAVING, then the select list. ORDER BY is
    // bound afterwards by BindSelect.
    Scope scope = CoreScope(core, parent);
    for (auto& f : core.from) {
      if (f.on) BindExpr(*f.on, scope);
    }
    if (core.where) BindExpr(*core.where, scope);
    for (auto& g : core.group_by) BindExpr(*g, scope);
    if (core.having) BindExpr(*core.having, scope);
    // output and output_origin are rebuilt in parallel. Entry k of output_origin holds the source
    // id and column name behind output k, or (-1, "") when output k is not a plain column of this
    // block.
    core.output.clear();
    core.output_origin.clear();
    for (auto& item : core.items) {
      Expr& e = *item.expr;
      // An unqualified star expands the columns of every FROM item in order, while a qualified
      // star expands only the item whose Name matches. With no FROM items, even an unqualified
      // star finds nothing and fails.
      if (e.kind == ExprKind::kStar) {
        bool found = false;
        for (auto& f : core.from) {
          if (!e.qualifier.empty() && e.qualifier != Name(f)) continue;
          found = true;
          for (const auto& c : f.columns) {
            core.output.push_back(c);
            core.output_origin.emplace_back(f.source_id, c.name);
          }
        }
        if (!found) Fail(e.offset, OraMessage(Ora::k00904, {Quoted(e.qualifier, "*")}));
        continue;
      }
      BindExpr(e, scope);
      ColumnDef out;
      out.type = e.type;
      // Size is carried only for plain column references. The name is the alias if given, then the
      // column name, then a name derived from the expression text.
      if (e.kind == ExprKind::kColumn) out.size = e.size;
      if (!item.alias.empty()) {
        out.name = item.alias;
      } else if (e.kind == ExprKind::kColumn) {
        out.name = e.name;
      } else {
        out.name = DefaultName(e);
      }
      core.output.push_back(out);
      // An origin is recorded only for columns bound in this block (depth 0) to a real source.
      // Outer references and computed items get (-1, "").
      if (e.kind == ExprKind::kColumn && e.binding.depth == 0 && e.binding.source_id >= 0) {
        core.output_origin.emplace_back(e.binding.source_id, e.name);
      } else {
        core.output_origin.emplace_back(-1, "");
      }
    }
  }

  // Oracle names an unaliased expression after its text: upper case, blanks removed.
  std::string DefaultName(const Expr& e) const {
    // Outside single quotes, blanks are dropped and letters upper-cased; quoted text is kept
    // verbatim. For example, nvl(a, 'x y') gives NVL(A,'x y'). The end is clamped to the text, and
    // an empty result becomes EXPR.
    std::string name;
    size_t end = std::min(e.end, text_.size());
    bool in_string = false;
    for (size_t i = e.offset; i < end; ++i) {
      char c = text_[i];
      if (c == '\'') in_string = !in_string;
      if (!in_string && std::isspace(static_cast<unsigned char>(c))) continue;
      name += in_string ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.empty() ? "EXPR" : name;
  }

  // A FROM item is addressed by its alias when it has one, otherwise by its table name. An aliased
  // table therefore cannot be qualified by its table name.
  static const std::string& Name(const FromItem& f) { return f.alias.empty() ? f.table : f.alias; }

  // ---- names ------------------------------------------------------------------------------

  // Returns the column, setting e.binding; nullptr when no scope has it.
  const ColumnDef* Resolve(Expr& e, const Scope& scope) {
    // Scopes are walked outward, and depth counts the levels climbed. For a qualified name, the
    // first item of a level whose Name matches decides: if that item lacks the column, the result
    // is null at once, with no outer search. Inline views without an alias are skipped. An
    // unqualified name checks every item of a level; a second match in the same level fails as
    // ambiguous. The innermost level with a match wins, so a column in both the block and its
    // parent binds at depth 0.
    int depth = 0;
    for (const Scope* s = &scope; s; s = s->parent, ++depth) {
      if (!e.qualifier.empty()) {
        for (FromItem* f : s->items) {
          if (f->subquery && f->alias.empty()) continue;
          if (Name(*f) != e.qualifier) continue;
          const ColumnDef* c = FindColumn(f->columns, e.name);
          if (!c) return nullptr;
          e.binding = {f->source_id, depth};
          return c;
        }
        continue;
      }
      const ColumnDef* found = nullptr;
      for (FromItem* f : s->items) {
        const ColumnDef* c = FindColumn(f->columns, e.name);
        if (!c) continue;
        if (found) Fail(e.offset, OraMessageAbout(Ora::k00918, e.name));
        found = c;
        e.binding = {f->source_id, depth};
      }
      if (found) return found;
    }
    return nullptr;
  }

  // Leaf kinds get their type directly. An empty string literal is typed unknown, like NULL.
  void BindExpr(Expr& e, const Scope& scope) {
    switch (e.kind) {
      case ExprKind::kNumber:
        e.type = Type::kNumber;
        return;
      case ExprKind::kString:
        e.type = e.text.empty() ? Type::kUnknown : Type::kText;
        return;
      case ExprKind::kNull:
      case ExprKind::kBind:
      case ExprKind::kStarArg:
        e.type = Type::kUnknown;
        return;
      case ExprKind::kRownum:
        e.type = Type::kNumber;
        return;
      case ExprKind::kSysdate:
        e.type = Type::kDate;
        return;
      case ExprKind::kSequence:
        e.type = Type::kNumber;
        return;
      case ExprKind::kStar:
        // A bare star outside a select list or COUNT argument is rejected. The following case
        // label is reached only if Fail returns, which it does not.
        Fail(e.offset, OraMessage(Ora::k00936));
      case ExprKind::kColumn: {
        // Resolution is tried in this order: a column in scope, a parameterless catalog routine
        // (qualified names joined with a dot), SEQ.NEXTVAL or SEQ.CURRVAL, and finally an error. A
        // column therefore shadows a routine of the same name.
        if (const ColumnDef* c = Resolve(e, scope)) {
          e.type = c->type;
          e.size = c->size;
          return;
        }
        // A function without arguments may be written without parentheses.
        if (const RoutineDef* r =
                catalog_.FindRoutine(e.qualifier.empty() ? e.name : e.qualifier + "." + e.name)) {
          // A routine reference carrying the outer-join mark is reported as an unknown name.
          if (e.outer_mark) Fail(e.offset, OraMessage(Ora::k00904, {Quoted(e.qualifier, e.name)}));
          e.kind = ExprKind::kFunction;
          e.routine = r;
          e.type = r->result;
          return;
        }
        if (!e.qualifier.empty() && (e.name == "NEXTVAL" || e.name == "CURRVAL")) {
          if (!catalog_.HasSequence(e.qualifier)) {
            Fail(e.offset, OraMessageAbout(Ora::k02289, e.qualifier));
          }
          e.kind = ExprKind::kSequence;
          e.type = Type::kNumber;
          return;
        }
        Fail(e.offset, OraMessage(Ora::k00904, {Quoted(e.qualifier, e.name)}));
      }
      case ExprKind::kSubquery:
      case ExprKind::kExists:
      case ExprKind::kInSelect:
        // Arguments such as the left side of IN are bound in the current scope. The subquery gets
        // this scope as its parent, so its correlated names bind at depth 1 or more. Scalar and IN
        // subqueries must return exactly one column; a scalar subquery takes that column's type.
        for (auto& a : e.args) BindExpr(*a, scope);
        BindSelect(*e.subquery, &scope);
        if (e.kind == ExprKind::kSubquery) {
          if (e.subquery->Output().size() != 1) Fail(e.offset, OraMessage(Ora::k00913));
          e.type = e.subquery->Output().front().type;
        }
        if (e.kind == ExprKind::kInSelect && e.subquery->Output().size() != 1) {
          Fail(e.offset, OraMessage(Ora::k00913));
        }
        return;
      case ExprKind::kFunction:
        BindFunction(e, scope);
        return;
      default:
        break;
    }
    // Children are bound first so that their types are known when this node is typed.
    ForEachChild(e, [&](ExprPtr& child) { BindExpr(*child, scope); });
    switch (e.kind) {
      case ExprKind::kUnary:
        e.type = Type::kNumber;
        break;
      case ExprKind::kBinary: {
        // Typing examples: SYSDATE - 1 gives a date, SYSDATE - hire_date (two dates) gives a
        // number, 1 + SYSDATE gives a date, and 1 - SYSDATE falls to number. || is always text.
        Type l = e.args[0]->type, r = e.args[1]->type;
        if (e.op == "||") {
          e.type = Type::kText;
        } else if (e.op == "-" && l == Type::kDate && r == Type::kDate) {
          e.type = Type::kNumber;
        } else if ((e.op == "+" || e.op == "-") && l == Type::kDate) {
          e.type = Type::kDate;
        } else if (e.op == "+" && r == Type::kDate) {
          e.type = Type::kDate;
        } else {
          e.type = Type::kNumber;
        }
        break;
      }
      case ExprKind::kCase: {
        // With an operand, args[0] is the operand and WHEN/THEN pairs follow, so results sit at
        // odd distances from first, plus the last argument when there is an ELSE. The first known
        // result type wins. For CASE x WHEN 1 THEN NULL WHEN 2 THEN 'a' END, args[2] is unknown
        // and args[4] is text, so the type is kText. If no result is known, e.type is left
        // unchanged.
        size_t first = e.has_operand ? 1 : 0;
        for (size_t i = first; i < e.args.size(); ++i) {
          bool is_result = (i - first) % 2 == 1 || (e.has_else && i == e.args.size() - 1);
          if (is_result && e.args[i]->type != Type::kUnknown) {
            e.type = e.args[i]->type;
            break;
          }
        }
        break;
      }
      default:
        e.type = Type::kUnknown;  // conditions
        break;
    }
  }

  void BindFunction(Expr& e, const Scope& scope) {
    // A star argument, as in COUNT(*), is not bound. Partition and order expressions of a window
    // bind in the same scope as the arguments.
    for (auto& a : e.args) {
      if (a->kind != ExprKind::kStarArg) BindExpr(*a, scope);
    }
    if (e.window) {
      for (auto& p : e.window->partition_by) BindExpr(*p, scope);
      for (auto& o : e.window->order_by) BindExpr(*o.expr, scope);
    }
    // The built-in table is consulted only for unqualified names. Qualified names, and unqualified
    // names missing from the table, must be catalog routines, which may not take an OVER clause.
    const FunctionInfo* info = e.qualifier.empty() ? FindFunction(e.name) : nullptr;
    if (!info) {
      std::string full = e.qualifier.empty() ? e.name : e.qualifier + "." + e.name;
      const RoutineDef* r = catalog_.FindRoutine(full);
      if (!r) Fail(e.offset, OraMessage(Ora::k00904, {Quoted(e.qualifier, e.name)}));
      if (e.window) Fail(e.offset, OraMessage(Ora::k30484));
      BindRoutineArgs(e, *r);
      e.routine = r;
      e.type = r->result;
      return;
    }
    if (!e.arg_names.empty()) {
      Fail(e.offset, "named arguments are accepted only by the ERP's functions: " + e.name);
    }
    int n = static_cast<int>(e.args.size());
    // A max_args of -1 means no upper bound; for example, INSTR accepts 2 to 4 arguments. A star
    // argument is allowed only in COUNT, and a window-class function must have OVER, whereas
    // aggregates may appear with or without it.
    if (n < info->min_args || (info->max_args >= 0 && n > info->max_args)) {
      Fail(e.offset, OraMessageAbout(Ora::k00909, e.name));
    }
    bool star = n == 1 && e.args[0]->kind == ExprKind::kStarArg;
    if (star && e.name != "COUNT") Fail(e.offset, OraMessage(Ora::k00936));
    if (info->cls == FunctionClass::kWindow && !e.window) {
      Fail(e.offset, OraMessage(Ora::k30484));
    }
    // Missing arguments read as unknown. Examples: DECODE(x, 1, 'a', 'b') takes the type of 'a',
    // NVL(NULL, 5) gives number, TRUNC(SYSDATE) gives date, and TRUNC(3.7) gives number.
    auto arg_type = [&](int i) { return i < n ? e.args[i]->type : Type::kUnknown; };
    switch (info->rule) {
      case ResultRule::kFixed:
        e.type = info->result;
        break;
      case ResultRule::kFirstArg:
        e.type = arg_type(0);
        break;
      case ResultRule::kSecondArg:
        e.type = arg_type(1);
        break;
      case ResultRule::kThirdArg:
        e.type = arg_type(2);
        break;
      case ResultRule::kFirstKnown:
        e.type = Type::kUnknown;
        for (auto& a : e.args) {
          if (a->type != Type::kUnknown) {
            e.type = a->type;
            break;
          }
        }
        break;
      case ResultRule::kDateOrNumber:
        e.type = arg_type(0) == Type::kDate ? Type::kDate : Type::kNumber;
        break;
      case ResultRule::kCastType:
        e.type = OracleType(e.text);
        if (e.type == Type::kUnknown) Fail(e.offset, "unsupported type in CAST: " + e.text);
        break;
    }
  }

  // Checks named arguments against the routine's declared parameters.
  void BindRoutineArgs(Expr& e, const RoutineDef& r) {
    // Positional arguments fill parameters by index, and named ones fill the parameter with that
    // exact name. Filling one parameter twice fails: f(1, A => 2), where A is the first parameter,
    // does. When arg_names is non-empty it is read at every argument index, so it must be as long
    // as args.
    if (e.args.size() > r.params.size()) {
      Fail(e.offset, OraMessage(Ora::kPls00306, {r.name}));
    }
    std::vector<bool> given(r.params.size(), false);
    for (size_t i = 0; i < e.args.size(); ++i) {
      size_t slot = i;
      if (!e.arg_names.empty() && !e.arg_names[i].empty()) {
        slot = r.params.size();
        for (size_t p = 0; p < r.params.size(); ++p) {
          if (r.params[p].name == e.arg_names[i]) slot = p;
        }
        if (slot == r.params.size()) {
          Fail(e.args[i]->offset, OraMessageAbout(Ora::kPls00306, e.arg_names[i], {r.name}));
        }
      }
      if (given[slot]) {
        Fail(e.args[i]->offset, OraMessage(Ora::kPls00703));
      }
      given[slot] = true;
    }
  }

  const Catalog& catalog_;
  std::string_view text_;
  // The counter is shared by the whole statement, so source ids are unique across every block and
  // subquery of one statement.
  int next_source_id_ = 0;
  FromItem target_;
};

}  // namespace

// A new Binder is made for each statement, so source ids restart at 0 each time.
void Bind(Statement& statement, const Catalog& catalog, std::string_view text) {
  Binder binder(catalog, text);
  binder.BindStatement(statement);
}

// Walks every select-list expression, nested calls included. A call counts only when it has no
// OVER clause, is unqualified and names a built-in aggregate. HAVING and ORDER BY are not
// inspected.
bool CallsAggregate(SelectCore& core) {
  bool found = false;
  for (auto& item : core.items) {
    Walk(*item.expr, [&](Expr& e) {
      if (e.kind == ExprKind::kFunction && !e.window) {
        const FunctionInfo* f = FindFunction(e.name);
        found |= f && e.qualifier.empty() && f->cls == FunctionClass::kAggregate;
      }
    });
  }
  return found;
}

}  // namespace sql
