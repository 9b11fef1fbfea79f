// SincronizarCompra: purchase requests made on a device. Each request takes its number from the
// ERP's sequence (the process number is the same), its lines theirs, and one row per stock its
// lines name.
#include <string>

#include "db/connection.h"
#include "entities/ut_compra.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

// Records purchase requests sent from a device. kCompra gives RunUpload the method name and the
// texts it logs or reports, and RunUpload hands the lambda the decoded TListaCompra. For each
// request the lambda takes one sequence number and inserts the SOLICITACAO_COMPRA row, then one
// ITENS_SOLICITACAO_COMPRA row per line, then reads those lines back to insert one
// SOLICITACAO_COMPRA_ESTOQUE row per distinct stock.
const uploads::Upload<entities::TListaCompra> kCompra{
    .method = "SincronizarCompra",
    .opening = "Criando variáveis para receber solicitações de compra",
    .missing = "Lista compra não associada!",
};

}  // namespace

namespace {

bool SincronizarCompra(TServerMethods1& module, const boost::json::value& JSONCompra) {
  return uploads::RunUpload(
      module, kCompra, JSONCompra,
      [&](const entities::TListaCompra& lista, uploads::RecordedFiles&) {
        db::Connection& connection = *module.FDConnection;
        for (const entities::TCompra& compra : lista.FListaCompra) {
          // One sequence value fills both NR_SOLICITACAO and NR_PROCESSO, and every line repeats
          // it in both columns so the lines join back to their request.
          const std::string numero =
              connection.Query("SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL QTD FROM DUAL")
                  .Text(0, "QTD");
          module.P_Gera_Log("Inserindo Compra: " + numero);
          connection.Execute(
              "INSERT INTO SOLICITACAO_COMPRA (NR_SOLICITACAO, DATA_SOLICITACAO, NR_PROCESSO, "
              "SITUACAO, CD_OPERADOR, OBSERVACAO, AO_MOBILE) VALUES (" +
              q(numero) + ", " + D(compra.FData) + ", " + q(numero) + ", 'A', " +
              q(compra.FCd_Operador) + ", " + q(compra.FObservacao) + ", 'S')");
          // Each line gets its own NREG from SEQ_ITENS_SOL_COMPRA; QTD_ULTIMA_COMPRA is computed
          // inside the INSERT by the database function for the line's product.
          for (const entities::TItensCompra& item : compra.FItensCompra) {
            connection.Execute(
                "INSERT INTO ITENS_SOLICITACAO_COMPRA (NR_SOLICITACAO, CD_PRODUTO, "
                "QTD_SOLICITADA, NR_PROCESSO, AO_ALTERADO, CD_ESTOQUE, NREG, QTD_ULTIMA_COMPRA) "
                "VALUES (" +
                q(numero) + ", " + q(item.FCd_Produto) + ", " + q(item.FQtd_Solicitada) + ", " +
                q(numero) + ", 'S', " + q(item.FCd_Estoque) +
                ", SEQ_ITENS_SOL_COMPRA.NEXTVAL, PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA(" +
                q(item.FCd_Produto) + "))");
          }
          // Must run after the line inserts, since it reads them back. GROUP BY yields each stock
          // once: lines in stocks 1, 1 and 2 give two rows. A request without lines gets no stock
          // rows.
          const db::ResultSet estoques = connection.Query(
              "SELECT CD_ESTOQUE FROM ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO = " +
              q(numero) + " GROUP BY CD_ESTOQUE");
          for (size_t row = 0; row < estoques.RowCount(); ++row) {
            connection.Execute(
                "INSERT INTO SOLICITACAO_COMPRA_ESTOQUE (NR_SOLICITACAO, CD_ESTOQUE) VALUES (" +
                q(numero) + ", " + q(estoques.Text(row, "CD_ESTOQUE")) + ")");
          }
        }
        // The message names no request, and an empty list also reaches this commit.
        return uploads::UploadEnd::Commit("Commit - Processo de compra realizada com êxito !");
      });
}

}  // namespace

namespace uploads {

// Registers the upload under the same name as kCompra.method.
Entries CompraUploads() {
  Entries entries;
  entries.emplace_back("SincronizarCompra", &SincronizarCompra);
  return entries;
}

}  // namespace uploads

}  // namespace server
