// SincronizarLancamento: the orders waiters place on a tab or table (products with quantity,
// courtesy flag, remarks and complements); SincronizarControleClienteComanda: a customer tied to
// a tab. Each call writes its whole list in the upload frame's one transaction, so several
// waiters posting to one tab at once each add their own order, whole or not at all.
//
// A posting is refused (the call rolls back and answers false) when its tab or table is
// blocked by a closing, by the rule the tablet checks first (VerificaStatusComandaMesa): a tab
// tied to a customer and blocked, or a blocked table. Checked inside the transaction, a posting
// either lands before a closing that runs at the same moment, and is on the bill, or after it,
// and is refused; it never lands silently on a tab whose bill was already asked for.
#include <string>

#include "db/connection.h"
#include "entities/ut_controle_cliente_comanda.h"
#include "entities/ut_lancamento.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/restaurante_checks.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

using entities::TItensLancamento;
using entities::TItensLancamentoComplemento;
using entities::TLancamento;

const uploads::Upload<entities::TListaLancamento> kLancamento{
    .method = "SincronizarLancamento",
    .opening = "Criando variáveis para receber lançamentos do restaurante...",
    .missing = "Lista Lançamento não associada!",
};

const uploads::Upload<entities::TListaControleClienteComanda> kControleClienteComanda{
    .method = "SincronizarControleClienteComanda",
    .opening = "Criando variáveis para receber lançamentos do restaurante...",
    .missing = "Lista ControleClienteComanda não associada!",
};

// "Comanda bloqueada" or "Mesa bloqueada" when the posting's tab (or, without a tab, its table)
// is blocked, else the empty text. A tab or table the ERP does not hold is not refused here.
std::string Bloqueio(db::Connection& connection, const TLancamento& lancamento) {
  const bool comanda = !lancamento.FCd_Comanda.empty();
  if (!comanda && lancamento.FCd_Local_Rest.empty()) return "";
  const std::string status = uploads::StatusComandaMesa(
      connection, "LANCAMENTO", comanda ? "C" : "M",
      comanda ? lancamento.FCd_Comanda : lancamento.FCd_Local_Rest, [] { return "N"; });
  if (status == "Comanda bloqueada") return status + ": " + lancamento.FCd_Comanda;
  if (status == "Mesa bloqueada") return status + ": " + lancamento.FCd_Local_Rest;
  return "";
}

}  // namespace

namespace {

bool SincronizarLancamento(TServerMethods1& module, const boost::json::value& JSONLancamento) {
  return uploads::RunUpload(
      module, kLancamento, JSONLancamento,
      [&](const entities::TListaLancamento& lista, uploads::RecordedFiles&) {
        db::Connection& connection = *module.FDConnection;
        std::string pedido;
        for (const TLancamento& lancamento : lista.FListaLancamento) {
          if (std::string bloqueio = Bloqueio(connection, lancamento); !bloqueio.empty()) {
            return uploads::UploadEnd::Rollback(bloqueio);
          }
          pedido = module.ProximoCodigo("SEQ_LANCAMENTO_REST");
          const db::ResultSet vinculo =
              connection.Query("SELECT CD_CONTROLE_CLIENTE_REST FROM COMANDA WHERE CD_COMANDA = " +
                               q(lancamento.FCd_Comanda));
          const std::string controle =
              vinculo.Empty() ? std::string() : vinculo.Text(0, "CD_CONTROLE_CLIENTE_REST");
          connection.Execute(
              "INSERT INTO LANCAMENTO_REST (CD_LANCAMENTO_REST, CD_CLIENTE, CD_COMANDA, "
              "CD_LOCAL_REST, CD_CONTROLE_CLIENTE_REST) VALUES (" +
              q(pedido) + ", " + q(lancamento.FCd_Cliente) + ", " + q(lancamento.FCd_Comanda) +
              ", " + q(lancamento.FCd_Local_Rest) + ", " + q(controle) + ")");
          for (const TItensLancamento& item : lancamento.FItensLancamento) {
            const std::string numero = module.ProximoCodigo("SEQ_ITENS_LANCAMENTO_REST");
            connection.Execute(
                "INSERT INTO ITENS_LANCAMENTO_REST (CD_ITENS_LANCAMENTO_REST, CD_LANCAMENTO_REST, "
                "CD_PRODUTO, QUANTIDADE, CD_LOCAL_REST, CD_OPERADOR, OBSERVACAO, AO_CORTESIA) "
                "VALUES (" +
                q(numero) + ", " + q(pedido) + ", " + q(item.FCd_Produto) + ", " +
                q(item.FQtd_Produto) + ", " + q(item.FCd_Local_Rest) + ", " + q(item.FCd_Operador) +
                ", " + q(item.FObservacao) + ", " + q(item.FAo_Cortesia) + ")");
            for (const TItensLancamentoComplemento& complemento :
                 item.FItensLancamentoComplemento) {
              connection.Execute(
                  "INSERT INTO ITENS_LANCAMENTO_REST_COMP (CD_ITENS_LANCAMENTO_REST, "
                  "CD_PRODUTO_COMPLEMENTO) VALUES (" +
                  q(numero) + ", " + q(complemento.FCd_Produto_Complemento) + ")");
            }
          }
        }
        return uploads::UploadEnd::Commit("Commit - Lançamento " + pedido +
                                          " atualizado com êxito !");
      });
}

}  // namespace

namespace {

bool SincronizarControleClienteComanda(TServerMethods1& module,
                                       const boost::json::value& JSONControleClienteComanda) {
  return uploads::RunUpload(
      module, kControleClienteComanda, JSONControleClienteComanda,
      [&](const entities::TListaControleClienteComanda& lista, uploads::RecordedFiles&) {
        db::Connection& connection = *module.FDConnection;
        std::string comanda;
        for (const auto& controle : lista.FListaControleClienteComanda) {
          uploads::RequireDocument(connection, "COMANDA", "CD_COMANDA", controle.FCd_Comanda,
                                   "Comanda " + controle.FCd_Comanda + " não encontrada");
          const std::string vinculo = module.ProximoCodigo("SEQ_CONTROLE_CLIENTE_REST");
          connection.Execute(
              "INSERT INTO CONTROLE_CLIENTE_REST (CD_CONTROLE_CLIENTE_REST, CD_CLIENTE, "
              "NO_CLIENTE, DINAMICO1, DINAMICO2) VALUES (" +
              q(vinculo) + ", " + q(controle.FCd_Cliente) + ", " + q(controle.FNo_Cliente) + ", " +
              q(controle.FDinamico1) + ", " + q(controle.FDinamico2) + ")");
          connection.Execute("UPDATE COMANDA SET CD_CONTROLE_CLIENTE_REST = " + q(vinculo) +
                             " WHERE CD_COMANDA = " + q(controle.FCd_Comanda));
          comanda = controle.FCd_Comanda;
        }
        return uploads::UploadEnd::Commit("Commit - Comanda " + comanda +
                                          " atualizado com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries LancamentoUploads() {
  Entries entries;
  entries.emplace_back("SincronizarLancamento", &SincronizarLancamento);
  entries.emplace_back("SincronizarControleClienteComanda", &SincronizarControleClienteComanda);
  return entries;
}

}  // namespace uploads

}  // namespace server
