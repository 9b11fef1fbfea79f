// The arguments of one call of an embedded ERP procedure, read and written by the parameter
// names of the shared table (db/erp_procedures.h), as the callers set them:
//
//   void GeraPedido(db::Connection& connection, ProcedureArguments<sig::kGeraPedido> args) {
//     const std::string type = TextOf(args.Get<"V_TIPO_PEDIDO">());
//     args.Set<"V_ERRO">(db::Value("Tipo de pedido inválido: " + type));
//
// A name the procedure does not declare does not compile. The engine hands every call a value
// for each declared parameter, so a declared name always has its slot.
#pragma once

#include <utility>
#include <vector>

#include "db/erp_procedures.h"
#include "db/sqlite/routine_registry.h"
#include "erp/routine_def.h"

namespace erp {

template <const db::ProcedureSignature& kSignature>
class ProcedureArguments {
 public:
  // `values` holds one value per parameter of kSignature and outlives this view.
  explicit ProcedureArguments(std::vector<db::Value>& values) : values_(values) {}

  template <db::ParamName kName>
  const db::Value& Get() const {
    return values_[kSignature[kName.view()]];
  }
  template <db::ParamName kName>
  void Set(db::Value value) {
    values_[kSignature[kName.view()]] = std::move(value);
  }

 private:
  std::vector<db::Value>& values_;
};

// Registers `kBody` as the embedded ERP's `kSignature`, declared from the shared table.
template <const db::ProcedureSignature& kSignature,
          void (*kBody)(db::Connection&, ProcedureArguments<kSignature>)>
void AddProcedure(db::sqlite::RoutineRegistry& registry) {
  registry.AddProcedure(Routine(kSignature),
                        [](db::Connection& connection, std::vector<db::Value>& values) {
                          kBody(connection, ProcedureArguments<kSignature>(values));
                        });
}

}  // namespace erp
