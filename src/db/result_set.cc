/*
 * Looks columns up by name, ignoring ASCII case, for the by-name form of Text, which throws when
 * no column matches.
 */
#include "db/result_set.h"

#include "db/error.h"

namespace db {

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    // Setting bit 0x20 lower-cases ASCII letters; the range check stops pairs such as '@' and '`',
    // which also differ only in that bit, from matching.
    if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
  }
  return true;
}

}  // namespace

int ResultSet::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (EqualIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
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
