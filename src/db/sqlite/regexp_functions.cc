// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_REPLACE, REGEXP_INSTR and REGEXP_COUNT on PCRE2, whose
// syntax covers Oracle's (POSIX extended expressions with Perl's shorthands). Positions count
// characters, as Oracle's do; PCRE2 reports bytes, converted here. Patterns are compiled once
// per connection thread and kept in a small cache; a match limit keeps a pathological pattern
// from holding the connection.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"
#include "text/utf8.h"

namespace db::sqlite {
namespace {

constexpr uint32_t kMatchLimit = 1'000'000;
constexpr size_t kCachedPatterns = 64;

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

// Oracle's match parameter: i (ignore case), c (respect case), n (dot matches newline),
// m (multi-line), x (ignore blanks in the pattern). The last of i/c wins.
uint32_t Options(std::string_view match) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP;  // accented letters are letters, as in Oracle
  for (char c : match) {
    switch (c) {
      case 'i':
        options |= PCRE2_CASELESS;
        break;
      case 'c':
        options &= ~PCRE2_CASELESS;
        break;
      case 'n':
        options |= PCRE2_DOTALL;
        break;
      case 'm':
        options |= PCRE2_MULTILINE;
        break;
      case 'x':
        options |= PCRE2_EXTENDED;
        break;
      default:
        Fail(sql::OraMessageAbout(sql::Ora::k01760, std::string(1, c)));
    }
  }
  return options;
}

const pcre2_code* Compile(std::string_view pattern, std::string_view match) {
  thread_local std::unordered_map<std::string, Code> cache;
  uint32_t options = Options(match);
  std::string key = std::to_string(options) + ':' + std::string(pattern);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  int error = 0;
  PCRE2_SIZE offset = 0;
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                          &error, &offset, nullptr));
  if (!code) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(error, text, sizeof text);
    std::string detail(reinterpret_cast<const char*>(text));
    sql::Ora ora = error == PCRE2_ERROR_MISSING_SQUARE_BRACKET ? sql::Ora::k12726
                   : error == PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS ||
                           error == PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS
                       ? sql::Ora::k12725
                       : sql::Ora::k12722;
    Fail(sql::OraMessageAbout(ora, detail));
  }
  if (cache.size() >= kCachedPatterns) cache.clear();
  return cache.emplace(std::move(key), std::move(code)).first->second.get();
}

// One search of `code` in `subject` from byte `start`; the match's byte offsets, or false.
// Every search first asks whether the statement is past its time (many searches of one call).
class Matcher {
 public:
  Matcher(RuntimeContext& context, const pcre2_code* code, std::string_view subject)
      : runtime_(context),
        code_(code),
        subject_(subject),
        data_(pcre2_match_data_create_from_pattern(code, nullptr)),
        context_(pcre2_match_context_create(nullptr)) {
    if (!data_ || !context_) throw std::bad_alloc();
    pcre2_set_match_limit(context_.get(), kMatchLimit);
  }
  bool Find(size_t start) {
    runtime_.CheckDeadline();
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(),
                         start, 0, data_.get(), context_.get());
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) Fail(sql::OraMessageAbout(sql::Ora::k12722, "limite de comparação excedido"));
    groups_ = rc;
    return true;
  }
  // Byte offsets of group `n` (0: the whole match); npos when the group did not take part.
  std::pair<size_t, size_t> Group(int n) const {
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_.get());
    if (n >= groups_ || v[2 * n] == PCRE2_UNSET) return {std::string_view::npos, 0};
    return {v[2 * n], v[2 * n + 1]};
  }
  int GroupCount() const {
    uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
  }
  // Where the next search starts after a match ending at `end` (an empty match moves on one
  // character).
  size_t After(size_t begin, size_t end) const {
    if (end > begin) return end;
    if (end >= subject_.size()) return subject_.size() + 1;
    return end + text::DecodeUtf8(subject_, end).length;
  }

 private:
  RuntimeContext& runtime_;
  const pcre2_code* code_;
  std::string_view subject_;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context_;
  int groups_ = 0;
};

// The byte offset of character `position` (1-based) of `text`: the end for one past the last
// character, npos beyond that.
size_t ByteOffset(std::string_view text, int64_t position) {
  if (position < 1) Fail(sql::OraMessage(sql::Ora::k01428, {std::to_string(position)}));
  size_t i = 0;
  for (int64_t index = 1; index < position; ++index) {
    if (i >= text.size()) return std::string_view::npos;
    i += text::DecodeUtf8(text, i).length;
  }
  return i;
}

int64_t CharPosition(std::string_view text, size_t byte) {
  return static_cast<int64_t>(CharLength(text.substr(0, byte))) + 1;
}

// An optional number argument (NULL: `fallback`).
int64_t Optional(sqlite3_context* ctx, sqlite3_value* v, int64_t fallback) {
  if (IsNull(v)) return fallback;
  return IntegerOf(NumberArg(v, Context(ctx).Session()));
}

std::string MatchParam(sqlite3_context* ctx, sqlite3_value* v) {
  if (IsNull(v)) return {};
  return *TextArg(v, Context(ctx).Session());
}

// Source and pattern; false (and a NULL result set) when either is NULL.
bool Operands(sqlite3_context* ctx, sqlite3_value** argv, std::string& source,
              std::string& pattern) {
  const SessionSettings& s = Context(ctx).Session();
  std::optional<std::string> a = TextArg(argv[0], s), b = TextArg(argv[1], s);
  if (!a || !b) {
    sqlite3_result_null(ctx);
    return false;
  }
  source = std::move(*a);
  pattern = std::move(*b);
  return true;
}

