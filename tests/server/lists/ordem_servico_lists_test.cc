// The technician's work list and the inventory lists against the demo ERP: technician Ana
// (operator 3, sees the whole pool) has appropriations 1 and 2 on service quotes 9001 and 9002,
// 3 on quote 7001 and 12 (signed) on the open budget 6101, and a second one, 13 (closed,
// signed), on the line of appropriation 1; the administrator (operator 1) is qualified for every
// service and has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entities/ut_inventario.h"
#include "entities/ut_inventario_barra.h"
#include "entities/ut_operador_tecnica.h"
#include "entities/ut_ordem_servico.h"
#include "erp/demo/pictures.h"
#include "lists_fixture.h"
#include "media/base64.h"
#include "media/image_codec.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/lists/list_query.h"
#include "server/lists/picture_files.h"
#include "server/named_queries.h"

namespace server::lists::testing {
namespace {

using entities::TOrdemServico;

// Each line becomes kind plus line key, for example "S90051". A null list yields an empty vector,
// so a null reply equals an expected empty selection.
std::vector<std::string> Nregs(const entities::TListaOrdemServico* list) {
  std::vector<std::string> nregs;
  if (list == nullptr) return nregs;
  for (const TOrdemServico& o : list->FListaOrdemServico) nregs.push_back(o.FTipo + o.FNreg);
  return nregs;
}

// A missing key is a non-fatal failure. The function returns a static empty line so later checks
// read empty fields instead of dereferencing the end iterator.
const TOrdemServico& Line(const entities::TListaOrdemServico& list, const std::string& nreg) {
  auto it = std::find_if(list.FListaOrdemServico.begin(), list.FListaOrdemServico.end(),
                         [&](const TOrdemServico& o) { return o.FNreg == nreg; });
  static const TOrdemServico kMissing;
  EXPECT_NE(it, list.FListaOrdemServico.end()) << nreg;
  return it == list.FListaOrdemServico.end() ? kMissing : *it;
}

TEST_F(ListsErpTest, OrdemServicoOfTheTechnicianWithAppropriationsHoursAndEquipment) {
  auto module = NewModule();
  // The arguments are: operator 3, window mode, no quote filter, rows 1 to 50. That window covers
  // all five of her lines.
  auto list = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
      *module, "GetListaOrdemServico", "", "3", "I", "", 1, 50);
  ASSERT_NE(list, nullptr);
  // Ordered by the line key; the pool line 90052 nobody appropriated is listed too.
  EXPECT_EQ(Nregs(list.get()),
            (std::vector<std::string>{"O61051", "C70051", "S90051", "S90052", "S90061"}));

  const TOrdemServico& compressor = Line(*list, "90051");
  EXPECT_EQ(compressor.FCd_Cotacao, "9001");
  EXPECT_EQ(compressor.FCd_Cliente, "106");
  EXPECT_EQ(compressor.FCd_Numero_Serie, "CSI-50-778812");
  EXPECT_EQ(compressor.FDefeito, "Vazamento no pressostato");
  // "N" means no other operator holds an open appropriation on this line.
  EXPECT_EQ(compressor.FApropriado_Outro_Operador, "N");
  // The signature of her first, closed visit; only the open appropriation is listed.
  EXPECT_FALSE(compressor.FImagem_Assinatura.empty());
  // The demo gives her appropriations 1 and 13 on this line, but only the open one, 1, is listed.
  ASSERT_EQ(compressor.FOrdemServicoApropriado.size(), 1u);
  const auto& apropriado = compressor.FOrdemServicoApropriado[0];
  EXPECT_EQ(apropriado.FCd_Serv_Apro_Orc, "1");
  EXPECT_EQ(apropriado.FObservacao_Operador, "Levar pressostato novo");
  // Only the length is checked: 19 characters, a full date and time down to seconds.
  EXPECT_EQ(apropriado.FDt_Ini_Prev.size(), 19u) << apropriado.FDt_Ini_Prev;
  ASSERT_EQ(apropriado.FOrdemServicoHora.size(), 1u);
  EXPECT_EQ(apropriado.FOrdemServicoHora[0].FObservacao, "Diagnóstico inicial");
  EXPECT_EQ(apropriado.FOrdemServicoHora[0].FLatitude_Fim, "-22.9056");

  const TOrdemServico& orcamento = Line(*list, "61051");
  EXPECT_EQ(orcamento.FCd_Cotacao, "6101");
  EXPECT_FALSE(orcamento.FImagem_Assinatura.empty());
  ASSERT_EQ(orcamento.FOrdemServicoApropriado.size(), 1u);
  EXPECT_EQ(orcamento.FOrdemServicoApropriado[0].FStatus, "Em andamento");
  ASSERT_EQ(orcamento.FOrdemServicoApropriado[0].FOrdemServicoHora.size(), 1u);
  // The unappropriated pool line is listed with no appropriations.
  EXPECT_TRUE(Line(*list, "90052").FOrdemServicoApropriado.empty());

