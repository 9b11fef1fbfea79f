// The process-wide table of the embedded ERP's functions and procedures. The ERP fills it at
// start-up (before any connection opens); every SQLite connection then registers the functions
// as SQLite user functions under RoutineDef::sqlite_name, the translator finds them through the
// connection's catalog, and PrepareProcedure() finds the procedures.
//
// Bodies run on the calling connection, inside its current transaction. Their argument values are
// already converted to the declared parameter types (NUMBER: int64 or double, VARCHAR2: text,
// never empty, DATE: db::Date; null stays null). A procedure body writes its outputs into the
// argument vector at their positions. A body reports failure by throwing db::Error, whose message
// and category reach the caller unchanged. A procedure call is atomic (its work is undone when it
// throws), so bodies never call Begin/Commit/Rollback themselves.
//
// For example:
//   RoutineRegistry::Global().AddProcedure(
//       "PCK_GESTAO_WEB.P_CANCELA_PEDIDO",
//       {{"V_NR_PEDIDO", sql::Type::kNumber, sql::ParamMode::kIn},
//        {"V_ERRO", sql::Type::kText, sql::ParamMode::kOut}},
//       [](Connection& c, std::vector<Value>& args) {
//         c.Execute("UPDATE PEDIDO SET STATUS = 'C' WHERE NR_PEDIDO = :NR", {{"NR", args[0]}});
//         args[1] = std::monostate{};  // no error text: success
//       });
//
// Thread-safety: Add*() and Find() may be called from any thread. Replacing a routine that a
// running statement uses is not supported: register everything before opening connections.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "sql/translator.h"

namespace db::sqlite {

using FunctionBody = std::function<Value(Connection& connection, const std::vector<Value>& args)>;
using ProcedureBody = std::function<void(Connection& connection, std::vector<Value>& args)>;

struct Routine {
  sql::RoutineDef def;
  FunctionBody function;    // set for functions
  ProcedureBody procedure;  // set for procedures
};

class RoutineRegistry {
 public:
  // The registry every SQLite connection of the process uses.
  static RoutineRegistry& Global();

  // `name` is package-qualified when the routine lives in a package ("PCK_VENDA.F_X"); names and
  // parameter names are matched case-insensitively. Registering a name again replaces it.
  // An empty def.sqlite_name is derived from the name ("erp_pck_venda_f_x").
  void AddFunction(sql::RoutineDef def, FunctionBody body);
  void AddProcedure(sql::RoutineDef def, ProcedureBody body);
  // The same with the SQLite name derived.
  void AddFunction(std::string name, std::vector<sql::ParamDef> params, sql::Type result,
                   FunctionBody body) {
    AddFunction(sql::RoutineDef{std::move(name), std::move(params), result, ""}, std::move(body));
  }
  void AddProcedure(std::string name, std::vector<sql::ParamDef> params, ProcedureBody body) {
    AddProcedure(sql::RoutineDef{std::move(name), std::move(params), sql::Type::kUnknown, ""},
                 std::move(body));
  }

  // nullptr when no routine has that name. The pointer stays valid for the process lifetime.
  const Routine* Find(std::string_view name) const;
  // Every registered function (for registration on a new connection).
  std::vector<const Routine*> Functions() const;

 private:
  void Add(sql::RoutineDef def, FunctionBody function, ProcedureBody procedure);

  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<Routine>, std::less<>> routines_;
};

}  // namespace db::sqlite
