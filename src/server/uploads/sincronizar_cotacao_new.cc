// SincronizarCotacao_new: the serial-number check of the goods leaving with a service-control
// document. Every scanned serial number in stock is moved out (F_Movimenta_Numero_de_Serie) and
// tied to its product line, whose quantity, weight and value are then recounted from the serial
// numbers tied to it. One transaction for the whole list: a movement the ERP refuses undoes it.
#include <string>

#include "db/connection.h"
#include "db/value.h"
#include "entities/ut_sincroniza_conf_saida.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/upload_frame.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace server {
namespace {

using entities::TSincronizaConfSaidaCotacao;
using entities::TSincronizaConfSaidaProduto;

const uploads::Upload<entities::TListaSincronizaConfSaida> kConfSaida{
    .method = "SincronizarCotacao_new",
    .opening = "Criando variáveis para receber conferência dos números de série...",
    .missing = "Lista conferência do número de série não associada!",
};

constexpr std::string_view kSelectHead =
    "------------SELECT ------------------------------------------------------";
constexpr std::string_view kSelectTail =
    "------------------------------------------------------------------------";
constexpr std::string_view kUpdateHead =
    "------------UPDATE ------------------------------------------------------";
constexpr std::string_view kUpdateTail = "------------------------------------------------------";

// Weight and value from the coil table when its weights are known, else the line's unit value
// for each serial number tied to the line (none when the line's quantity is zero, rather than a
// division by zero).
std::string Recontagem(const std::string& nreg) {
  return "SELECT NVL(SUM(N.PESO),0) PESO, COUNT(*) QTD, CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN "
         "NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0) ELSE NVL(SUM(NVL(PC.VL_TOTAL,0) / "
         "NULLIF(QUANTIDADE,0)),0) END VL_TOTAL FROM PECAS_COTACAO_NEW PC, PRODUTO P, "
         "NUMERO_DE_SERIE "
         "N, CSV_BOBINA CB WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND P.AO_CONTROLA_NUMERO_DE_SERIE = "
         "'S' AND PC.NREG = " +
         q(nreg) +
         " AND N.CHAVE_DEST_CTL = PC.NREG AND SEQ_DEST_CTL = PC.CD_SEQUENCIA AND "
         "N.CD_NUMERO_SERIE = CB.LOTE_PI(+)";
}

class Conferencia {
 public:
  explicit Conferencia(TServerMethods1& module)
      : module_(module), connection_(*module.FDConnection) {}

  // Moves the line's serial numbers out; false when the ERP refused one (`refused` names it).
  bool MovimentaSeries(const TSincronizaConfSaidaCotacao& cotacao, const std::string& id,
                       const TSincronizaConfSaidaProduto& item, std::string& refused) {
    const db::ResultSet estoque =
        connection_.Query("SELECT CD_ESTOQUE FROM PECAS_COTACAO_NEW WHERE NREG = " + q(item.FNreg));
    const std::string cd_estoque = estoque.Empty() ? std::string() : estoque.Text(0, "CD_ESTOQUE");
    for (const auto& serie : item.FNumerosSerie) {
      const db::ResultSet n = connection_.Query(
          "SELECT * FROM NUMERO_DE_SERIE N WHERE N.CD_NUMERO_SERIE = " + q(serie.FCd_Numero_serie) +
          " AND N.ATIVO = 'S' AND N.ID = " + q(id) + " AND N.CD_ESTOQUE = " + q(cd_estoque));
      if (n.Empty()) continue;  // inactive, of another company or stock: not this check's
      const bool moved = module_.F_Movimenta_Numero_de_Serie(
          connection_, n.Text(0, "NREG"), "S", n.Text(0, "ID"), n.Text(0, "CD_ESTOQUE"),
          n.Text(0, "CD_CLIENTE"), n.Text(0, "CHAVE"), n.Text(0, "SEQUENCIA"), n.Text(0, "TIPO"),
          cotacao.FCd_Operador, "Saída pelo Controle de Serviço Nr: " + cotacao.FCd_Cotacao,
          n.Text(0, "NR_LOTE"), n.Text(0, "NREG_CONF"), n.Text(0, "CD_ITENS_PROD"),
          n.Text(0, "NREG_ENDERECAMENTO"), n.Text(0, "NREG_ENDERECAMENTO_SAIDA"),
          cotacao.FCd_Operador, item.FNreg, item.FSequencia);
      if (!moved) {
        refused = serie.FCd_Numero_serie;
        return false;
      }
    }
    return true;
  }

