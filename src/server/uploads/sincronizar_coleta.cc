// SincronizarColeta: the check-in of collections done on the device. Per collection: the
// weight-versus-invoice flag (recyclables), the status of every item, the classifications of
// recyclable items, the observations of the collection's kind and the photos, stored as JPEG
// files below "<CAMINHO_IMAGEM_PRODUTO>\Coletas\" and recorded in COLETA_FOTO. One transaction
// for the whole list; the photos of a call that fails are deleted again.
//
// Photo folders: "<collection>\S\" for residues, "<collection>\<kind>\<recyclable item>\" for
// every other kind; the file is "Imagem_<SEQ_COLETA_FOTO>.jpg", a name never used twice.
#include <string>

#include "entities/ut_coleta_conferido.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/erp_folders.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the upload's vocabulary

const uploads::Upload<TListaColetaConferido> kColetaConferido{
    .method = "SincronizarColeta",
    .opening = "Criando variáveis para receber conferência das coletas...",
    .missing = "Lista Coleta conferido não associada!",
};

bool Reciclado(const TColetaConferido& coleta) { return coleta.FTipo == "R"; }

// Everything of one collection but its photos.
void WriteCheckIn(db::Connection& connection, const TColetaConferido& coleta) {
  const bool reciclado = Reciclado(coleta);
  if (reciclado) {
    connection.Execute("UPDATE COLETA SET CONFERE_PESO_NOTA = " + q(coleta.FConfere_Peso_Nota) +
                       " WHERE CD_COLETA = " + q(coleta.FCd_Coleta));
  }
  for (const TItemColetaConferido& item : coleta.FItemColetaConferido) {
    connection.Execute(reciclado
                           ? "UPDATE ITEM_COLETA_RECICLADO SET STATUS_MOBILE = " + q(item.FStatus) +
                                 " WHERE CD_ITEM_COLETA_RECICLADO = " + q(item.FCd_Item)
                           : "UPDATE ITEM_COLETA_RESIDUO SET STATUS_MOBILE = " + q(item.FStatus) +
                                 " WHERE CD_ITEM_COLETA_RESIDUO = " + q(item.FCd_Item));
  }
  for (const TItemColetaRecClass& classe : coleta.FItemColetaRecClass) {
    connection.Execute(
        "INSERT INTO ITEM_COLETA_REC_CLASSIFICACAO (NREG, CD_ITEM_COLETA_RECICLADO, "
        "CD_COLETA_TIPO_CLASSIFICACAO) VALUES (SEQ_ITEM_COLETA_REC_CLASSI.NEXTVAL, " +
        q(classe.FCd_Item) + ", " + q(classe.FCd_Coleta_Tipo_Classificacao) + ")");
  }
  if (reciclado) {
    for (const TColetaObservacaoReciclado& obs : coleta.FColetaObservacaoReciclado) {
      connection.Execute(
          "INSERT INTO COLETA_OBSERVACAO_RECICLADO (CD_COLETA_OBSERVACAO_RECICLADO, "
          "CD_COLETA_NOTA_CLASSIFICACAO, CD_ITEM_COLETA_RECICLADO, OBSERVACAO, DT_OBSERVACAO, "
          "CD_OPERADOR) VALUES (SEQ_COLETA_OBS_RECICLADO.NEXTVAL, " +
          q(obs.FCd_Coleta_Nota_Classificacao) + ", " + q(obs.FCd_Item_Coleta_Reciclado) + ", " +
          q(obs.FObservacao) + ", " + D(obs.FDt_Observacao) + ", " + q(obs.FCd_Operador) + ")");
    }
  } else {
    for (const TColetaObservacaoResiduo& obs : coleta.FColetaObservacaoResiduo) {
      connection.Execute(
          "INSERT INTO COLETA_OBSERVACAO_RESIDUO (CD_COLETA_OBSERVACAO_RESIDUO, CD_COLETA, "
          "OBSERVACAO, DT_OBSERVACAO, CD_OPERADOR) VALUES (SEQ_COLETA_OBS_RESIDUO.NEXTVAL, " +
          q(coleta.FCd_Coleta) + ", " + q(obs.FObservacao) + ", " + D(obs.FDt_Observacao) + ", " +
          q(obs.FCd_Operador) + ")");
    }
  }
}

