// Oracle built-in functions the translator knows: how each is typed and which SQLite function
// (runtime_functions.h or SQLite's own) carries it. Functions whose translation depends on the
// argument types (TO_CHAR, TRUNC, NVL, DECODE, ...) are marked kSpecial and handled by the
// printer; the table still fixes their arity and result typing.
#pragma once

#include <array>
#include <string_view>

#include "sql/translator.h"

namespace sql {

enum class FunctionClass { kScalar, kAggregate, kWindow, kSpecial };

// How the result type is found.
enum class ResultRule {
  kFixed,         // `result`
  kFirstArg,      // type of the first argument
  kFirstKnown,    // first argument whose type is known
  kThirdArg,      // DECODE: type of the first result
  kSecondArg,     // NVL2
  kDateOrNumber,  // TRUNC / ROUND: date when the first argument is a date, else number
  kCastType,      // CAST: the type named after AS
};

struct FunctionInfo {
  std::string_view oracle;  // upper case
  std::string_view sqlite;  // function emitted; empty for kSpecial
  int min_args;
  int max_args;      // -1: any number
  int sqlite_arity;  // pad omitted trailing arguments with NULL up to this; -1: no padding
  FunctionClass cls;
  ResultRule rule;
  Type result;
  std::array<Type, 4> args;  // expected argument types (kUnknown: any); the last repeats
};

const FunctionInfo* FindFunction(std::string_view oracle_name);

}  // namespace sql
