// The checklist of the ERP objects the server's statements and calls rely on: every table,
// view and sequence they name, and every function and procedure with the way callers use it.
// The checklist test walks it against a freshly created ERP.
#pragma once

#include <span>
#include <string_view>

namespace erp {

enum class ObjectKind { kTable, kView, kSequence, kFunction, kProcedure };

struct ErpObject {
  ObjectKind kind;
  std::string_view name;
  // Functions: the argument counts callers pass, separated by "|" ("4|5").
  // Procedures: one letter per parameter position: 'i' set by the caller, 'o' read back,
  // 'b' set and read back, '-' left unset. The procedure has exactly that many parameters.
  std::string_view use = {};
};

std::span<const ErpObject> ObjectChecklist();

}  // namespace erp
