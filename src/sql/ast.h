// The syntax tree of one Oracle statement. Expressions are one node type with a kind and a
// vector of child expressions; subqueries hang off `subquery`. ForEachChild is the one place that
// knows every child of a node, so a pass that walks the tree is written once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sql/translator.h"

namespace sql {

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
  kNumber,  // text: as written; literal_index/param_number when lifted
  kString,  // text: value ('' is NULL); literal_index/param_number when lifted
  kNull,
  kBind,    // name; param_number
  kColumn,  // qualifier (may be empty), name; outer_mark for "(+)"
  kStar,    // qualifier (may be empty): "*" or "X.*" in a select list
  kRownum,
  kSysdate,
  kSequence,  // qualifier: sequence, name: NEXTVAL or CURRVAL
  kUnary,     // op "-" or "+"; args[0]
  kBinary,    // op + - * / ||; args[0], args[1]
  kCompare,   // op = <> < <= > >=; args[0], args[1]
  kAnd,       // args (two or more)
  kOr,        // args (two or more)
  kNot,       // args[0]
  kIsNull,    // args[0]; negated: IS NOT NULL
  kBetween,   // args[0] BETWEEN args[1] AND args[2]; negated
  kLike,      // args[0] LIKE args[1] [ESCAPE args[2]]; negated
  kInList,    // args[0] IN (args[1..]); negated
  kInSelect,  // args[0] IN (subquery); negated
  kExists,    // subquery
  kSubquery,  // scalar subquery
  kCase,      // args: [operand if has_operand] then WHEN/THEN pairs, then ELSE if has_else
  kFunction,  // qualifier (package), name; args; arg_names for "n => v" (empty = positional);
              // distinct for COUNT(DISTINCT x); window when OVER (...) follows
  kStarArg,   // the "*" of COUNT(*)
};

enum class SortDir { kAsc, kDesc };

struct OrderItem {
  ExprPtr expr;
  SortDir dir = SortDir::kAsc;
  std::optional<bool> nulls_first;  // explicit NULLS FIRST / LAST
};

struct Window {
  std::vector<ExprPtr> partition_by;
  std::vector<OrderItem> order_by;
};

// Where a column reference was resolved by the binder.
struct ColumnBinding {
  int source_id = -1;  // FromItem::source_id of the block (this or an enclosing one)
  int depth = 0;       // 0: this block, 1: the enclosing block, ...
};

struct Expr {
  ExprKind kind = ExprKind::kNull;
  size_t offset = 0;  // in the statement text
  size_t end = 0;     // end offset of the expression's text (for default column names)
  std::string op;
  std::string qualifier;
  std::string name;
  std::string text;
  int literal_index = -1;
  int param_number = 0;
  bool outer_mark = false;
  bool negated = false;
  bool distinct = false;
  bool has_operand = false;
  bool has_else = false;
  bool quoted = false;
  int cast_size = 0;    // CAST(x AS VARCHAR2(n)) / NUMBER(p, s): n or p
  int cast_scale = -1;  // s
  std::vector<ExprPtr> args;
  std::vector<std::string> arg_names;
  std::unique_ptr<Select> subquery;
  std::unique_ptr<Window> window;

  // Set by the binder.
  Type type = Type::kUnknown;
  int size = 0;  // kColumn: the column's declared size
  ColumnBinding binding;
  const RoutineDef* routine = nullptr;
};

enum class JoinKind { kComma, kInner, kLeft, kCross };

struct FromItem {
  JoinKind join = JoinKind::kComma;  // how this item joins the items before it
  ExprPtr on;                        // kInner / kLeft
  std::string table;                 // a table or view name, or empty for an inline view
  std::string alias;                 // empty when none
  std::unique_ptr<Select> subquery;  // inline view
  size_t offset = 0;

  // Set by the binder: identifies the item for column bindings; the columns it provides.
  int source_id = -1;
  std::vector<ColumnDef> columns;
  bool builtin_dual = false;  // DUAL without a catalog table of that name
  // Set by the ROWNUM pass: the inline view carries sort keys beyond `columns` (which stays the
  // visible column list), so "*" over it is printed as that list.
  bool hidden_columns = false;
};

