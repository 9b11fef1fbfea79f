// SincronizarApropriacao on a copy of the demo ERP whose service image folder lies in the test's
// folder. Technician 3 has appropriation 1 (line 90051) and appropriation 4 (line 60051) with the
// open interval 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entities/ut_ordem_servico.h"
#include "erp/demo/pictures.h"
#include "erp_module_fixture.h"
#include "media/base64.h"
#include "media/image_codec.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/erp_path.h"

namespace server::testing {
namespace {

using entities::TOrdemServico;
using entities::TOrdemServicoApropriado;
using entities::TOrdemServicoHora;

namespace fs = std::filesystem;

// Runs SincronizarApropriacao directly on the module. The service image folder parameter points at
// base_, and one real JPEG is kept in memory as the bytes every upload sends.
class SincronizarApropriacaoTest : public ErpModuleTest {
 protected:
  void SetUp() override {
    ErpModuleTest::SetUp();
    // Without its trailing backslash: the upload adds it.
    module_->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + base_.string() +
                                   "' WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
    std::string error;
    const fs::path file = folder_ / "foto.jpg";
    // A 16 by 16 picture is written and read back into jpeg_, then the file is removed so that it
    // does not lie in the test's folder among the files the uploads write.
    ASSERT_TRUE(erp::demo::WriteJpeg(erp::demo::DrawPicture("foto", 16, 16), file, &error));
    ASSERT_TRUE(media::ReadFileBytes(file, jpeg_).ok());
    fs::remove(file);
  }

  // The MIME form of Base64 is used for both the signature and every photo.
  std::string Base64() const { return media::EncodeBase64Mime(jpeg_); }

  // A new appropriation of line 90052 by technician 3, two hours from 14/12/2026 08:00.
  TOrdemServico NovaOrdem(int apropriacoes, int fotos) const {
    TOrdemServico ordem;
    ordem.FNreg = "90052";
    ordem.FCd_Cotacao = "9001";
    ordem.FQtd_Horas = "2";
    ordem.FCodigo_Mobile = "77";
    ordem.FImagem_Assinatura = Base64();
    for (int i = 0; i < apropriacoes; ++i) {
      TOrdemServicoApropriado& a = ordem.FOrdemServicoApropriado.emplace_back();
      a.FCd_Serv_Apro_Orc = "M" + std::to_string(i + 1);
      a.FCd_Operador = "3";
      a.FDt_Ini_Prev = "14/12/2026 08:00:00";
      a.FObservacao_Operador = "Troca d'água";
      TOrdemServicoHora& h = a.FOrdemServicoHora.emplace_back();
      h.FNreg_Mobile = "1";
      h.FHora_Inicio = "14/12/2026 08:05:00";
      h.FLatitude_Ini = "-22.9";
      h.FLongitude_Ini = "-47.0";
      a.FOrdemServicoHora.emplace_back();  // neither new nor closed: nothing is written
    }
    for (int i = 0; i < fotos; ++i) {
      auto& f = ordem.FOrdemServicoFoto.emplace_back();
      f.FImagem = Base64();
      f.FDataFoto = "14/12/2026 09:00:00";
      f.FLatitude = "-22.9";
      f.FLongitude = "-47.0";
    }
    return ordem;
  }

  // The list is turned into its JSON text, parsed and handed to the method as a single value. The
  // reply is read as a bool.
  bool Upload(const std::vector<TOrdemServico>& ordens) {
    entities::TListaOrdemServico lista;
    lista.FListaOrdemServico = ordens;
    return server::Call<bool>(*module_, "SincronizarApropriacao",
                              boost::json::parse(entities::OrdemServicoToJSON(&lista)));
  }

  // Built with an error code, so a folder the upload never made counts as zero files instead of
  // throwing.
  size_t FilesUnder(const fs::path& folder) const {
    size_t n = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); ++it) {
      n += it->is_regular_file();
    }
    return n;
  }

  // Depends on folder_ from the base fixture, which is constructed before this member.
  fs::path base_ = folder_ / "Servicos";
  std::string jpeg_;
};

