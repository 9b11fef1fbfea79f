// The binary storage format of a result set (docs/dataset-format.md): magic "SDS1", the column
// definitions (name, type, declared size), the row count, then every cell as a one-byte tag and
// its payload. All integers are little-endian. A result set saved and loaded again compares
// equal, cell kinds included (null, integer, other number, text, date).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/result_set.h"

namespace server::dataset {

inline constexpr std::string_view kStorageMagic = "SDS1";

// Cell tags.
enum class CellTag : unsigned char { kNull = 0, kInteger = 1, kFloat = 2, kText = 3, kDate = 4 };

// Appends the storage bytes of `rows` to `out`.
void SaveDataset(std::string& out, const db::ResultSet& rows);

struct [[nodiscard]] LoadResult {
  std::optional<db::ResultSet> rows;
  std::string error;  // empty on success
};

// Rebuilds a result set from storage bytes; every length and count is checked against the
// bytes that are actually there.
LoadResult LoadDataset(std::string_view bytes);

}  // namespace server::dataset
