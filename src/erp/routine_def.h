// Shorthand for declaring the ERP's routines: parameter lists read like the package specs.
#pragma once

#include <initializer_list>
#include <string>

#include "db/erp_procedures.h"
#include "sql/translator.h"

namespace erp {

inline sql::ParamDef In(std::string name, sql::Type type) {
  return {std::move(name), type, sql::ParamMode::kIn};
}
inline sql::ParamDef Out(std::string name, sql::Type type) {
  return {std::move(name), type, sql::ParamMode::kOut};
}
inline sql::ParamDef InOut(std::string name, sql::Type type) {
  return {std::move(name), type, sql::ParamMode::kInOut};
}

inline sql::RoutineDef Routine(std::string name, std::initializer_list<sql::ParamDef> params,
                               sql::Type result = sql::Type::kUnknown) {
  sql::RoutineDef def;
  def.name = std::move(name);
  def.params = params;
  def.result = result;
  return def;
}

// A procedure the server calls, declared from its signature in the shared table, so the
// embedded ERP and its callers cannot disagree on names, positions or modes.
inline sql::RoutineDef Routine(const db::ProcedureSignature& signature) {
  sql::RoutineDef def;
  def.name = std::string(signature.name);
  for (const db::ProcedureParam& p : signature.params) {
    const sql::Type type = p.type == db::ColumnType::kNumber ? sql::Type::kNumber
                           : p.type == db::ColumnType::kDate ? sql::Type::kDate
                                                             : sql::Type::kText;
    const sql::ParamMode mode = p.mode == db::ParamMode::kOut     ? sql::ParamMode::kOut
                                : p.mode == db::ParamMode::kInOut ? sql::ParamMode::kInOut
                                                                  : sql::ParamMode::kIn;
    def.params.push_back({std::string(p.name), type, mode});
  }
  return def;
}

constexpr sql::Type kNumber = sql::Type::kNumber;
constexpr sql::Type kText = sql::Type::kText;
constexpr sql::Type kDate = sql::Type::kDate;

}  // namespace erp
