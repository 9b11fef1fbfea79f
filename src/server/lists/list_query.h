// The list machine shared by the GetLista<X> methods. A list is one `List` declaration; Run()
// does the rest. A paged list's statement is
//
//   <head> " FROM (SELECT ROWNUM LINHA, X.* FROM (" <inner select>
//   " ) X " " WHERE X.<key> IS NOT NULL) Z" [" WHERE LINHA BETWEEN a AND b"]
//
// where the head is " SELECT COUNT(*) QTD " for mode "T" and " SELECT * " otherwise, and the
// window is added in mode "I" only. Modes are compared exactly: "t" or "" list every row. A list
// without modes (`Shape::kWhole`) sends its select as it stands and lists every row.
//
// Run() writes the opening line, runs the prelude (the one-row queries some lists need first),
// runs the statement, makes one record per row at position row - 1 (count mode: one record whose
// count field holds QTD), fills each record's child arrays through one child statement per row
// (built from the parent record), calls the fill hook, writes the count/row/closing lines and the
// separator, and answers no list when the statement gave no row. A database error ends the call
// with nothing logged; the records built so far are dropped with the result sets. A column the
// declaration names and the result lacks is such an error ("Campo '<X>' não encontrado").
//
// Cost per row: column positions are found once per call, texts are moved into the records (copied
// only when a fill hook reads the row afterwards), each child keeps its statement buffer and
// positions from one parent row to the next. Device values enter statements through q() or, where
// a number must stand bare, through BareInteger().
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/connection.h"
#include "infra/log.h"
#include "server/statement_text.h"

namespace infra {
class TDmDados;
}

namespace server {
class TServerMethods1;
}

namespace server::lists {

using server::BareInteger;
using server::q;

enum class Mode { kCount, kWindow, kAll };

// "T" -> kCount, "I" -> kWindow, anything else (also "t", "i", "") -> kAll.
Mode ModeOf(std::string_view vTipo);

inline constexpr std::string_view kLongSeparator = "------------------------------";  // 30

// The arguments of one list call, by their wire names; a list's catalogue entry names the ones it
// takes, in wire order (list_catalogue.h), and the others stay empty. The logistics lists take
// the carrier's code (vCd_Transportadora on the wire) in vCd_Operador's place.
struct ListCall {
  std::string_view vData{};
  std::string_view vCd_Operador{};
  std::string_view vTipo{};
  int32_t vInicio = 0;
  int32_t vFim = 0;
  std::string_view vCd_Cliente{};
  std::string_view vTipoColeta{};
  std::string_view vCdOrdemServico{};
  std::string_view vModulo{};
};

// What a list call works with: the session's connection, its module log and the data module
// (settings, executable folder; null in tests of the machine alone).
struct ListContext {
  db::Connection& connection;
  std::function<void(const std::string&)> log;
  const infra::TDmDados* dados = nullptr;
  std::shared_ptr<void> log_batch{};  // while held, the module's lines are gathered
};

// The context of a module's list call: FDConnection and P_Gera_Log, whose lines the context
// gathers while it lives (TServerMethods1::GatherLog), and DmDados.
ListContext ContextOf(TServerMethods1& module);

// The position of `column` in `rows`. The one way a list finds a column: a missing one throws
// db::Error "Campo '<column>' não encontrado", as the data-access layer words it.
size_t ColumnAt(const db::ResultSet& rows, std::string_view column);

// One row of a result set, read by column name (for hooks, not per cell).
class Row {
 public:
  Row(const db::ResultSet& rows, size_t row) : rows_(rows), row_(row) {}
  const db::Value& Cell(std::string_view column) const {
    return rows_.rows[row_][ColumnAt(rows_, column)];
  }
  std::string Text(std::string_view column) const { return db::Render(Cell(column)); }

 private:
  const db::ResultSet& rows_;
  size_t row_;
};

// The first row of a one-row query a prelude runs (an operator's record, a parameter). Its
// columns are checked like the list's own, whether or not a row came.
class FirstRow {
 public:
  FirstRow(db::Connection& connection, std::string_view sql);
  bool found() const { return !rows_.Empty(); }
  // REQUIRES: found().
  const db::Value& Cell(std::string_view column) const { return Row(rows_, 0).Cell(column); }
  // The rendered text, or the empty text when the query gave no row.
  std::string Text(std::string_view column) const;

