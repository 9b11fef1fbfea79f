// SincronizarInventario: a finished inventory count, line by line. The counted quantity replaces
// what the line held (the counting operations add to it instead).
#include <string>

#include "db/connection.h"
#include "entities/ut_inventario_conferido.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

const uploads::Upload<entities::TListaInventario_conferido> kInventario{
    .method = "SincronizarInventario",
    .opening = "Criando variáveis para receber conferência de inventário...",
    .missing = "Lista inventário preenchido não associada!",
};

}  // namespace

namespace {

bool SincronizarInventario(TServerMethods1& module,
                           const boost::json::value& JSONInventario_Conferido) {
  return uploads::RunUpload(
      module, kInventario, JSONInventario_Conferido,
      [&](const entities::TListaInventario_conferido& lista, uploads::RecordedFiles&) {
        for (const entities::TInventario_conferido& contagem : lista.FListaInventario_conferido) {
          module.FDConnection->Execute(
              "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = " + q(contagem.FQuantidade) +
              ", QTD_CONFERIDA = " + q(contagem.FQuantidade) +
              ", DT_MOBILE = SYSDATE WHERE CD_PRODUTO = " + q(contagem.FCd_Produto) +
              " AND NR_INVENTARIO = " + q(contagem.FNr_Inventario));
        }
        return uploads::UploadEnd::Commit();  // this upload has no commit line
      });
}

}  // namespace

namespace uploads {

Entries InventarioUploads() {
  Entries entries;
  entries.emplace_back("SincronizarInventario", &SincronizarInventario);
  return entries;
}

}  // namespace uploads

}  // namespace server