  auto count = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
      *module, "GetListaOrdemServico", "", "3", "T", "", 0, 0);
  ASSERT_NE(count, nullptr);
  // Count mode reports the same five lines.
  EXPECT_EQ(count->FListaOrdemServico[0].FQtd_Registro, "5");
  // Only log lines carrying the error marker are kept, with the text after the marker.
  const auto lines = ModuleLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sincroniza todas as ordens: S"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Obtendo ordem de serviço: 7001"), lines.end());
  // The finish message is the second to last kept line, so one more marked line follows it.
  EXPECT_EQ(lines[lines.size() - 2], "Ordem Serviço - Processo Finalizado.");
}

// Who sees which line, per operator flag, document argument and approval rule. Each case's
// changes are rolled back before the next.
TEST_F(ListsErpTest, OrdemServicoSelectionByFlagQuoteAndApproval) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    const char* operador;
    const char* cotacao;
    std::vector<std::string> expected;
  };
  // Turns on the approval-status rule. Several cases reuse it.
  const std::string status_on =
      "UPDATE PARAMETRO SET VALOR = 'S' WHERE CHAVE = 'TRABALHA_APROPRIACAO_STATUS'";
  // Worked case "one service quote": filtering on 9002 drops 9001's lines S90051 and S90052, and
  // keeps the budget, the quote and S90061. The status cases show that an appropriated service
  // line of 9001 is listed only when the quote is approved and its approved status row exists,
  // while pool line S90052 stays listed either way.
  const Case cases[] = {
      {"pool of the administrator", {}, "1", "", {"S90052"}},
      {"pool closed to the administrator",
       {"UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = 'N' WHERE CD_OPERADOR = 1"},
       "1",
       "",
       {}},
      {"only own lines without the pool",
       {"UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = 'N' WHERE CD_OPERADOR = 3"},
       "3",
       "",
       {"O61051", "C70051", "S90051", "S90061"}},
      {"one service quote", {}, "3", "9002", {"O61051", "C70051", "S90061"}},
      {"closed by the technician",
       {"UPDATE APRO_SERV_ORC SET AO_ENCERRADO = 'S' WHERE CD_SERV_APRO_ORC = 1"},
       "3",
       "",
       {"O61051", "C70051", "S90052", "S90061"}},
      {"status-controlled service waits for the approval",
       {status_on, "UPDATE COTACAO_NEW SET APROVADA_REPROVADA_POR = NULL WHERE CD_COTACAO = 9001"},
       "3",
       "",
       {"O61051", "C70051", "S90052", "S90061"}},
      {"status-controlled service of an approved quote",
       {status_on, "UPDATE COTACAO_NEW SET APROVADA_REPROVADA_POR = 1 WHERE CD_COTACAO = 9001"},
       "3",
       "",
       {"O61051", "C70051", "S90051", "S90052", "S90061"}},
      {"approved quote without the approved status",
       {status_on, "UPDATE COTACAO_NEW SET APROVADA_REPROVADA_POR = 1 WHERE CD_COTACAO = 9001",
        "DELETE FROM STATUS_COTACAO_NEW WHERE CD_COTACAO = 9001"},
       "3",
       "",
       {"O61051", "C70051", "S90052", "S90061"}},
  };
  // One module for all cases. Its connection is not a private copy, so every change must be rolled
  // back.
  auto module = NewModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setup and the call share one transaction. Rolling back right after the call gives the
    // next case the unchanged demo data.
    module->FDConnection->Begin();
    for (const std::string& sql : c.setup) module->FDConnection->Execute(sql);
    auto list = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
        *module, "GetListaOrdemServico", "", c.operador, "", c.cotacao, 0, 0);
    module->FDConnection->Rollback();
    // The comparison runs after the rollback, so a failed expectation never leaves the transaction
    // open.
    EXPECT_EQ(Nregs(list.get()), c.expected);
  }
}

