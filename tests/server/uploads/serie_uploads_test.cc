// The serial-number check, mirror, inventory and purchase uploads over HTTP against a copy of
// the demo ERP, with the rows each leaves behind.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entities/envelope_writer.h"
#include "entities/ut_compra.h"
#include "entities/ut_espelho_preenchido.h"
#include "entities/ut_inventario_conferido.h"
#include "entities/ut_sincroniza_conf_saida.h"
#include "erp_module_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

// Each test gets its own HTTP server over the copy's data and a client bound to it. The server
// listens on port 0, so it takes a free port, and the client is pointed at whichever port it
// reports.
class SerieUploadsTest : public ErpModuleTest {
 protected:
  void SetUp() override {
    ErpModuleTest::SetUp();
    // The server is built from the dispatcher over dados_, so HTTP calls reach the same database
    // that Scalar and Joined read back.
    server_ = std::make_unique<remote::Server>(remote::Settings{}, MakeDispatcher(*dados_));
    server_->Start("127.0.0.1", 0, 0);
    client_.emplace("127.0.0.1", server_->http_port());
  }
  // Teardown runs in the reverse order of setup. The client goes first, then the server is stopped
  // and freed, and only then does the base fixture tear down the database the server was using.
  void TearDown() override {
    client_.reset();
    server_->Stop();
    server_.reset();
    ErpModuleTest::TearDown();
  }

  // POSTs `parameters` (a JSON array's inside) to `method`; answers the reply's body.
  std::string Call(const std::string& method, const std::string& parameters) {
    // The %22 pairs are URL-encoded double quotes around the method name. The body wraps
    // `parameters` as the elements of the "_parameters" array.
    const remote::HttpReply reply =
        client_->Send("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22",
                      R"({"_parameters":[)" + parameters + "]}", pragma_);
    pragma_ = reply.pragma;
    return reply.body;
  }
  // Runs a statement straight on the module's connection, used to prepare rows before an upload.
  void FDExecute(const std::string& sql) { module_->FDConnection->Execute(sql); }
  // The first column of every row, joined by `separator`.
  std::string Joined(const std::string& sql, const std::string& separator = " ") {
    // For example, three rows holding 23, 12 and 100 with the default separator give "23 12 100".
    // No rows give an empty string.
    const db::ResultSet rows = module_->FDConnection->Query(sql);
    std::string joined;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
      if (r > 0) joined += separator;
      // Written as size_t{0} because a bare 0 is also a null pointer constant and could match the
      // overload that takes a column name.
      joined += rows.Text(r, size_t{0});
    }
    return joined;
  }
  // Serialises `lista` into the entity envelope and posts that text as the single parameter of
  // `method`.
  template <class List>
  std::string Upload(const std::string& method, const List& lista) {
    std::string envelope;
    entities::WriteEnvelope(envelope, lista);
    return Call(method, envelope);
  }

  std::unique_ptr<remote::Server> server_;
  std::optional<remote::HttpClient> client_;
  std::string pragma_;
};

// The exact reply bodies for a call that answers true or false, compared as whole strings.
constexpr char kTrue[] = R"({"result":[true]})";
constexpr char kFalse[] = R"({"result":[false]})";

// Builds one checked line of a quotation: its NREG, its sequence and one serial entry per string
// in `series`.
entities::TSincronizaConfSaidaProduto Linha(const std::string& nreg, const std::string& seq,
                                            const std::vector<std::string>& series) {
  entities::TSincronizaConfSaidaProduto item;
  item.FNreg = nreg;
  item.FSequencia = seq;
  for (const std::string& s : series) item.FNumerosSerie.push_back({s});
  return item;
}

// Wraps the lines into a check of quotation 9001 by `operador`, the only quotation in the list.
entities::TListaSincronizaConfSaida Conferencia(
    const std::string& operador, std::vector<entities::TSincronizaConfSaidaProduto> itens) {
  entities::TSincronizaConfSaidaCotacao cotacao;
  cotacao.FCd_Cotacao = "9001";
  cotacao.FCd_Operador = operador;
  cotacao.FItensCotacao = std::move(itens);
  entities::TListaSincronizaConfSaida lista;
  lista.FListaSincronizaConfSaida = {cotacao};
  return lista;
}

