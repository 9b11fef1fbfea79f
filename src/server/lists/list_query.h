// The list machine shared by the GetLista<X> methods. A paged list statement is
//
//   <head> <body> " ) X " " WHERE X.<key> IS NOT NULL) Z" [" WHERE LINHA BETWEEN a AND b"]
//
// where the head is " SELECT COUNT(*) QTD " for mode "T" and " SELECT * " otherwise, the body
// opens the ROWNUM wrapper (usually kRownumOpening) and holds the list's inner select, and the
// window is added in mode "I" only. Modes are compared exactly: "t" or "" list every row.
//
// RunList runs the statement, makes one record per row at position row - 1 (count mode: one
// record whose count field holds QTD), fills each record's child arrays through one child
// statement per row (the parent key quoted at its end), writes the count/row/closing lines and
// the separator, and answers no list when the statement gave no row. A database error ends the
// call with nothing logged; the records built so far are dropped with the result sets.
//
// Each list is a ListSpec: key column, column-to-field table, children, log texts, and hooks
// only where the list departs. Device values enter statements through q() or, where a number
// must stand bare, through BareInteger(), which refuses anything but a plain integer.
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
#include "remote/json_writer.h"
#include "server/statement_text.h"

namespace server {
class TServerMethods1;
}

namespace server::lists {

using server::BareInteger;
using server::q;

enum class Mode { kCount, kWindow, kAll };

// "T" -> kCount, "I" -> kWindow, anything else (also "t", "i", "") -> kAll.
Mode ModeOf(std::string_view vTipo);

inline constexpr std::string_view kSeparator28 = "----------------------------";
inline constexpr std::string_view kSeparator30 = "------------------------------";
// The usual opening of a list body: the ROWNUM wrapper around the inner select.
inline constexpr std::string_view kRownumOpening = " FROM (SELECT ROWNUM LINHA, X.* FROM (";

// The mode and window arguments of a paged call.
struct Paging {
  std::string_view vTipo;
  int32_t vInicio = 0;
  int32_t vFim = 0;
};

// The whole paged statement (see the file comment).
std::string PagedStatement(const Paging& paging, std::string_view body, std::string_view key);

// What a list call works with: the session's connection and its module log.
struct ListContext {
  db::Connection& connection;
  std::function<void(const std::string&)> log;
  std::shared_ptr<void> log_batch{};  // while held, the module's lines are gathered
};

// The context of a module's list call: FDConnection and P_Gera_Log, whose lines the context
// gathers while it lives (TServerMethods1::GatherLog).
ListContext ContextOf(TServerMethods1& module);

// One row of a result set, read by column name.
class RowView {
 public:
  RowView(const db::ResultSet& rows, size_t row) : rows_(rows), row_(row) {}
  // The rendered text of `column`; throws db::Error when there is no such column.
  std::string Text(std::string_view column) const { return rows_.Text(row_, column); }
  size_t index() const { return row_; }

 private:
  const db::ResultSet& rows_;
  size_t row_;
};

// A column copied into a text field of record R.
template <class R>
struct Field {
  std::string_view column;
  std::string R::*member;
};

namespace detail {

// The position of `column` in `rows`; throws db::Error as ResultSet::Text does when missing.
size_t RequireColumn(const db::ResultSet& rows, std::string_view column);
// The same for a column copied into a field ("Coluna X ausente no resultado").
size_t FieldColumn(const db::ResultSet& rows, std::string_view column);

// Column positions of the fields' columns in `rows`; throws db::Error for a missing column.
template <class R>
std::vector<size_t> PositionsOf(const db::ResultSet& rows, const std::vector<Field<R>>& fields) {
  std::vector<size_t> positions;
  positions.reserve(fields.size());
  for (const auto& f : fields) positions.push_back(FieldColumn(rows, f.column));
  return positions;
}

// `positions` made for an earlier result of the same statement when they still name the fields'
// columns in `rows` (the usual case: one child statement per parent row), else found anew.
template <class R>
void ReusePositions(const db::ResultSet& rows, const std::vector<Field<R>>& fields,
                    std::vector<size_t>& positions) {
  bool same = positions.size() == fields.size();
  for (size_t i = 0; same && i < fields.size(); ++i) {
    same = positions[i] < rows.columns.size() &&
           rows.columns[positions[i]].name == fields[i].column;
  }
  if (!same) positions = PositionsOf(rows, fields);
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

}  // namespace detail

// A child array of record R, filled by one statement per parent row: `prefix` followed by the
// quoted value of the parent's `parent_key` column.
template <class R>
struct ChildQuery {
  template <class C>
  ChildQuery(std::string_view prefix, std::string_view parent_key, std::vector<C> R::*array,
             std::vector<Field<C>> fields)
      : parent_key(parent_key) {
    fill = [prefix, array, fields = std::move(fields)](db::Connection& connection, R& parent,
                                                       const std::string& key, State& state) {
      state.statement.assign(prefix).append(q(key));
      db::ResultSet rows = connection.Query(state.statement);
      detail::ReusePositions(rows, fields, state.positions);
      std::vector<C>& children = parent.*array;
      children.clear();
      children.resize(rows.RowCount());
      for (size_t row = 0; row < rows.RowCount(); ++row) {
        detail::MoveFields(rows, row, fields, state.positions, children[row]);
      }
    };
  }

