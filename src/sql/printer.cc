/*
 * Turns a bound Oracle syntax tree back into SQLite SQL text, adding the conversions Oracle would
 * make implicitly. Print copies the statement's target columns into a Printer and calls
 * PrintStatement, which descends through PrintSelect and PrintCore for queries, Store for INSERT
 * and UPDATE values, and Value for every expression. As wraps each operand in the runtime
 * conversion its target type needs and records each bind's type in the caller's parameter list.
 * Printer state spans the walk: the store_* fields describe the table being written, and RowScope
 * saves and restores the NEXTVAL bookkeeping around each row of values. Unsupported constructs and
 * Oracle type errors go to Fail with the offending expression's offset.
 */
#include "sql/printer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "sql/binder.h"
#include "sql/functions.h"
#include "sql/oracle_messages.h"
#include "sql/runtime_functions.h"
#include "sql/translate_error.h"

namespace sql {
namespace {

// Tells Identifier which bare names must still be quoted. The lookup is exact and case-sensitive,
// so only upper-case spellings match. The transparent std::less<> comparator lets a string_view be
// looked up without building a std::string.
bool IsSqliteKeyword(std::string_view word) {
  // Built once, on the first call, and shared by every later call.
  static const std::set<std::string, std::less<>> words = {"ABORT",
                                                           "ACTION",
                                                           "ADD",
                                                           "AFTER",
                                                           "ALL",
                                                           "ALTER",
                                                           "ALWAYS",
                                                           "ANALYZE",
                                                           "AND",
                                                           "AS",
                                                           "ASC",
                                                           "ATTACH",
                                                           "AUTOINCREMENT",
                                                           "BEFORE",
                                                           "BEGIN",
                                                           "BETWEEN",
                                                           "BY",
                                                           "CASCADE",
                                                           "CASE",
                                                           "CAST",
                                                           "CHECK",
                                                           "COLLATE",
                                                           "COLUMN",
                                                           "COMMIT",
                                                           "CONFLICT",
                                                           "CONSTRAINT",
                                                           "CREATE",
                                                           "CROSS",
                                                           "CURRENT",
                                                           "CURRENT_DATE",
                                                           "CURRENT_TIME",
                                                           "CURRENT_TIMESTAMP",
                                                           "DATABASE",
                                                           "DEFAULT",
                                                           "DEFERRABLE",
                                                           "DEFERRED",
                                                           "DELETE",
                                                           "DESC",
                                                           "DETACH",
                                                           "DISTINCT",
                                                           "DO",
                                                           "DROP",
                                                           "EACH",
                                                           "ELSE",
                                                           "END",
                                                           "ESCAPE",
                                                           "EXCEPT",
                                                           "EXCLUDE",
                                                           "EXCLUSIVE",
                                                           "EXISTS",
                                                           "EXPLAIN",
                                                           "FAIL",
                                                           "FILTER",
                                                           "FIRST",
                                                           "FOLLOWING",
                                                           "FOR",
                                                           "FOREIGN",
                                                           "FROM",
                                                           "FULL",
                                                           "GENERATED",
                                                           "GLOB",
                                                           "GROUP",
                                                           "GROUPS",
                                                           "HAVING",
                                                           "IF",
                                                           "IGNORE",
                                                           "IMMEDIATE",
                                                           "IN",
                                                           "INDEX",
                                                           "INDEXED",
                                                           "INITIALLY",
                                                           "INNER",
                                                           "INSERT",
                                                           "INSTEAD",
                                                           "INTERSECT",
                                                           "INTO",
                                                           "IS",
                                                           "ISNULL",
                                                           "JOIN",
                                                           "KEY",
                                                           "LAST",
                                                           "LEFT",
                                                           "LIKE",
                                                           "LIMIT",
                                                           "MATCH",
                                                           "MATERIALIZED",
                                                           "NATURAL",
                                                           "NO",
                                                           "NOT",
                                                           "NOTHING",
                                                           "NOTNULL",
                                                           "NULL",
                                                           "NULLS",
                                                           "OF",
                                                           "OFFSET",
                                                           "ON",
                                                           "OR",
                                                           "ORDER",
                                                           "OTHERS",
                                                           "OUTER",
                                                           "OVER",
                                                           "PARTITION",
                                                           "PLAN",
                                                           "PRAGMA",
                                                           "PRECEDING",
                                                           "PRIMARY",
                                                           "QUERY",
                                                           "RAISE",
                                                           "RANGE",
                                                           "RECURSIVE",
                                                           "REFERENCES",
                                                           "REGEXP",
                                                           "REINDEX",
                                                           "RELEASE",
                                                           "RENAME",
                                                           "REPLACE",
                                                           "RESTRICT",
                                                           "RETURNING",
                                                           "RIGHT",
                                                           "ROLLBACK",
                                                           "ROW",
                                                           "ROWS",
                                                           "SAVEPOINT",
                                                           "SELECT",
                                                           "SET",
                                                           "TABLE",
                                                           "TEMP",
                                                           "TEMPORARY",
                                                           "THEN",
                                                           "TIES",
                                                           "TO",
                                                           "TRANSACTION",
                                                           "TRIGGER",
                                                           "UNBOUNDED",
                                                           "UNION",
                                                           "UNIQUE",
                                                           "UPDATE",
                                                           "USING",
                                                           "VACUUM",
                                                           "VALUES",
                                                           "VIEW",
                                                           "VIRTUAL",
                                                           "WHEN",
                                                           "WHERE",
                                                           "WINDOW",
                                                           "WITH",
                                                           "WITHOUT"};
  return words.count(word) > 0;
}

// Wraps text in single quotes and doubles each embedded quote, so O'NEIL becomes 'O''NEIL'. Empty
// input gives '', which callers that follow Oracle's rule that '' is NULL test for before calling.
std::string QuoteText(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Gives the Oracle type names used in ORA-00932 messages. kUnknown falls out of the switch and
// gives "unknown".
const char* TypeName(Type t) {
  switch (t) {
    case Type::kNumber:
      return "NUMBER";
    case Type::kText:
      return "VARCHAR2";
    case Type::kDate:
      return "DATE";
    case Type::kUnknown:
      break;
  }
  return "unknown";
}

// Holds the session's text forms and the per-statement state for one Print call. Its methods
// return SQL text and, as a side effect, set the types of the bind parameters they meet.
class Printer {
 public:
  // parameters_ is kept by reference, so the caller's vector must outlive the Printer. nls_ is the
  // two session marks as one quoted literal: decimal ',' and group '.' give ',.' inside single
  // quotes. Both it and date_format_ are passed verbatim to the runtime conversion functions.
  Printer(const Session& session, std::vector<Parameter>& parameters) : parameters_(parameters) {
    nls_ = QuoteText(std::string{session.decimal_mark, session.group_mark});
    date_format_ = QuoteText(session.date_format);
  }

  // The kind chooses the printer. CREATE SEQUENCE prints as an empty string, and DELETE, CREATE
  // VIEW and CREATE INDEX are printed inline.
  std::string PrintStatement(Statement& st) {
    switch (st.kind) {
      case StatementKind::kSelect:
        return PrintSelect(*st.select, nullptr);
      case StatementKind::kInsert:
        return PrintInsert(st);
      case StatementKind::kUpdate:
        return PrintUpdate(st);
      case StatementKind::kDelete: {
        // The alias is written with AS, and the condition goes through Cond like every WHERE
        // clause.
        std::string out = "DELETE FROM " + Identifier(st.table);
        if (!st.alias.empty()) out += " AS " + Identifier(st.alias);
        if (st.where) out += " WHERE " + Cond(*st.where);
        return out;
      }
      case StatementKind::kCreateTable:
        return PrintCreateTable(st);
      case StatementKind::kCreateView: {
        std::string out = "CREATE VIEW " + Identifier(st.name);
        if (!st.columns.empty()) out += " (" + Names(st.columns) + ")";
        return out + " AS " + PrintSelect(*st.select, nullptr);
      }
      case StatementKind::kCreateSequence:
        return "";
      case StatementKind::kCreateIndex: {
        std::string out = st.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        out += Identifier(st.name) + " ON " + Identifier(st.table) + " (";
        for (size_t i = 0; i < st.columns.size(); ++i) {
          if (i) out += ", ";
          const std::string& c = st.columns[i];
          // An index column may carry a suffix after its first blank. Only the part before the
          // blank goes through Identifier, and the rest is appended as is: "ORDER DESC" prints as
          // "ORDER" DESC, because ORDER is a keyword.
          auto blank = c.find(' ');
          out += blank == std::string::npos ? Identifier(c)
                                            : Identifier(c.substr(0, blank)) + c.substr(blank);
        }
        return out + ")";
      }
    }
    return "";
  }

  // Copied by Print from the statement before PrintStatement runs. TargetColumn searches it by
  // name, and store_columns_ keeps pointers into it, so it must not change during a print.
  std::vector<ColumnDef> target_columns;  // INSERT / UPDATE: the target table's columns

 private:
  // Joins the names as identifiers with ", "; an empty list gives an empty string.
  static std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + Identifier(names[i]);
    return out;
  }

  // Linear search by exact name. It returns null for a column the table lacks, which makes Store
  // skip the size checks.
  const ColumnDef* TargetColumn(const std::string& column) const {
    for (const auto& c : target_columns) {
      if (c.name == column) return &c;
    }
    return nullptr;
  }
  // kUnknown for an unknown column, which makes As leave the value unconverted.
  Type TargetType(const std::string& column) const {
    const ColumnDef* c = TargetColumn(column);
    return c ? c->type : Type::kUnknown;
  }

  // ---- statements -------------------------------------------------------------------------

  std::string PrintInsert(Statement& st) {
    // The listed columns are always written out, so values are matched to columns by position and
    // never by table order.
    std::string out = "INSERT INTO " + Identifier(st.table) + " (" + Names(st.columns) + ") ";
    std::vector<Type> targets;
    // targets and store_columns_ run parallel to st.columns: entry i of each describes the i-th
    // listed column.
    store_table_ = st.table;
    store_columns_.clear();
    for (const auto& c : st.columns) {
      targets.push_back(TargetType(c));
      store_columns_.push_back(TargetColumn(c));
    }
    // store_names_ is set only while the SELECT prints. PrintCore stores items as columns only
    // when it is given targets as well, and subqueries are printed with null targets, so nested
    // queries are unaffected. Resetting it afterwards keeps later statements from seeing this
    // column list.
    if (st.select) {
      store_names_ = &st.columns;
      std::string select = PrintSelect(*st.select, &targets);
      store_names_ = nullptr;
      return out + select;
    }
    // The VALUES list is one row: a sequence it names with NEXTVAL is advanced once, whatever the
    // number of references.
    RowScope row(this, st.values, [](ExprPtr& v) { return v.get(); });
    out += "VALUES (";
    for (size_t i = 0; i < st.values.size(); ++i) {
      if (i) out += ", ";
      // Indexing store_columns_ and st.columns by i requires at least as many listed columns as
      // values.
      out += Store(*st.values[i], store_columns_[i], st.columns[i], st.values[i]->offset);
    }
    return out + ")";
  }

  std::string PrintUpdate(Statement& st) {
    // The scope lives until the function returns, so sequence references in the WHERE clause share
    // the row state of the SET values.
    RowScope row(this, st.sets, [](Assignment& a) { return a.value.get(); });
    store_table_ = st.table;
    std::string out = "UPDATE " + Identifier(st.table);
    if (!st.alias.empty()) out += " AS " + Identifier(st.alias);
    out += " SET ";
    for (size_t i = 0; i < st.sets.size(); ++i) {
      if (i) out += ", ";
      const Assignment& a = st.sets[i];
      // Each value is stored under its column's declared size. A column TargetColumn cannot find
      // gets only the Assign conversion.
      out += Identifier(a.column) + " = " +
             Store(*a.value, TargetColumn(a.column), a.column, a.offset);
    }
    if (st.where) out += " WHERE " + Cond(*st.where);
    return out;
  }

  // A value stored into a column of type `target`, converted as Oracle converts on assignment.
  std::string Assign(const Expr& e, Type target, const std::string& column, size_t offset) {
    // Only NUMBER and DATE refuse each other here, with ORA-00932 naming the column. Storing
    // SYSDATE into a NUMBER column reports NUMBER against DATE. Text goes to either side through
    // As, and render_unknown renders an untyped bind bound for a text column through
    // ora_to_char_num.
    if ((target == Type::kNumber && e.type == Type::kDate) ||
        (target == Type::kDate && e.type == Type::kNumber)) {
      Fail(offset, OraMessageAbout(Ora::k00932, column, {TypeName(target), TypeName(e.type)}));
    }
    return As(e, target, true);
  }

  // The same, then held to the column's declared size as Oracle holds it: NUMBER(p,s) rounds to
  // s decimals and refuses more digits than p, any NUMBER keeps 15 significant digits,
  // VARCHAR2(n) refuses longer texts and CHAR(n) pads with blanks (runtime_functions.h).
  std::string Store(const Expr& e, const ColumnDef* column, const std::string& name,
                    size_t offset) {
    // A missing column gives kUnknown, so Assign returns the value unconverted and the next line
    // returns it.
    std::string v = Assign(e, column ? column->type : Type::kUnknown, name, offset);
    // A NULL value needs no size check.
    if (!column || v == "NULL") return v;
    if (column->type == Type::kNumber) {
      // Integers and decimal literals need nothing when the column has no precision.
      bool exact = e.kind == ExprKind::kNumber || e.kind == ExprKind::kSequence;
      // NUMBER without precision has size 0. A number literal or sequence value is then left as
      // printed, while any other expression is still rounded to 15 digits by ora_store_num(v, 0,
      // 0).
      if (exact && column->size == 0) return v;
      // A negative scale is raised to 0. NUMBER(5,2) storing 1 / 3 prints ora_store_num(ora_div(1,
      // 3), 5, 2).
      int scale = column->size == 0 ? 0 : std::max(column->scale, 0);  // NUMBER(p): scale 0
      return "ora_store_num(" + v + ", " + std::to_string(column->size) + ", " +
             std::to_string(scale) + ")";
    }
    if (column->type == Type::kText && column->size > 0) {
      // The last argument is the quoted table and column as one text, so VARCHAR2(10) column NAME
      // of table EMP prints ora_store_text(v, 10, 0, '"EMP"."NAME"'). CHAR columns pass 1 for
      // blank padding.
      return "ora_store_text(" + v + ", " + std::to_string(column->size) + ", " +
             (column->blank_padded ? "1" : "0") + ", " +
             QuoteText("\"" + store_table_ + "\".\"" + name + "\"") + ")";
    }
    // Dates, unsized text and other types need nothing beyond Assign.
    return v;
  }

  // Inline constraints follow each column's type and default. Table-level primary and unique keys
  // follow all the columns. An unsupported type is reported at the table's offset.
  std::string PrintCreateTable(Statement& st) {
    std::string out = "CREATE TABLE " + Identifier(st.name) + " (";
    for (size_t i = 0; i < st.column_specs.size(); ++i) {
      const ColumnSpec& c = st.column_specs[i];
      if (i) out += ", ";
      out += Identifier(c.name) + " " + SqliteType(c.type_name, st.table_offset);
      if (c.default_value) out += " DEFAULT " + DefaultValue(*c.default_value);
      if (c.not_null) out += " NOT NULL";
      if (c.primary_key) out += " PRIMARY KEY";
      if (c.unique) out += " UNIQUE";
    }
    if (!st.primary_key.empty()) out += ", PRIMARY KEY (" + Names(st.primary_key) + ")";
    for (const auto& u : st.unique_keys) out += ", UNIQUE (" + Names(u) + ")";
    return out + ")";
  }

  // Maps the Oracle type name through OracleType: numbers get NUMERIC affinity, and text and dates
  // are stored as TEXT. A few binary names that OracleType does not know become BLOB, and anything
  // else is refused.
  static std::string SqliteType(const std::string& oracle, size_t offset) {
    switch (OracleType(oracle)) {
      case Type::kNumber:
        return "NUMERIC";
      case Type::kText:
      case Type::kDate:
        return "TEXT";
      case Type::kUnknown:
        break;
    }
    if (oracle == "BLOB" || oracle == "RAW" || oracle == "LONG") return "BLOB";
    Fail(offset, "unsupported column type " + oracle);
  }

  // Defaults are stored in the file's schema, so they use SQLite's own functions only.
  std::string DefaultValue(const Expr& e) {
    switch (e.kind) {
      case ExprKind::kNull:
        return "NULL";
      case ExprKind::kNumber:
        return e.text;
      case ExprKind::kString:
        return e.text.empty() ? "NULL" : QuoteText(e.text);
      case ExprKind::kUnary:
        if (e.args[0]->kind == ExprKind::kNumber) return "(" + e.op + e.args[0]->text + ")";
        break;
      case ExprKind::kSysdate:
        return "(datetime('now', 'localtime'))";
      case ExprKind::kFunction:
        if (e.name == "TRUNC" && e.args.size() == 1 && e.args[0]->kind == ExprKind::kSysdate) {
          return "(date('now', 'localtime') || ' 00:00:00')";
        }
        break;
      default:
        break;
    }
    Fail(e.offset, "unsupported DEFAULT value (literals, NULL, SYSDATE and TRUNC(SYSDATE) only)");
  }

  // ---- queries ----------------------------------------------------------------------------

  std::string PrintSelect(Select& sel, const std::vector<Type>* targets) {
    std::string out;
    bool compound = sel.cores.size() > 1;
    for (size_t i = 0; i < sel.cores.size(); ++i) {
      if (i) {
        switch (sel.ops[i - 1]) {
          case SetOp::kUnion:
            out += " UNION ";
            break;
          case SetOp::kUnionAll:
            out += " UNION ALL ";
            break;
          case SetOp::kMinus:
            out += " EXCEPT ";
            break;
          case SetOp::kIntersect:
            out += " INTERSECT ";
            break;
        }
      }
      SelectCore& core = sel.cores[i];
      std::string text = PrintCore(core, targets);
      // SQLite allows LIMIT only at the end of a compound, so a limited branch is wrapped. With a
      // limit of 5 on the second core this prints ... UNION SELECT * FROM (SELECT ... LIMIT 5).
      if (compound && core.limit) {
        text = "SELECT * FROM (" + text + " LIMIT " + std::to_string(*core.limit) + ")";
      }
      out += text;
    }
    // ORDER BY belongs to the whole select, and a lone core's limit is printed after it.
    if (!sel.order_by.empty()) out += " ORDER BY " + OrderList(sel.order_by);
    if (!compound && sel.cores.front().limit) {
      out += " LIMIT " + std::to_string(*sel.cores.front().limit);
    }
    return out;
  }

  // column counts output columns, not items. A star advances it by the width of the FROM items it
  // covers, so later items still line up with core.output and targets. In SELECT E.*, 1 with three
  // columns in E, the literal is output column 3.
  std::string PrintCore(SelectCore& core, const std::vector<Type>* targets) {
    RowScope row(this, core.items, [](SelectItem& item) { return item.expr.get(); });
    std::string out = core.distinct ? "SELECT DISTINCT " : "SELECT ";
    size_t column = 0;
    for (size_t i = 0; i < core.items.size(); ++i) {
      if (i) out += ", ";
      SelectItem& item = core.items[i];
      Expr& e = *item.expr;
      if (e.kind == ExprKind::kStar) {
        bool hidden = false;
        std::string listed;
        for (auto& f : core.from) {
          // A qualified star matches a FROM item's alias, or its table name when it has none. An
          // unqualified star matches every item.
          if (e.qualifier.empty() || e.qualifier == (f.alias.empty() ? f.table : f.alias)) {
            column += f.columns.size();
            hidden |= f.hidden_columns;
            std::string prefix = f.alias.empty() ? "" : Identifier(f.alias) + ".";
            for (const auto& c : f.columns) {
              listed += (listed.empty() ? "" : ", ") + prefix + Identifier(c.name);
            }
          }
        }
        // A view's hidden sort keys stay out of "*".
        out += hidden ? listed : e.qualifier.empty() ? "*" : Identifier(e.qualifier) + ".*";
        continue;
      }
      // Printed once: a NEXTVAL printed twice would read the sequence back (CURRVAL).
      std::string value;
      // In INSERT ... SELECT each explicit item is stored as its listed column, a star's columns
      // pass unconverted, and items past the listed names are only converted by As. A plain query
      // prints each item in its own type.
      if (targets && store_names_ && column < store_names_->size()) {
        value = Store(e, store_columns_[column], (*store_names_)[column], e.offset);
      } else if (targets) {
        Type target = column < targets->size() ? (*targets)[column] : Type::kUnknown;
        value = As(e, target, true);
      } else {
        value = Value(e);
      }
      out += value;
      const std::string& name = core.output[column].name;
      // The alias is left off only when the item is a column already named like its output and
      // printed without conversion. EMP.NAME printed as EMP.NAME keeps the name NAME, while the
      // same column wrapped in ora_to_number gets AS NAME.
      bool plain = e.kind == ExprKind::kColumn && e.name == name && value == Value(e);
      if (!plain) out += " AS " + Identifier(name);
      ++column;
    }
    bool has_star = false;
    for (const auto& item : core.items) has_star |= item.expr->kind == ExprKind::kStar;
    // SQLite selects one row without FROM; "*" needs the row's column.
    bool sole_dual = core.from.size() == 1 && IsBuiltinDual(core.from[0]) && !has_star;
    if (!sole_dual) {
      out += " FROM ";
      for (size_t i = 0; i < core.from.size(); ++i) {
        FromItem& f = core.from[i];
        if (i) {
          switch (f.join) {
            case JoinKind::kComma:
              out += ", ";
              break;
            case JoinKind::kInner:
              out += " JOIN ";
              break;
            case JoinKind::kLeft:
              out += " LEFT JOIN ";
              break;
            case JoinKind::kCross:
              out += " CROSS JOIN ";
              break;
          }
        }
        if (IsBuiltinDual(f)) {
          // DUAL becomes a one-row table with DUMMY = 'X', named DUAL or its alias, so references
          // to DUAL.DUMMY and joins with other tables still work.
          out += "(SELECT 'X' AS DUMMY) AS " + Identifier(f.alias.empty() ? "DUAL" : f.alias);
        } else if (f.subquery) {
          out += "(" + PrintSelect(*f.subquery, nullptr) + ")";
          if (!f.alias.empty()) out += " " + Identifier(f.alias);
        } else {
          out += Identifier(f.table);
          if (!f.alias.empty()) out += " " + Identifier(f.alias);
        }
        if (f.on) out += " ON " + Cond(*f.on);
      }
    }
    if (core.where) out += " WHERE " + Cond(*core.where);
    if (!core.group_by.empty()) {
      out += " GROUP BY ";
      for (size_t i = 0; i < core.group_by.size(); ++i) {
        // Grouping keys print in their own types, without conversion.
        out += (i ? ", " : "") + Value(*core.group_by[i]);
      }
    }
    if (core.having) out += " HAVING " + Cond(*core.having);
    return out;
  }

  // Oracle sorts text linguistically and puts NULLs last ascending, first descending.
  std::string OrderList(std::vector<OrderItem>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
      OrderItem& o = items[i];
      if (i) out += ", ";
      Expr& e = *o.expr;
      // A number literal left in the text is a position, as in ORDER BY 2, and stays literal. A
      // literal turned into a parameter prints as ?n, which SQLite treats as a constant expression
      // rather than a position.
      if (e.kind == ExprKind::kNumber && e.literal_index < 0) {
        out += e.text;
      } else {
        out += Value(e);
      }
      if (e.type == Type::kText) out += " COLLATE " + std::string(kLinguisticCollation);
      bool desc = o.dir == SortDir::kDesc;
      if (desc) out += " DESC";
      // An explicit NULLS clause wins. Otherwise ascending gives NULLS LAST and descending gives
      // NULLS FIRST, and the placement is always written out.
      bool nulls_first = o.nulls_first.value_or(desc);
      out += nulls_first ? " NULLS FIRST" : " NULLS LAST";
    }
    return out;
  }