TEST_F(SincronizarApropriacaoTest, NewAppropriationsWithHoursSignatureAndPhotos) {
  TOrdemServico ordem = NovaOrdem(2, 3);
  ordem.FOrdemServicoApropriado[1].FDt_Fim_Real = "14/12/2026 11:30:00";
  ordem.FOrdemServicoApropriado[1].FOrdemServicoHora[0].FHora_Fim = "14/12/2026 11:30:00";
  // New rows are the ones whose code exceeds the highest code present before the upload.
  const std::string antes = Scalar("SELECT MAX(CD_SERV_APRO_ORC) FROM APRO_SERV_ORC");
  ASSERT_TRUE(Upload({ordem}));

  const std::string novas = " FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC > " + antes;
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + novas), "2");
  // The four letters are MIN and MAX of AO_ENCERRADO, then MIN of TIPO and of PROMETIDO. "NSSN"
  // means one appropriation open and one closed, with TIPO S and PROMETIDO N for both.
  EXPECT_EQ(Scalar("SELECT MIN(AO_ENCERRADO) || MAX(AO_ENCERRADO) || MIN(TIPO) || MIN(PROMETIDO)" +
                   novas),
            "NSSN");
  // Each signs under the number the ERP gave it, not the device's code.
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + novas +
                   " AND IMAGEM_ASSINATURA = 'Apropriacoes\\Assinatura\\AssinaturaOS_' || "
                   "CD_SERV_APRO_ORC || '.jpg'"),
            "2");
  EXPECT_EQ(Scalar("SELECT MIN(OBSERVACAO_OPERADOR)" + novas), "Troca d'água");
  // The planned end comes from the working calendar; the real end is read back through the
  // view's name for it.
  const db::Date fim = module_->F_Retorna_Data_Fim_Apropriacao(3, 2, db::Date{2026, 12, 14, 8});
  EXPECT_EQ(Scalar("SELECT MIN(DT_FIM_PREV)" + novas), db::Render(db::Value(fim)));
  EXPECT_EQ(Scalar("SELECT MAX(TO_CHAR(DTFIM_REAL, 'DD/MM/YYYY HH24:MI:SS'))" + novas),
            "14/12/2026 11:30:00");
  // The table's column is DTFIM_REAL, while the view exposes it as DT_FIM_REAL. Both must read the
  // closing time.
  EXPECT_EQ(Scalar("SELECT MAX(TO_CHAR(DT_FIM_REAL, 'DD/MM/YYYY HH24:MI:SS')) FROM "
                   "V_APRO_SERV_ORC WHERE CD_SERV_APRO_ORC > " +
                   antes),
            "14/12/2026 11:30:00");
  // One interval per appropriation, the second closed.
  EXPECT_EQ(Scalar("SELECT COUNT(*) || '/' || COUNT(HORA_FIM) || '/' || MIN(FORMA_INI) FROM "
                   "HORA_TRAB_SERV_ORC WHERE CD_SERV_APRO_ORC > " +
                   antes),
            "2/1/A");
  // The order's three photos are stored for each of its two appropriations.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM APROPRIACAO_FOTO WHERE CD_SERV_APRO_ORC > " + antes), "6");
  // Three photos for each of two appropriations give six files. Each appropriation has one
  // signature.
  EXPECT_EQ(FilesUnder(base_ / "Apropriacoes" / "Fotos"), 6u);
  EXPECT_EQ(FilesUnder(base_ / "Apropriacoes" / "Assinatura"), 2u);
  const std::string foto =
      Scalar("SELECT MIN(ARQUIVO_FOTO) FROM APROPRIACAO_FOTO WHERE CD_SERV_APRO_ORC > " + antes);
  std::string bytes;
  // ARQUIVO_FOTO is relative to the service folder, so it is joined to base_ with a backslash in
  // the ERP form before being read as a local file.
  ASSERT_TRUE(media::ReadFileBytes(LocalPath(base_.string() + "\\" + foto, "/"), bytes).ok())
      << foto;
  EXPECT_EQ(bytes, jpeg_);
  const auto lines = ModuleLines();
  // The third line from the end is the commit of M2, the last appropriation of the list.
  EXPECT_EQ(lines[lines.size() - 3], "Commit - Apropriação M2 processada com êxito !");
}