struct SelectItem {
  ExprPtr expr;       // kStar for "*" and "X.*"
  std::string alias;  // as written (upper case unless quoted)
  bool alias_quoted = false;
};

// One query block: SELECT ... FROM ... WHERE ... GROUP BY ... HAVING.
struct SelectCore {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<FromItem> from;
  ExprPtr where;
  std::vector<ExprPtr> group_by;
  ExprPtr having;
  size_t offset = 0;

  std::optional<int64_t> limit;   // set by the ROWNUM pass
  std::vector<ColumnDef> output;  // set by the binder: names and types, stars expanded
  // Set by the binder, parallel to `output`: the block's source and column an output column
  // passes on unchanged, or {-1, ""} for a computed column.
  std::vector<std::pair<int, std::string>> output_origin;
};

enum class SetOp { kUnion, kUnionAll, kMinus, kIntersect };

// A query: blocks joined by set operators, then the ORDER BY of the whole.
struct Select {
  std::vector<SelectCore> cores;
  std::vector<SetOp> ops;  // ops[i] joins cores[i] and cores[i + 1]
  std::vector<OrderItem> order_by;
  size_t offset = 0;
  std::optional<int64_t> limit;  // set by the ROWNUM pass (a single block's ROWNUM bound)

  const std::vector<ColumnDef>& Output() const { return cores.front().output; }
};

struct Assignment {
  std::string column;
  ExprPtr value;
  size_t offset = 0;
};

struct ColumnSpec {  // CREATE TABLE column
  std::string name;
  std::string type_name;  // NUMBER, VARCHAR2, ...
  int size = 0;
  int scale = -1;
  ExprPtr default_value;
  bool not_null = false;
  bool primary_key = false;
  bool unique = false;
};

struct Statement {
  StatementKind kind = StatementKind::kSelect;
  std::unique_ptr<Select> select;  // kSelect, kCreateView, INSERT ... SELECT
  // INSERT / UPDATE / DELETE / CREATE INDEX / CREATE TABLE: the target.
  std::string table;
  std::string alias;
  size_t table_offset = 0;
  std::vector<std::string> columns;  // INSERT column list; CREATE INDEX columns; view columns
  std::vector<size_t> column_offsets;
  std::vector<ExprPtr> values;           // INSERT ... VALUES
  std::vector<Assignment> sets;          // UPDATE
  ExprPtr where;                         // UPDATE / DELETE
  std::vector<ColumnSpec> column_specs;  // CREATE TABLE
  std::vector<std::string> primary_key;  // table constraint PRIMARY KEY (...)
  std::vector<std::vector<std::string>> unique_keys;
  std::string name;     // CREATE VIEW / SEQUENCE / INDEX: the object's name
  bool unique = false;  // CREATE UNIQUE INDEX
  int64_t start_with = 1;
  int64_t increment_by = 1;
  int target_source_id = -1;              // UPDATE / DELETE: the binder's id of the target table
  std::vector<ColumnDef> target_columns;  // INSERT / UPDATE: set by the binder
};

// Calls `fn` for every direct child expression of `e` (not those inside subqueries).
void ForEachChild(Expr& e, const std::function<void(ExprPtr&)>& fn);

// Calls `fn` for every expression directly owned by the block (select items, ON, WHERE,
// GROUP BY, HAVING), not descending into them.
void ForEachExpr(SelectCore& core, const std::function<void(ExprPtr&)>& fn);

// Visits `e` and all its descendants, pre-order, not entering subqueries.
void Walk(Expr& e, const std::function<void(Expr&)>& fn);

ExprPtr MakeExpr(ExprKind kind, size_t offset);

// Calls `fn` for every query of the statement (inline views, subqueries in expressions, the
// statement's own), innermost first.
void ForEachSelect(Statement& statement, const std::function<void(Select&)>& fn);

}  // namespace sql
