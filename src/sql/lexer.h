// Tokens of Oracle SQL text. The lexer also decides which literals are lifted out of a statement
// (see MakeShape in translator.h): the parser records each literal's index so that the printed
// SQLite text refers to the same literal as the shape.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/translator.h"

namespace sql {

enum class TokenKind {
  kIdentifier,  // unquoted: text upper-cased; quoted ("Abc"): text as written, `quoted` set
  kNumber,      // text as written
  kString,      // text unquoted ('' inside doubled quotes collapsed)
  kBind,        // text upper-cased, without ':' (":1" gives "1")
  kSymbol,      // ( ) , . ; + - * / || = <> < > <= >= => (+) and friends; text is the symbol
  kEnd,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  size_t offset = 0;       // byte offset in the statement
  bool quoted = false;     // identifier written in double quotes
  int literal_index = -1;  // >= 0: lifted literal, index into Shape::literals
  int param_number = 0;    // > 0 for lifted literals and binds: the ?NNN of the SQLite text

  bool Is(std::string_view symbol_or_keyword) const;  // symbols, or unquoted identifiers
};

// "line L, column C: " for `offset` in `text` (columns count bytes, 1-based).
std::string Position(std::string_view text, size_t offset);

// Splits `text` into tokens ending with one kEnd token; assigns literal indexes and parameter
// numbers (in order of first appearance). Returns nullopt with a positioned error on an
// unterminated quote or comment, or a character Oracle does not accept.
std::optional<std::vector<Token>> Tokenize(std::string_view text, Error* error);

// The shape (see MakeShape) of a statement of `text_size` bytes tokenized as `tokens`.
Shape ShapeOf(const std::vector<Token>& tokens, size_t text_size);

}  // namespace sql