  // ---- expressions ------------------------------------------------------------------------

  // NEXTVAL of one sequence gives one value per row: the first reference of the row to a
  // sequence its NEXTVAL advances (CURRVAL too, when it comes first) advances it, the others
  // read the new value back. `values` are the row's expressions.
  struct RowScope {
    // The enclosing row's state is moved aside and the new row starts empty. Every sequence named
    // with NEXTVAL anywhere in the row's expressions is recorded first, before any is printed, so
    // an earlier CURRVAL in the row knows the row advances it. The destructor restores the
    // enclosing row, so a nested query's rows do not disturb the outer row's count.
    template <typename Range, typename Get>
    RowScope(Printer* p, Range& values, Get get)
        : p(p), seen(std::move(p->nextval_seen_)), advanced(std::move(p->row_nextvals_)) {
      p->nextval_seen_.clear();
      p->row_nextvals_.clear();
      for (auto& v : values) {
        Walk(*get(v), [p](Expr& e) {
          if (e.kind == ExprKind::kSequence && e.name == "NEXTVAL") {
            p->row_nextvals_.insert(e.qualifier);
          }
        });
      }
    }
    ~RowScope() {
      p->nextval_seen_ = std::move(seen);
      p->row_nextvals_ = std::move(advanced);
    }
    Printer* p;
    std::set<std::string> seen, advanced;
  };

