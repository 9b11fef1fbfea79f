// AtualizaValoresTabelas: the stored totals of a quote, counter sale or budget, recomputed from
// its product and service lines; CancelaPedido: the ERP's cancellation of a document.
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "db/connection.h"
#include "db/erp_procedures.h"
#include "db/value.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "text/number_text.h"

namespace server {
namespace {

// Sums the services of a quote bound as :COD: each line's total less its discount, and its
// surcharge rounded to two places with null taken as 0. Only lines whose ITEM_REJEITADO is 'N'
// count.
constexpr std::string_view kTotalServicoCotacao =
    "SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS, SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) "
    "VL_ACRESCIMO FROM SERVICOS_COTACAO SC WHERE SC.CD_COTACAO = :COD AND SC.ITEM_REJEITADO = "
    "'N'";
// The budget form of the same two sums. It has no rejection filter, so every service line of the
// budget counts.
constexpr std::string_view kTotalServicoOrcamento =
    "SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS, SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) "
    "VL_ACRESCIMO FROM SERVICOS_ORCAMENTO SC WHERE SC.CD_ORCAMENTO = :COD";

// A column of the first row as a number (0 for null or no row).
double NumberAt(const db::ResultSet& rows, std::string_view column) {
  if (rows.Empty()) return 0.0;
  const int index = rows.ColumnIndex(column);
  // A column the query did not return also counts as 0. This is what lets later code read `s`
  // without checking whether a services query ran.
  if (index < 0) return 0.0;
  return db::AsFloat(rows.rows[0][static_cast<size_t>(index)]);
}

// A freight the customer collects (TIPO_COLETA_REC "C") is deducted from the quote.
double VerificaValorFrete(double vValor, std::string_view tipo_coleta_rec) {
  // The sign comes only from the collection type, never from the stored value. For example, 50
  // with "C" gives -50, and -50 with any other type gives 50.
  return tipo_coleta_rec == "C" ? -std::fabs(vValor) : std::fabs(vValor);
}

}  // namespace

void TServerMethods1::AtualizaValoresTabelas(const std::string& vTipo, const std::string& vCodigo) {
  std::string_view table;
  std::string_view key;
  const DocumentLines* linhas = nullptr;
  std::string_view servicos;
  // Each type picks its header table, key column and product-line set. A counter sale has no
  // services statement, so `servicos` stays empty and `s` is never queried.
  if (vTipo == "C") {
    table = "COTACAO", key = "CD_COTACAO", linhas = &kQuoteLines;
    servicos = kTotalServicoCotacao;
  } else if (vTipo == "V") {
    table = "VENDAS_BALCAO", key = "NR_VENDA", linhas = &kCounterSaleLines;
  } else if (vTipo == "O") {
    table = "ORCAMENTO", key = "CD_ORCAMENTO", linhas = &kBudgetLines;
    servicos = kTotalServicoOrcamento;
  } else {
    return;
  }
  db::Connection& connection = *FDConnection;
  // The header is looked up with the code quoted by q(). The line queries below bind the same code
  // as an integer through StrToInt.
  const db::ResultSet h = connection.Query("SELECT * FROM " + std::string(table) + " WHERE " +
                                           std::string(key) + " = " + q(vCodigo));
  // No header row: nothing to update (editing an empty result would insert a stray row).
  if (h.Empty()) return;
  const db::Binds cod = {{"COD", db::Value(int64_t{text::StrToInt(vCodigo)})}};
  const db::ResultSet p = connection.Query(DocumentProductTotals(*linhas), cod);
  db::ResultSet s;
  // For "V", `s` stays an empty result set, so every NumberAt on it answers 0.
  if (!servicos.empty()) s = connection.Query(servicos, cod);

  // The substitution and IPI amounts are added, and the three VL_*_ZF amounts are subtracted.
  const double impostos = NumberAt(p, "VL_ICMS_SUB") + NumberAt(p, "VL_ICMS_SUB_POBR") +
                          NumberAt(p, "VL_ICMS_SUB_RET_POBR") + NumberAt(p, "VL_IPI") -
                          NumberAt(p, "VL_ICMS_ZF") - NumberAt(p, "VL_PIS_ZF") -
                          NumberAt(p, "VL_COFINS_ZF");
  // The header's own DESCONTO plus the products' summed DESCONTO.
  const double desconto = NumberAt(h, "DESCONTO") + NumberAt(p, "DESCONTO");
  std::string update = "UPDATE " + std::string(table) + " SET ";
  db::Binds binds;
  if (vTipo == "V") {
    const double liquido =
        text::RoundCentsHalfEven(NumberAt(p, "PECAS_ACRES") + NumberAt(h, "VL_FRETE") + impostos);
    update +=
        "VL_TOTAL_LIQUIDO = :LIQUIDO, VL_TOTAL_PECAS = :PECAS, "
        "VL_TOTAL_DESCONTO = :DESCONTO, VL_TOTAL_ACRESCIMO = :ACRESCIMO";
    binds = {{"LIQUIDO", db::Value(liquido)},
             {"PECAS", db::Value(NumberAt(p, "PECAS_BRUTO"))},
             {"DESCONTO", db::Value(desconto)},
             {"ACRESCIMO", db::Value(NumberAt(p, "VL_ACRESCIMO"))}};
  } else {
    const double frete =
        vTipo == "C" ? VerificaValorFrete(NumberAt(h, "VL_FRETE"), h.Text(0, "TIPO_COLETA_REC"))
                     : NumberAt(h, "VL_FRETE");
    // For example, a quote with PECAS_ACRES 200, SERVICOS 50, a collected freight of 30 (giving
    // -30), a service surcharge of 5 and taxes of 10 comes to 235 before rounding.
    const double liquido =
        text::RoundCentsHalfEven(NumberAt(p, "PECAS_ACRES") + NumberAt(s, "SERVICOS") + frete +
                                 NumberAt(s, "VL_ACRESCIMO") + impostos);
    update +=
        "VL_TOTAL_LIQUIDO = :LIQUIDO, VL_TOTAL_PECAS = :PECAS, "
        "VL_TOTAL_DESCONTO = :DESCONTO, VL_TOTAL_PRODUTO_ACRESCIMO = :PRODUTO_ACRESCIMO, "
        "VL_TOTAL_SERVICO_ACRESCIMO = :SERVICO_ACRESCIMO, VL_TOTAL_SERVICOS = :SERVICOS";
    binds = {{"LIQUIDO", db::Value(liquido)},
             {"PECAS", db::Value(NumberAt(p, "PECAS_BRUTO"))},
             {"DESCONTO", db::Value(desconto)},
             {"PRODUTO_ACRESCIMO", db::Value(NumberAt(p, "VL_ACRESCIMO"))},
             {"SERVICO_ACRESCIMO", db::Value(NumberAt(s, "VL_ACRESCIMO"))},
             {"SERVICOS", db::Value(NumberAt(s, "SERVICOS"))}};
  }
  // Nothing is committed here. The update belongs to whatever transaction the caller holds on this
  // connection.
  connection.Execute(update + " WHERE " + std::string(key) + " = " + q(vCodigo), binds);
}

bool TServerMethods1::CancelaPedido(const std::string& vTipo, const std::string& vCodigo,
                                    const std::string& vSeq, const std::string& vStatus,
                                    const std::string& vOperador, const std::string& vObservacao) {
  try {
    // The procedure runs on the call's connection, and no transaction is opened or committed here.
    db::ProcedureCall<db::procedures::kCancelaPedido> procedure(*FDConnection);
    procedure.Set<"V_TIPO">(db::Value(vTipo));
    procedure.Set<"V_CODIGO">(db::Value(vCodigo));
    procedure.Set<"V_SEQUENCIA">(db::Value(vSeq));
    procedure.Set<"V_STATUS">(db::Value(vStatus));
    procedure.Set<"V_OBSERVACAO">(db::Value(vObservacao));  // observation before operator
    procedure.Set<"V_CD_OPERADOR">(db::Value(vOperador));
    procedure.Execute();
    // An empty rendered V_ERRO means the ERP accepted the cancellation. Any text is its refusal,
    // which is logged and answered false.
    const std::string erro = db::Render(procedure.Get<"V_ERRO">());
    if (erro.empty()) {
      P_Gera_Log("Cancelando pedido: Tipo: " + vTipo + " - Código: " + vCodigo);
      return true;
    }
    P_Gera_Log("Erro: CancelaPedido - " + erro);
    return false;
  } catch (const db::Error& e) {
    P_Gera_Log(std::string("Erro: CancelaPedido - ") + e.what());
    return false;
  }
}

}  // namespace server
