// The embedded ERP's functions and procedures, written in C++ and run on the calling
// connection (inside its transaction) through the SQLite driver's routine registry.
#pragma once

namespace db::sqlite {
class RoutineRegistry;
}

namespace erp {

// Adds every ERP function and procedure to `registry`, replacing routines of the same name.
void RegisterRoutines(db::sqlite::RoutineRegistry& registry);
// Registers them once in the process-wide registry. Thread-safe; call before opening
// connections to an embedded ERP.
void EnsureRoutinesRegistered();

// Parts, one per file of functions/ and procedures/.
void RegisterFunctions(db::sqlite::RoutineRegistry& registry);
void RegisterOrderProcedures(db::sqlite::RoutineRegistry& registry);
void RegisterOtherProcedures(db::sqlite::RoutineRegistry& registry);

}  // namespace erp
