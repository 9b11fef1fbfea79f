// The dataset list: named result sets sent as one JSON object (docs/dataset-format.md).
//
// Each result set is packed: saved in the storage format (dataset_storage.h), compressed with
// zlib at the default level, and Base64-encoded in 76-character lines separated by CR LF. The
// list is written in the object-envelope form
//
//   {"type":"DataSets.TFDJSONDataSets","id":1,"fields":{"FDataSets":{"QSQL":"<packed>"}}}
//
// with one member of "FDataSets" per named set, in the order they were added.
#pragma once

#include <boost/json/value.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/result_set.h"

namespace server::dataset {

inline constexpr std::string_view kDatasetListType = "DataSets.TFDJSONDataSets";
inline constexpr std::string_view kDatasetListField = "FDataSets";
// A packed set never inflates beyond this when read back.
inline constexpr size_t kMaxUnpackedBytes = size_t{512} << 20;

// Storage bytes -> zlib (default level) -> Base64 in CR LF separated 76-character lines.
std::string PackDataset(const db::ResultSet& rows);

struct [[nodiscard]] UnpackResult {
  std::optional<db::ResultSet> rows;
  std::string error;  // empty on success
};
// The reverse of PackDataset; accepts the text with or without its line breaks.
UnpackResult UnpackDataset(std::string_view packed);

class DatasetList {
 public:
  // Files `rows` under `name`. A name that is already there is filed again (both are written).
  void Add(std::string name, db::ResultSet rows);

  size_t size() const { return sets_.size(); }
  const std::vector<std::pair<std::string, db::ResultSet>>& sets() const { return sets_; }

  // Appends the list's envelope to `out`.
  void AppendJson(std::string& out) const;
  std::string ToJson() const;

 private:
  std::vector<std::pair<std::string, db::ResultSet>> sets_;
};

// Lets the remote layer write a returned list straight into its reply.
inline void AppendJson(std::string& out, const DatasetList& list) { list.AppendJson(out); }

// The envelope of a single set named `name` (what RetornaSelect answers, named "QSQL").
std::string DatasetListToJson(std::string_view name, const db::ResultSet& rows);

struct [[nodiscard]] ReadListResult {
  std::vector<std::pair<std::string, db::ResultSet>> sets;
  std::string error;  // empty on success
};
// Reads a dataset list: the envelope itself or a whole reply {"result":[envelope, ...]}.
ReadListResult ReadDatasetList(const boost::json::value& value);

}  // namespace server::dataset
