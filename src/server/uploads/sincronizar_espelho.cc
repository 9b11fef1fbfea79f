// SincronizarEspelho: the "mirror" of a goods receipt, the quantities found when its goods were
// counted, with the lots received. A lot the device marks automatic gets its number from the
// lot mask (F_Gera_Lote); a formula that fails undoes the whole call.
#include <string>

#include "db/connection.h"
#include "entities/ut_espelho_preenchido.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

using entities::TEspelho_Preenchido;
using entities::TItensEspelho_Lote;
using entities::TItensEspelho_Preenchido;

// Records the counted quantities of goods receipts and the lots received. For each entry the
// lambda checks that ENTRADA_ESTOQUE holds it and writes QTD_ESPELHO on each of its item lines. It
// then inserts one LOTE_PRODUTO row per lot through InsertLote. kEspelho gives RunUpload the
// method name and the texts it logs or reports.
const uploads::Upload<entities::TListaEspelho_Preenchido> kEspelho{
    .method = "SincronizarEspelho",
    .opening = "Criando variáveis para receber conferência das entradas de estoque...",
    .missing = "Lista Espelho Entrada não associada!",
};

// The INSERT of one lot received; `nr_lote` and `lote_original` are already SQL (a literal or
// NULL).
std::string InsertLote(const TEspelho_Preenchido& entrada, const TItensEspelho_Preenchido& item,
                       const TItensEspelho_Lote& lote, const std::string& nr_lote,
                       const std::string& lote_original) {
  // The DT_VALIDADE column and its value are added or left out together, so the column list and
  // the value list always have the same count.
  const bool validade = !lote.FDt_Validade.empty();
  std::string sql =
      "INSERT INTO LOTE_PRODUTO (CHAVE, NR_LOTE, LOTE_ORIGINAL, CD_PRODUTO, QUANTIDADE, TIPO, "
      "TIPO_MOV, DATA, ";
  if (validade) sql += "DT_VALIDADE, ";
  // Values follow the column order above; TIPO and TIPO_MOV are both fixed to 'E'.
  sql += "ID) VALUES (" + q(entrada.FNr_Entrada) + ", " + nr_lote + ", " + lote_original + ", " +
         q(item.FCd_Produto) + ", " + q(lote.FQuantidade) + ", 'E', 'E', " + D(entrada.FData) +
         ", ";
  if (validade) sql += "TO_DATE(" + q(lote.FDt_Validade) + ",'DD/MM/YYYY'), ";
  // ID comes from the stock the entry names; if no stock matches, the subquery yields NULL.
  sql += "(SELECT S.ID FROM ENTRADA_ESTOQUE E, ESTOQUE S WHERE E.NR_ENTRADA = " +
         q(entrada.FNr_Entrada) + " AND E.CD_ESTOQUE = S.CD_ESTOQUE))";
  return sql;
}

}  // namespace

namespace {

bool SincronizarEspelho(TServerMethods1& module, const boost::json::value& JSONEspelho_Preenchido) {
  return uploads::RunUpload(
      module, kEspelho, JSONEspelho_Preenchido,
      [&](const entities::TListaEspelho_Preenchido& lista, uploads::RecordedFiles&) {
        db::Connection& connection = *module.FDConnection;
        // Keeps the last entry for the commit message; an empty list leaves it empty.
        std::string nr_entrada;
        for (const TEspelho_Preenchido& entrada : lista.FListaEspelho_Preenchido) {
          nr_entrada = entrada.FNr_Entrada;
          uploads::RequireDocument(connection, "ENTRADA_ESTOQUE", "NR_ENTRADA", nr_entrada,
                                   "Entrada " + nr_entrada + " não encontrada");
          for (const TItensEspelho_Preenchido& item : entrada.FItensEspelho_Preenchido) {
            connection.Execute("UPDATE ITENS_ENTRADA_ESTOQUE SET QTD_ESPELHO = " +
                               q(item.FQtd_Produto) + " WHERE NREG = " + q(item.FNreg));
            for (const TItensEspelho_Lote& lote : item.FItensEspelho_Lote) {
              // Lot numbering is chosen per item line, not per lot. For automatic lots F_Gera_Lote
              // is called again for each lot and LOTE_ORIGINAL stays NULL. Otherwise the device's
              // lot text fills both NR_LOTE and LOTE_ORIGINAL.
              if (item.FLote_Automatico == "S") {
                connection.Execute(InsertLote(entrada, item, lote,
                                              q(module.F_Gera_Lote(item.FCd_Produto)), "NULL"));
              } else {
                connection.Execute(InsertLote(entrada, item, lote, q(lote.FLote), q(lote.FLote)));
              }
            }
          }
        }
        // Only the last entry of the list is named.
        return uploads::UploadEnd::Commit("Commit - Entrada " + nr_entrada +
                                          " atualizada com êxito !");
      });
}

}  // namespace

namespace uploads {

// Registers the upload under the same name as kEspelho.method.
Entries EspelhoUploads() {
  Entries entries;
  entries.emplace_back("SincronizarEspelho", &SincronizarEspelho);
  return entries;
}

}  // namespace uploads

}  // namespace server
