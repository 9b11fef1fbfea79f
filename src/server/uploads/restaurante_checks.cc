/*
 * Decides whether a table or tab may take a movement by reading its LOCAL_REST or COMANDA row. It
 * answers a reason text, or empty when the movement is allowed.
 */
#include "server/uploads/restaurante_checks.h"

#include "server/statement_text.h"

namespace server::uploads {

std::string StatusComandaMesa(db::Connection& connection, std::string_view vTipoMov,
                              std::string_view vTipo, std::string_view vCodigo,
                              const std::function<std::string()>& obriga_vinculo) {
  const bool comanda = vTipo == "C" || vTipo == "A";
  if (vTipoMov == "LANCAMENTO" && vTipo == "M") {
    const db::ResultSet mesa =
        connection.Query("SELECT * FROM LOCAL_REST WHERE CD_LOCAL_REST = " + q(vCodigo));
    if (mesa.Empty()) return "Mesa não encontrada";
    if (mesa.Text(0, "AO_BLOQUEADA") == "S") return "Mesa bloqueada";
    return "";
  }
  // Any other pair answers empty, for example LANCAMENTO with vTipo "X".
  if (vTipoMov != "VINCULO" && !(vTipoMov == "LANCAMENTO" && comanda)) return "";
  const db::ResultSet tab =
      connection.Query("SELECT * FROM COMANDA WHERE CD_COMANDA = " + q(vCodigo));
  if (tab.Empty()) return "Comanda não encontrada";
  // A tab is linked when CD_CONTROLE_CLIENTE_REST is not empty.
  const bool vinculada = !tab.Text(0, "CD_CONTROLE_CLIENTE_REST").empty();
  const bool bloqueada = tab.Text(0, "AO_BLOQUEADA") == "S";
  if (vTipoMov == "VINCULO") {
    // A linked tab is reported as linked even when it is also blocked.
    if (vinculada) return "Comanda já vinculada ao cliente";
    if (bloqueada) return "Comanda bloqueada";
    return "";
  }
  // For a posting, blocking matters only on a linked tab. An unlinked blocked tab goes on to the
  // linking rule.
  if (vinculada && bloqueada) return "Comanda bloqueada";
  // `obriga_vinculo` runs only for an unlinked tab, through short-circuit evaluation.
  if (!vinculada && obriga_vinculo() == "S") return "Comanda não vinculada ao cliente";
  return "";
}

}  // namespace server::uploads