  // `e` converted to `target` as Oracle converts implicitly. `render_unknown`: an operand of
  // unknown type (a bind) that must become text goes through the number renderer, which passes
  // text unchanged.
  std::string As(const Expr& e, Type target, bool render_unknown = false) {
    // NULL and '' print NULL before any conversion, since Oracle treats '' as NULL.
    if (e.kind == ExprKind::kNull || (e.kind == ExprKind::kString && e.text.empty())) return "NULL";
    // param_number is 1-based. The bind's parameter takes the type the context asks for, and an
    // unknown context leaves it unset.
    if (e.kind == ExprKind::kBind && target != Type::kUnknown) {
      parameters_[e.param_number - 1].type = target;
    }
    std::string v = Value(e);
    // A value already of the target type, or one with no target, is printed unchanged.
    if (target == Type::kUnknown || e.type == target) return v;
    switch (target) {
      case Type::kNumber:
        if (e.type == Type::kDate) Fail(e.offset, OraMessage(Ora::k00932, {"NUMBER", "DATE"}));
        // Text becomes a number with the session's numeric characters: a text NAME compared with 5
        // prints ora_to_number(NAME, NULL, ',.') under a comma decimal mark.
        return "ora_to_number(" + v + ", NULL, " + nls_ + ")";
      case Type::kDate:
        if (e.type == Type::kNumber) Fail(e.offset, OraMessage(Ora::k00932, {"DATE", "NUMBER"}));
        return "ora_to_date(" + v + ", " + date_format_ + ")";
      case Type::kText:
        // Text of unknown type is wrapped only when render_unknown is set. Otherwise an untyped
        // operand meets text as it is.
        if (e.type == Type::kNumber || (e.type == Type::kUnknown && render_unknown)) {
          return "ora_to_char_num(" + v + ", NULL, " + nls_ + ")";
        }
        if (e.type == Type::kDate) return "ora_to_char_date(" + v + ", " + date_format_ + ")";
        return v;
      case Type::kUnknown:
        break;
    }
    return v;
  }

