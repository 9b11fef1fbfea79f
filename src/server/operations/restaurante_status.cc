// The restaurant's small operations: the notice to the cashier that a bill is wanted, and the
// check a tablet runs before it posts to a tab or table or ties a customer to a tab.
#include <exception>

#include "db/erp_procedures.h"
#include "server/server_methods.h"
#include "server/uploads/restaurante_checks.h"

namespace server {

bool TServerMethods1::SolicitaFechamentoRestaurante(const std::string& vCdOperador,
                                                    const std::string& vMensagem) {
  try {
    db::ProcedureCall<db::procedures::kEnviaMensagemAvisoMobile> aviso(*FDConnection);
    aviso.Set<"V_CD_OPERADOR">(db::Value(vCdOperador));
    aviso.Set<"V_MENSAGEM">(db::Value(vMensagem));
    aviso.Set<"V_PARAMETRO_DESTINO">(db::Value(std::string("CD_OPERADOR_MOBILE_AVISO")));
    aviso.Execute();
    return true;
  } catch (const std::exception&) {  // any failure is a false answer, and nothing is logged
    return false;
  }
}

std::string TServerMethods1::VerificaStatusComandaMesa(const std::string& vTipoMov,
                                                       const std::string& vTipo,
                                                       const std::string& vCodigo) {
  return uploads::StatusComandaMesa(*FDConnection, vTipoMov, vTipo, vCodigo, [this] {
    return Checa_Parametro("AO_OBRIGA_VINCULO_COMANDA_CLIENTE");
  });
}

}  // namespace server
