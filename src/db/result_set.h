// All rows of one query, fetched before the caller reads the first one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace db {

enum class ColumnType { kNumber, kText, kDate };

struct Column {
  std::string name;  // upper case, as Oracle reports unquoted identifiers
  ColumnType type = ColumnType::kText;
  int size = 0;  // declared text length when known, else 0
};

class ResultSet {
 public:
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;

  size_t RowCount() const { return rows.size(); }
  bool Empty() const { return rows.empty(); }
  // Index of the column named `name` (case-insensitive), or -1.
  int ColumnIndex(std::string_view name) const;
  // The rendered text of a cell; throws db::Error when the column does not exist.
  std::string Text(size_t row, std::string_view column) const;
  std::string Text(size_t row, size_t column) const { return Render(rows.at(row).at(column)); }
};

}  // namespace db