  // The type two operands of a comparison meet in (Oracle converts text to the other side).
  static Type Common(const Expr& a, const Expr& b) {
    Type x = a.type, y = b.type;
    if (x == y) return x;
    if (x == Type::kDate || y == Type::kDate) {
      if (x == Type::kNumber || y == Type::kNumber) {
        Fail(a.offset, OraMessage(Ora::k00932, {"DATE", "NUMBER"}));
      }
      return Type::kDate;
    }
    if (x == Type::kNumber || y == Type::kNumber) return Type::kNumber;
    return Type::kUnknown;
  }

  // Conditions print as ordinary expressions, since SQLite takes any expression as a condition.
  std::string Cond(const Expr& e) { return Value(e); }

  // '' is excluded because it stands for NULL.
  static bool IsTextLiteral(const Expr& e) {
    return e.kind == ExprKind::kString && !e.text.empty();
  }

  // An operand of a comparison. A quotient is compared on its 15-digit value, as the decimal
  // result Oracle would compare (1 / 4 = 0.25; other arithmetic is rounded where it is made).
  std::string Compared(const Expr& e, Type target) {
    // 1 / 4 compared prints ora_num(ora_div(1, 4)), which is 0.25.
    std::string v = As(e, target);
    bool quotient = e.kind == ExprKind::kBinary && e.type == Type::kNumber && e.op == "/";
    return quotient ? "ora_num(" + v + ")" : v;
  }