TEST_F(SerieUploadsTest, SerialCheckMovesUnitsInStockOutAndRecountsTheLines) {
  // CMP50-0003 now sits in another stock; CMP50-0000 left stock long ago.
  FDExecute("UPDATE NUMERO_DE_SERIE SET CD_ESTOQUE = 1 WHERE NREG = 3");
  const auto lista = Conferencia(
      "3", {Linha("90011", "1", {"CMP50-0001", "CMP50-0002", "CMP50-0003", "CMP50-0000", "X"}),
            Linha("90012", "2", {"X"})});
  // The upload answers true even though three of the serials were not moved.
  EXPECT_EQ(Upload("SincronizarCotacao_new", lista), kTrue);

  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NUMERO_DE_SERIE WHERE ATIVO = 'N' AND CHAVE_DEST_CTL = "
                   "90011 AND SEQ_DEST_CTL = 1"),
            "2");
  EXPECT_EQ(Scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE NREG = 3"), "S");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMENTO_NUMERO_SERIE WHERE TIPO_MOV = 'S' AND "
                   "CD_OPERADOR = 3 AND CD_OPERADOR_SAIDA_CTL = 3 AND OBSERVACAO = 'Saída pelo "
                   "Controle de Serviço Nr: 9001'"),
            "2");
  // Two units, 38,5 + 38,2 kg; the coil table knows one of them: 48 x 38,5.
  EXPECT_EQ(Scalar("SELECT QUANTIDADE || ' ' || PESO_TOTAL || ' ' || VL_TOTAL || ' ' || "
                   "VL_UNITARIO FROM PECAS_COTACAO_NEW WHERE NREG = 90011"),
            "2 76,7 1848 924");
  // No serial number tied to it: the line keeps its values.
  EXPECT_EQ(Scalar("SELECT QUANTIDADE || ' ' || VL_TOTAL || ' ' || VL_UNITARIO FROM "
                   "PECAS_COTACAO_NEW WHERE NREG = 90012"),
            "2 19,8 9,9");
  EXPECT_TRUE(Logged("Commit - Controle de serviço 9001 atualizada com êxito !"));
  EXPECT_TRUE(
      Logged("UPDATE PECAS_COTACAO_NEW SET QUANTIDADE = '2', PESO_TOTAL = '76,7', "
             "VL_TOTAL = '1848', VL_UNITARIO = '924' WHERE NREG = '90011'"));
}