// Appropriation 4 already exists. Sending its code with a real end closes it, and hour entry 2
// with an end time closes that interval with the end coordinates.
TEST_F(SincronizarApropriacaoTest, ExistingAppropriationIsClosedAndItsOpenIntervalEnded) {
  TOrdemServico ordem;
  ordem.FNreg = "60051";
  ordem.FCd_Cotacao = "6001";
  TOrdemServicoApropriado& a = ordem.FOrdemServicoApropriado.emplace_back();
  a.FCd_Serv_Apro_Orc = "4";
  a.FCd_Operador = "3";
  a.FDt_Fim_Real = "13/12/2026 18:00:00";
  a.FObservacao_Operador = "Concluído";
  TOrdemServicoHora& h = a.FOrdemServicoHora.emplace_back();
  h.FCd_Ordem_Servico_Hora = "2";
  h.FHora_Fim = "13/12/2026 17:45:00";
  h.FLatitude_Fim = "-22.8";
  h.FLongitude_Fim = "-47.1";
  ASSERT_TRUE(Upload({ordem}));
  EXPECT_EQ(Scalar("SELECT AO_ENCERRADO || '/' || OBSERVACAO_OPERADOR FROM APRO_SERV_ORC WHERE "
                   "CD_SERV_APRO_ORC = 4"),
            "S/Concluído");
  EXPECT_EQ(Scalar("SELECT TO_CHAR(HORA_FIM, 'HH24:MI') || '/' || LATITUDE_FIM || '/' || "
                   "FORMA_FIM FROM HORA_TRAB_SERV_ORC WHERE NREG = 2"),
            "17:45/-22.8/A");
}

// The first order, with one appropriation and two photos, succeeds before the second one fails on
// a non-numeric operator. The whole call answers false, and its rows and files are expected to be
// gone.
TEST_F(SincronizarApropriacaoTest, AFailureMidUploadRemovesItsFilesAndRows) {
  TOrdemServico boa = NovaOrdem(1, 2);
  TOrdemServico ruim = NovaOrdem(1, 0);
  ruim.FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc = "M9";
  ruim.FOrdemServicoApropriado[0].FCd_Operador = "três";  // not a number
  const std::string antes = Scalar("SELECT COUNT(*) FROM APRO_SERV_ORC");
  EXPECT_FALSE(Upload({boa, ruim}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM APRO_SERV_ORC"), antes);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM APROPRIACAO_FOTO"), "0");
  EXPECT_EQ(FilesUnder(base_), 0u);
  const auto lines = ModuleLines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.starts_with("Deletando arquivo : "); }),
      3);  // two photos and the first order's signature; the second fails before its own
  // The second-to-last log line carries the error that ended the call.
  EXPECT_EQ(lines[lines.size() - 2].rfind("Erro: ", 0), 0u);
}

// A folder that cannot be made keeps the images beside the executable, and the upload goes on.
TEST_F(SincronizarApropriacaoTest, ImagesWithoutTheirFolderGoToTheFallback) {
  { std::ofstream(folder_ / "arquivo") << "x"; }
  // The parameter names a folder below a regular file, so the folder cannot be created. Photo and
  // signature are expected under Erro_imagem in the test's folder, each with one "Erro de
  // diretorio" line.
  module_->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + (folder_ / "arquivo").string() +
                                 "\\sub\\' WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
  ASSERT_TRUE(Upload({NovaOrdem(1, 1)}));
  EXPECT_EQ(FilesUnder(folder_ / "Erro_imagem" / "Apropriacoes" / "Fotos"), 1u);
  EXPECT_EQ(FilesUnder(folder_ / "Erro_imagem" / "Apropriacoes" / "Assinatura"), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM APROPRIACAO_FOTO"), "1");
  const auto lines = ModuleLines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.starts_with("Erro de diretorio: "); }),
      2);
}

// The code is made of "..\" steps. With no mobile code, that code would name the signature file,
// so the call must fail without writing outside or inside base_.
TEST_F(SincronizarApropriacaoTest, AnAppropriationCodeNeverNamesAFileOutsideItsFolder) {
  TOrdemServico ordem = NovaOrdem(1, 0);
  ordem.FCodigo_Mobile.clear();  // an existing appropriation: its code names the signature
  ordem.FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc = "..\\..\\..\\fora";
  EXPECT_FALSE(Upload({ordem}));
  EXPECT_FALSE(fs::exists(folder_ / "fora.jpg"));
  EXPECT_EQ(FilesUnder(base_), 0u);
}