  // Arithmetic prints as a function call (ora_num, ora_div, date functions), so only AND and
  // OR bind looser than an operand.
  static int Precedence(const Expr& e) {
    // OR binds loosest, then AND. Every other expression counts as 10 because it prints as a call
    // or a single operand.
    if (e.kind == ExprKind::kOr) return -2;
    if (e.kind == ExprKind::kAnd) return -1;
    return 10;
  }

  std::string Operand(const Expr& e, Type target, int parent_precedence, bool right) {
    std::string v = As(e, target);
    int p = Precedence(e);
    // An operand is parenthesised when it binds looser than its parent, or when it sits on the
    // right at equal precedence below 10.
    if (p < parent_precedence || (right && p == parent_precedence && p < 10)) return "(" + v + ")";
    return v;
  }

  // Uses SQLite's numbered form ?N, so one parameter can appear more than once in the text.
  std::string Param(const Expr& e) { return "?" + std::to_string(e.param_number); }

  // Prints an expression in its own type, with no conversion for the context. A literal with a
  // literal_index was turned into a parameter and prints as its ?N.
  std::string Value(const Expr& e) {
    switch (e.kind) {
      case ExprKind::kNumber:
        return e.literal_index >= 0 ? Param(e) : e.text;
      case ExprKind::kString:
        if (e.text.empty()) return "NULL";
        return e.literal_index >= 0 ? Param(e) : QuoteText(e.text);
      case ExprKind::kNull:
        return "NULL";
      case ExprKind::kBind:
        return Param(e);
      case ExprKind::kColumn:
        // A reference resolved to an output alias prints unqualified, as the bare alias name.
        if (e.qualifier.empty() || e.binding.source_id == kOutputAlias) return Identifier(e.name);
        return Identifier(e.qualifier) + "." + Identifier(e.name);
      case ExprKind::kStar:
      case ExprKind::kStarArg:
        return e.qualifier.empty() ? "*" : Identifier(e.qualifier) + ".*";
      case ExprKind::kRownum:
        Fail(e.offset, "ROWNUM is not supported here");
      case ExprKind::kSysdate:
        return "ora_sysdate()";
      case ExprKind::kSequence: {
        // The first reference in a row to a sequence that the row advances prints ora_nextval, and
        // later references print ora_currval. With VALUES (S.CURRVAL, S.NEXTVAL), S is in
        // row_nextvals_, so the CURRVAL prints ora_nextval('S') and the NEXTVAL prints
        // ora_currval('S'). Outside any RowScope each NEXTVAL still advances at most once per
        // sequence.
        bool next = (e.name == "NEXTVAL" || row_nextvals_.contains(e.qualifier)) &&
                    nextval_seen_.insert(e.qualifier).second;
        return std::string(next ? "ora_nextval(" : "ora_currval(") + QuoteText(e.qualifier) + ")";
      }
      case ExprKind::kUnary: {
        // The operand is taken as a number. - -1 gives "-1" for the inner operand, which is
        // wrapped to print -(-1). A unary plus prints the operand alone.
        std::string v = Operand(*e.args[0], Type::kNumber, 10, false);
        // "- -1" must not print as "--1", which SQLite reads as a comment.
        if (!v.empty() && v[0] == '-') v = "(" + v + ")";
        return e.op == "-" ? "-" + v : v;
      }
      case ExprKind::kBinary:
        return Binary(e);
      case ExprKind::kCompare: {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        if (IsTextLiteral(l) && IsTextLiteral(r)) {
          // Two text literals compare blank-padded ('a' = 'a ' holds).
          return "rtrim(" + Value(l) + ", ' ') " + e.op + " rtrim(" + Value(r) + ", ' ')";
        }
        // Both sides are converted to their common type, and quotients are compared on their
        // rounded value.
        Type t = Common(l, r);
        return Compared(l, t) + " " + e.op + " " + Compared(r, t);
      }
      case ExprKind::kAnd:
      case ExprKind::kOr: {
        std::string out;
        int p = Precedence(e);
        for (size_t i = 0; i < e.args.size(); ++i) {
          if (i) out += e.kind == ExprKind::kAnd ? " AND " : " OR ";
          std::string v = Value(*e.args[i]);
          // Lists are n-ary. An OR inside an AND is parenthesised, as in A AND (B OR C), while an
          // AND inside an OR needs none.
          out += Precedence(*e.args[i]) < p ? "(" + v + ")" : v;
        }
        return out;
      }
      case ExprKind::kNot:
        // The operand is always parenthesised, so NOT applies to all of it.
        return "NOT (" + Value(*e.args[0]) + ")";
      case ExprKind::kIsNull: {
        std::string v = Value(*e.args[0]);
        // Only AND and OR operands need parentheses before IS NULL.
        if (Precedence(*e.args[0]) < 10) v = "(" + v + ")";
        return v + (e.negated ? " IS NOT NULL" : " IS NULL");
      }
      case ExprKind::kBetween: {
        // The type comes from the subject and the low bound, or from the subject and the high
        // bound when the first pair meets in no type. With a text NAME, a bind low and a high of
        // 10, the first pair is unknown and the second gives NUMBER.
        Type t = Common(*e.args[0], *e.args[1]);
        t = t == Type::kUnknown ? Common(*e.args[0], *e.args[2]) : t;
        return Compared(*e.args[0], t) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") +
               Compared(*e.args[1], t) + " AND " + Compared(*e.args[2], t);
      }
      case ExprKind::kLike: {
        // Subject and pattern become text, untyped binds included. A missing escape is passed as
        // NULL, and NOT is prefixed to the whole call.
        std::string out = "ora_like(" + As(*e.args[0], Type::kText, true) + ", " +
                          As(*e.args[1], Type::kText, true) + ", " +
                          (e.args.size() > 2 ? As(*e.args[2], Type::kText) : "NULL") + ")";
        return e.negated ? "NOT " + out : out;
      }
      case ExprKind::kInList: {
        // The subject's type is replaced by each known common type in turn, and the last one wins.
        // For text NAME IN (1, 'A') the type goes to NUMBER and then to TEXT, so 1 prints
        // ora_to_char_num(1, NULL, nls).
        Type t = e.args[0]->type;
        for (size_t i = 1; i < e.args.size(); ++i) {
          Type c = Common(*e.args[0], *e.args[i]);
          if (c != Type::kUnknown) t = c;
        }
        std::string out = Compared(*e.args[0], t) + (e.negated ? " NOT IN (" : " IN (");
        for (size_t i = 1; i < e.args.size(); ++i) {
          out += (i > 1 ? ", " : "") + As(*e.args[i], t);
        }
        return out + ")";
      }
      case ExprKind::kInSelect:
        return InSelect(e);
      case ExprKind::kExists:
        return "EXISTS (" + PrintSelect(*e.subquery, nullptr) + ")";
      case ExprKind::kSubquery:
        return ScalarSubquery(*e.subquery);
      case ExprKind::kCase:
        return Case(e);
      case ExprKind::kFunction:
        return Function(e);
    }
    return "";
  }

