// Prints a bound and rewritten statement as SQLite text. This is where Oracle's semantics are
// spelled out with the runtime functions (runtime_functions.h): the implicit conversions Oracle
// makes (chosen from the binder's types), '' as NULL, concatenation, decimal division, date
// arithmetic, DECODE's null matching, NEXTVAL and SYSDATE, the linguistic collation and Oracle's
// null ordering in ORDER BY, and the DDL type mapping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "sql/translator.h"

namespace sql {

// `parameters` is indexed by param_number - 1; the printer sets the type each parameter is
// used as. Throws TranslateError for type errors Oracle reports (ORA-00932) and unsupported
// forms.
std::string Print(Statement& statement, const Session& session, std::vector<Parameter>& parameters);

// How a CREATE TABLE column type reads in Oracle terms (NUMBER, VARCHAR2, DATE, ...).
Type OracleType(std::string_view type_name);

// An identifier as SQLite reads it: bare when plain, double-quoted otherwise.
std::string Identifier(std::string_view name);

}  // namespace sql
