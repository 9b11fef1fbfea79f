// Shorthand for declaring the ERP's routines: parameter lists read like the package specs.
#pragma once

#include <initializer_list>
#include <string>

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

constexpr sql::Type kNumber = sql::Type::kNumber;
constexpr sql::Type kText = sql::Type::kText;
constexpr sql::Type kDate = sql::Type::kDate;

}  // namespace erp
