/*
 * Normalizes each routine definition and keeps it in a map keyed by its upper-case name, under a
 * shared mutex: additions lock it exclusively and lookups lock it shared. Each name owns one
 * heap-allocated Routine that later registrations overwrite in place, so a pointer from Find keeps
 * naming the same entry.
 */
#include "db/sqlite/routine_registry.h"

#include <mutex>

#include "db/sqlite/oracle_format.h"

namespace db::sqlite {

RoutineRegistry& RoutineRegistry::Global() {
  static RoutineRegistry registry;
  return registry;
}

void RoutineRegistry::AddFunction(sql::RoutineDef def, FunctionBody body) {
  Add(std::move(def), std::move(body), nullptr);
}

void RoutineRegistry::AddProcedure(sql::RoutineDef def, ProcedureBody body) {
  def.result = sql::Type::kUnknown;
  Add(std::move(def), nullptr, std::move(body));
}

void RoutineRegistry::Add(sql::RoutineDef def, FunctionBody function, ProcedureBody procedure) {
  def.name = Upper(def.name);
  for (sql::ParamDef& p : def.params) p.name = Upper(p.name);
  // A given sqlite_name is kept exactly as passed; only an empty one is derived, lower-cased with
  // dots turned into underscores.
  if (def.sqlite_name.empty()) {
    def.sqlite_name = "erp_" + Lower(def.name);
    for (char& c : def.sqlite_name) {
      if (c == '.') c = '_';
    }
  }
  std::unique_lock lock(mutex_);
  auto& slot = routines_[def.name];
  if (!slot) slot = std::make_unique<Routine>();
  slot->def = std::move(def);
  slot->function = std::move(function);
  slot->procedure = std::move(procedure);
}

const Routine* RoutineRegistry::Find(std::string_view name) const {
  // Upper-casing mirrors Add, so a lookup of pck_venda.f_x finds PCK_VENDA.F_X.
  std::string key = Upper(name);
  std::shared_lock lock(mutex_);
  auto it = routines_.find(key);
  return it == routines_.end() ? nullptr : it->second.get();
}

std::vector<const Routine*> RoutineRegistry::Functions() const {
  std::shared_lock lock(mutex_);
  std::vector<const Routine*> out;
  for (const auto& [name, routine] : routines_) {
    if (routine->function) out.push_back(routine.get());
  }
  return out;
}

}  // namespace db::sqlite
