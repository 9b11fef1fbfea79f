/*
 * Holds the parts of the list machine that are not templates: it turns vTipo into a mode, builds a
 * module's call context, looks up columns, reads a prelude's first row, and writes the text around
 * a paged select and a row log line. The head goes before the inner select and the tail after it.
 */
#include "server/lists/list_query.h"

#include "server/server_methods.h"

namespace server::lists {

// The comparison is exact and case-sensitive; any other text lists every row.
Mode ModeOf(std::string_view vTipo) {
  if (vTipo == "T") return Mode::kCount;
  if (vTipo == "I") return Mode::kWindow;
  return Mode::kAll;
}

ListContext ContextOf(TServerMethods1& module) {
  // The log lambda captures the module by reference, so the context must not outlive it. log_batch
  // keeps GatherLog's gathering active for as long as the context exists.
  return ListContext{*module.FDConnection,
                     [&module](const std::string& line) { module.P_Gera_Log(line); },
                     &module.DmDados, module.GatherLog()};
}

size_t ColumnAt(const db::ResultSet& rows, std::string_view column) {
  // A negative index means the result has no such column.
  const int index = rows.ColumnIndex(column);
  if (index < 0) {
    throw db::Error(db::ErrorCategory::kInvalidStatement,
                    "Campo '" + std::string(column) + "' não encontrado");
  }
  return static_cast<size_t>(index);
}

FirstRow::FirstRow(db::Connection& connection, std::string_view sql)
    : rows_(connection.Query(sql)) {}

std::string FirstRow::Text(std::string_view column) const {
  // The column is checked before found(), so a missing column throws even when the query returned
  // no row.
  const size_t at = ColumnAt(rows_, column);
  return found() ? db::Render(rows_.rows[0][at]) : std::string();
}

namespace detail {

// With columns {"CD_PRODUTO", "IMAGEM"} and mode kAll this writes " SELECT LINHA, CD_PRODUTO,
// IMAGEM  FROM (SELECT ROWNUM LINHA, X.CD_PRODUTO, X.IMAGEM FROM (".
void AppendPagedHead(std::string& sql, Mode mode, const std::vector<std::string_view>& columns) {
  if (mode == Mode::kCount) {
    sql += " SELECT COUNT(*) QTD ";
  } else if (columns.empty()) {
    sql += " SELECT * ";
  } else {
    sql += " SELECT LINHA";
    for (std::string_view column : columns) sql.append(", ").append(column);
    sql += ' ';
  }
  sql += " FROM (SELECT ROWNUM LINHA, ";
  if (columns.empty()) {
    sql += "X.*";
  } else {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) sql += ", ";
      sql.append("X.").append(columns[i]);
    }
  }
  sql += " FROM (";
}

void AppendPagedTail(std::string& sql, const ListCall& call, std::string_view key) {
  sql += " ) X ";
  // The not-null filter sits in the same query that assigns ROWNUM, so LINHA counts only rows
  // whose key is present.
  sql += " WHERE X.";
  sql += key;
  sql += " IS NOT NULL) Z";
  if (ModeOf(call.vTipo) == Mode::kWindow) {
    // Both ends are inclusive: vInicio 1 and vFim 50 give at most 50 rows.
    sql += " WHERE LINHA BETWEEN ";
    sql += std::to_string(call.vInicio);
    sql += " AND ";
    sql += std::to_string(call.vFim);
  }
}

std::string RowLine(const db::ResultSet& rows, size_t row, const std::vector<LinePart>& parts,
                    const std::vector<size_t>& positions) {
  std::string line;
  for (size_t i = 0; i < parts.size(); ++i) {
    line += parts[i].text;
    // Parts with no column never read their position, which Run sets to 0 as a placeholder.
    if (!parts[i].column.empty()) line += db::Render(rows.rows[row][positions[i]]);
  }
  return line;
}

}  // namespace detail

}  // namespace server::lists