// A mistyped serial ties nothing to the line; the line keeps its quantity and value, so that the
// corrected resend counts it (a zeroed line made the recount divide by zero).
TEST_F(SerieUploadsTest, AMistypedSerialLeavesTheLineForTheCorrectedResend) {
  // The mistyped serial has the letter O where the correct one has a zero. No unit matches it, so
  // the line must read the same before and after.
  const std::string linha =
      "SELECT QUANTIDADE || ' ' || VL_TOTAL FROM PECAS_COTACAO_NEW WHERE NREG = 90011";
  const std::string antes = Scalar(linha);
  EXPECT_EQ(
      Upload("SincronizarCotacao_new", Conferencia("3", {Linha("90011", "1", {"CMP5O-0001"})})),
      kTrue);
  EXPECT_EQ(Scalar(linha), antes);
  // The corrected resend then ties unit 1 to the line, recounting it to quantity 1 and taking the
  // unit out of stock.
  EXPECT_EQ(
      Upload("SincronizarCotacao_new", Conferencia("3", {Linha("90011", "1", {"CMP50-0001"})})),
      kTrue);
  EXPECT_EQ(Scalar("SELECT QUANTIDADE FROM PECAS_COTACAO_NEW WHERE NREG = 90011"), "1");
  EXPECT_EQ(Scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE NREG = 1"), "N");
}

TEST_F(SerieUploadsTest, RefusedSerialMovementUndoesTheWholeCheck) {
  // The procedure refuses an operator that is not a number.
  const auto lista =
      Conferencia("x", {Linha("90011", "1", {"CMP50-0001"}), Linha("90012", "2", {})});
  EXPECT_EQ(Upload("SincronizarCotacao_new", lista), kFalse);
  EXPECT_EQ(Scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE NREG = 1"), "S");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMENTO_NUMERO_SERIE"), "0");
  EXPECT_EQ(Scalar("SELECT QUANTIDADE FROM PECAS_COTACAO_NEW WHERE NREG = 90011"), "1");
  // The log line only needs to start with this prefix, because the error text that follows it is
  // not fixed.
  bool logged = false;
  for (const std::string& line : ModuleLines()) {
    logged |= line.starts_with("Erro: F_Movimenta_Numero_de_Serie - ");
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(
      Logged("Erro: Alterações desfeitas após erro ao movimentar o número de série "
             "CMP50-0001 do controle de serviço 9001"));
}

// Builds entry 8101 with three items. The first has two typed lots, LT-A for 20 with a validity
// date and LT-B for 3 without one. The second has a single lot with an empty name for 12, and the
// third has no lots at all.
entities::TListaEspelho_Preenchido Espelho() {
  entities::TItensEspelho_Preenchido manual{"1", "23", "1001", "N", {}};
  manual.FItensEspelho_Lote = {{"LT-A", "20", "31/12/2027"}, {"LT-B", "3", ""}};
  entities::TItensEspelho_Preenchido automatico{"2", "12", "1003", "S", {{"", "12", ""}}};
  entities::TItensEspelho_Preenchido sem_lote{"3", "100", "1005", "N", {}};
  entities::TEspelho_Preenchido entrada{"8101", "12/12/2026 10:30:00", {}};
  entrada.FItensEspelho_Preenchido = {manual, automatico, sem_lote};
  entities::TListaEspelho_Preenchido lista;
  lista.FListaEspelho_Preenchido = {entrada};
  return lista;
}

TEST_F(SerieUploadsTest, MirrorStoresCountsAndLotsWithGeneratedNumbers) {
  EXPECT_EQ(Upload("SincronizarEspelho", Espelho()), kTrue);
  EXPECT_EQ(Joined("SELECT QTD_ESPELHO FROM ITENS_ENTRADA_ESTOQUE WHERE NR_ENTRADA = 8101 ORDER BY "
                   "NREG"),
            "23 12 100");
  // The expected lot number for product 1003 is produced by the same generator, so the test does
  // not depend on the mask's rules.
  const std::string lote = module_->F_Gera_Lote("1003");
  struct Case {
    std::string produto, expected;
  };
  // Each expected row reads NR_LOTE, LOTE_ORIGINAL, QUANTIDADE, validity and ID joined by spaces.
  // For the generated lot, the empty original name and the empty validity leave double spaces:
  // lote + "  12  1".
  const Case cases[] = {
      {"1001", "LT-A LT-A 20 31/12/2027 1|LT-B LT-B 3  1"},
      {"1003", lote + "  12  1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined("SELECT NR_LOTE || ' ' || LOTE_ORIGINAL || ' ' || QUANTIDADE || ' ' || "
                     "TO_CHAR(DT_VALIDADE, 'DD/MM/YYYY') || ' ' || ID FROM LOTE_PRODUTO WHERE "
                     "CHAVE = 8101 AND TIPO = 'E' AND TIPO_MOV = 'E' AND DATA = "
                     "TO_DATE('12/12/2026 10:30', 'DD/MM/YYYY HH24:MI') AND CD_PRODUTO = '" +
                         c.produto + "' ORDER BY NR_LOTE",
                     "|"),
              c.expected);
  }
  EXPECT_TRUE(Logged("Commit - Entrada 8101 atualizada com êxito !"));
}

