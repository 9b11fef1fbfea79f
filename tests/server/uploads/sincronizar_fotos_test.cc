/*
 * Tests the SincronizarFotos server method, which takes a list of pictures, each keyed by a kind
 * prefix followed by a code, and stores each one as a file plus a database row or column. The
 * fixture's Upload wraps the list in an envelope and calls the method on the module directly.
 * PictureLines keeps only the per-picture log lines, so tests can count stored and refused
 * pictures in upload order. The cases cover every routed kind, keys the dispatch ignores, failures
 * that skip one picture while the others commit, codes refused for path or hidden characters, a
 * failure that rolls the whole call back, and the same call made over HTTP.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "entities/ut_fotos.h"
#include "media/base64.h"
#include "photo_upload_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

using entities::TFotos;
using entities::TListaFotos;

// The picture bytes every test uploads; each file read back is compared to this byte for byte, so
// an equal file shows the Base64 round trip kept every byte.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "anexo" + "\xFF\xD9";

// The second field is operator 5, which later shows up as the operator photo Foto_5.jpg and as the
// CD_OPERADOR of supplier rows; an empty nome makes NOME_ANEXO fall back to the generated file
// name.
TFotos Foto(const std::string& scanner, const std::string& nome = "",
            const std::string& bytes = kJpeg) {
  return {scanner, "5", "10/12/2026 10:00:00", nome, media::EncodeBase64(bytes), "-22,9", "-47,1"};
}

class SincronizarFotosTest : public PhotoUploadTest {
 protected:
  // Returns the method's own bool, not whether each picture was stored: a call that refuses single
  // pictures still answers true.
  bool Upload(const std::vector<TFotos>& fotos) {
    TListaFotos lista;
    lista.FListaFotos = fotos;
    return server::Call<bool>(*module_, "SincronizarFotos", Envelope(lista));
  }
  // Lines of stored or refused pictures.
  std::vector<std::string> PictureLines() const {
    std::vector<std::string> out;
    for (const std::string& line : ModuleLines()) {
      // Other module lines, such as deletions, "Processo Finalizado." and the separator, are left
      // out, so each picture contributes exactly one line here whether it was stored or refused.
      if (line.starts_with("Gravando Tipo: ") || line.starts_with("ERRO - Tipo: ")) {
        out.push_back(line);
      }
    }
    return out;
  }
};

TEST_F(SincronizarFotosTest, EveryKindStoresItsFileAndRow) {
  // An older operator photo is placed first, so that reading kJpeg back afterwards shows the
  // upload overwrote it.
  const std::filesystem::path old_photo = Local(ErpPath("Imagens\\Operadores\\Foto_5.jpg"));
  std::filesystem::create_directories(old_photo.parent_path());
  std::ofstream(old_photo) << "foto antiga";
  // The prefix picks the kind and the rest is the code: "PRODUTO1001" is product 1001, and
  // "SERVTER801;803" carries two codes split by ';' that become key 801 under supplier 803.
  // "OPERADO" has no code, so the operator comes from the picture's operator field.
  ASSERT_TRUE(Upload({Foto("OPERADO"), Foto("PRODUTO1001"), Foto("LGPDCLI101"),
                      Foto("ENTRADA8801", "nota fiscal.jpg"), Foto("COPAGAR801"),
                      Foto("FORNECE803"), Foto("COLETA_801"), Foto("SERVTER801;803")}));

  EXPECT_EQ(Read(old_photo), kJpeg);
  EXPECT_EQ(Scalar("SELECT FOTO FROM OPERADOR WHERE CD_OPERADOR = 5"), "Foto_5.jpg");
  EXPECT_TRUE(
      Logged("Gravando Tipo: Operador -  |Foto: " + ErpPath("Imagens\\Operadores\\Foto_5.jpg")));

  // The product file name starts with the NREG of the row the upload inserted. If that NREG were
  // 1000001, the expected value would be "...\Imagens\Produtos\1000001_Produto_1001.jpg".
  const std::string produto = Scalar(
      "SELECT CD_IMAGEM FROM IMAGEM_PRODUTO WHERE NREG = (SELECT MAX(NREG) FROM "
      "IMAGEM_PRODUTO) AND CD_PRODUTO = '1001'");
  const std::string seq_produto =
      Scalar("SELECT MAX(NREG) FROM IMAGEM_PRODUTO WHERE CD_PRODUTO = '1001'");
  EXPECT_EQ(produto, ErpPath("Imagens\\Produtos\\" + seq_produto + "_Produto_1001.jpg"));
  EXPECT_EQ(Read(Local(produto)), kJpeg);

  const std::string seq_lgpd = Scalar("SELECT NREG FROM DADOS_CADASTRAIS_CLIENTE");
  const std::string lgpd = Scalar("SELECT CAMINHO FROM DADOS_CADASTRAIS_CLIENTE");
  // The LGPD path nests the client code 101 inside a fixed subfolder and ends with the row's own
  // NREG.
  EXPECT_EQ(lgpd, ErpPath("Documentos\\101\\3 - Termo de consentimento LGPD\\LGPD_101_" + seq_lgpd +
                          ".jpg"));
  EXPECT_EQ(Read(Local(lgpd)), kJpeg);

  // One entry per supplier-document kind. For E and P the supplier (802) differs from the code in
  // the key (8801, 801), so it comes from the database rather than from the key.
  struct Supplier {
    std::string tipo, fornecedor, chave, arquivo_infixo, nome;
  };
  const Supplier suppliers[] = {
      {"E", "802", "8801", "_ENTRADA_8801.jpg", "nota fiscal.jpg"},
      {"P", "802", "801", "_PAGAR_801.jpg", ""},
      {"F", "803", "803", "_FORNECEDOR_803.jpg", ""},
      {"C", "801", "801", "_FORNECEDOR_801.jpg", ""},
      {"ST", "803", "801", "_SERVTER_801_803.jpg", ""},
  };
  for (const Supplier& s : suppliers) {
    SCOPED_TRACE(s.tipo);
    const db::ResultSet row = module_->FDConnection->Query(
        "SELECT * FROM DADOS_CADASTRAIS_FORNECEDOR WHERE TIPO = '" + s.tipo + "'");
    // Exactly one row per TIPO proves each kind inserted once and no kind wrote a row under
    // another's type.
    ASSERT_EQ(row.RowCount(), 1u);
    const std::string seq = row.Text(0, "CD_DADOS_CADASTRAIS_FORNECEDOR");
    const std::string arquivo = seq + s.arquivo_infixo;
    const std::string caminho = ErpPath("Documentos\\Fornecedor\\" + s.fornecedor + "\\" + arquivo);
    EXPECT_EQ(row.Text(0, "CD_FORNECEDOR"), s.fornecedor);
    EXPECT_EQ(row.Text(0, "CHAVE"), s.chave);
    EXPECT_EQ(row.Text(0, "CAMINHO"), caminho);
    EXPECT_EQ(row.Text(0, "TIPO_CADASTRO"), "A");
    EXPECT_EQ(row.Text(0, "CD_OPERADOR"), "5");
    // Only the entry upload gave a name; the others expect the generated file name, for example
    // "<seq>_PAGAR_801.jpg".
    EXPECT_EQ(row.Text(0, "NOME_ANEXO"), s.nome.empty() ? arquivo : s.nome);
    EXPECT_FALSE(row.Text(0, "DT_CADASTRO").empty());
    EXPECT_EQ(Read(Local(caminho)), kJpeg);
  }
  // Eight pictures uploaded, so eight per-picture lines, all of them stored ones, since the checks
  // above found every file.
  EXPECT_EQ(PictureLines().size(), 8u);
  EXPECT_EQ(ModuleLines().back(), "----------------------------");
}

TEST_F(SincronizarFotosTest, UnroutedKindsAndUnknownSuppliersWriteAndLogNothing) {
  // LGPDFOR is a known kind the dispatch leaves unrouted; a key under eight characters has an
  // empty code.
  ASSERT_TRUE(Upload({Foto("XPTO0001"), Foto("LGPDFOR801"), Foto("FORNECE999"), Foto("COLETA_3"),
                      Foto("SERVTER801;922"), Foto("ENTRADA"), Foto("")}));
  // Unrouted pictures log neither a stored nor an error line, so they are silent rather than
  // reported as refused.
  EXPECT_EQ(PictureLines(), std::vector<std::string>{});
  EXPECT_EQ(FilesWritten(), std::vector<std::string>{});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DADOS_CADASTRAIS_FORNECEDOR"), "0");
  // The call still runs to its normal end even though nothing was stored.
  EXPECT_TRUE(Logged("Processo Finalizado."));
}

TEST_F(SincronizarFotosTest, AFailedPictureIsSkippedAndTheOthersCommit) {
  TFotos broken = Foto("PRODUTO1002");
  broken.FFoto = "não é base64";
  // The operator "abc" is refused by the database when the supplier row is inserted, after the
  // file was already written.
  TFotos sem_linha = Foto("FORNECE911");  // its row refuses the operator: its file goes too
  sem_linha.FCd_Operador = "abc";
  ASSERT_TRUE(Upload({Foto("PRODUTO1001"), broken, sem_linha, Foto("PRODUTO1003")}));
  const auto files = FilesWritten();
  // Only the two good product files remain: the broken Base64 wrote nothing, and the supplier's
  // file was removed along with its refused row.
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) EXPECT_TRUE(file.starts_with("Imagens/Produtos/")) << file;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DADOS_CADASTRAIS_FORNECEDOR"), "0");
  // Rows the upload wrote carry sequence values, the demo's own rows small numbers.
  EXPECT_EQ(Scalar("SELECT MIN(CD_PRODUTO)||','||MAX(CD_PRODUTO)||','||COUNT(*) FROM "
                   "IMAGEM_PRODUTO WHERE NREG >= 1000000"),
            "1001,1003,2");
  const auto lines = PictureLines();
  // Lines follow upload order, so the refused product is at index 1 and the refused supplier at
  // index 2, between the two stored products.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[2].starts_with("ERRO - Tipo: Fornecedor - 911 |Foto: ")) << lines[2];
  EXPECT_TRUE(
      lines[1].starts_with("ERRO - Tipo: Produto - 1002 |Foto: " + ErpPath("Imagens\\Produtos\\")))
      << lines[1];
  // The error line names the path the picture would have taken, along with the reason.
  EXPECT_TRUE(lines[1].ends_with("_Produto_1002.jpg |Erro: Arquivo Base64 inválido")) << lines[1];
}

TEST_F(SincronizarFotosTest, PathTricksInCodesAreRefusedPerPicture) {
  TFotos operador = Foto("OPERADO");
  operador.FCd_Operador = "../../5";
  // Codes with "..", "\" or "/" and an operator code with a path in it are each refused before any
  // file is written, while the clean last picture is still stored.
  ASSERT_TRUE(Upload({Foto("LGPDCLI..\\..\\..\\x"), Foto("PRODUTO1001/../../x"), operador,
                      Foto("LGPDCLI/etc"), Foto("PRODUTO1001")}));
  const auto lines = PictureLines();
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(lines[i].starts_with("ERRO - Tipo: ")) << lines[i];
    EXPECT_NE(lines[i].find("inválido para o nome de um arquivo"), std::string::npos) << lines[i];
  }
  EXPECT_TRUE(lines[4].starts_with("Gravando Tipo: Produto - 1001")) << lines[4];
  const auto files = FilesWritten();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("Imagens/Produtos/")) << files[0];
  // Neither the refused LGPD pictures nor the refused operator left a row or a column value
  // behind.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DADOS_CADASTRAIS_CLIENTE"), "0");
  EXPECT_EQ(Scalar("SELECT NVL(FOTO, '-') FROM OPERADOR WHERE CD_OPERADOR = 5"), "-");
}

TEST_F(SincronizarFotosTest, HiddenCharactersAndAnEmptyOperatorAreRefusedPerPicture) {
  TFotos vazio = Foto("OPERADO");
  vazio.FCd_Operador = "";
  // A right-to-left override, a C1 control, a bidirectional isolate, a line separator.
  ASSERT_TRUE(Upload({Foto("PRODUTO1001\u202Egpj.exe"), Foto("PRODUTO1001\u0085"),
                      Foto("PRODUTO1001\u2066x"), Foto("PRODUTO1001\u2028x"), vazio,
                      Foto("PRODUTO1001ção")}));
  const auto lines = PictureLines();
  ASSERT_EQ(lines.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(lines[i].starts_with("ERRO - Tipo: ")) << lines[i];
  // The fifth picture, with an empty operator, fails with its own message rather than the
  // invalid-file-name one.
  EXPECT_NE(lines[4].find("Operador vazio"), std::string::npos) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("Gravando Tipo: Produto - 1001ção")) << lines[5];
  // Only the accented product picture wrote a file.
  EXPECT_EQ(FilesWritten().size(), 1u);
}

TEST_F(SincronizarFotosTest, FailedCallDeletesItsFilesAndKeepsTheOldOperatorPhoto) {
  const std::filesystem::path old_photo = Local(ErpPath("Imagens\\Operadores\\Foto_5.jpg"));
  std::filesystem::create_directories(old_photo.parent_path());
  std::ofstream(old_photo) << "foto antiga";
  // The documents' folder cannot be made (a file stands in its way): the call is rolled back.
  std::ofstream(folder_ / "Bloqueio") << "x";
  // The client-documents folder parameter now runs through the blocking file, so the third picture
  // fails after the first two were written.
  SetFolder("CAMINHO_DADOS_CLIENTE", "Bloqueio\\Documentos");
  EXPECT_FALSE(Upload({Foto("OPERADO"), Foto("PRODUTO1001"), Foto("LGPDCLI101")}));
  // Although the operator picture was written and then deleted, the earlier photo still reads its
  // old content.
  EXPECT_EQ(Read(old_photo), "foto antiga");
  // All that remains is the test's blocking file and the pre-existing operator photo; the product
  // file is gone.
  EXPECT_EQ(FilesWritten(),
            (std::vector<std::string>{"Bloqueio", "Imagens/Operadores/Foto_5.jpg"}));
  // The database changes of the pictures that had succeeded were undone too.
  EXPECT_EQ(Scalar("SELECT NVL(FOTO, '-') FROM OPERADOR WHERE CD_OPERADOR = 5"), "-");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMAGEM_PRODUTO WHERE NREG >= 1000000"), "0");
  const auto lines = ModuleLines();
  // Two deletions, one for each file written before the failure.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.starts_with("Deletando arquivo : "); }),
      2);
  // The last line is the separator, so the error is second to last.
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("Erro: ")) << lines[lines.size() - 2];
}

TEST_F(SincronizarFotosTest, OverTheWire) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  // Port 0 lets the server pick a free port, which http_port then reports.
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  TListaFotos lista;
  lista.FListaFotos = {Foto("FORNECE803")};
  std::string envelope;
  entities::WriteEnvelope(envelope, lista);
  // The method name is wrapped in URL-encoded double quotes.
  const std::string target = "/datasnap/rest/TServerMethods1/%22SincronizarFotos%22";
  std::string pragma;
  for (const auto& [body, expected] :
       {std::pair<std::string, std::string>{R"({"_parameters":[null]})", R"({"result":[false]})"},
        {R"({"_parameters":[)" + envelope + "]}", R"({"result":[true]})"}}) {
    remote::HttpReply reply = client.Send("POST", target, body, pragma);
    pragma = reply.pragma;
    EXPECT_EQ(reply.body, expected);
  }
  server.Stop();
  // The null list is answered with false and logged, and the second post in the same loop still
  // succeeds.
  EXPECT_TRUE(Logged("Lista Fotos não associada!"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DADOS_CADASTRAIS_FORNECEDOR WHERE CD_FORNECEDOR = 803"),
            "1");
}

}  // namespace
}  // namespace server::testing
