/*
 * Holds the fixed table of Oracle built-in functions known to the translator and a lookup by name.
 * Each row gives the Oracle name, the SQLite function emitted (empty when the printer translates
 * the call itself), the minimum and maximum argument counts, the arity to pad to, the class, the
 * rule for the result type, the fixed result type and the expected argument types. FindFunction
 * returns a pointer into this static table, valid for the life of the program, or null for a name
 * it lacks.
 */
#include "sql/functions.h"

namespace sql {
namespace {

// One-letter aliases keep each row on one line; U stands for an argument of any type or a result
// decided by the rule.
constexpr Type N = Type::kNumber;
constexpr Type T = Type::kText;
constexpr Type D = Type::kDate;
constexpr Type U = Type::kUnknown;

using C = FunctionClass;
using R = ResultRule;

// Rows are read by exact name, so names must be upper case and unique, since only the first match
// is ever found. sqlite_arity pads omitted arguments: LPAD('x', 5) reaches ora_lpad with a NULL
// third argument, while INSTR's -1 passes only what was given. LENGTHB and SUBSTRB reuse
// ora_length and ora_substr. Window rows require OVER, which the binder enforces. MIN, MAX, LEAD
// and LAG take their first argument's type.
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
    {"TRANSLATE", "ora_translate", 3, 3, 3, C::kScalar, R::kFixed, T, {T, T, T}},
    {"ASCII", "ora_ascii", 1, 1, 1, C::kScalar, R::kFixed, N, {T}},
    {"USER", "ora_user", 0, 0, 0, C::kScalar, R::kFixed, T, {}},
    {"NEXT_DAY", "ora_next_day", 2, 2, 2, C::kScalar, R::kFixed, D, {D, T}},
    {"EXTRACT", "ora_extract", 2, 2, 2, C::kScalar, R::kFixed, N, {T, D}},
    // the ERP's character set has one byte per character: byte lengths are character lengths
    {"LENGTHB", "ora_length", 1, 1, 1, C::kScalar, R::kFixed, N, {T}},
    {"SUBSTRB", "ora_substr", 2, 3, 3, C::kScalar, R::kFixed, T, {T, N, N}},
    {"SQRT", "ora_sqrt", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"EXP", "ora_exp", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"LN", "ora_ln", 1, 1, 1, C::kScalar, R::kFixed, N, {N}},
    {"LOG", "ora_log", 2, 2, 2, C::kScalar, R::kFixed, N, {N, N}},
    {"BITAND", "ora_bitand", 2, 2, 2, C::kScalar, R::kFixed, N, {N, N}},
    {"SYS_GUID", "ora_sys_guid", 0, 0, 0, C::kScalar, R::kFixed, T, {}},
    // regular expressions: optional arguments are numbers or match texts, read at run time
    {"REGEXP_LIKE", "ora_regexp_like", 2, 3, 3, C::kScalar, R::kFixed, N, {T, T, T}},
    {"REGEXP_SUBSTR", "ora_regexp_substr", 2, 6, 6, C::kScalar, R::kFixed, T, {T, T, U}},
    {"REGEXP_REPLACE", "ora_regexp_replace", 2, 6, 6, C::kScalar, R::kFixed, T, {T, T, T, U}},
    {"REGEXP_INSTR", "ora_regexp_instr", 2, 7, 7, C::kScalar, R::kFixed, N, {T, T, U}},
    {"REGEXP_COUNT", "ora_regexp_count", 2, 4, 4, C::kScalar, R::kFixed, N, {T, T, U}},
    // translation depends on the argument types
    {"NVL", "", 2, 2, -1, C::kSpecial, R::kFirstKnown, U, {}},
    {"NVL2", "", 3, 3, -1, C::kSpecial, R::kSecondArg, U, {}},
    {"NULLIF", "", 2, 2, -1, C::kSpecial, R::kFirstArg, U, {}},
    {"CAST", "", 1, 1, -1, C::kSpecial, R::kCastType, U, {}},
    {"COALESCE", "", 1, -1, -1, C::kSpecial, R::kFirstKnown, U, {}},
    {"DECODE", "", 3, -1, -1, C::kSpecial, R::kThirdArg, U, {}},
    {"GREATEST", "", 1, -1, -1, C::kSpecial, R::kFirstArg, U, {}},
    {"LEAST", "", 1, -1, -1, C::kSpecial, R::kFirstArg, U, {}},
    {"TO_CHAR", "", 1, 3, -1, C::kSpecial, R::kFixed, T, {}},
    {"TO_DATE", "", 1, 3, -1, C::kSpecial, R::kFixed, D, {}},
    {"TO_NUMBER", "", 1, 3, -1, C::kSpecial, R::kFixed, N, {}},
    {"TRUNC", "", 1, 2, -1, C::kSpecial, R::kDateOrNumber, U, {}},
    {"ROUND", "", 1, 2, -1, C::kSpecial, R::kDateOrNumber, U, {}},
    // aggregates (SQLite's own, but sums that keep decimals exact)
    {"COUNT", "count", 1, 1, -1, C::kAggregate, R::kFixed, N, {U}},
    {"SUM", "ora_sum", 1, 1, -1, C::kAggregate, R::kFixed, N, {N}},
    {"AVG", "ora_avg", 1, 1, -1, C::kAggregate, R::kFixed, N, {N}},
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

// A linear scan of the table. The binder passes upper-cased identifiers from the lexer, so
// unquoted names in any case match, while a quoted lower-case name does not.
const FunctionInfo* FindFunction(std::string_view oracle_name) {
  for (const auto& f : kFunctions) {
    if (f.oracle == oracle_name) return &f;
  }
  return nullptr;
}

}  // namespace sql
