// The SQLite functions a translated statement calls. The translator emits exactly these names;
// the SQLite driver registers every one of them on each connection (see src/db/sqlite/).
//
// Value conventions on the SQLite side:
//  - NUMBER: SQLite INTEGER or REAL.
//  - VARCHAR2: SQLite TEXT, never empty: every function below returns NULL where it would
//    return '' (Oracle has no empty string), and treats an argument '' as NULL.
//  - DATE: TEXT in the canonical form 'YYYY-MM-DD HH:MM:SS' (sorts and compares as text).
//  - Masks are passed as arguments exactly as written in the Oracle text (any letter case).
//    Where Oracle would use a session default the translator passes that default explicitly:
//    `date_format` is the session date format (for example 'DD/MM/RR'), `nls` is the session's
//    numeric characters, decimal mark first ('<decimal><group>', for example ',.').
//  - A function that fails as Oracle would (bad number, bad date, division by zero) raises a
//    SQLite error whose message starts with the Oracle code ("ORA-01722: número inválido").
//  - Unless stated otherwise, a NULL argument gives NULL.
//
// Keep this table stable once published: add entries, never rename or change an arity.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace sql {

struct RuntimeFunction {
  std::string_view name;       // SQLite function name
  int arity;                   // -1: variadic
  std::string_view semantics;  // one line, for the implementer and the docs
  bool aggregate = false;      // an aggregate (the sums also serve as window functions)
};