// Appropriation 12 of the demo has a committed signature. A call that updates it and then fails
// leaves it as it was; new appropriations sign under the number the ERP gave them, never under
// an empty code or another appropriation's; an unknown appropriation is refused.
TEST_F(SincronizarApropriacaoTest, SignaturesAreNamedAfterTheErpNumberAndSurviveFailedCalls) {
  // A signature for appropriation 12 is put in place with known contents, so any overwrite would
  // show.
  const fs::path pasta = base_ / "Apropriacoes" / "Assinatura";
  fs::create_directories(pasta);
  std::ofstream(pasta / "AssinaturaOS_12.jpg") << "assinada";
  auto assinatura_12 = [&] {
    std::ifstream in(pasta / "AssinaturaOS_12.jpg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  TOrdemServico existente = NovaOrdem(1, 0);
  existente.FNreg = "61051";
  existente.FCodigo_Mobile.clear();
  existente.FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc = "12";
  TOrdemServico ruim = NovaOrdem(1, 0);
  ruim.FOrdemServicoApropriado[0].FCd_Operador = "abc";
  // The first order updates appropriation 12 and the second fails. After the call, the old file
  // must be unchanged and still alone in the folder.
  EXPECT_FALSE(Upload({existente, ruim}));
  EXPECT_EQ(assinatura_12(), "assinada");
  EXPECT_EQ(FilesUnder(pasta), 1u);

  // An appropriation code the ERP lacks makes the call answer false and log that it was not found.
  TOrdemServico desconhecida = existente;
  desconhecida.FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc = "99999";
  EXPECT_FALSE(Upload({desconhecida}));
  EXPECT_TRUE(Logged("Erro: Apropriação 99999 não encontrada"));

  // Three new orders carrying mobile code 77: two with empty codes and one reusing "12". Each must
  // sign under the number the ERP gave it. That leaves four files, the old one plus three new.
  std::vector<TOrdemServico> novas(3, NovaOrdem(1, 0));
  novas[0].FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc.clear();
  novas[1].FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc.clear();
  novas[2].FOrdemServicoApropriado[0].FCd_Serv_Apro_Orc = "12";
  for (TOrdemServico& o : novas) o.FOrdemServicoApropriado[0].FObservacao_Operador = "nova";
  ASSERT_TRUE(Upload(novas));
  EXPECT_EQ(assinatura_12(), "assinada");
  const db::ResultSet rows = module_->FDConnection->Query(
      "SELECT CD_SERV_APRO_ORC, IMAGEM_ASSINATURA FROM APRO_SERV_ORC WHERE "
      "OBSERVACAO_OPERADOR = 'nova'");
  ASSERT_EQ(rows.RowCount(), 3u);
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    const std::string nome = "AssinaturaOS_" + rows.Text(r, size_t{0}) + ".jpg";
    // The row stores the relative ERP path, and the file must exist under the same name.
    EXPECT_EQ(rows.Text(r, 1), "Apropriacoes\\Assinatura\\" + nome);
    EXPECT_TRUE(fs::exists(pasta / nome)) << nome;
  }
  EXPECT_EQ(FilesUnder(pasta), 4u);
}

TEST_F(SincronizarApropriacaoTest, OverTheWire) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  entities::TListaOrdemServico lista;
  lista.FListaOrdemServico = {NovaOrdem(1, 1)};
  const std::string target = "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22";
  std::string pragma;
  for (const auto& [body, expected] : std::vector<std::pair<std::string, std::string>>{
           {R"({"_parameters":[null]})", R"({"result":[false]})"},
           {R"({"_parameters":[)" + entities::OrdemServicoToJSON(&lista) + "]}",
            R"({"result":[true]})"}}) {
    remote::HttpReply reply = client.Send("POST", target, body, pragma);
    pragma = reply.pragma;
    EXPECT_EQ(reply.body, expected);
  }
  server.Stop();
  // The one photo and the one signature of the accepted order give two files.
  EXPECT_EQ(FilesUnder(base_ / "Apropriacoes"), 2u);
}

}  // namespace
}  // namespace server::testing