  // A scalar subquery gives one row or none; Oracle fails with ORA-01427 on a second, where SQLite
  // would take the first. A block sure to give one row at most (an aggregate without GROUP BY,
  // a ROWNUM = 1 limit, DUAL alone) is printed as it is; any other is read through
  // ora_single_row, which fails on the second row, and stops reading there.
  std::string ScalarSubquery(Select& sel) {
    // The subquery is printed before the checks, so its text is the same in both branches.
    std::string sub = PrintSelect(sel, nullptr);
    SelectCore& core = sel.cores.front();
    const bool single = sel.cores.size() == 1;
    if (single && ((core.limit && *core.limit <= 1) ||
                   (core.group_by.empty() && (core.having || CallsAggregate(core))) ||
                   (core.from.size() == 1 && IsBuiltinDual(core.from[0])))) {
      return "(" + sub + ")";
    }
    // LIMIT 2 lets ora_single_row see a second row without reading further. A lone core with its
    // own limit keeps that limit instead. ora_single_row reads the first output column by its
    // name.
    if (!single || !core.limit) sub += " LIMIT 2";
    return "(SELECT ora_single_row(" + Identifier(sel.Output().front().name) + ") FROM (" + sub +
           "))";
  }

  // The subquery's first output column sets the type. The list form needs its own printer because
  // the column's conversion may have to wrap the whole subquery.
  std::string InSelect(const Expr& e) {
    const Expr& left = *e.args[0];
    const ColumnDef& column = e.subquery->Output().front();
    std::string sub = PrintSelect(*e.subquery, nullptr);
    Type t = column.type;
    std::string lhs;
    if (t == Type::kUnknown || left.type == t) {
      lhs = Value(left);
    } else if (left.type == Type::kNumber && t == Type::kText) {
      // Oracle converts the text side: the subquery's column becomes a number.
      lhs = Value(left);
      sub = "SELECT ora_to_number(" + Identifier(column.name) + ", NULL, " + nls_ + ") FROM (" +
            sub + ")";
    } else {
      // probe is an otherwise empty expression carrying only the column's type, so Common can
      // weigh the left side against it. A text left against a NUMBER column makes the left side
      // ora_to_number(...), and a DATE against a NUMBER fails.
      Expr probe;
      probe.type = t;
      lhs = As(left, Common(left, probe));
    }
    return lhs + (e.negated ? " NOT IN (" : " IN (") + sub + ")";
  }

  std::string Binary(const Expr& e) {
    const Expr& l = *e.args[0];
    const Expr& r = *e.args[1];
    if (e.op == "||") {
      // Nested || is flattened into one operand list: A || B || C gives [A, B, C], however the
      // parser grouped them.
      std::vector<const Expr*> parts;
      std::function<void(const Expr&)> flatten = [&](const Expr& x) {
        if (x.kind == ExprKind::kBinary && x.op == "||") {
          flatten(*x.args[0]);
          flatten(*x.args[1]);
        } else {
          parts.push_back(&x);
        }
      };
      flatten(e);
      // Texts alone join natively when their sizes are known to stay within a VARCHAR2 (columns
      // and literals): NULL counts as '' and an empty result is NULL, as in Oracle. Other
      // operands take Oracle's text forms (decimal comma, date format) in ora_concat, which also
      // refuses a result past 4000 characters (ORA-01489).
      bool texts = std::all_of(parts.begin(), parts.end(), [](const Expr* x) {
        return x->type == Type::kText || x->kind == ExprKind::kNull;
      });
      // bound estimates the result's length in characters. A literal counts the bytes that are not
      // UTF-8 continuation bytes, so a two-byte letter counts 1. A sized column counts its
      // declared size, and NULL counts nothing. Any other operand pushes bound past
      // kMaxTextLength. 'AB' || NAME with NAME VARCHAR2(30) gives 32.
      size_t bound = 0;
      for (const Expr* x : parts) {
        if (x->kind == ExprKind::kString) {
          for (char c : x->text) bound += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        } else if (x->kind == ExprKind::kColumn && x->size > 0) {
          bound += static_cast<size_t>(x->size);
        } else if (x->kind != ExprKind::kNull) {
          bound = kMaxTextLength + 1;
        }
      }
      if (texts && bound <= kMaxTextLength) {
        // NAME || 'X' prints NULLIF(IFNULL(NAME, '') || 'X', ''). Without IFNULL a NULL part would
        // make SQLite's whole result NULL.
        std::string out = "NULLIF(";
        for (size_t i = 0; i < parts.size(); ++i) {
          if (i) out += " || ";
          std::string part = As(*parts[i], Type::kText);
          // A text literal is never NULL ('' is not a text literal but NULL itself).
          bool literal = parts[i]->kind == ExprKind::kString && !parts[i]->text.empty();
          out += literal ? part : "IFNULL(" + part + ", '')";
        }
        return out + ", '')";
      }
      std::string out = "ora_concat(";
      for (size_t i = 0; i < parts.size(); ++i) {
        // render_unknown sends untyped binds through the number renderer, which passes text
        // unchanged.
        out += (i ? ", " : "") + As(*parts[i], Type::kText, true);
      }
      return out + ")";
    }
    if (l.type == Type::kDate || r.type == Type::kDate) {
      // DATE - DATE gives a day count, and DATE ± n or n + DATE shifts by days: SYSDATE - 1 prints
      // ora_add_days(ora_sysdate(), -(1)). Every other operator or order involving a date, such as
      // n - DATE, fails with ORA-00932.
      if (e.op == "-" && l.type == Type::kDate && r.type == Type::kDate) {
        return "ora_date_diff(" + Value(l) + ", " + Value(r) + ")";
      }
      if (e.op == "+" && l.type == Type::kDate) {
        return "ora_add_days(" + Value(l) + ", " + As(r, Type::kNumber) + ")";
      }
      if (e.op == "+" && r.type == Type::kDate) {
        return "ora_add_days(" + Value(r) + ", " + As(l, Type::kNumber) + ")";
      }
      if (e.op == "-" && l.type == Type::kDate) {
        return "ora_add_days(" + Value(l) + ", -(" + As(r, Type::kNumber) + "))";
      }
      Fail(e.offset, OraMessage(Ora::k00932, {"NUMBER", "DATE"}));
    }
    // Division goes through ora_div, and its quotient is rounded where it is compared.
    if (e.op == "/") {
      return "ora_div(" + As(l, Type::kNumber) + ", " + As(r, Type::kNumber) + ")";
    }
    // Each step rounded to the 15 digits numbers carry, as Oracle's decimal result would be:
    // 0.1 * 3 - 0.3 is 0, not 5.55e-17.
    return "ora_num(" + As(l, Type::kNumber) + " " + e.op + " " + As(r, Type::kNumber) + ")";
  }

