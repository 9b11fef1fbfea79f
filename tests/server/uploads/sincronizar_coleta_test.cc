/*
 * Tests SincronizarColeta on a copy of the demo ERP whose image folder lies in the test's folder.
 * One recyclable collection and one residue collection are checked against the rows written for
 * each kind and against the photo files read back from disk. Recyclable photos go one folder
 * deeper per item, while residue photos go straight under the collection and type. A failure after
 * some photos are written must leave no file and no row, and codes shaped like paths must be
 * refused. One test sends the same list over HTTP, preceded by a null list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "entities/ut_coleta_conferido.h"
#include "media/base64.h"
#include "photo_upload_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

using namespace entities;  // NOLINT: the records are the test's vocabulary

// Each photo carries these bytes, and each file the upload writes is compared with them byte for
// byte.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "coleta" + "\xFF\xD9";

TFotoColetaConferido Foto(const std::string& item, const std::string& base64 = "") {
  // An empty `base64` selects the encoded kJpeg. Any other string is sent as is, so a test can
  // send text that is not Base64.
  return {"10/12/2026 09:30:00", base64.empty() ? media::EncodeBase64(kJpeg) : base64, item};
}

class SincronizarColetaTest : public PhotoUploadTest {
 protected:
  // Sends the collections as one list, directly to the module's method, and reads the answer as a
  // bool.
  bool Upload(const std::vector<TColetaConferido>& coletas) {
    TListaColetaConferido lista;
    lista.FListaColetaConferido = coletas;
    return server::Call<bool>(*module_, "SincronizarColeta", Envelope(lista));
  }
  // The default condition counts every row of the table.
  std::string Count(const std::string& table, const std::string& where = "1 = 1") {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

// Collection 2 (recyclables 2 and 3) and collection 801 (residues 801 to 803) of the demo.
TColetaConferido Reciclados() {
  TColetaConferido c;
  c.FCd_Coleta = "2";
  c.FTipo = "R";
  c.FConfere_Peso_Nota = "N";
  c.FItemColetaConferido = {{"2", "C"}};
  c.FItemColetaRecClass = {{"2", "1"}, {"3", "3"}};
  c.FColetaObservacaoReciclado = {{"Fardos úmidos", "10/12/2026 09:10:00", "5", "4002", "3", "2"}};
  c.FColetaObservacaoResiduo = {{"ignorada", "10/12/2026 09:10:00", "5", "2"}};
  c.FFotoColetaConferido = {Foto("2"), Foto("3")};
  return c;
}

// Residue collection 801: item 802 checked and 803 pending. It has one residue observation, a
// recyclable observation the upload must ignore, and one photo with no item.
TColetaConferido Residuos() {
  TColetaConferido c;
  c.FCd_Coleta = "801";
  c.FTipo = "S";
  c.FConfere_Peso_Nota = "S";
  c.FItemColetaConferido = {{"802", "C"}, {"803", "P"}};
  c.FColetaObservacaoResiduo = {{"Tambor sem tampa", "10/12/2026 09:20:00", "5", "999"}};
  c.FColetaObservacaoReciclado = {{"ignorada", "10/12/2026 09:20:00", "5", "4002", "1", "2"}};
  c.FFotoColetaConferido = {Foto("")};
  return c;
}

// Both collections go in one call, and each kind must write only its own tables.
TEST_F(SincronizarColetaTest, WritesTheCheckInOfEachKindWithItsPhotos) {
  ASSERT_TRUE(Upload({Reciclados(), Residuos()}));
  // Recyclables: weight flag, item status, classifications, their observation only.
  EXPECT_EQ(Scalar("SELECT CONFERE_PESO_NOTA FROM COLETA WHERE CD_COLETA = 2"), "N");
  EXPECT_EQ(Scalar("SELECT STATUS_MOBILE FROM ITEM_COLETA_RECICLADO WHERE "
                   "CD_ITEM_COLETA_RECICLADO = 2"),
            "C");
  EXPECT_EQ(Count("ITEM_COLETA_REC_CLASSIFICACAO"), "2");
  EXPECT_EQ(Scalar("SELECT CD_COLETA_TIPO_CLASSIFICACAO FROM ITEM_COLETA_REC_CLASSIFICACAO "
                   "WHERE CD_ITEM_COLETA_RECICLADO = 3"),
            "3");
  EXPECT_EQ(Scalar("SELECT OBSERVACAO||'|'||CD_COLETA_NOTA_CLASSIFICACAO||'|'||"
                   "TO_CHAR(DT_OBSERVACAO, 'DD/MM/YYYY HH24:MI:SS') FROM "
                   "COLETA_OBSERVACAO_RECICLADO"),
            "Fardos úmidos|3|10/12/2026 09:10:00");
  // Residues: never COLETA nor the recyclable items; their observation under the collection.
  EXPECT_EQ(Scalar("SELECT CONFERE_PESO_NOTA FROM COLETA WHERE CD_COLETA = 801"), "N");
  EXPECT_EQ(Scalar("SELECT STATUS_MOBILE FROM ITEM_COLETA_RESIDUO WHERE "
                   "CD_ITEM_COLETA_RESIDUO = 803"),
            "P");
  EXPECT_EQ(Scalar("SELECT CD_COLETA||'|'||OBSERVACAO FROM COLETA_OBSERVACAO_RESIDUO"),
            "801|Tambor sem tampa");
  // Still one row: the recyclable observation sent with the residue collection is not stored.
  EXPECT_EQ(Count("COLETA_OBSERVACAO_RECICLADO"), "1");

  // Photos: recyclables one folder deeper, per item; residues in <collection>\S.
  const std::string base = ErpPath("Imagens\\Produtos\\Coletas\\");
  const db::ResultSet fotos = module_->FDConnection->Query(
      "SELECT CD_COLETA_FOTO, CD_COLETA, ARQUIVO_FOTO, CD_ITEM_COLETA_RECICLADO, "
      "TO_CHAR(DT_FOTO, 'DD/MM/YYYY HH24:MI:SS') DT FROM COLETA_FOTO ORDER BY 1");
  ASSERT_EQ(fotos.RowCount(), 3u);
  // Rows are ordered by photo number, so the two recyclable photos, items 2 and 3, come before the
  // residue photo.
  const std::string expected_folders[] = {"2\\R\\2\\", "2\\R\\3\\", "801\\S\\"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string numero = fotos.Text(i, "CD_COLETA_FOTO");
    const std::string path = base + expected_folders[i] + "Imagem_" + numero + ".jpg";
    EXPECT_EQ(fotos.Text(i, "ARQUIVO_FOTO"), path);
    EXPECT_EQ(fotos.Text(i, "DT"), "10/12/2026 09:30:00");
    EXPECT_EQ(Read(Local(path)), kJpeg) << path;
  }
  EXPECT_EQ(fotos.Text(2, "CD_COLETA"), "801");
  // The residue photo has no recyclable item, so the column reads empty.
  EXPECT_EQ(fotos.Text(2, "CD_ITEM_COLETA_RECICLADO"), "");
  // The log names the file directly under the Coletas folder, without the collection and type
  // folders of the stored path.
  EXPECT_TRUE(Logged("Gravando foto da coleta: 801 - Foto: " + base + "Imagem_" +
                     fotos.Text(2, "CD_COLETA_FOTO") + ".jpg"));
  EXPECT_TRUE(Logged("Commit - Coleta 801 processada com êxito !"));
  const auto lines = ModuleLines();
  EXPECT_EQ(lines[lines.size() - 2], "Processo Finalizado.");
}

TEST_F(SincronizarColetaTest, ImageFolderWithOrWithoutTrailingBackslashIsTheSame) {
  // Both forms of the parameter must give the same path, with the separator added when it is
  // missing.
  for (const std::string parametro : {"Fotos\\", "Fotos"}) {
    SCOPED_TRACE(parametro);
    SetFolder("CAMINHO_IMAGEM_PRODUTO", parametro);
    TColetaConferido coleta = Residuos();
    // With no items, the repeated residue upload only adds a photo. The newest photo row is the
    // one read back.
    coleta.FItemColetaConferido.clear();
    ASSERT_TRUE(Upload({coleta}));
    const std::string path = Scalar(
        "SELECT ARQUIVO_FOTO FROM COLETA_FOTO WHERE CD_COLETA_FOTO = (SELECT MAX(CD_COLETA_FOTO) "
        "FROM COLETA_FOTO)");
    EXPECT_EQ(path.rfind(ErpPath("Fotos\\Coletas\\801\\S\\Imagem_"), 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(Local(path)));
  }
}

// Two valid photos are written before the third fails to decode. The rollback must remove the
// photo rows and classifications, restore the weight flag to S and delete every file written.
TEST_F(SincronizarColetaTest, FailureAfterTwoPhotosLeavesNoFileAndNoRow) {
  TColetaConferido coleta = Reciclados();
  coleta.FFotoColetaConferido.push_back(Foto("2", "não é base64"));
  EXPECT_FALSE(Upload({coleta}));
  EXPECT_EQ(Count("COLETA_FOTO"), "0");
  EXPECT_EQ(Count("ITEM_COLETA_REC_CLASSIFICACAO"), "0");
  EXPECT_EQ(Scalar("SELECT CONFERE_PESO_NOTA FROM COLETA WHERE CD_COLETA = 2"), "S");
  EXPECT_EQ(FilesWritten(), std::vector<std::string>{});
  const auto lines = ModuleLines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.starts_with("Deletando arquivo : "); }),
      3);
  // The second-to-last log line is the decoding error that ended the call.
  EXPECT_EQ(lines[lines.size() - 2], "Erro: Arquivo Base64 inválido");
}

TEST_F(SincronizarColetaTest, PathTricksInCodesAreRefused) {
  struct Case {
    std::string coleta, tipo, item;
    std::string refusal;
  };
  // A collection code that is a path is no number, so no collection of the ERP: the key look-up
  // refuses it before any path is built.
  const std::string unknown = "ORA-01722";
  // Type and item codes are checked against the file name rules, and their refusal carries this
  // text.
  const std::string path = "inválido para o nome de um arquivo";
  const Case cases[] = {
      {"..", "S", "", unknown}, {"2\\..\\..\\..", "S", "", unknown},
      {"2", "..", "", path},    {"2", "R", "../../../x", path},
      {"2", "R", "C:", path},   {"/tmp", "S", "", unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coleta + " " + c.tipo + " " + c.item);
    TColetaConferido coleta;
    coleta.FCd_Coleta = c.coleta;
    coleta.FTipo = c.tipo;
    coleta.FFotoColetaConferido = {Foto(c.item)};
    EXPECT_FALSE(Upload({coleta}));
    // The refusal is looked for in the second-to-last log line of each call.
    EXPECT_TRUE(ModuleLines()[ModuleLines().size() - 2].find(c.refusal) != std::string::npos)
        << ModuleLines()[ModuleLines().size() - 2];
  }
  EXPECT_EQ(Count("COLETA_FOTO"), "0");
  EXPECT_EQ(FilesWritten(), std::vector<std::string>{});
}

// A null list must answer false and log its line. The real list then stores the photo of
// collection 801 and marks item 802 checked.
TEST_F(SincronizarColetaTest, OverTheWire) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  TListaColetaConferido lista;
  lista.FListaColetaConferido = {Residuos()};
  std::string envelope;
  entities::WriteEnvelope(envelope, lista);
  const std::string target = "/datasnap/rest/TServerMethods1/%22SincronizarColeta%22";
  std::string pragma;
  for (const auto& [body, expected] :
       {std::pair<std::string, std::string>{R"({"_parameters":[null]})", R"({"result":[false]})"},
        {R"({"_parameters":[)" + envelope + "]}", R"({"result":[true]})"}}) {
    remote::HttpReply reply = client.Send("POST", target, body, pragma);
    pragma = reply.pragma;
    EXPECT_EQ(reply.body, expected);
  }
  server.Stop();
  EXPECT_TRUE(Logged("Lista Coleta conferido não associada!"));
  EXPECT_EQ(Count("COLETA_FOTO", "CD_COLETA = 801"), "1");
  EXPECT_EQ(Scalar("SELECT STATUS_MOBILE FROM ITEM_COLETA_RESIDUO WHERE "
                   "CD_ITEM_COLETA_RESIDUO = 802"),
            "C");
}

}  // namespace
}  // namespace server::testing
