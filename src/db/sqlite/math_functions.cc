// Mathematical built-ins beyond the arithmetic ones: SQRT, EXP, LN, LOG, BITAND and SYS_GUID.
// An argument outside a function's domain fails with ORA-01428 naming it, as Oracle does.
#include <cmath>
#include <random>

#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"

namespace db::sqlite {
namespace {

// The number arguments of a call; false (and a NULL result) when one is NULL.
template <size_t kCount>
bool Numbers(sqlite3_context* ctx, sqlite3_value** argv, double (&out)[kCount]) {
  for (size_t i = 0; i < kCount; ++i) {
    Value n = NumberArg(argv[i], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) {
      sqlite3_result_null(ctx);
      return false;
    }
    out[i] = AsDouble(n);
  }
  return true;
}

[[noreturn]] void OutOfRange(double v, const SessionSettings& session) {
  Fail(sql::OraMessage(sql::Ora::k01428, {NumberText(v, session)}));
}

void OraSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    double n[1];
    if (!Numbers(ctx, argv, n)) return;
    if (n[0] < 0) OutOfRange(n[0], Context(ctx).Session());
    ResultNumber(ctx, std::sqrt(n[0]));
  });
}

void OraExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    double n[1];
    if (Numbers(ctx, argv, n)) ResultNumber(ctx, std::exp(n[0]));
  });
}

void OraLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    double n[1];
    if (!Numbers(ctx, argv, n)) return;
    if (n[0] <= 0) OutOfRange(n[0], Context(ctx).Session());
    ResultNumber(ctx, std::log(n[0]));
  });
}

// LOG(base, n)
void OraLog(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    double n[2];
    if (!Numbers(ctx, argv, n)) return;
    if (n[0] <= 0 || n[0] == 1) OutOfRange(n[0], Context(ctx).Session());
    if (n[1] <= 0) OutOfRange(n[1], Context(ctx).Session());
    ResultNumber(ctx, std::log(n[1]) / std::log(n[0]));
  });
}

// BITAND(a, b) of the integer parts.
void OraBitand(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    Value a = NumberArg(argv[0], s), b = NumberArg(argv[1], s);
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
      return sqlite3_result_null(ctx);
    }
    sqlite3_result_int64(ctx, IntegerOf(a) & IntegerOf(b));
  });
}

// SYS_GUID(): sixteen random bytes, as the 32 upper-case hexadecimal digits Oracle shows a RAW in.
void OraSysGuid(sqlite3_context* ctx, int, sqlite3_value**) {
  Guard(ctx, [&] {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int half = 0; half < 2; ++half) {
      uint64_t bits = random();
      for (int k = 0; k < 16; ++k, bits >>= 4) out += kHex[bits & 15];
    }
    ResultText(ctx, out);
  });
}

constexpr FunctionEntry kMathFunctions[] = {
    {"ora_sqrt", OraSqrt, true},     {"ora_exp", OraExp, true},
    {"ora_ln", OraLn, true},         {"ora_log", OraLog, true},
    {"ora_bitand", OraBitand, true}, {"ora_sys_guid", OraSysGuid, false},
};

}  // namespace

std::span<const FunctionEntry> MathFunctions() { return kMathFunctions; }

}  // namespace db::sqlite
