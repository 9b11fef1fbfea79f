#include "db/result_set.h"

#include <strings.h>

#include "db/error.h"

namespace db {

int ResultSet::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& c = columns[i].name;
    if (c.size() == name.size() && strncasecmp(c.data(), name.data(), c.size()) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ResultSet::Text(size_t row, std::string_view column) const {
  int index = ColumnIndex(column);
  if (index < 0) {
    throw Error(ErrorCategory::kInvalidStatement,
                "Campo '" + std::string(column) + "' não encontrado");
  }
  return Text(row, static_cast<size_t>(index));
}

}  // namespace db