  // What a list call keeps from one parent row to the next: the column positions and the
  // statement's buffer.
  struct State {
    std::vector<size_t> positions;
    std::string statement;
  };

  std::string_view parent_key;
  // Fills the array of the parent whose key is `key`.
  std::function<void(db::Connection&, R&, const std::string& key, State&)> fill;
};

template <class R>
struct ListSpec {
  std::string_view key{};  // key column; also the parent key of children that name none
  std::vector<Field<R>> fields{};
  std::vector<ChildQuery<R>> children{};
  std::string_view count_prefix{};  // count line: prefix + QTD
  std::string_view row_prefix{};    // row line: prefix + name column (prefix alone when none)
  std::string_view name_column{};
  std::string_view closing{};  // closing line; empty: the list writes none
  std::string_view separator = kSeparator28;
  std::string_view opened_line{};         // written once the main statement ran; empty: none
  std::string R::*count_field = nullptr;  // the field QTD goes to (FQtd_Registro)
  // Hooks for lists that depart: the whole row line, and extra filling after the fields.
  std::function<std::string(const RowView&)> row_line{};
  std::function<void(R&, const RowView&)> fill{};
};

// Runs `statement` (built for `mode`) and makes the list; see the file comment. `extra` runs
// after the declaration's own fill hook, for per-call values (the operator list's AO_AMBIENTAL).
template <class L, class R>
std::unique_ptr<L> RunList(const ListContext& context, const ListSpec<R>& spec,
                           std::vector<R> L::*items, Mode mode, const std::string& statement,
                           const std::type_identity_t<std::function<void(R&)>>& extra = nullptr) {
  std::unique_ptr<L> list;
  {
    db::ResultSet rows = context.connection.Query(statement);
    if (!spec.opened_line.empty()) context.log(std::string(spec.opened_line));
    if (!rows.Empty()) {
      list = std::make_unique<L>();
      std::vector<R>& records = (*list).*items;
      records.resize(rows.RowCount());
      if (mode == Mode::kCount) {
        const size_t qtd = detail::FieldColumn(rows, "QTD");
        for (size_t row = 0; row < rows.RowCount(); ++row) {
          std::string count = db::Render(rows.rows[row][qtd]);
          context.log(std::string(spec.count_prefix) + count);
          if (spec.count_field != nullptr) records[row].*(spec.count_field) = std::move(count);
        }
      } else {
        auto positions = detail::PositionsOf(rows, spec.fields);
        const size_t name_at =
            spec.name_column.empty() ? 0 : detail::RequireColumn(rows, spec.name_column);
        std::vector<size_t> key_at;
        std::vector<typename ChildQuery<R>::State> child_states(spec.children.size());
        std::vector<std::string> keys(spec.children.size());  // the row's parent keys
        for (const auto& child : spec.children) {
          key_at.push_back(detail::RequireColumn(
              rows, child.parent_key.empty() ? spec.key : child.parent_key));
        }
        for (size_t row = 0; row < rows.RowCount(); ++row) {
          RowView view(rows, row);
          if (spec.row_line) {
            context.log(spec.row_line(view));
          } else if (spec.name_column.empty()) {
            context.log(std::string(spec.row_prefix));
          } else {
            context.log(std::string(spec.row_prefix) + rows.Text(row, name_at));
          }
          R& record = records[row];
          for (size_t c = 0; c < spec.children.size(); ++c) keys[c] = rows.Text(row, key_at[c]);
          if (spec.fill || extra) {  // the hooks read the row after the fields
            detail::CopyFields(rows, row, spec.fields, positions, record);
          } else {
            detail::MoveFields(rows, row, spec.fields, positions, record);
          }
          for (size_t c = 0; c < spec.children.size(); ++c) {
            spec.children[c].fill(context.connection, record, keys[c], child_states[c]);
          }
          if (spec.fill) spec.fill(record, view);
          if (extra) extra(record);
        }
      }
    }
  }
  if (!spec.closing.empty()) context.log(std::string(spec.closing));
  context.log(std::string(spec.separator));
  return list;
}

// A paged list: PagedStatement(paging, body, spec.key) run through RunList.
template <class L, class R>
std::unique_ptr<L> RunPaged(const ListContext& context, const ListSpec<R>& spec,
                            std::vector<R> L::*items, const Paging& paging, std::string_view body,
                            const std::type_identity_t<std::function<void(R&)>>& extra = nullptr) {
  return RunList(context, spec, items, ModeOf(paging.vTipo), PagedStatement(paging, body, spec.key),
                 extra);
}

// The reply of GetJSONLista<X>: the envelope text of `list`, or JSON null.
template <class L>
remote::RawJson Envelope(const std::unique_ptr<L>& list, std::string (*to_json)(const L*)) {
  return remote::RawJson{to_json(list.get())};
}

}  // namespace server::lists