// The photo's folder below the image folder, ending in "\".
std::string SubpastaFoto(const TColetaConferido& coleta, const TFotoColetaConferido& foto) {
  uploads::CheckPathPart(coleta.FCd_Coleta, "Código da coleta");
  uploads::CheckPathPart(coleta.FTipo, "Tipo da coleta");
  std::string pasta = coleta.FCd_Coleta + "\\" + coleta.FTipo + "\\";
  if (coleta.FTipo != "S") {
    uploads::CheckPathPart(foto.FCd_Item_Coleta_Reciclado, "Item da coleta");
    pasta += foto.FCd_Item_Coleta_Reciclado + "\\";
  }
  return pasta;
}

}  // namespace

namespace {

// True when the list was written and committed; false for no list or a failure (rolled back,
// the call's files deleted).
bool SincronizarColeta(TServerMethods1& module, const boost::json::value& JSONColetaConferido) {
  const std::string exe_folder = module.DmDados.RetornaCaminhoEXE();
  return uploads::RunUpload(
      module, kColetaConferido, JSONColetaConferido,
      [&](const TListaColetaConferido& lista, uploads::RecordedFiles& files) {
        db::Connection& connection = *module.FDConnection;
        const db::ResultSet parametro =
            connection.Query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'");
        const std::string valor = parametro.Empty() ? std::string() : parametro.Text(0, "VALOR");
        const std::string pasta_imagem = uploads::InFolder(valor, "Coletas\\");
        uploads::CreateFolder(pasta_imagem, exe_folder);

        std::string ultima;
        for (const TColetaConferido& coleta : lista.FListaColetaConferido) {
          uploads::RequireDocument(connection, "COLETA", "CD_COLETA", coleta.FCd_Coleta,
                                   "Coleta " + coleta.FCd_Coleta + " não encontrada");
          WriteCheckIn(connection, coleta);
          for (const TFotoColetaConferido& foto : coleta.FFotoColetaConferido) {
            const std::string numero =
                connection.Query("SELECT SEQ_COLETA_FOTO.NEXTVAL QTD FROM DUAL").Text(0, "QTD");
            const std::string pasta = pasta_imagem + SubpastaFoto(coleta, foto);
            uploads::CreateFolder(pasta, exe_folder);
            const std::string arquivo = "Imagem_" + numero + ".jpg";
            const std::string caminho = pasta + arquivo;
            const std::filesystem::path local = LocalPath(caminho, exe_folder);
            const std::filesystem::path staged =
                files.Stage(local, {"COLETA_FOTO", "ARQUIVO_FOTO", caminho});
            uploads::WriteFile(staged, DecodeFile(foto.FFoto));
            module.P_Gera_Log("Gravando foto da coleta: " + coleta.FCd_Coleta +
                              " - Foto: " + pasta_imagem + arquivo);
            connection.Execute(
                "INSERT INTO COLETA_FOTO (CD_COLETA_FOTO, CD_COLETA, DT_FOTO, ARQUIVO_FOTO, "
                "CD_ITEM_COLETA_RECICLADO) VALUES (" +
                q(numero) + ", " + q(coleta.FCd_Coleta) + ", " + D(foto.FDt_Foto) + ", " +
                q(caminho) + ", " + q(foto.FCd_Item_Coleta_Reciclado) + ")");
          }
          ultima = coleta.FCd_Coleta;
        }
        return uploads::UploadEnd::Commit("Commit - Coleta " + ultima + " processada com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries ColetaUploads() {
  Entries entries;
  entries.emplace_back("SincronizarColeta", &SincronizarColeta);
  return entries;
}

}  // namespace uploads

}  // namespace server
