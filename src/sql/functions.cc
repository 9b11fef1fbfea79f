#include "sql/functions.h"

namespace sql {
namespace {

constexpr Type N = Type::kNumber;
constexpr Type T = Type::kText;
constexpr Type D = Type::kDate;
constexpr Type U = Type::kUnknown;

using C = FunctionClass;
using R = ResultRule;

constexpr FunctionInfo kFunctions[] = {
    // scalar functions with fixed argument types
    {"UPPER", "ora_upper", 1, 1, 1, C::kScalar, R::kFixed, T, {T}},
    {"LOWER", "ora_lower", 1, 1, 1, C::kScalar, R::kFixed, T, {T}},
    {"INITCAP", "ora_initcap", 1, 1, 1, C::kScalar, R::kFixed, T, {T}},
    {"TRIM", "ora_trim", 1, 1, 1, C::kScalar, R::kFixed, T, {T}},
    {"LTRIM", "ora_ltrim", 1, 2, 2, C::kScalar, R::kFixed, T, {T, T}},
    {"RTRIM", "ora_rtrim", 1, 2, 2, C::kScalar, R::kFixed, T, {T, T}},
    {"LPAD", "ora_lpad", 2, 3, 3, C::kScalar, R::kFixed, T, {T, N, T}},
    {"RPAD", "ora_rpad", 2, 3, 3, C::kScalar, R::kFixed, T, {T, N, T}},
    {"REPLACE", "ora_replace", 2, 3, 3, C::kScalar, R::kFixed, T, {T, T, T}},
    {"SUBSTR", "ora_substr", 2, 3, 3, C::kScalar, R::kFixed, T, {T, N, N}},
    {"INSTR", "ora_instr", 2, 4, -1, C::kScalar, R::kFixed, N, {T, T, N, N}},
    {"LENGTH", "ora_length", 1, 1, 1, C::kScalar, R::kFixed, N, {T}},
    {"CHR", "ora_chr", 1, 1, 1, C::kScalar, R::kFixed, T, {N}},
    {"ABS", "ora_abs", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"SIGN", "ora_sign", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"FLOOR", "ora_floor", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"CEIL", "ora_ceil", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"POWER", "ora_power", 2, 2, 2, C::kScalar, R::kFixed, N, {N, N}},
    {"MOD", "ora_mod", 2, 2, 2, C::kScalar, R::kFixed, N, {N, N}},
    {"LAST_DAY", "ora_last_day", 1, 1, 1, C::kScalar, R::kFixed, D, {D}},
    {"ADD_MONTHS", "ora_add_months", 2, 2, 2, C::kScalar, R::kFixed, D, {D, N}},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, 2, C::kScalar, R::kFixed, N, {D, D}},
    {"CONCAT", "ora_concat", 2, 2, -1, C::kScalar, R::kFixed, T, {T, T}},
    // translation depends on the argument types
    {"NVL", "", 2, 2, -1, C::kSpecial, R::kFirstKnown, U, {}},
    {"NVL2", "", 3, 3, -1, C::kSpecial, R::kSecondArg, U, {}},
    {"COALESCE", "", 1, -1, -1, C::kSpecial, R::kFirstKnown, U, {}},
    {"DECODE", "", 3, -1, -1, C::kSpecial, R::kThirdArg, U, {}},
    {"GREATEST", "", 1, -1, -1, C::kSpecial, R::kFirstArg, U, {}},
    {"LEAST", "", 1, -1, -1, C::kSpecial, R::kFirstArg, U, {}},
    {"TO_CHAR", "", 1, 3, -1, C::kSpecial, R::kFixed, T, {}},
    {"TO_DATE", "", 1, 3, -1, C::kSpecial, R::kFixed, D, {}},
    {"TO_NUMBER", "", 1, 3, -1, C::kSpecial, R::kFixed, N, {}},
    {"TRUNC", "", 1, 2, -1, C::kSpecial, R::kDateOrNumber, U, {}},
    {"ROUND", "", 1, 2, -1, C::kSpecial, R::kDateOrNumber, U, {}},
    // aggregates (SQLite's own)
    {"COUNT", "count", 1, 1, -1, C::kAggregate, R::kFixed, N, {U}},
    {"SUM", "sum", 1, 1, -1, C::kAggregate, R::kFixed, N, {N}},
    {"AVG", "avg", 1, 1, -1, C::kAggregate, R::kFixed, N, {N}},
    {"MIN", "min", 1, 1, -1, C::kAggregate, R::kFirstArg, U, {U}},
    {"MAX", "max", 1, 1, -1, C::kAggregate, R::kFirstArg, U, {U}},
    // window functions (SQLite's own)
    {"ROW_NUMBER", "row_number", 0, 0, -1, C::kWindow, R::kFixed, N, {}},
    {"RANK", "rank", 0, 0, -1, C::kWindow, R::kFixed, N, {}},
    {"DENSE_RANK", "dense_rank", 0, 0, -1, C::kWindow, R::kFixed, N, {}},
    {"LEAD", "lead", 1, 3, -1, C::kWindow, R::kFirstArg, U, {U, N, U}},
    {"LAG", "lag", 1, 3, -1, C::kWindow, R::kFirstArg, U, {U, N, U}},
};

}  // namespace

const FunctionInfo* FindFunction(std::string_view oracle_name) {
  for (const auto& f : kFunctions) {
    if (f.oracle == oracle_name) return &f;
  }
  return nullptr;
}

}  // namespace sql