  std::string Case(const Expr& e) {
    std::string out = "CASE";
    size_t i = 0;
    Type operand_type = Type::kUnknown;
    // A simple CASE compares in the operand's type, or in the type of the first WHEN value of
    // known type when the operand has none. The loop visits the WHEN values at odd indices and
    // stops before a trailing ELSE.
    if (e.has_operand) {
      operand_type = e.args[0]->type;
      for (size_t w = 1; w + 1 < e.args.size(); w += 2) {
        if (operand_type == Type::kUnknown) operand_type = e.args[w]->type;
      }
      out += " " + As(*e.args[0], operand_type);
      i = 1;
    }
    size_t pairs_end = e.has_else ? e.args.size() - 1 : e.args.size();
    // pairs_end keeps a trailing ELSE out of the WHEN pairs. Each result is checked against the
    // CASE type and then converted to it.
    for (; i + 1 < e.args.size() && i < pairs_end; i += 2) {
      std::string when = e.has_operand ? As(*e.args[i], operand_type) : Cond(*e.args[i]);
      SameType(*e.args[i + 1], e.type);
      out += " WHEN " + when + " THEN " + As(*e.args[i + 1], e.type);
    }
    if (e.has_else) {
      SameType(*e.args.back(), e.type);
      out += " ELSE " + As(*e.args.back(), e.type);
    }
    return out + " END";
  }

  // The results of CASE and the arguments of COALESCE are not converted to one another: each of
  // a known type must have the type of the first (NULL and '' have none), else ORA-00932.
  static void SameType(const Expr& result, Type type) {
    // An unknown type on either side passes unchecked.
    if (result.type == Type::kUnknown || type == Type::kUnknown || result.type == type) return;
    if (result.kind == ExprKind::kNull ||
        (result.kind == ExprKind::kString && result.text.empty())) {
      return;
    }
    Fail(result.offset, OraMessage(Ora::k00932, {TypeName(type), TypeName(result.type)}));
  }

  // Prints nothing for a call without OVER. Ordering goes through OrderList, so a window sorts
  // like the query: OVER (PARTITION BY A ORDER BY B) prints with B NULLS LAST.
  std::string Window(const Expr& e) {
    if (!e.window) return "";
    std::string out = " OVER (";
    if (!e.window->partition_by.empty()) {
      out += "PARTITION BY ";
      for (size_t i = 0; i < e.window->partition_by.size(); ++i) {
        out += (i ? ", " : "") + Value(*e.window->partition_by[i]);
      }
    }
    if (!e.window->order_by.empty()) {
      if (!e.window->partition_by.empty()) out += " ";
      out += "ORDER BY " + OrderList(e.window->order_by);
    }
    return out + ")";
  }

  // Arguments beyond the given types stay unconverted. A text position renders untyped binds
  // through the number renderer.
  std::string Args(const Expr& e, const std::vector<Type>& types) {
    std::string out;
    for (size_t i = 0; i < e.args.size(); ++i) {
      Type t = i < types.size() ? types[i] : Type::kUnknown;
      out += (i ? ", " : "") + As(*e.args[i], t, t == Type::kText);
    }
    return out;
  }

  std::string Function(const Expr& e) {
    // An ERP routine takes precedence. Otherwise the function table gives the SQLite name, the
    // argument types and how the call is printed.
    if (e.routine) return Routine(e);
    const FunctionInfo* info = FindFunction(e.name);
    auto arg = [&](size_t i, Type t) { return As(*e.args[i], t, t == Type::kText); };
    auto opt = [&](size_t i, Type t, const std::string& fallback) {
      return i < e.args.size() ? arg(i, t) : fallback;
    };
    Type first = e.args.empty() ? Type::kUnknown : e.args[0]->type;
    switch (info->cls) {
      case FunctionClass::kAggregate: {
        std::string out = std::string(info->sqlite) + "(" + (e.distinct ? "DISTINCT " : "");
        // Only the first argument is printed, and a star argument prints as *. An OVER clause
        // makes the aggregate analytic.
        out += e.args[0]->kind == ExprKind::kStarArg ? "*" : arg(0, info->args[0]);
        return out + ")" + Window(e);
      }
      case FunctionClass::kWindow: {
        std::vector<Type> types;
        // A call shaped as (value, offset, default) leaves the value unconverted, makes the offset
        // a number and converts the default to the function's own type.
        if (!e.args.empty()) types = {Type::kUnknown, Type::kNumber, e.type};
        return std::string(info->sqlite) + "(" + Args(e, types) + ")" + Window(e);
      }
      case FunctionClass::kScalar: {
        std::vector<Type> types(info->args.begin(), info->args.end());
        while (types.size() < e.args.size()) types.push_back(types.back());
        std::string out = std::string(info->sqlite) + "(" + Args(e, types);
        for (int i = static_cast<int>(e.args.size()); i < info->sqlite_arity; ++i) {
          out += i ? ", NULL" : "NULL";
        }
        return out + ")";
      }
      case FunctionClass::kSpecial:
        break;
    }
    const std::string& n = e.name;
    // Both arguments are converted to the result type.
    if (n == "NVL") return "ora_nvl(" + arg(0, e.type) + ", " + arg(1, e.type) + ")";
    if (n == "NVL2") {
      // The test prints in its own type, and the two results are converted to the result type.
      return "CASE WHEN " + Value(*e.args[0]) + " IS NOT NULL THEN " + arg(1, e.type) + " ELSE " +
             arg(2, e.type) + " END";
    }
    if (n == "COALESCE") {
      // Each argument must already share the first's type, and is then converted to the result
      // type.
      for (const auto& a : e.args) SameType(*a, e.type);
      std::vector<Type> types(e.args.size(), e.type);
      return "coalesce(" + Args(e, types) + ")";
    }
    if (n == "GREATEST" || n == "LEAST") {
      std::vector<Type> types(e.args.size(), e.type);
      return std::string(n == "GREATEST" ? "ora_greatest(" : "ora_least(") + Args(e, types) + ")";
    }
    if (n == "DECODE") {
      // NULL matches NULL: IS is SQLite's null-safe equality. The subject and the searches
      // are compared in the type of the first search (of the subject when that is NULL).
      Type key = e.args[1]->type != Type::kUnknown ? e.args[1]->type : first;
      // The subject is printed once and the same text is repeated in each WHEN. DECODE(X, 1,
      // 'ONE', 'OTHER') prints CASE WHEN X IS 1 THEN 'ONE' ELSE 'OTHER' END, with an odd leftover
      // argument becoming the ELSE.
      std::string subject = arg(0, key);
      std::string out = "CASE";
      size_t i = 1;
      for (; i + 1 < e.args.size(); i += 2) {
        out += " WHEN " + subject + " IS " + arg(i, key) + " THEN " + arg(i + 1, e.type);
      }
      if (i < e.args.size()) out += " ELSE " + arg(i, e.type);
      return out + " END";
    }
    if (n == "NULLIF") {
      // Both sides are compared in the first known type of the two arguments.
      Type t = e.args[0]->type != Type::kUnknown ? e.args[0]->type : e.args[1]->type;
      return "nullif(" + arg(0, t) + ", " + arg(1, t) + ")";
    }
    if (n == "CAST") {
      std::string v = As(*e.args[0], e.type, true);
      // CAST(x AS NUMBER(p, s)) rounds and checks as storing into such a column does.
      if (e.type == Type::kNumber && e.cast_size > 0) {
        v = "ora_store_num(" + v + ", " + std::to_string(e.cast_size) + ", " +
            std::to_string(std::max(e.cast_scale, 0)) + ")";
      }
      // CHAR(n) is blank-padded to n characters.
      if (e.type == Type::kText && (e.text == "CHAR" || e.text == "NCHAR") && e.cast_size > 0) {
        // CAST('AB' AS CHAR(5)) pads to five characters, and a longer text is kept whole because
        // of the max.
        v = "ora_rpad(" + v + ", max(" + std::to_string(e.cast_size) + ", ora_length(" + v +
            ")), NULL)";
      }
      return v;
    }
    if (n == "TO_CHAR") {
      // A DATE with three arguments uses the NLS variant. Otherwise its mask defaults to the
      // session's date format.
      if (first == Type::kDate) {
        if (e.args.size() == 3) {
          return "ora_to_char_date_nls(" + Value(*e.args[0]) + ", " + arg(1, Type::kText) + ", " +
                 arg(2, Type::kText) + ")";
        }
        return "ora_to_char_date(" + Value(*e.args[0]) + ", " + opt(1, Type::kText, date_format_) +
               ")";
      }
      // TO_CHAR of text alone is the text itself. Any other value goes through the number renderer
      // with an optional mask and the numeric characters.
      if (first == Type::kText && e.args.size() == 1) return Value(*e.args[0]);
      return "ora_to_char_num(" + Value(*e.args[0]) + ", " + opt(1, Type::kText, "NULL") + ", " +
             NumericCharacters(e) + ")";
    }
    if (n == "TO_DATE") {
      // The mask defaults to the session's date format, and a third argument selects the NLS
      // variant and is passed after the mask.
      std::string mask = opt(1, Type::kText, date_format_);
      if (e.args.size() == 3) mask += ", " + arg(2, Type::kText);
      std::string fn = e.args.size() == 3 ? "ora_to_date_nls(" : "ora_to_date(";
      // A DATE or NUMBER argument is first rendered as text, as Oracle would before parsing it.
      if (first == Type::kDate || first == Type::kNumber) {
        return fn + As(*e.args[0], Type::kText, true) + ", " + mask + ")";
      }
      return fn + Value(*e.args[0]) + ", " + mask + ")";
    }
    if (n == "TO_NUMBER") {
      // A DATE cannot become a number.
      if (first == Type::kDate) Fail(e.offset, OraMessage(Ora::k00932, {"NUMBER", "DATE"}));
      return "ora_to_number(" + Value(*e.args[0]) + ", " + opt(1, Type::kText, "NULL") + ", " +
             NumericCharacters(e) + ")";
    }
    if (n == "TRUNC" || n == "ROUND") {
      // Dates truncate or round to a format, which defaults to NULL. Numbers use a digit count
      // that defaults to 0, so ROUND(2.5) prints ora_round(2.5, 0).
      if (first == Type::kDate) {
        return std::string(n == "TRUNC" ? "ora_trunc_date(" : "ora_round_date(") +
               Value(*e.args[0]) + ", " + opt(1, Type::kText, "NULL") + ")";
      }
      return std::string(n == "TRUNC" ? "ora_trunc_num(" : "ora_round(") + arg(0, Type::kNumber) +
             ", " + opt(1, Type::kNumber, "0") + ")";
    }
    // Every other special function is refused.
    Fail(e.offset, "unsupported function " + n);
  }

