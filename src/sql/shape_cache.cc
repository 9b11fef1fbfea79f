#include "sql/shape_cache.h"

#include <algorithm>

#include "sql/lexer.h"

namespace sql {
namespace {

// Where the quoted text literal that ends `sql` opens, or npos. The literal must be the last
// character run of the statement, non-empty (an empty literal is NULL and stays in the text)
// and follow a blank or one of "=(,", so the text before it tokenizes alike whatever follows.
size_t TrailingLiteralStart(std::string_view sql) {
  if (sql.size() < 4 || sql.back() != '\'') return std::string_view::npos;
  size_t j = sql.size() - 2;
  for (;;) {
    if (sql[j] != '\'') {
      if (j == 0) return std::string_view::npos;
      --j;
    } else if (j > 0 && sql[j - 1] == '\'') {
      if (j < 2) return std::string_view::npos;
      j -= 2;
    } else {
      break;
    }
  }
  if (j == 0 || j + 2 == sql.size()) return std::string_view::npos;
  char before = sql[j - 1];
  bool separated = before == ' ' || before == '=' || before == '(' || before == ',' ||
                   (before >= '\t' && before <= '\r');
  return separated ? j : std::string_view::npos;
}

// The value of the literal `quoted` ('...' with doubled inner quotes), or nullopt when it is
// not exactly one literal.
std::optional<std::string> Unquote(std::string_view quoted) {
  std::string value;
  value.reserve(quoted.size() - 2);
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\'') {
      if (i + 2 >= quoted.size() || quoted[i + 1] != '\'') return std::nullopt;
      ++i;
    }
    value += quoted[i];
  }
  return value;
}

}  // namespace

Shape* ShapeCache::Find(std::string_view prefix) {
  for (Map::value_type* entry : recent_) {
    if (entry && entry->first == prefix) return &entry->second;
  }
  auto it = by_prefix_.find(prefix);
  if (it == by_prefix_.end()) return nullptr;
  std::move_backward(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = &*it;
  return &it->second;
}

const Shape* ShapeCache::Make(std::string_view oracle_sql, Error* error) {
  auto made = [&](std::optional<Shape> shape) -> const Shape* {
    if (!shape) return nullptr;
    made_ = std::move(*shape);
    return &made_;
  };
  size_t start = TrailingLiteralStart(oracle_sql);
  if (start == std::string_view::npos) return made(MakeShape(oracle_sql, error));
  const std::string_view prefix = oracle_sql.substr(0, start);
  std::optional<std::string> value = Unquote(oracle_sql.substr(start));
  if (!value || value->empty()) return made(MakeShape(oracle_sql, error));

  if (Shape* remembered = Find(prefix)) {
    remembered->literals.back().text = std::move(*value);
    return remembered;
  }
  auto tokens = Tokenize(oracle_sql, error);
  if (!tokens) return nullptr;
  made_ = ShapeOf(*tokens, oracle_sql.size());
  // Remembered only when the literal is the statement's last token and lifted (not, for
  // example, inside a comment or a definition).
  const Token* last = tokens->size() >= 2 ? &(*tokens)[tokens->size() - 2] : nullptr;
  if (last && last->kind == TokenKind::kString && last->offset == start &&
      last->literal_index >= 0) {
    if (by_prefix_.size() >= kMaxEntries) {
      recent_ = {};
      by_prefix_.clear();
    }
    by_prefix_.emplace(std::string(prefix), made_);
  }
  return &made_;
}

}  // namespace sql