// The quote and budget lines look up the technician's own appropriation of their own kind: a
// closed appropriation of another document's line with the same key (kind 'S', operator 1)
// neither hides the line nor lends it its state, and the technician's signature is found.
TEST_F(ListsErpTest, OrdemServicoQuoteLinesReadTheTechniciansOwnAppropriation) {
  // Signature files are written inside the test's own folder. The image path parameter is pointed
  // there below.
  const std::filesystem::path pasta = folder_ / "Servicos";
  std::filesystem::create_directories(pasta / "Apropriacoes" / "Assinatura");
  std::string error;
  ASSERT_TRUE(erp::demo::WriteJpeg(erp::demo::DrawPicture("assinatura", 32, 16),
                                   pasta / "Apropriacoes" / "Assinatura" / "AssinaturaOS_3.jpg",
                                   &error))
      << error;
  UseChangedCopy({
      // Without the trailing backslash: the list adds it.
      "UPDATE PARAMETRO SET VALOR = '" + pasta.string() +
          "' WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'",
      "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = "
      "'Apropriacoes\\Assinatura\\AssinaturaOS_3.jpg' WHERE CD_SERV_APRO_ORC = 3",
      "INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, CD_OPERADOR, TIPO, AO_ENCERRADO) "
      "VALUES (90, 70051, 1, 'S', 'S')",
      "INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, CD_OPERADOR, TIPO, AO_ENCERRADO) "
      "VALUES (91, 61051, 5, 'O', 'N')",
  });
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
      *module, "GetListaOrdemServico", "", "3", "I", "", 1, 50);
  ASSERT_NE(list, nullptr);
  const TOrdemServico& cotacao = Line(*list, "70051");
  // The quote line keeps kind "C", and operator 1's closed 'S' appropriation neither hides it nor
  // marks it taken.
  EXPECT_EQ(cotacao.FTipo, "C");
  EXPECT_EQ(cotacao.FApropriado_Outro_Operador, "N");
  std::string jpeg;
  ASSERT_TRUE(
      media::ReadFileBytes(pasta / "Apropriacoes" / "Assinatura" / "AssinaturaOS_3.jpg", jpeg)
          .ok());
  // The signature is the file's exact bytes in MIME base64, so the list does not re-encode the
  // picture.
  EXPECT_EQ(cotacao.FImagem_Assinatura, media::EncodeBase64Mime(jpeg));
  // Operator 5's open budget appropriation marks the budget line as taken by another operator.
  EXPECT_EQ(Line(*list, "61051").FApropriado_Outro_Operador, "S");
}

// A technician with two appropriations of one line (the demo's 1, open, and 13, closed and
// signed, on line 90051): the line's signature and closed flag are one value each, chosen the
// same way whichever appropriation the database reads first; the online appropriation key
// agrees on the closed flag. Each case's changes are rolled back before the next.
TEST_F(ListsErpTest, OrdemServicoLineWithTwoAppropriationsOfOneTechnician) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    bool listed;
    // The value is appended to "AssinaturaOS_" to form the file name, so "13" means
    // AssinaturaOS_13.jpg.
    const char* signature;  // the file whose picture the line carries; empty: none
  };
  const std::string assinatura = "Apropriacoes\\Assinatura\\AssinaturaOS_";
  // With no changes, appropriation 1 is open and unsigned and 13 is closed and signed, so the line
  // shows 13's signature. When both are signed, 13 still wins. When only 1 is signed, 1's file
  // (named after 12) is used. When both are closed, the line is dropped.
  const Case cases[] = {
      {"open and closed with a signature", {}, true, "13"},
      {"the first closed, the second open",
       {"UPDATE APRO_SERV_ORC SET AO_ENCERRADO = 'S' WHERE CD_SERV_APRO_ORC = 1",
        "UPDATE APRO_SERV_ORC SET AO_ENCERRADO = 'N' WHERE CD_SERV_APRO_ORC = 13"},
       true,
       "13"},
      {"both signed: the latest",
       {"UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = '" + assinatura +
        "12.jpg' WHERE CD_SERV_APRO_ORC = 1"},
       true,
       "13"},
      {"only the first signed",
       {"UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = '" + assinatura +
            "12.jpg' WHERE CD_SERV_APRO_ORC = 1",
        "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = NULL WHERE CD_SERV_APRO_ORC = 13"},
       true,
       "12"},
      {"both closed",
       {"UPDATE APRO_SERV_ORC SET AO_ENCERRADO = 'S' WHERE CD_SERV_APRO_ORC = 1"},
       false,
       ""},
  };
  auto module = NewModule();
  // Reads the configured image folder and adds the trailing backslash, as the list does, so
  // expected paths are built the same way.
  std::string pasta =
      lists::FirstRow(*module->FDConnection,
                      "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'")
          .Text("VALOR");
  if (!pasta.ends_with('\\')) pasta += '\\';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module->FDConnection->Begin();
    for (const std::string& sql : c.setup) module->FDConnection->Execute(sql);
    auto list = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
        *module, "GetListaOrdemServico", "", "3", "", "", 0, 0);
    // Runs the online appropriation query for operator 3 and quote 9001 inside the same
    // transaction, so it sees the case's changes.
    auto online = module->FDConnection->Query(
        BuildNamedQuery("APROPRIACAO_SERVICO_ONLINE", {"", "3", "9001", "", ""},
                        [](std::string_view) { return std::string(); }));
    module->FDConnection->Rollback();
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> nregs = Nregs(list.get());
    const bool listed = std::find(nregs.begin(), nregs.end(), "S90051") != nregs.end();
    EXPECT_EQ(listed, c.listed);
    bool online_listed = false;
    for (size_t r = 0; r < online.RowCount(); ++r) {
      // The query reports the line if any row has key 90051.
      online_listed = online_listed || online.Text(r, "NREG") == "90051";
    }
    EXPECT_EQ(online_listed, c.listed);
    // A dropped line has no signature to compare.
    if (!listed) continue;
    std::string expected;
    // An empty signature name means the line's expected signature is an empty string.
    if (*c.signature != '\0') {
      std::string jpeg;
      // The stored backslash path is turned into a local file path relative to the executable's
      // folder before the expected bytes are read.
      ASSERT_TRUE(media::ReadFileBytes(server::LocalPath(pasta + assinatura + c.signature + ".jpg",
                                                         dados_->RetornaCaminhoEXE()),
                                       jpeg)
                      .ok());
      expected = media::EncodeBase64Mime(jpeg);
    }
    EXPECT_EQ(Line(*list, "90051").FImagem_Assinatura, expected);
  }
}