  // The numeric characters of a conversion: its third argument ('NLS_NUMERIC_CHARACTERS =
  // ''.,''', read at run time), else the session's.
  std::string NumericCharacters(const Expr& e) {
    // A third argument is rendered as text, untyped binds included.
    return e.args.size() < 3 ? nls_ : As(*e.args[2], Type::kText, true);
  }

  // An ERP function: arguments placed by the declared parameter names, omitted ones NULL.
  std::string Routine(const Expr& e) {
    const RoutineDef& r = *e.routine;
    // slots holds one entry per declared parameter. A positional argument fills the slot at its
    // own index, and a named argument fills the slot whose parameter name matches exactly, keeping
    // its own index when none matches. With parameters (A, B, C), F(1, C => 2) prints name(1,
    // NULL, 2). A later argument for the same slot replaces an earlier one.
    std::vector<const Expr*> slots(r.params.size(), nullptr);
    for (size_t i = 0; i < e.args.size(); ++i) {
      size_t slot = i;
      if (!e.arg_names.empty() && !e.arg_names[i].empty()) {
        for (size_t p = 0; p < r.params.size(); ++p) {
          if (r.params[p].name == e.arg_names[i]) slot = p;
        }
      }
      slots[slot] = e.args[i].get();
    }
    // Every declared parameter is passed: the driver registers the function with that arity.
    size_t count = slots.size();
    std::string out = r.sqlite_name + "(";
    for (size_t i = 0; i < count; ++i) {
      if (i) out += ", ";
      // Each argument is converted to its parameter's declared type, and text parameters render
      // untyped binds through the number renderer.
      out += slots[i] ? As(*slots[i], r.params[i].type, r.params[i].type == Type::kText) : "NULL";
    }
    return out + ")";
  }

  // Indexed by param_number - 1. As writes the type each bind is used with into it.
  std::vector<Parameter>& parameters_;
  std::string nls_;
  std::string date_format_;
  // Sequences already referenced in the current row. Value inserts into it, and RowScope saves it
  // and clears it per row.
  std::set<std::string> nextval_seen_;
  std::set<std::string> row_nextvals_;  // sequences the row's NEXTVAL advances
  // INSERT / UPDATE: the table written and, for INSERT, the target of each value.
  std::string store_table_;
  // Parallel to the INSERT's column list. A null entry means the table has no such column, and
  // only Assign applies to it.
  std::vector<const ColumnDef*> store_columns_;
  const std::vector<std::string>* store_names_ = nullptr;  // INSERT ... SELECT
};

}  // namespace

// Takes a bare upper-case type name without size, and the match is case-sensitive. TIMESTAMP
// counts as a DATE, and any other name gives kUnknown.
Type OracleType(std::string_view t) {
  if (t == "NUMBER" || t == "INTEGER" || t == "INT" || t == "SMALLINT" || t == "DECIMAL" ||
      t == "NUMERIC" || t == "FLOAT" || t == "BINARY_DOUBLE" || t == "BINARY_FLOAT") {
    return Type::kNumber;
  }
  if (t == "VARCHAR2" || t == "VARCHAR" || t == "CHAR" || t == "NVARCHAR2" || t == "NCHAR" ||
      t == "CLOB" || t == "NCLOB" || t == "LONG") {
    return Type::kText;
  }
  if (t == "DATE" || t == "TIMESTAMP") return Type::kDate;
  return Type::kUnknown;
}

// A name prints bare only when it is non-empty, does not start with a digit, uses only A-Z, 0-9
// and _, and is no SQLite keyword. Otherwise it is double-quoted with embedded quotes doubled. EMP
// stays EMP, while Emp, 1X and ORDER print as "Emp", "1X" and "ORDER".
std::string Identifier(std::string_view name) {
  bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
  for (char c : name) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  }
  if (plain && !IsSqliteKeyword(name)) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string Print(Statement& statement, const Session& session,
                  std::vector<Parameter>& parameters) {
  // Each call gets a fresh Printer, so no state carries over between statements. Only the caller's
  // parameters are changed, as binds receive their types.
  Printer printer(session, parameters);
  printer.target_columns = statement.target_columns;
  return printer.PrintStatement(statement);
}

}  // namespace sql
