// Text built-ins beyond the usual ones: TRANSLATE, ASCII, and USER.
#include <cstdint>

#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"

namespace db::sqlite {
namespace {

// TRANSLATE(s, from, to): each character of `from` becomes the character of `to` at the same
// place, or disappears when `to` is shorter. A NULL argument gives NULL.
void OraTranslate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> text = TextArg(argv[0], s), from = TextArg(argv[1], s),
                               to = TextArg(argv[2], s);
    if (!text || !from || !to) return sqlite3_result_null(ctx);
    std::vector<std::string_view> f = Chars(*from), t = Chars(*to);
    std::string out;
    for (std::string_view c : Chars(*text)) {
      size_t k = 0;
      while (k < f.size() && f[k] != c) ++k;
      if (k == f.size()) {
        out += c;
      } else if (k < t.size()) {
        out += t[k];
      }
    }
    ResultText(ctx, out);
  });
}

// ASCII(s): the code of the first character in the ERP's character set (WE8MSWIN1252).
void OraAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<std::string> text = TextArg(argv[0], Context(ctx).Session());
    if (!text) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, Cp1252Code(FirstCodePoint(*text)));
  });
}

void OraUser(sqlite3_context* ctx, int, sqlite3_value**) {
  Guard(ctx, [&] { ResultText(ctx, std::string(Context(ctx).User())); });
}

constexpr FunctionEntry kTextFunctions[] = {
    {"ora_translate", OraTranslate, true},
    {"ora_ascii", OraAscii, true},
    {"ora_user", OraUser, true},
};

}  // namespace

std::span<const FunctionEntry> TextFunctions() { return kTextFunctions; }

}  // namespace db::sqlite
