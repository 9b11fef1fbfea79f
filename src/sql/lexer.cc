/*
 * Splits statement text into tokens, then marks which literals are lifted out as numbered
 * parameters. Tokenize scans the bytes once, skipping blanks and comments. It turns strings,
 * quoted and plain identifiers, numbers, bind variables and symbols into Tokens with their byte
 * offsets, upper-cases unquoted identifiers and bind names, and appends an end token at the text's
 * length. AssignLiterals then numbers bind variables and non-empty string and number literals in
 * one shared parameter sequence, leaving literals alone in DDL and keeping numbers the translation
 * must read. Failures are reported through the optional Error, prefixed with a line and column
 * from Position.
 */
#include "sql/lexer.h"

#include <cctype>
#include <map>

#include "sql/oracle_messages.h"

namespace sql {
namespace {

// ASCII classes, independent of the C locale (bytes from 0x80 are parts of UTF-8 letters).
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// OR-ing with 0x20 maps upper case onto lower case, so only 0x41-0x5A and 0x61-0x7A pass.
bool IsAlpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// Accepts the blank and the control bytes from tab through carriage return (0x09-0x0D).
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes from 0x80 both start and continue identifiers, so multi-byte UTF-8 letters stay whole.
bool IsIdentStart(unsigned char c) { return IsAlpha(c) || c >= 0x80; }
bool IsIdentChar(unsigned char c) {
  return IsAlpha(c) || IsDigit(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// Only ASCII letters change, so multi-byte characters pass through unchanged.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Tokenize has already rewritten != and ^= as <>, so they count here too.
bool IsComparison(const Token& t) {
  return t.kind == TokenKind::kSymbol && (t.text == "=" || t.text == "<" || t.text == "<=" ||
                                          t.text == ">" || t.text == ">=" || t.text == "<>");
}

// Whether a number literal must stay in the statement's text because its value changes the
// translation: a position in ORDER BY, or the bound of a ROWNUM condition (becomes a LIMIT).
bool KeepsNumberInText(const std::vector<Token>& tokens, size_t i, bool in_order_by) {
  // tokens[i + 1] always exists because the end token follows every number. Both ROWNUM <= 10 and
  // 10 >= ROWNUM keep 10. In ORDER BY, 2 followed by a comma, a closing parenthesis, the end, a
  // semicolon or an identifier such as DESC stays; in ORDER BY 2 + 1, both numbers are lifted.
  const Token* prev = i > 0 ? &tokens[i - 1] : nullptr;
  const Token* prev2 = i > 1 ? &tokens[i - 2] : nullptr;
  const Token& next = tokens[i + 1];
  const Token* next2 = next.kind == TokenKind::kEnd ? nullptr : &tokens[i + 2];
  if (prev && prev2 && IsComparison(*prev) && prev2->Is("ROWNUM")) return true;
  if (next2 && IsComparison(next) && next2->Is("ROWNUM")) return true;
  if (in_order_by && prev && (prev->Is("BY") || prev->Is(","))) {
    bool alone = next.kind == TokenKind::kEnd || next.kind == TokenKind::kIdentifier ||
                 next.Is(",") || next.Is(")") || next.Is(";");
    if (alone) return true;
  }
  return false;
}

void AssignLiterals(std::vector<Token>& tokens) {
  // order_by holds one byte per parenthesis depth, set once ORDER BY appears at that depth and
  // cleared by a set operator. The outermost byte is never popped, even on an unbalanced
  // parenthesis.
  bool ddl =
      !tokens.empty() && (tokens[0].Is("CREATE") || tokens[0].Is("ALTER") || tokens[0].Is("DROP"));
  std::string order_by(1, '\0');  // per parenthesis depth: in an ORDER BY list (a string
                                  // stays off the heap for the usual nesting)
  int literal_count = 0;
  int param_count = 0;
  std::map<std::string, int> bind_numbers;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.Is("(")) {
      order_by.push_back('\0');
    } else if (t.Is(")")) {
      if (order_by.size() > 1) order_by.pop_back();
    } else if (t.Is("BY") && i > 0 && tokens[i - 1].Is("ORDER")) {
      order_by.back() = '\1';
    } else if (t.Is("UNION") || t.Is("MINUS") || t.Is("INTERSECT")) {
      order_by.back() = '\0';
    }
    // Bind variables are numbered even in DDL, and a repeated name reuses its number. In a = :X
    // AND b = 'y' AND c = :X, both :X get 1 and 'y' gets literal 0 and parameter 2.
    if (t.kind == TokenKind::kBind) {
      auto [it, inserted] = bind_numbers.try_emplace(t.text, param_count + 1);
      if (inserted) ++param_count;
      t.param_number = it->second;
      continue;
    }
    if (ddl) continue;
    bool lift =
        (t.kind == TokenKind::kString && !t.text.empty()) ||
        (t.kind == TokenKind::kNumber && !KeepsNumberInText(tokens, i, order_by.back() != '\0'));
    if (lift) {
      t.literal_index = literal_count++;
      t.param_number = ++param_count;
    }
  }
}

}  // namespace

// Symbols compare by text. Identifiers match only when unquoted, so "BY" in double quotes is never
// the keyword, and strings, numbers and binds never match.
bool Token::Is(std::string_view s) const {
  if (kind == TokenKind::kSymbol) return text == s;
  return kind == TokenKind::kIdentifier && !quoted && text == s;
}

std::string Position(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

std::optional<std::vector<Token>> Tokenize(std::string_view text, Error* error) {
  std::vector<Token> tokens;
  tokens.reserve(text.size() / 4 + 2);
  // Returns nullopt, filling error only when the caller passed one.
  auto fail = [&](size_t offset, const std::string& message) {
    if (error) *error = Error{Position(text, offset) + message, offset};
    return std::nullopt;
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    // A double-dash comment runs to the end of the line; the newline itself is left for the blank
    // check.
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return fail(i, "unterminated comment");
      i = end + 2;
      continue;
    }
    Token t;
    t.offset = i;
    if (c == '\'') {
      t.kind = TokenKind::kString;
      ++i;
      for (;;) {
        // A doubled quote inside a string yields one quote, so 'it''s' gives it's. A missing
        // closing quote is reported at the opening quote.
        if (i >= n) return fail(t.offset, OraMessage(Ora::k01756));
        size_t quote = text.find('\'', i);
        if (quote == std::string_view::npos) {
          return fail(t.offset, OraMessage(Ora::k01756));
        }
        t.text.append(text.data() + i, quote - i);
        i = quote;
        if (i + 1 < n && text[i + 1] == '\'') {
          t.text += '\'';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
    } else if (c == '"') {
      // A quoted identifier keeps its case and has no escape for an inner double quote. An empty
      // pair of double quotes is rejected with its own message.
      size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return fail(i, OraMessage(Ora::k01740));
      if (end == i + 1) return fail(i, OraMessage(Ora::k01741));
      t.kind = TokenKind::kIdentifier;
      t.quoted = true;
      t.text = std::string(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (IsDigit(c) ||
               (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(text[i + 1])))) {
      t.kind = TokenKind::kNumber;
      size_t start = i;
      while (i < n && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
      if (i < n && text[i] == '.' && !(i + 1 < n && text[i + 1] == '.')) {
        ++i;
        while (i < n && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
      }
      if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && IsDigit(static_cast<unsigned char>(text[j]))) {
          i = j;
          while (i < n && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
        }
      }
      t.text = std::string(text.substr(start, i - start));
    } else if (IsIdentStart(c)) {
      t.kind = TokenKind::kIdentifier;
      size_t start = i;
      while (i < n && IsIdentChar(static_cast<unsigned char>(text[i]))) ++i;
      t.text = Upper(text.substr(start, i - start));
    } else if (c == ':' && i + 1 < n && (IsIdentChar(static_cast<unsigned char>(text[i + 1])))) {
      t.kind = TokenKind::kBind;
      size_t start = ++i;
      while (i < n && IsIdentChar(static_cast<unsigned char>(text[i]))) ++i;
      t.text = Upper(text.substr(start, i - start));
    } else {
      t.kind = TokenKind::kSymbol;
      auto rest = text.substr(i);
      // "(+)" is one token, blanks allowed inside, so that "P.COL(+)" never reads as a call.
      if (c == '(') {
        size_t j = i + 1;
        while (j < n && IsSpace(static_cast<unsigned char>(text[j]))) ++j;
        if (j < n && text[j] == '+') {
          size_t k = j + 1;
          while (k < n && IsSpace(static_cast<unsigned char>(text[k]))) ++k;
          if (k < n && text[k] == ')') {
            t.text = "(+)";
            i = k + 1;
            tokens.push_back(std::move(t));
            continue;
          }
        }
      }
      // Two-character symbols are tried before single ones, and != and ^= are stored as <>.
      static constexpr std::string_view kTwo[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>"};
      bool matched = false;
      for (auto sym : kTwo) {
        if (rest.substr(0, 2) == sym) {
          t.text = std::string(sym);
          if (t.text == "!=" || t.text == "^=") t.text = "<>";
          i += 2;
          matched = true;
          break;
        }
      }
      if (!matched) {
        static constexpr std::string_view kOne = "(),.;+-*/=<>";
        // Any other byte fails at its own offset.
        if (kOne.find(static_cast<char>(c)) == std::string_view::npos) {
          return fail(i, OraMessage(Ora::k00911));
        }
        t.text = std::string(1, static_cast<char>(c));
        ++i;
      }
    }
    tokens.push_back(std::move(t));
  }
  // The closing token at the text's length gives every number a following token, which
  // KeepsNumberInText reads.
  Token end;
  end.offset = n;
  tokens.push_back(end);
  // Literals are numbered only after the whole list exists, because KeepsNumberInText looks up to
  // two tokens ahead.
  AssignLiterals(tokens);
  return tokens;
}

}  // namespace sql