// A mask formula that cannot run makes lot generation fail for item 1003. No lot row may remain,
// and all three items of the entry keep QTD_ESPELHO = -1.
TEST_F(SerieUploadsTest, FailingLotFormulaUndoesTheMirror) {
  FDExecute(
      "UPDATE LOTE_MASCARA SET FORMULA = 'SELECT NADA FROM TABELA_NENHUMA' WHERE SIGLA = "
      "'{GRUPO}'");
  const std::string lotes = Scalar("SELECT COUNT(*) FROM LOTE_PRODUTO");
  EXPECT_EQ(Upload("SincronizarEspelho", Espelho()), kFalse);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LOTE_PRODUTO"), lotes);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITENS_ENTRADA_ESTOQUE WHERE QTD_ESPELHO = -1 AND "
                   "NR_ENTRADA = 8101"),
            "3");
  bool logged = false;
  for (const std::string& line : ModuleLines()) {
    logged |= line.starts_with("Erro: Erro na fórmula da máscara de lote {GRUPO}: ");
  }
  EXPECT_TRUE(logged);
}

// Products 1001 and 1005 get counted and checked quantities of 7 and 3,5. Product 1003 is not in
// the upload, yet it is expected at 5/5.
TEST_F(SerieUploadsTest, InventoryCountReplacesTheCountedQuantities) {
  entities::TListaInventario_conferido lista;
  lista.FListaInventario_conferido = {{"", "7", "1001", "1"}, {"", "3,5", "1005", "1"}};
  EXPECT_EQ(Upload("SincronizarInventario", lista), kTrue);
  EXPECT_EQ(Joined("SELECT CD_PRODUTO || ':' || QTD_CONTADA || '/' || QTD_CONFERIDA FROM "
                   "ITENS_INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = 1 AND DT_MOBILE IS NOT NULL "
                   "AND CD_PRODUTO IN ('1001', '1003', '1005') ORDER BY CD_PRODUTO"),
            "1001:7/7 1003:5/5 1005:3,5/3,5");
  // No commit line: the opening line is followed by the closing ones.
  const std::vector<std::string> lines = ModuleLines();
  ASSERT_GE(lines.size(), 3u);
  // end()[-3] is the third line from the end and end()[-2] the second. The last line is not
  // checked.
  EXPECT_EQ(lines.end()[-3], "Criando variáveis para receber conferência de inventário...");
  EXPECT_EQ(lines.end()[-2], "Processo Finalizado.");
}

// The purchase's three items use stocks 1, 2 and 2. The test expects one
// SOLICITACAO_COMPRA_ESTOQUE row per distinct stock, "1 2", and NR_PROCESSO equal to the request
// number.
TEST_F(SerieUploadsTest, PurchaseRequestGetsNumbersLinesAndOneRowPerStock) {
  entities::TCompra compra{"13/12/2026 09:00:00", "5", "Urgente: caixa d'água", {}};
  compra.FItensCompra = {{"1001", "10", "1"}, {"1003", "4", "2"}, {"1005", "50", "2"}};
  entities::TListaCompra lista;
  lista.FListaCompra = {compra};
  EXPECT_EQ(Upload("SincronizarCompra", lista), kTrue);
  // The new request is taken as the highest number after the upload. The observation's apostrophe
  // must come back intact.
  const std::string numero = Scalar("SELECT MAX(NR_SOLICITACAO) FROM SOLICITACAO_COMPRA");
  EXPECT_EQ(Scalar("SELECT NR_PROCESSO || ' ' || SITUACAO || ' ' || CD_OPERADOR || ' ' || "
                   "AO_MOBILE || ' ' || OBSERVACAO FROM SOLICITACAO_COMPRA WHERE NR_SOLICITACAO "
                   "= " +
                   numero),
            numero + " A 5 S Urgente: caixa d'água");
  EXPECT_EQ(Joined("SELECT CD_PRODUTO || ':' || QTD_SOLICITADA || ':' || CD_ESTOQUE || ':' || "
                   "NR_PROCESSO || ':' || AO_ALTERADO FROM ITENS_SOLICITACAO_COMPRA WHERE "
                   "NR_SOLICITACAO = " +
                   numero + " ORDER BY CD_PRODUTO"),
            "1001:10:1:" + numero + ":S 1003:4:2:" + numero + ":S 1005:50:2:" + numero + ":S");
  EXPECT_EQ(Joined("SELECT CD_ESTOQUE FROM SOLICITACAO_COMPRA_ESTOQUE WHERE NR_SOLICITACAO = " +
                   numero + " ORDER BY CD_ESTOQUE"),
            "1 2");
  EXPECT_TRUE(Logged("Inserindo Compra: " + numero));
  EXPECT_TRUE(Logged("Commit - Processo de compra realizada com êxito !"));
}