 private:
  db::ResultSet rows_;
};

// A column copied into a text field of record R.
template <class R>
struct Field {
  std::string_view column;
  std::string R::*member;
};

// A piece of a row log line: `text`, then the row's value of `column` when one is named.
struct LinePart {
  std::string_view text;
  std::string_view column{};
};

namespace detail {

// Column positions of the fields' columns in `rows`.
template <class R>
void PositionsOf(const db::ResultSet& rows, const std::vector<Field<R>>& fields,
                 std::vector<size_t>& positions) {
  positions.clear();
  positions.reserve(fields.size());
  for (const auto& f : fields) positions.push_back(ColumnAt(rows, f.column));
}

// `positions` made for an earlier result of the same statement when they still name the fields'
// columns in `rows` (the usual case: one child statement per parent row), else found anew.
template <class R>
void ReusePositions(const db::ResultSet& rows, const std::vector<Field<R>>& fields,
                    std::vector<size_t>& positions) {
  bool same = positions.size() == fields.size();
  for (size_t i = 0; same && i < fields.size(); ++i) {
    same =
        positions[i] < rows.columns.size() && rows.columns[positions[i]].name == fields[i].column;
  }
  if (!same) PositionsOf(rows, fields, positions);
}

template <class R>
void CopyFields(const db::ResultSet& rows, size_t row, const std::vector<Field<R>>& fields,
                const std::vector<size_t>& positions, R& record) {
  const auto& cells = rows.rows[row];
  for (size_t i = 0; i < fields.size(); ++i) {
    record.*(fields[i].member) = db::Render(cells[positions[i]]);
  }
}

// CopyFields for a result read once: the texts are moved out of it.
template <class R>
void MoveFields(db::ResultSet& rows, size_t row, const std::vector<Field<R>>& fields,
                const std::vector<size_t>& positions, R& record) {
  auto& cells = rows.rows[row];
  for (size_t i = 0; i < fields.size(); ++i) {
    // A column copied into two fields (VL_VENDA into FValor and FMenorValor) is moved only
    // into the last of them.
    const bool used_again =
        std::find(positions.begin() + i + 1, positions.end(), positions[i]) != positions.end();
    db::Value& cell = cells[positions[i]];
    record.*(fields[i].member) = used_again ? db::Render(cell) : db::Render(std::move(cell));
  }
}

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using type = R;
};

}  // namespace detail

// A child array of record R, filled by one statement per parent record. The statement is built
// from the parent record (its fields are filled when it runs) into a buffer kept for the call.
template <class R>
class Child {
 public:
  using Statement = void (*)(std::string& sql, const R& parent);

  template <class C>
  Child(std::vector<C> R::*array, Statement statement, std::vector<Field<C>> fields)
      : statement_(statement),
        fill_([array, fields = std::move(fields)](db::ResultSet& rows, R& parent,
                                                  std::vector<size_t>& positions) {
          detail::ReusePositions(rows, fields, positions);
          std::vector<C>& children = parent.*array;
          children.clear();
          children.resize(rows.RowCount());
          for (size_t row = 0; row < rows.RowCount(); ++row) {
            detail::MoveFields(rows, row, fields, positions, children[row]);
          }
        }) {}

  // What a list call keeps from one parent row to the next.
  struct State {
    std::vector<size_t> positions;
    std::string statement;
  };

  // Runs the child statement of `parent` and fills its array.
  void Fill(db::Connection& connection, R& parent, State& state) const {
    state.statement.clear();
    statement_(state.statement, parent);
    db::ResultSet rows = connection.Query(state.statement);
    fill_(rows, parent, state.positions);
  }

 private:
  Statement statement_;
  std::function<void(db::ResultSet&, R&, std::vector<size_t>&)> fill_;
};

// The usual child statement: `kPrefix` followed by the parent's `kKey` field quoted.
template <const std::string_view& kPrefix, auto kKey>
void Keyed(std::string& sql, const typename detail::MemberOf<decltype(kKey)>::type& parent) {
  sql.assign(kPrefix);
  AppendQuoted(sql, parent.*kKey);
}

// A list without a prelude.
struct NoPrelude {};

enum class Shape {
  kPaged,   // mode head, ROWNUM wrapper, key filter, window (the file comment)
  kWhole,   // the select is the whole statement; every row is listed
  kFramed,  // the select is the whole statement, framed by itself for the call's mode
};

// The declaration of a list of records R in list object L. `E` holds what the prelude finds
// for the select and the fill hook.
template <class L, class R, class E = NoPrelude>
struct List {
  using Select = std::conditional_t<std::is_same_v<E, NoPrelude>, std::string (*)(const ListCall&),
                                    std::string (*)(const ListCall&, const E&)>;

