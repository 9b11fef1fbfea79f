// Registers on a SQLite connection the runtime functions translated statements call (the table
// in sql/runtime_functions.h), the linguistic collation of ORDER BY, and the embedded ERP's
// functions from the routine registry.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "db/connection.h"
#include "db/session_settings.h"
#include "db/sqlite/routine_registry.h"

namespace db::sqlite {

// What the functions need from the connection they are registered on. Outlives the registration.
class RuntimeContext {
 public:
  virtual ~RuntimeContext() = default;
  virtual const SessionSettings& Session() const = 0;
  // SYSDATE: the start time of the statement being run.
  virtual Date StatementTime() = 0;
  virtual int64_t NextVal(std::string_view sequence) = 0;  // throws db::Error
  virtual std::optional<int64_t> CurrVal(std::string_view sequence) const = 0;
  // USER: the account the connection was opened with, in upper case.
  virtual std::string_view User() const = 0;
  // The connection ERP routine bodies run statements on.
  virtual Connection& Owner() = 0;
  // A function failed with `error`; the statement rethrows it when its step fails, so that the
  // error keeps its category.
  virtual void RecordError(std::exception_ptr error) noexcept = 0;
  // Throws db::Error once the running device statement is past its time limit
  // (db/read_limits.h); work that may loop long inside one call asks now and then.
  virtual void CheckDeadline() = 0;
};

// Throws db::Error when SQLite refuses a registration.
void RegisterOracleFunctions(sqlite3* db, RuntimeContext* context);
void RegisterRoutines(sqlite3* db, RuntimeContext* context, const RoutineRegistry& registry);

// Value conversions shared with the driver: a value of `type` as SQLite should hold it, and back.
Value ToDeclaredType(const Value& value, sql::Type type, const SessionSettings& session,
                     const Date& now);

}  // namespace db::sqlite
