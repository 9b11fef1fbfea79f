/*
 * Gathers every ERP routine into a registry, and fills the process-wide registry exactly once.
 */
#include "erp/routines.h"

#include <mutex>

#include "db/sqlite/routine_registry.h"

namespace erp {

void RegisterRoutines(db::sqlite::RoutineRegistry& registry) {
  RegisterFunctions(registry);
  RegisterOrderProcedures(registry);
  RegisterOtherProcedures(registry);
}

void EnsureRoutinesRegistered() {
  static std::once_flag once;
  // call_once makes concurrent first callers wait until registration finishes.
  std::call_once(once, [] { RegisterRoutines(db::sqlite::RoutineRegistry::Global()); });
}

}  // namespace erp