// A signature file that is not a JPEG picture (a PNG the device sent, or no picture at all)
// leaves that line's signature empty and logged; the list is served with the other signatures.
TEST_F(ListsErpTest, OrdemServicoSignatureThatIsNoJpegLeavesItsLineEmpty) {
  const std::filesystem::path pasta = folder_ / "Servicos";
  // The image path parameter below keeps its trailing backslash, unlike the previous file test.
  std::filesystem::create_directories(pasta);
  std::string error;
  ASSERT_TRUE(erp::demo::WritePng(erp::demo::DrawPicture("assinatura", 32, 16),
                                  pasta / "assinatura.png", &error))
      << error;
  { std::ofstream(pasta / "quebrada.jpg") << "not a picture"; }
  ASSERT_TRUE(
      erp::demo::WriteJpeg(erp::demo::DrawPicture("assinatura", 32, 16), pasta / "boa.jpg", &error))
      << error;
  UseChangedCopy({"UPDATE PARAMETRO SET VALOR = '" + pasta.string() +
                      "\\' WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'",
                  "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = 'assinatura.png' "
                  "WHERE CD_SERV_APRO_ORC = 13",
                  "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = 'quebrada.jpg' "
                  "WHERE CD_SERV_APRO_ORC = 2",
                  "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = 'boa.jpg' "
                  "WHERE CD_SERV_APRO_ORC = 12",
                  "UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = 'falta.jpg' "
                  "WHERE CD_SERV_APRO_ORC = 3"});
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
      *module, "GetListaOrdemServico", "", "3", "I", "", 1, 50);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Line(*list, "90051").FImagem_Assinatura, "");
  EXPECT_EQ(Line(*list, "90061").FImagem_Assinatura, "");
  EXPECT_EQ(Line(*list, "70051").FImagem_Assinatura, "");  // named, missing: silently empty
  // The good JPEG is still sent although the other signatures failed.
  EXPECT_FALSE(Line(*list, "61051").FImagem_Assinatura.empty());
  const auto lines = ModuleLines();
  const auto logged = [&](const std::string& file) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // A failure is logged as a line starting with "Erro na imagem: " that names the file.
      return line.rfind("Erro na imagem: ", 0) == 0 && line.find(file) != std::string::npos;
    });
  };
  EXPECT_TRUE(logged("assinatura.png"));
  EXPECT_TRUE(logged("quebrada.jpg"));
  // A missing file is not logged.
  EXPECT_FALSE(logged("falta.jpg"));
  // The list still finishes normally.
  EXPECT_EQ(lines[lines.size() - 2], "Ordem Serviço - Processo Finalizado.");
}

TEST_F(ListsErpTest, OperadorTecnicaListsTheActiveTechnicians) {
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaOperadorTecnica>>(
      *module, "GetListaOperadorTecnica", "", "", "I", 1, 50);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> codes;
  for (const auto& o : list->FListaOperadorTecnica) codes.push_back(o.FCd_Operador);
  // Only the active technicians are listed, in code order.
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(list->FListaOperadorTecnica[1].FNo_Operador, "Ana Lima");
}

