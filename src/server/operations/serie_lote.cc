// Serial numbers and lots: one movement of a serial-numbered unit through the ERP's procedure, and
// a new lot number built from the ERP's lot mask. The mask's formulas are SELECT texts the ERP's
// users write; they run read-only, under the limits of device statements.
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/erp_procedures.h"
#include "db/error.h"
#include "db/read_limits.h"
#include "server/server_methods.h"

namespace server {
namespace {

namespace sig = db::procedures;

// Every procedure argument is passed as text, with no numeric conversion here.
db::Value Text(const std::string& text) { return db::Value(text); }
// The positions that pass an empty text as NULL.
db::Value TextOrNull(const std::string& text) { return text.empty() ? db::Value() : Text(text); }

bool IsNameChar(char c) {
  // Only ASCII letters, digits and '_' after ':' make a placeholder. So ":=" and ": " do not
  // count.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True when `sql` has a bind placeholder (":NAME" or ":1") outside literals, quoted names and
// comments.
bool HasParameter(std::string_view sql) {
  // For example, in "SELECT ':X' FROM DUAL WHERE A = :1" the scan jumps over the literal ':X' to
  // its closing quote, then finds ":1" and answers true.
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      const size_t end = sql.find(c, i + 1);
      // A quote with no closing partner ends the scan with false. A formula with an unterminated
      // literal therefore gets no bind.
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // `i` lands on the newline and the loop's ++i steps past it. A line comment with no newline
      // runs to the end of the text.
      i = sql.find('\n', i);
      if (i == std::string_view::npos) return false;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      i = sql.find("*/", i + 2);
      if (i == std::string_view::npos) return false;
      ++i;
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool TServerMethods1::F_Movimenta_Numero_de_Serie(
    db::Connection& vConexao, const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV,
    const std::string& vID, const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE,
    const std::string& vCHAVE, const std::string& vSEQUENCIA, const std::string& vTIPO,
    const std::string& vCD_OPERADOR, const std::string& vOBSERVACAO, const std::string& vNR_LOTE,
    const std::string& vNREG_CONF, const std::string& vCD_ITENS_PROD,
    const std::string& vNREG_ENDERECAMENTO, const std::string& vNREG_ENDERECAMENTO_SAIDA,
    const std::string& vCD_OPERADOR_SAIDA_CTL, const std::string& vCHAVE_DEST_CTL,
    const std::string& vSEQ_DEST_CTL) {
  // Only db::Error is caught and logged. Any other exception propagates to the caller.
  try {
    db::ProcedureCall<sig::kMovimentaNumeroDeSerie> sp(vConexao);
    sp.Set<"V_NREG_NUMERO_SERIE">(Text(vNREG_NUMERO_SERIE));
    sp.Set<"V_TIPO_MOV">(Text(vTIPO_MOV));
    sp.Set<"V_ID">(Text(vID));
    sp.Set<"V_CD_ESTOQUE">(Text(vCD_ESTOQUE));
    sp.Set<"V_CD_CLIENTE">(TextOrNull(vCD_CLIENTE));
    sp.Set<"V_CHAVE">(Text(vCHAVE));
    sp.Set<"V_SEQUENCIA">(Text(vSEQUENCIA));
    sp.Set<"V_TIPO">(Text(vTIPO));
    sp.Set<"V_CD_OPERADOR">(Text(vCD_OPERADOR));
    sp.Set<"V_NR_LOTE">(TextOrNull(vNR_LOTE));
    sp.Set<"V_NREG_CONF">(TextOrNull(vNREG_CONF));
    sp.Set<"V_CD_ITENS_PROD">(TextOrNull(vCD_ITENS_PROD));
    sp.Set<"V_NREG_ENDERECAMENTO">(TextOrNull(vNREG_ENDERECAMENTO));
    sp.Set<"V_NREG_ENDERECAMENTO_SAIDA">(TextOrNull(vNREG_ENDERECAMENTO_SAIDA));
    sp.Set<"V_CD_OPERADOR_SAIDA_CTL">(TextOrNull(vCD_OPERADOR_SAIDA_CTL));
    sp.Set<"V_CHAVE_DEST_CTL">(TextOrNull(vCHAVE_DEST_CTL));
    sp.Set<"V_SEQ_DEST_CTL">(TextOrNull(vSEQ_DEST_CTL));
    sp.Set<"V_OBSERVACAO">(Text(vOBSERVACAO));
    // No commit happens here. Whether the movement persists is up to the transaction the caller
    // holds on `vConexao`.
    sp.Execute();
    return true;
  } catch (const db::Error& e) {
    P_Gera_Log("Erro: F_Movimenta_Numero_de_Serie - " + std::string(e.what()));
    return false;
  }
}

bool TServerMethods1::F_Movimenta_Numero_de_Serie(
    const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV, const std::string& vID,
    const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE, const std::string& vCHAVE,
    const std::string& vSEQUENCIA, const std::string& vTIPO, const std::string& vCD_OPERADOR,
    const std::string& vOBSERVACAO, const std::string& vNR_LOTE, const std::string& vNREG_CONF,
    const std::string& vCD_ITENS_PROD, const std::string& vNREG_ENDERECAMENTO,
    const std::string& vNREG_ENDERECAMENTO_SAIDA, const std::string& vCD_OPERADOR_SAIDA_CTL,
    const std::string& vCHAVE_DEST_CTL, const std::string& vSEQ_DEST_CTL) {
  db::Connection& connection = *FDConnection;
  db::Transaction transaction(connection);
  const bool moved = F_Movimenta_Numero_de_Serie(
      connection, vNREG_NUMERO_SERIE, vTIPO_MOV, vID, vCD_ESTOQUE, vCD_CLIENTE, vCHAVE, vSEQUENCIA,
      vTIPO, vCD_OPERADOR, vOBSERVACAO, vNR_LOTE, vNREG_CONF, vCD_ITENS_PROD, vNREG_ENDERECAMENTO,
      vNREG_ENDERECAMENTO_SAIDA, vCD_OPERADOR_SAIDA_CTL, vCHAVE_DEST_CTL, vSEQ_DEST_CTL);
  // The commit happens only when the procedure ran. On false, nothing is committed by this method.
  if (moved) transaction.Commit();
  return moved;
}

std::string TServerMethods1::F_Gera_Lote(const std::string& CodProduto) {
  db::Connection& connection = *FDConnection;
  // Each LOTE_MASCARA row replaces its SIGLA in the text built so far, so order matters. For
  // example, mask "AA-BB" with AA's formula giving "24" and BB's giving "07" becomes "24-07".
  std::string lote = Checa_Parametro("MASCARA_LOTE");
  const db::ResultSet mascaras = connection.Query("SELECT * FROM LOTE_MASCARA ORDER BY SIGLA");
  const infra::Settings& settings = DmDados.settings;
  // The device limits cover the formula queries and the REPLACE queries while `limits` lives. The
  // LOTE_MASCARA read above runs before the limits are set.
  const db::ScopedReadLimits limits({settings.device_query_time, settings.device_query_bytes});
  for (size_t row = 0; row < mascaras.RowCount(); ++row) {
    const std::string sigla = mascaras.Text(row, "SIGLA");
    const std::string formula = mascaras.Text(row, "FORMULA");
    std::string valor;
    try {
      db::Binds binds;
      // A formula with any placeholder gets the product code as a single unnamed bind, even when
      // it has several placeholders. A formula without one gets no binds.
      if (HasParameter(formula)) binds.push_back({"", Text(CodProduto)});
      const db::ResultSet resultado = connection.QueryReadOnly(formula, binds);
      // A formula that returns no row or no column leaves `valor` as the empty text for this
      // SIGLA.
      if (!resultado.Empty() && !resultado.columns.empty()) {
        valor = db::Render(resultado.rows[0][0]);
      }
    } catch (const db::Error& e) {
      // Only errors from the formula are rewrapped, keeping their category and naming the SIGLA.
      // Errors from the REPLACE query pass unchanged.
      throw db::Error(e.category(),
                      "Erro na fórmula da máscara de lote " + sigla + ": " + std::string(e.what()));
    }
    const db::ResultSet troca =
        connection.Query("SELECT REPLACE(:STRING,:OLD,:NEW) LOTE FROM DUAL",
                         {{"STRING", Text(lote)}, {"OLD", Text(sigla)}, {"NEW", Text(valor)}});
    // The running lot text is replaced by what the database answered, so the next SIGLA works on
    // the substituted result.
    lote = troca.Text(0, "LOTE");
  }
  return lote;
}

}  // namespace server