// Finds the `occurrence`-th match from character `position`; false when there is none.
bool FindOccurrence(Matcher& m, std::string_view source, int64_t position, int64_t occurrence) {
  if (occurrence < 1) Fail(sql::OraMessage(sql::Ora::k01428, {std::to_string(occurrence)}));
  size_t at = ByteOffset(source, position);
  if (at == std::string_view::npos) return false;
  for (int64_t found = 0; at <= source.size() && m.Find(at);) {
    auto [begin, end] = m.Group(0);
    if (++found == occurrence) return true;
    at = m.After(begin, end);
  }
  return false;
}

void OraRegexpLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::string source, pattern;
    if (!Operands(ctx, argv, source, pattern)) return;
    Matcher m(Context(ctx), Compile(pattern, MatchParam(ctx, argv[2])), source);
    sqlite3_result_int(ctx, m.Find(0) ? 1 : 0);
  });
}

// (source, pattern, position, occurrence, match, subexpression)
void OraRegexpSubstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::string source, pattern;
    if (!Operands(ctx, argv, source, pattern)) return;
    Matcher m(Context(ctx), Compile(pattern, MatchParam(ctx, argv[4])), source);
    int64_t group = Optional(ctx, argv[5], 0);
    if (!FindOccurrence(m, source, Optional(ctx, argv[2], 1), Optional(ctx, argv[3], 1)) ||
        group < 0 || group > m.GroupCount()) {
      return sqlite3_result_null(ctx);
    }
    auto [begin, end] = m.Group(static_cast<int>(group));
    if (begin == std::string_view::npos) return sqlite3_result_null(ctx);
    ResultText(ctx, source.substr(begin, end - begin));
  });
}

// (source, pattern, replacement, position, occurrence, match); occurrence 0 replaces all.
// "\n" in the replacement stands for group n.
void OraRegexpReplace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> source = TextArg(argv[0], s);
    if (!source) return sqlite3_result_null(ctx);
    std::optional<std::string> pattern = TextArg(argv[1], s);
    if (!pattern) return ResultText(ctx, *source);
    std::string replacement = TextArg(argv[2], s).value_or("");
    int64_t occurrence = Optional(ctx, argv[4], 0);
    if (occurrence < 0) Fail(sql::OraMessage(sql::Ora::k01428, {std::to_string(occurrence)}));
    Matcher m(Context(ctx), Compile(*pattern, MatchParam(ctx, argv[5])), *source);
    size_t at = ByteOffset(*source, Optional(ctx, argv[3], 1));
    if (at == std::string_view::npos) return ResultText(ctx, *source);
    std::string out = source->substr(0, at);
    size_t copied = at;
    for (int64_t found = 0; at <= source->size() && m.Find(at);) {
      auto [begin, end] = m.Group(0);
      ++found;
      if (occurrence == 0 || found == occurrence) {
        out.append(*source, copied, begin - copied);
        for (size_t i = 0; i < replacement.size(); ++i) {
          char c = replacement[i];
          if (c == '\\' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
              replacement[i + 1] <= '9') {
            auto [gb, ge] = m.Group(replacement[++i] - '0');
            if (gb != std::string_view::npos) out.append(*source, gb, ge - gb);
          } else {
            out += c;
          }
          CheckTextBytes(out.size());
        }
        copied = end;
        if (occurrence != 0) break;
      }
      at = m.After(begin, end);
    }
    out.append(*source, copied);
    CheckTextLength(out);
    ResultText(ctx, out);
  });
}

// (source, pattern, position, occurrence, return option, match, subexpression)
void OraRegexpInstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::string source, pattern;
    if (!Operands(ctx, argv, source, pattern)) return;
    Matcher m(Context(ctx), Compile(pattern, MatchParam(ctx, argv[5])), source);
    int64_t after = Optional(ctx, argv[4], 0);
    int64_t group = Optional(ctx, argv[6], 0);
    if (!FindOccurrence(m, source, Optional(ctx, argv[2], 1), Optional(ctx, argv[3], 1)) ||
        group < 0 || group > m.GroupCount()) {
      return sqlite3_result_int(ctx, 0);
    }
    auto [begin, end] = m.Group(static_cast<int>(group));
    if (begin == std::string_view::npos) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, CharPosition(source, after != 0 ? end : begin));
  });
}

// (source, pattern, position, match)
void OraRegexpCount(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::string source, pattern;
    if (!Operands(ctx, argv, source, pattern)) return;
    Matcher m(Context(ctx), Compile(pattern, MatchParam(ctx, argv[3])), source);
    size_t at = ByteOffset(source, Optional(ctx, argv[2], 1));
    int64_t count = 0;
    while (at != std::string_view::npos && at <= source.size() && m.Find(at)) {
      auto [begin, end] = m.Group(0);
      ++count;
      at = m.After(begin, end);
    }
    sqlite3_result_int64(ctx, count);
  });
}

constexpr FunctionEntry kRegexpFunctions[] = {
    {"ora_regexp_like", OraRegexpLike, true},       {"ora_regexp_substr", OraRegexpSubstr, true},
    {"ora_regexp_replace", OraRegexpReplace, true}, {"ora_regexp_instr", OraRegexpInstr, true},
    {"ora_regexp_count", OraRegexpCount, true},
};

}  // namespace

std::span<const FunctionEntry> RegexpFunctions() { return kRegexpFunctions; }

}  // namespace db::sqlite