  std::vector<R> L::*items;
  Select select;  // the inner select (kPaged) or the whole statement (kWhole)
  Shape shape = Shape::kPaged;
  std::string_view key{};                   // rows whose key is null are left out
  std::vector<std::string_view> columns{};  // the wrapper's columns; empty: all ("X.*")
  std::vector<Field<R>> fields{};
  std::vector<Child<R>> children{};
  std::string R::*count_field = nullptr;  // the field QTD goes to (FQtd_Registro)

  // Log texts, in the order they are written.
  std::string_view opening{};        // before anything else
  bool opening_with_data = false;    // the opening line ends with vData
  std::string_view opened{};         // once the statement ran
  std::string_view count_prefix{};   // count mode: followed by QTD (empty: no count line)
  std::vector<LinePart> row_line{};  // other modes, per row
  std::string_view closing{};        // empty: none
  std::string_view separator = infra::kLogSeparator;

  // Hooks: the prelude runs before the statement is built; the fill hook after each record's
  // fields and children, with its row.
  void (*prelude)(const ListContext&, const ListCall&, E&) = nullptr;
  void (*fill)(R&, const Row&, E&) = nullptr;
};

namespace detail {

void AppendPagedHead(std::string& sql, Mode mode, const std::vector<std::string_view>& columns);
void AppendPagedTail(std::string& sql, const ListCall& call, std::string_view key);
std::string RowLine(const db::ResultSet& rows, size_t row, const std::vector<LinePart>& parts,
                    const std::vector<size_t>& positions);

template <class L, class R, class E>
std::string StatementOf(const List<L, R, E>& list, const ListCall& call, const E& extra) {
  std::string select;
  if constexpr (std::is_same_v<E, NoPrelude>) {
    select = list.select(call);
  } else {
    select = list.select(call, extra);
  }
  if (list.shape != Shape::kPaged) return select;
  std::string sql;
  sql.reserve(select.size() + 160);
  AppendPagedHead(sql, ModeOf(call.vTipo), list.columns);
  sql += select;
  AppendPagedTail(sql, call, list.key);
  return sql;
}

}  // namespace detail

// Runs the list `list` for `call` (see the file comment); `extra` is the prelude's state.
template <class L, class R, class E>
std::unique_ptr<L> Run(const ListContext& context, const List<L, R, E>& list, const ListCall& call,
                       E& extra) {
  if (!list.opening.empty()) {
    context.log(list.opening_with_data ? std::string(list.opening) + std::string(call.vData)
                                       : std::string(list.opening));
  }
  if (list.prelude != nullptr) list.prelude(context, call, extra);
  const Mode mode = list.shape != Shape::kWhole ? ModeOf(call.vTipo) : Mode::kAll;
  std::unique_ptr<L> result;
  {
    db::ResultSet rows = context.connection.Query(detail::StatementOf(list, call, extra));
    if (!list.opened.empty()) context.log(std::string(list.opened));
    if (!rows.Empty()) {
      result = std::make_unique<L>();
      std::vector<R>& records = (*result).*(list.items);
      records.resize(rows.RowCount());
      if (mode == Mode::kCount) {
        const size_t qtd = ColumnAt(rows, "QTD");
        for (size_t row = 0; row < rows.RowCount(); ++row) {
          std::string count = db::Render(rows.rows[row][qtd]);
          if (!list.count_prefix.empty()) context.log(std::string(list.count_prefix) + count);
          if (list.count_field != nullptr) records[row].*(list.count_field) = std::move(count);
        }
      } else {
        std::vector<size_t> positions, line_positions;
        detail::PositionsOf(rows, list.fields, positions);
        for (const LinePart& part : list.row_line) {
          line_positions.push_back(part.column.empty() ? 0 : ColumnAt(rows, part.column));
        }
        std::vector<typename Child<R>::State> child_states(list.children.size());
        for (size_t row = 0; row < rows.RowCount(); ++row) {
          if (!list.row_line.empty()) {
            context.log(detail::RowLine(rows, row, list.row_line, line_positions));
          }
          R& record = records[row];
          if (list.fill != nullptr) {  // the hook reads the row after the fields
            detail::CopyFields(rows, row, list.fields, positions, record);
          } else {
            detail::MoveFields(rows, row, list.fields, positions, record);
          }
          for (size_t c = 0; c < list.children.size(); ++c) {
            list.children[c].Fill(context.connection, record, child_states[c]);
          }
          if (list.fill != nullptr) list.fill(record, Row(rows, row), extra);
        }
      }
    }
  }
  if (!list.closing.empty()) context.log(std::string(list.closing));
  context.log(std::string(list.separator));
  return result;
}

template <class L, class R, class E>
std::unique_ptr<L> Run(const ListContext& context, const List<L, R, E>& list,
                       const ListCall& call) {
  E extra{};
  return Run(context, list, call, extra);
}

}  // namespace server::lists
