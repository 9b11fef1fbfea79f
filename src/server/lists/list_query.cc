#include "server/lists/list_query.h"

#include "server/server_methods.h"

namespace server::lists {

Mode ModeOf(std::string_view vTipo) {
  if (vTipo == "T") return Mode::kCount;
  if (vTipo == "I") return Mode::kWindow;
  return Mode::kAll;
}

std::string PagedStatement(const Paging& paging, std::string_view body, std::string_view key) {
  Mode mode = ModeOf(paging.vTipo);
  std::string sql;
  sql.reserve(body.size() + 128);
  sql += mode == Mode::kCount ? " SELECT COUNT(*) QTD " : " SELECT * ";
  sql += body;
  sql += " ) X ";
  sql += " WHERE X.";
  sql += key;
  sql += " IS NOT NULL) Z";
  if (mode == Mode::kWindow) {
    sql += " WHERE LINHA BETWEEN ";
    sql += std::to_string(paging.vInicio);
    sql += " AND ";
    sql += std::to_string(paging.vFim);
  }
  return sql;
}

ListContext ContextOf(TServerMethods1& module) {
  return ListContext{*module.FDConnection,
                     [&module](const std::string& line) { module.P_Gera_Log(line); },
                     module.GatherLog()};
}

namespace detail {

size_t RequireColumn(const db::ResultSet& rows, std::string_view column) {
  int index = rows.ColumnIndex(column);
  if (index < 0) {
    throw db::Error(db::ErrorCategory::kInvalidStatement,
                    "Campo '" + std::string(column) + "' não encontrado");
  }
  return static_cast<size_t>(index);
}

size_t FieldColumn(const db::ResultSet& rows, std::string_view column) {
  int index = rows.ColumnIndex(column);
  if (index < 0) {
    throw db::Error(db::ErrorCategory::kInvalidStatement,
                    "Coluna " + std::string(column) + " ausente no resultado");
  }
  return static_cast<size_t>(index);
}

}  // namespace detail

}  // namespace server::lists
