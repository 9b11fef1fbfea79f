// The functions that keep numbers as Oracle's NUMBER gives them although SQLite computes in
// binary: results rounded to the 15 digits numbers carry (ora_num), sums without accumulated
// error (ora_sum, ora_avg), and the checks and rounding of a value stored into a sized column
// (ora_store_num, ora_store_text).
#include <cmath>
#include <limits>

#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"
#include "text/decimal_text.h"

namespace db::sqlite {
namespace {

// A NUMBER argument rounded to 15 significant digits.
Value NormalNumberArg(sqlite3_value* v, const SessionSettings& session) {
  Value n = NumberArg(v, session);
  if (double* d = std::get_if<double>(&n)) *d = text::Normalize(*d);
  return n;
}

void OraNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
    ResultValue(ctx, NormalNumberArg(argv[0], Context(ctx).Session()));
  });
}

// (value, precision, scale): NUMBER(p,s) rounds to s decimals and refuses more than p - s
// integer digits; precision 0 is a NUMBER without one (only the 15-digit rounding).
void OraStoreNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    Value n = NormalNumberArg(argv[0], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    const int64_t precision = sqlite3_value_int64(argv[1]);
    const int64_t scale = sqlite3_value_int64(argv[2]);
    if (precision <= 0) return ResultValue(ctx, n);
    double v = AsDouble(n);
    if (const double* d = std::get_if<double>(&n); d || scale < 0) {
      v = RoundDecimal(v, static_cast<int>(scale));
    }
    if (std::fabs(v) >= std::pow(10.0, static_cast<double>(precision - scale))) {
      Fail(sql::OraMessage(sql::Ora::k01438));
    }
    if (std::holds_alternative<int64_t>(n) && scale >= 0) return ResultValue(ctx, n);
    ResultNumber(ctx, v);
  });
}

// (value, size, blank-padded, quoted column name): VARCHAR2(n) refuses texts longer than n
// characters (the ERP's character set has one byte per character); CHAR(n) pads them to n.
void OraStoreText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<std::string> value = TextArg(argv[0], c.Session());
    if (!value) return sqlite3_result_null(ctx);
    const int64_t size = sqlite3_value_int64(argv[1]);
    const int64_t length = static_cast<int64_t>(CharLength(*value));
    if (size > 0 && length > size) {
      std::string column(RawText(argv[3]));
      if (!c.User().empty()) column = "\"" + std::string(c.User()) + "\"." + column;
      Fail(sql::OraMessage(sql::Ora::k12899,
                           {column, std::to_string(length), std::to_string(size)}));
    }
    if (size > 0 && sqlite3_value_int(argv[2]) != 0 && length < size) {
      value->append(static_cast<size_t>(size - length), ' ');
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && value->size() == RawText(argv[0]).size()) {
      return sqlite3_result_value(ctx, argv[0]);
    }
    ResultText(ctx, *value);
  });
}

// ---- SUM and AVG ------------------------------------------------------------------------------

// A running sum: exact in integers while every value is one, else Neumaier's compensated sum,
// so that ten thousand 0,01 add up to 100 as Oracle's decimal sum does.
struct Sum {
  int64_t integer = 0;
  double sum = 0;
  double compensation = 0;
  int64_t count = 0;
  bool real = false;

  void AddReal(double x) {
    double t = sum + x;
    if (std::fabs(sum) >= std::fabs(x)) {
      compensation += (sum - t) + x;
    } else {
      compensation += (x - t) + sum;
    }
    sum = t;
  }
  void Add(const Value& v, int sign) {
    count += sign;
    if (const int64_t* i = std::get_if<int64_t>(&v); i && !real) {
      int64_t result = 0;
      bool overflow = sign > 0 ? __builtin_add_overflow(integer, *i, &result)
                               : __builtin_sub_overflow(integer, *i, &result);
      if (!overflow) {
        integer = result;
        return;
      }
    }
    if (!real) {
      real = true;
      AddReal(static_cast<double>(integer));
      integer = 0;
    }
    AddReal(sign * AsDouble(v));
  }
  double Total() const { return text::Normalize(sum + compensation); }
};

Sum& SumOf(sqlite3_context* ctx) {
  auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
  if (s == nullptr) throw std::bad_alloc();
  return *s;  // zero-filled by SQLite on first use: a valid empty Sum
}

template <int kSign>
void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    if (IsNull(argv[0])) return;
    SumOf(ctx).Add(NumberArg(argv[0], Context(ctx).Session()), kSign);
  });
}

template <bool kAverage>
void SumValue(sqlite3_context* ctx) {
  Guard(ctx, [&] {
    auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0));
    if (s == nullptr || s->count == 0) return sqlite3_result_null(ctx);
    if (kAverage) {
      double total = s->real ? s->sum + s->compensation : static_cast<double>(s->integer);
      return ResultNumber(ctx, text::Normalize(total / static_cast<double>(s->count)));
    }
    if (!s->real) return sqlite3_result_int64(ctx, s->integer);
    ResultNumber(ctx, s->Total());
  });
}

constexpr FunctionEntry kNumberFunctions[] = {
    {"ora_num", OraNum, true},
    {"ora_store_num", OraStoreNum, true},
    {"ora_store_text", OraStoreText, true},
};

}  // namespace

std::span<const FunctionEntry> NumberFunctions() { return kNumberFunctions; }

void RegisterSumFunctions(sqlite3* db, RuntimeContext* context) {
  struct Aggregate {
    const char* name;
    void (*value)(sqlite3_context*);
  };
  for (Aggregate a :
       {Aggregate{"ora_sum", SumValue<false>}, Aggregate{"ora_avg", SumValue<true>}}) {
    if (sqlite3_create_window_function(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context,
                                       SumStep<1>, a.value, a.value, SumStep<-1>,
                                       nullptr) != SQLITE_OK) {
      throw Error(ErrorCategory::kOther,
                  std::string("cannot register ") + a.name + ": " + sqlite3_errmsg(db));
    }
  }
}

}  // namespace db::sqlite
