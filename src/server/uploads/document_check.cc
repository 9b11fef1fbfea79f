/*
 * Counts the rows of a table matching a key bound as a parameter. RequireDocument turns a zero
 * count into an exception.
 */
#include "server/uploads/document_check.h"

#include <stdexcept>

#include "db/connection.h"

namespace server::uploads {

bool DocumentExists(db::Connection& connection, std::string_view table, std::string_view column,
                    const std::string& key) {
  const db::ResultSet rows = connection.Query("SELECT COUNT(*) QTD FROM " + std::string(table) +
                                                  " WHERE " + std::string(column) + " = :CHAVE",
                                              {{"CHAVE", db::Value(key)}});
  // An empty result or the count "0" means absent; any other count text means present.
  return !rows.Empty() && rows.Text(0, 0) != "0";
}

void RequireDocument(db::Connection& connection, std::string_view table, std::string_view column,
                     const std::string& key, const std::string& message) {
  if (!DocumentExists(connection, table, column, key)) throw std::runtime_error(message);
}

}  // namespace server::uploads