// Sending JSON null instead of a list makes each upload method answer false and log its own line.
TEST_F(SerieUploadsTest, NoListAnswersFalseWithItsLine) {
  struct Case {
    std::string method, line;
  };
  const Case cases[] = {
      {"SincronizarCotacao_new", "Lista conferência do número de série não associada!"},
      {"SincronizarEspelho", "Lista Espelho Entrada não associada!"},
      {"SincronizarInventario", "Lista inventário preenchido não associada!"},
      {"SincronizarCompra", "Lista compra não associada!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.method, "null"), kFalse) << c.method;
    EXPECT_TRUE(Logged(c.line)) << c.method;
  }
}

// The movement takes 18 positional strings. Index 4 and indexes 10 to 17 stay empty.
TEST_F(SerieUploadsTest, SerialMovementAndLotNumberAsRemoteOperations) {
  // The remote movement runs on the call's connection and commits on its own.
  std::vector<std::string> args(18);
  args[0] = "5";  // GER3K-0001
  args[1] = "S";
  args[2] = "1";
  args[3] = "2";
  args[5] = "8100";
  args[6] = "2";
  args[7] = "E";
  args[8] = "3";
  args[9] = "Retirada para demonstração";
  boost::json::array params;
  for (const std::string& a : args) params.emplace_back(a);
  std::string body = boost::json::serialize(params);
  // Serialising ["5","S",...] and dropping the first and last characters leaves "5","S",..., which
  // Call places inside its own "_parameters" array.
  body = body.substr(1, body.size() - 2);
  EXPECT_EQ(Call("F_Movimenta_Numero_de_Serie", body), kTrue);
  EXPECT_EQ(Scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE NREG = 5"), "N");
  EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM MOVIMENTO_NUMERO_SERIE WHERE NREG_NUMERO_SERIE = 5"),
            "Retirada para demonstração");

  // Only the unit number changes for the second call. The same serialise-and-trim step rebuilds
  // the body.
  params.at(0) = "999";  // no such unit: the refusal is logged and answered as false
  body = boost::json::serialize(params);
  body = body.substr(1, body.size() - 2);
  EXPECT_EQ(Call("F_Movimenta_Numero_de_Serie", body), kFalse);
  EXPECT_TRUE(Logged("Erro: F_Movimenta_Numero_de_Serie - Número de série não encontrado: 999"));

  // The remote lot number must equal the one the module generates locally for product 1010,
  // wrapped in the result array.
  const std::string reply = Call("F_Gera_Lote", R"("1010")");
  EXPECT_EQ(reply, R"({"result":[")" + module_->F_Gera_Lote("1010") + R"("]})");
  // The {MES} formula is replaced by a DELETE. The call must answer with an error that starts with
  // the mask's message, checked with rfind at position 0, and PRODUTO must not be emptied.
  FDExecute("UPDATE LOTE_MASCARA SET FORMULA = 'DELETE FROM PRODUTO' WHERE SIGLA = '{MES}'");
  EXPECT_EQ(Call("F_Gera_Lote", R"("1010")")
                .rfind(R"({"error":"Erro na fórmula da máscara de )"
                       R"(lote {MES}: )",
                       0),
            0u);
  EXPECT_NE(Scalar("SELECT COUNT(*) FROM PRODUTO"), "0");
}

}  // namespace
}  // namespace server::testing