inline constexpr std::array kRuntimeFunctions = {
    // NULL handling and comparison
    RuntimeFunction{"ora_nvl", 2,
                    "a unless a is NULL (or ''), else b; both already converted to a's type"},
    RuntimeFunction{"ora_greatest", -1,
                    "largest argument by SQLite comparison; NULL if any argument is NULL"},
    RuntimeFunction{"ora_least", -1,
                    "smallest argument by SQLite comparison; NULL if any argument is NULL"},
    RuntimeFunction{
        "ora_like", 3,
        "(text, pattern, escape-or-NULL) case-sensitive LIKE with % and _; 1, 0 or NULL"},

    // numbers
    RuntimeFunction{"ora_div", 2,
                    "a / b as decimal (never integer) division; b = 0 raises ORA-01476"},
    RuntimeFunction{"ora_mod", 2, "MOD(a, b): a - b*TRUNC(a/b); b = 0 gives a"},
    RuntimeFunction{
        "ora_round", 2,
        "ROUND(n, d): half away from zero at d decimals (d may be negative), decimal-correct"},
    RuntimeFunction{"ora_trunc_num", 2, "TRUNC(n, d): toward zero at d decimals"},
    RuntimeFunction{"ora_abs", 1, "ABS(n)"},
    RuntimeFunction{"ora_sign", 1, "SIGN(n): -1, 0 or 1"},
    RuntimeFunction{"ora_floor", 1, "FLOOR(n)"},
    RuntimeFunction{"ora_ceil", 1, "CEIL(n)"},
    RuntimeFunction{"ora_power", 2, "POWER(a, b)"},
    RuntimeFunction{"ora_sqrt", 1, "SQRT(n); n < 0 raises ORA-01428"},
    RuntimeFunction{"ora_exp", 1, "EXP(n)"},
    RuntimeFunction{"ora_ln", 1, "LN(n); n <= 0 raises ORA-01428"},
    RuntimeFunction{"ora_log", 2, "LOG(base, n); base <= 0, base 1 or n <= 0 raise ORA-01428"},
    RuntimeFunction{"ora_bitand", 2, "BITAND(a, b) of the integer parts"},
    RuntimeFunction{"ora_sys_guid", 0, "SYS_GUID(): 32 random upper-case hexadecimal digits"},
    RuntimeFunction{"ora_num", 1,
                    "n rounded to 15 significant digits (binary artefacts removed): the value "
                    "of arithmetic that is compared"},
    RuntimeFunction{"ora_sum", 1,
                    "SUM: exact on integers, compensated on decimals, rounded to "
                    "15 significant digits",
                    true},
    RuntimeFunction{"ora_avg", 1, "AVG: the sum of ora_sum divided by the count", true},
    RuntimeFunction{"ora_single_row", 1,
                    "the one value of a scalar subquery's rows, NULL for none; a second row "
                    "raises ORA-01427",
                    true},

    // conversions (explicit and the implicit ones the translator inserts)
    RuntimeFunction{"ora_to_number", 3,
                    "(x, mask-or-NULL, nls) numbers pass; text parsed with the nls decimal mark "
                    "(mask G/D/9/0/FM honoured); bad text raises ORA-01722"},
    RuntimeFunction{"ora_to_char_num", 3,
                    "(n, mask-or-NULL, nls) no mask: shortest exact decimal with the nls decimal "
                    "mark (',5', '-1234,5'); masks 9 0 G D FM; text argument passes through"},
    RuntimeFunction{"ora_to_char_date", 2,
                    "(date, mask) DD MM YYYY RRRR RR YY HH24 HH MI SS MONTH Month MON DY DAY FM, "
                    "Portuguese names, MONTH padded to 9"},
    RuntimeFunction{"ora_to_date", 2,
                    "(text, mask) parses by mask (RR/RRRR century rule, missing fields: day 1, "
                    "current month and year, 00:00:00); canonical date text passes unchanged; bad "
                    "text raises ORA-01858/ORA-01843/ORA-01847/ORA-01839"},
    RuntimeFunction{"ora_to_char_date_nls", 3,
                    "(date, mask, nls) ora_to_char_date with the names of the language "
                    "'NLS_DATE_LANGUAGE = ...' names (ENGLISH, AMERICAN, PORTUGUESE)"},
    RuntimeFunction{"ora_to_date_nls", 3,
                    "(text, mask, nls) ora_to_date reading the names of that language"},

    // dates
    RuntimeFunction{"ora_sysdate", 0,
                    "the statement's start time, local, to the second; equal for every call within "
                    "one statement"},
    RuntimeFunction{
        "ora_add_days", 2,
        "(date, n) date plus n days, n fractional (hours, minutes), rounded to the second"},
    RuntimeFunction{"ora_date_diff", 2, "(date1, date2) date1 - date2 in days (REAL, fractional)"},
    RuntimeFunction{"ora_trunc_date", 2,
                    "(date, mask-or-NULL) NULL/'DD': midnight; 'MM'/'MONTH': first of month; "
                    "'YYYY'/'YEAR'/'RRRR': first of year"},
    RuntimeFunction{"ora_last_day", 1, "last day of the date's month, same time of day"},
    RuntimeFunction{"ora_add_months", 2,
                    "(date, n) Oracle ADD_MONTHS: clamps to month end; last day stays last day"},
    RuntimeFunction{"ora_months_between", 2, "(date1, date2) Oracle MONTHS_BETWEEN"},
    RuntimeFunction{
        "ora_round_date", 2,
        "(date, mask-or-NULL) ROUND(date): days at noon, 'MM' on the 16th, 'Q', "
        "'YYYY' on July 1st, 'HH' at 30 minutes, 'MI', weeks 'D'/'IW'/'WW' at the middle"},
    RuntimeFunction{"ora_next_day", 2,
                    "(date, day name) the first later date on that weekday (Portuguese names)"},
    RuntimeFunction{"ora_extract", 2,
                    "(field, date) YEAR, MONTH, DAY, HOUR, MINUTE or SECOND of the date"},

    // text
    RuntimeFunction{
        "ora_concat", -1,
        "concatenation of text arguments, NULL counts as ''; NULL when the result is ''"},
    RuntimeFunction{"ora_substr", 3,
                    "(s, start, length-or-NULL) characters; start 0 acts as 1, negative counts "
                    "from the end; '' result is NULL"},
    RuntimeFunction{"ora_instr", -1,
                    "(s, sub[, start[, nth]]) 1-based character position, 0 if absent"},
    RuntimeFunction{"ora_length", 1, "length in characters"},
    RuntimeFunction{"ora_upper", 1, "upper case, Latin-1 accented letters included"},
    RuntimeFunction{"ora_lower", 1, "lower case, Latin-1 accented letters included"},
    RuntimeFunction{"ora_initcap", 1,
                    "first letter of each word upper, rest lower; words split at "
                    "non-alphanumerics; accents aware"},
    RuntimeFunction{"ora_trim", 1, "blanks removed at both ends; all-blank gives NULL"},
    RuntimeFunction{"ora_ltrim", 2,
                    "(s, set-or-NULL) characters of set (default blank) removed at the start"},
    RuntimeFunction{"ora_rtrim", 2,
                    "(s, set-or-NULL) characters of set (default blank) removed at the end"},
    RuntimeFunction{"ora_lpad", 3,
                    "(s, n, pad-or-NULL) left-padded (default blank) or cut to n characters"},
    RuntimeFunction{"ora_rpad", 3,
                    "(s, n, pad-or-NULL) right-padded (default blank) or cut to n characters"},
    RuntimeFunction{"ora_replace", 3,
                    "(s, old, new) NULL old gives s; NULL new removes old; '' result is NULL"},
    RuntimeFunction{"ora_translate", 3,
                    "(s, from, to) characters of from replaced by those of to at the same place, "
                    "removed where to is shorter; any NULL gives NULL"},
    RuntimeFunction{"ora_ascii", 1, "code of the first character in WE8MSWIN1252"},
    RuntimeFunction{"ora_user", 0, "the connection's account name, upper case"},
    RuntimeFunction{"ora_regexp_like", 3, "(s, pattern, match-or-NULL) 1, 0 or NULL"},
    RuntimeFunction{"ora_regexp_substr", 6,
                    "(s, pattern, position, occurrence, match, group) the matched text or NULL"},
    RuntimeFunction{"ora_regexp_replace", 6,
                    "(s, pattern, replacement with \\n groups, position, occurrence (0: all), "
                    "match)"},
    RuntimeFunction{"ora_regexp_instr", 7,
                    "(s, pattern, position, occurrence, return option, match, group) character "
                    "position of the match (after it when the option is 1), 0 if none"},
    RuntimeFunction{"ora_regexp_count", 4, "(s, pattern, position, match) number of matches"},
    RuntimeFunction{"ora_chr", 1,
                    "character of the code (Latin-1 code page as WE8MSWIN1252), as UTF-8"},

    // storing into a column (INSERT values, UPDATE SET)
    RuntimeFunction{"ora_store_num", 3,
                    "(n, precision, scale) NUMBER(p,s): rounded to s decimals, ORA-01438 past p "
                    "digits; precision 0: rounded to 15 significant digits only"},
    RuntimeFunction{"ora_store_text", 4,
                    "(s, size, blank-padded, '\"TABLE\".\"COLUMN\"') ORA-12899 when longer than "
                    "size characters; CHAR(n) padded with blanks to n"},

    // sequences (kept outside the caller's transaction: a rollback never gives a value back)
    RuntimeFunction{
        "ora_nextval", 1,
        "(sequence name) next value of the sequence; raises ORA-02289 when it does not exist"},
    RuntimeFunction{
        "ora_currval", 1,
        "(sequence name) value the last ora_nextval of this sequence gave on this connection"},
};

// The longest VARCHAR2 a SQL expression may give, in characters (one byte each in the ERP's
// character set): ora_concat, ora_replace and ora_regexp_replace refuse a longer result with
// ORA-01489, ora_lpad and ora_rpad stop there.
inline constexpr size_t kMaxTextLength = 4000;

// Collation the driver registers for ORDER BY on text: the session's linguistic sort (Brazilian
// Portuguese, WEST_EUROPEAN: letters compare case- and accent-insensitively first, then accents,
// then case). Equality, GROUP BY, DISTINCT and UNION stay binary.
inline constexpr std::string_view kLinguisticCollation = "ORA_LINGUISTIC";

}  // namespace sql
