// Shapes of statements that repeat with a different text literal at their end. A list fills its
// child records with one statement per parent row: the same fixed text followed by the parent's
// key, quoted. Tokenizing that text again for every row costs more than running the statement,
// so the cache remembers, per text before the trailing literal, the shape made the first time
// and answers the next statement with that shape and its own literal. Every other statement
// goes through MakeShape; the answer is always the one MakeShape gives.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sql/translator.h"

namespace sql {

class ShapeCache {
 public:
  // The shape MakeShape(oracle_sql, error) gives, or nullptr where it gives none. The shape
  // belongs to the cache and is valid until the next call of Make.
  [[nodiscard]] const Shape* Make(std::string_view oracle_sql, Error* error);

  static constexpr size_t kMaxEntries = 64;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Shapes by the text before the trailing literal, with that literal last in `literals`.
  using Map = std::unordered_map<std::string, Shape, Hash, std::equal_to<>>;
  // The remembered shape for `prefix`, or nullptr; the last few found are checked first.
  Shape* Find(std::string_view prefix);

  Map by_prefix_;
  std::array<Map::value_type*, 4> recent_{};  // cleared with by_prefix_
  Shape made_;                                // the answer when no remembered shape serves
};

}  // namespace sql