// Closed inventories and inventories without items are left out. The first inventory's four items
// come sorted by product description, and each carries a storage address.
TEST_F(ListsErpTest, InventarioListsOpenInventoriesWithItemsByProductName) {
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaInventario>>(
      *module, "GetListaInventario", "", "", "I", 1, 50);
  ASSERT_NE(list, nullptr);
  // Inventory 3 is closed and 4 has no item.
  std::vector<std::string> numbers;
  for (const auto& i : list->FListaInventario) numbers.push_back(i.FNr_Inventario);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"}));
  const auto& itens = list->FListaInventario[0].FItensInventario;
  ASSERT_EQ(itens.size(), 4u);
  EXPECT_TRUE(std::is_sorted(itens.begin(), itens.end(), [](const auto& a, const auto& b) {
    return a.FDescricao < b.FDescricao;
  }));
  for (const auto& item : itens) EXPECT_FALSE(item.FDsEndereco.empty()) << item.FCd_Produto;
}

TEST_F(ListsErpTest, InventarioBarraHasNoWindow) {
  auto module = NewModule();
  // Fetches the whole list, then a window of 1 to 2, to show that the window arguments are
  // ignored.
  auto all = server::Call<std::unique_ptr<entities::TListaInventario_barra>>(
      *module, "GetListaInventario_barra", "", "", "", 0, 0);
  auto window = server::Call<std::unique_ptr<entities::TListaInventario_barra>>(
      *module, "GetListaInventario_barra", "", "", "I", 1, 2);
  ASSERT_TRUE(all && window);
  EXPECT_GT(all->FListaInventario_barra.size(), 2u);
  // The window returns as many barcodes as the whole list.
  EXPECT_EQ(window->FListaInventario_barra.size(), all->FListaInventario_barra.size());
  // Lamps (1009) come one by one and in boxes of 12.
  bool unit = false, box = false;
  for (const auto& b : all->FListaInventario_barra) {
    if (b.FCd_Produto != "1009") continue;
    if (b.FQuantidade == "1") unit = true;
    // The box flag follows the last barcode with quantity 12 for product 1009.
    if (b.FQuantidade == "12") box = b.FCodigo_Barra == "17891234510094";
  }
  EXPECT_TRUE(unit && box);
  auto count = server::Call<std::unique_ptr<entities::TListaInventario_barra>>(
      *module, "GetListaInventario_barra", "", "", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  // Count mode reports the size of the whole list.
  EXPECT_EQ(count->FListaInventario_barra[0].FQtd_Registro,
            std::to_string(all->FListaInventario_barra.size()));
}

TEST_F(ListsErpTest, ServiceAndInventoryListsOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  struct Case {
    const char* method;
    std::vector<std::string> args;
    // Together with `rows`: a row count of 0 skips the size check.
    const char* type;  // empty: JSON null
    size_t rows;
  };
  // Operator 2 gets null. Operator 3's window of 1 to 2 yields two lines. Count mode for
  // technicians answers one record. The barcode list is not size-checked because it ignores the
  // window.
  const Case cases[] = {
      {"GetJSONListaOrdemServico",
       {"", "3", "I", "", "1", "2"},
       "utOrdemServico.TListaOrdemServico",
       2},
      {"GetJSONListaOrdemServico", {"", "2", "I", "", "1", "50"}, "", 0},
      {"GetJSONListaOperadorTecnica",
       {"", "", "T", "0", "0"},
       "utOperadorTecnica.TListaOperadorTecnica",
       1},
      {"GetJSONListaInventario", {"", "", "I", "1", "1"}, "utInventario.TListaInventario", 1},
      {"GetJSONListaInventario_barra",
       {"", "", "I", "1", "1"},
       "utInventario_barra.TListaInventario_barra",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto reply = boost::json::parse(client.Send("GET", remote::RestTarget(c.method, c.args)).body);
    ASSERT_TRUE(reply.as_object().contains("result")) << reply;
    const auto& value = reply.at("result").at(0);
    if (std::string(c.type).empty()) {
      EXPECT_TRUE(value.is_null()) << value;
      continue;
    }
    ASSERT_TRUE(value.is_object()) << value;
    EXPECT_EQ(value.at("type"), c.type);
    if (c.rows > 0) {
      const auto& fields = value.at("fields").as_object();
      ASSERT_FALSE(fields.empty());
      // The list is taken to be the first member of "fields".
      EXPECT_EQ(fields.begin()->value().as_array().size(), c.rows) << value;
    }
  }
  server.Stop();
}

}  // namespace
}  // namespace server::lists::testing