  // Quantity, weight and value of the line from the serial numbers now tied to it. A line none
  // is tied to (every scanned number mistyped or not in this stock) keeps its values: zeroing
  // them would lose the unit value the next, corrected check counts with.
  void Reconta(const TSincronizaConfSaidaProduto& item) {
    const std::string select = Recontagem(item.FNreg);
    module_.P_Gera_Log(std::string(kSelectHead));
    module_.P_Gera_Log(select);
    module_.P_Gera_Log(std::string(kSelectTail));
    const db::ResultSet conta = connection_.Query(select);
    const std::string qtd = conta.Text(0, "QTD");
    const std::string vl_total = conta.Text(0, "VL_TOTAL");
    const int64_t quantidade = db::AsInteger(conta.rows[0][conta.ColumnIndex("QTD")]);
    if (quantidade == 0) return;
    const double unitario = text::StrToFloat(vl_total) / static_cast<double>(quantidade);
    std::string update = "UPDATE PECAS_COTACAO_NEW SET QUANTIDADE = " + q(qtd) +
                         ", PESO_TOTAL = " + q(conta.Text(0, "PESO")) +
                         ", VL_TOTAL = " + q(vl_total) +
                         ", VL_UNITARIO = " + q(text::FormatDecimal(unitario, ','));
    // The line's key is quoted like every other device value.
    update += " WHERE NREG = " + q(item.FNreg);
    module_.P_Gera_Log(std::string(kUpdateHead));
    module_.P_Gera_Log(update);
    module_.P_Gera_Log(std::string(kUpdateTail));
    connection_.Execute(update);
  }

 private:
  TServerMethods1& module_;
  db::Connection& connection_;
};

}  // namespace

namespace {

bool SincronizarCotacao_new(TServerMethods1& module,
                            const boost::json::value& JSONConferenciaSaida) {
  return uploads::RunUpload(
      module, kConfSaida, JSONConferenciaSaida,
      [&](const entities::TListaSincronizaConfSaida& lista, uploads::RecordedFiles&) {
        Conferencia conferencia(module);
        std::string cd_cotacao;
        for (const TSincronizaConfSaidaCotacao& cotacao : lista.FListaSincronizaConfSaida) {
          cd_cotacao = cotacao.FCd_Cotacao;
          uploads::RequireDocument(*module.FDConnection, "COTACAO_NEW", "CD_COTACAO", cd_cotacao,
                                   "Controle de serviço " + cd_cotacao + " não encontrado");
          const db::ResultSet empresa = module.FDConnection->Query(
              "SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = " + q(cotacao.FCd_Cotacao));
          const std::string id = empresa.Empty() ? std::string() : empresa.Text(0, "ID");
          for (const TSincronizaConfSaidaProduto& item : cotacao.FItensCotacao) {
            std::string refused;
            if (!conferencia.MovimentaSeries(cotacao, id, item, refused)) {
              // Committing would report the check as done with this unit still in stock.
              return uploads::UploadEnd::Rollback(
                  "Alterações desfeitas após erro ao movimentar o número de série " + refused +
                  " do controle de serviço " + cotacao.FCd_Cotacao);
            }
            conferencia.Reconta(item);
          }
        }
        return uploads::UploadEnd::Commit("Commit - Controle de serviço " + cd_cotacao +
                                          " atualizada com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries CotacaoNewUploads() {
  Entries entries;
  entries.emplace_back("SincronizarCotacao_new", &SincronizarCotacao_new);
  return entries;
}

}  // namespace uploads

}  // namespace server
