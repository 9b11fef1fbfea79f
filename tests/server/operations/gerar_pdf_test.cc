// GerarPDF against the demo ERP: the file beside the executable, its content as a reader sees it
// (qpdf and pdftotext), the totals the ERP computes, and both stream forms over HTTP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/input_error.h"
#include "entities/envelope_writer.h"
#include "entities/ut_pedido.h"
#include "remote/client.h"
#include "remote/server.h"
#include "report/pdf_tools.h"
#include "server/catalogue.h"
#include "server/uploads/erp_module_fixture.h"
#include "text/number_text.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// Each test drives the fixture's module_ on the demo copy in folder_, and a fresh server or second
// module can be built on dados_.
class GerarPdfTest : public testing::ErpModuleTest {
 protected:
  // Runs GerarPDF for quote `codigo` as operator "7" and checks what every call must hold.
  std::string Generate(const std::string& codigo) {
    // Starting at -1 makes the size check fail if GerarPDF never writes the out-parameter.
    int64_t size = -1;
    remote::Stream stream = module_->GerarPDF("C", codigo, "1", "7", size);
    // The path depends on operator and type only, not on the quote number, so every call for
    // operator 7 overwrites this one file.
    const fs::path file = folder_ / "Relatorio" / "Operador_7_Cotacao.pdf";
    EXPECT_EQ(size, static_cast<int64_t>(stream.bytes.size()));
    // The bytes streamed back must be exactly the bytes left on disk.
    EXPECT_EQ(ReadFile(file), stream.bytes);
    EXPECT_TRUE(Logged("Gerando PDF: " + file.string()));
    return stream.bytes;
  }

  // Runs on the module's own connection, so the next GerarPDF in this session sees the change, and
  // an open db::Transaction can roll it back.
  void Run(const std::string& sql) { module_->FDConnection->Execute(sql); }

  // Binary mode keeps the PDF bytes unchanged for the exact comparisons.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(GerarPdfTest, QuoteDocumentHoldsEveryBandWithAccents) {
  testpdf::PdfFile pdf(Generate("7001"));
  EXPECT_EQ(pdf.Check().status, 0);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_EQ(pdf.ImageCount(), 1);  // the company logo
  const std::string text = pdf.Text();
  for (const char* expected : {"RELATÓRIO DE COTAÇÃO",
                               "Orva Distribuidora Ltda",
                               "Av. das Indústrias, 1500 - Distrito Industrial - Campinas /SP",
                               "(19) 3232-4500 - CNPJ: 12.345.678/0001-90",
                               "Cotação",
                               "7001",
                               "Cliente:",
                               "Construtora Horizonte Ltda",
                               "Cambuí",
                               "Endereço:",
                               "Número:",
                               "Produto",
                               "Prod. Original",
                               "Descrição",
                               "Qtde",
                               "Vl. Unitário",
                               "Vl. Total",
                               "R$ 599,00",
                               "R$ 24,90",
                               "Valor frete:",
                               "R$ 30,00",
                               "Descontos:",
                               "Forma de pagamento:",
                               "Tipo de pagamento:",
                               "Boleto bancário",
                               "Página 1"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  // The " +" allows any run of spaces that pdftotext puts between the label and the amount.
  EXPECT_THAT(text, ContainsRegex("Valor total: +R\\$ 673,70"));
  // The print time changes on every call, so only its dd/mm/yyyy hh:mm:ss shape is checked.
  EXPECT_THAT(text, ContainsRegex("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// "Total geral:" counts product lines and services that were not rejected, and a composite
// product by the taxes of its quote components.
TEST_F(GerarPdfTest, ProposalTotalFollowsTheErpRules) {
  // `total` is a regex fragment, hence the escaped dollar sign, and `setup` runs after the quote's
  // taxes are zeroed.
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    const char* total;
  };
  // Traced from the base of 99,50: the composite case adds only its COT component's 4 + 3 (the VB
  // component and the kit's own 50 are ignored), giving 106,50. The services case adds 100 - 10
  // and leaves out the rejected 500, giving 189,50.
  const Case cases[] = {
      {"lines only: 5 x 19,90, the rejected line left out", {}, "R\\$ 99,50"},
      {"own taxes, zona franca ICMS deducted",
       {"UPDATE PECAS_COTACAO SET VL_IPI = 1.5, VL_ICMS_SUB = 2, VL_ICMS = 10, AO_ICMS_ZF = 'S', "
        "VL_PIS = 0.5, AO_PIS_ZF = 'N' WHERE NREG = 70031",
        "UPDATE PECAS_COTACAO SET VL_IPI = 100 WHERE NREG = 70032"},
       "R\\$ 93,00"},
      {"composite product: its COT components' taxes, not its own",
       {"UPDATE PRODUTO SET TIPO_COMPOSICAO = 'C' WHERE CD_PRODUTO = '1002'",
        "UPDATE PECAS_COTACAO SET VL_IPI = 50 WHERE NREG = 70031",
        "INSERT INTO ITENS_VENDA_COMPOSTO (NREG, NREG_PECAS, CD_PRODUTO, TIPO_VENDA, VL_IPI, "
        "VL_ICMS_SUB) VALUES (99101, 70031, '1001', 'COT', 4, 3)",
        "INSERT INTO ITENS_VENDA_COMPOSTO (NREG, NREG_PECAS, CD_PRODUTO, TIPO_VENDA, VL_IPI, "
        "VL_ICMS_SUB) VALUES (99102, 70031, '1003', 'VB', 70, 70)"},
       "R\\$ 106,50"},
      {"services not rejected",
       {"INSERT INTO SERVICOS_COTACAO (NREG, CD_COTACAO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
        "ITEM_REJEITADO) VALUES (99001, 7003, 1, 100, 10, 'N')",
        "INSERT INTO SERVICOS_COTACAO (NREG, CD_COTACAO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
        "ITEM_REJEITADO) VALUES (99002, 7003, 1, 500, 0, 'S')"},
       "R\\$ 189,50"},
  };
  for (const Case& c : cases) {
    // The scope ends each iteration, so every case starts again from the demo rows of quote 7003.
    db::Transaction scenario(*module_->FDConnection);  // rolled back after the case
    // Zeroing every tax on 7003 leaves the lines alone in the base total, so only each case's
    // setup moves it.
    Run("UPDATE PECAS_COTACAO SET VL_IPI = 0, VL_ICMS_SUB = 0, VL_ICMS = 0, VL_PIS = 0, "
        "VL_COFINS = 0 WHERE CD_COTACAO = 7003");
    for (const std::string& sql : c.setup) Run(sql);
    testpdf::PdfFile pdf(Generate("7003"));
    const std::string text = pdf.Text();
    EXPECT_THAT(text, ContainsRegex(std::string("Total geral: +") + c.total)) << c.name;
    // The item table lists what the view lists, the rejected line included.
    EXPECT_THAT(text, ContainsRegex("Valor total: +R\\$ 165,30")) << c.name;
  }
}

// With every line deleted, the table header still prints and both totals fall to zero instead of
// the call failing.
TEST_F(GerarPdfTest, QuoteWithoutItemsPrintsZeroTotals) {
  Run("DELETE FROM PECAS_COTACAO WHERE CD_COTACAO = 7002");
  testpdf::PdfFile pdf(Generate("7002"));
  EXPECT_EQ(pdf.Check().status, 0);
  const std::string text = pdf.Text();
  EXPECT_THAT(text, HasSubstr("Vl. Unitário"));
  EXPECT_THAT(text, ContainsRegex("Valor total: +R\\$ 0,00"));
  EXPECT_THAT(text, ContainsRegex("Total geral: +R\\$ 0,00"));
}

TEST_F(GerarPdfTest, FortyItemsPaginateWithHeaderAndFooterOnEveryPage) {
  // Forty lines of 10 each (NREG 80001 to 80040, sequences 11 to 50) push quote 7002 past one
  // page.
  for (int i = 1; i <= 40; ++i) {
    Run("INSERT INTO PECAS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, "
        "ITEM_REJEITADO, VL_UNITARIO, VL_TOTAL) VALUES (" +
        std::to_string(80000 + i) + ", 7002, " + std::to_string(10 + i) + ", '1001', 1, 'N', " +
        "10, 10)");
  }
  testpdf::PdfFile pdf(Generate("7002"));
  EXPECT_EQ(pdf.Check().status, 0);
  const int pages = pdf.PageCount();
  ASSERT_GE(pages, 2);
  // Every page must repeat the column header and show its own page number.
  for (int page = 1; page <= pages; ++page) {
    const std::string text = pdf.Text(page);
    EXPECT_THAT(text, HasSubstr("Prod. Original")) << page;
    EXPECT_THAT(text, HasSubstr("Página " + std::to_string(page))) << page;
  }
  // The grand total prints only on the last page.
  EXPECT_THAT(pdf.Text(pages), ContainsRegex("Valor total: +R\\$ 680,60"));  // 400 + 280,60
}

// An unknown quote number still yields a valid document whose header labels stand empty, without
// even the company name.
TEST_F(GerarPdfTest, UnknownQuotePrintsEmptyHeader) {
  testpdf::PdfFile pdf(Generate("999999"));
  EXPECT_EQ(pdf.Check().status, 0);
  const std::string text = pdf.Text();
  EXPECT_THAT(text, HasSubstr("Cliente:"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Orva")));
}

// A quote a device created prints its customer's header like one made in the ERP.
TEST_F(GerarPdfTest, QuoteCreatedByADevicePrintsItsHeader) {
  // Builds the one-quote envelope a device would send, with customer 101 and a single line of
  // product 1001.
  entities::TListaPedido lista;
  lista.FListaPedido.resize(1);
  entities::TPedido& pedido = lista.FListaPedido[0];
  pedido.FTipo_Pedido = "C";
  pedido.FCd_Cliente = "101";
  pedido.FCd_Operador = "2";
  pedido.FCd_Forma_Pagto = "2";
  pedido.FCd_Tipo_Pagto = "2";
  pedido.FItensPedido.resize(1);
  pedido.FItensPedido[0].FCd_Produto = "1001";
  pedido.FItensPedido[0].FQtd_Produto = "2";
  pedido.FItensPedido[0].FVl_Unitario = "10";
  pedido.FItensPedido[0].FCd_Contrato = "0";
  std::string envelope;
  entities::WriteEnvelope(envelope, lista);
  int64_t codigo = 0;
  // SincronizarPedido returns the new quote's number through `codigo`, and the PDF is then
  // generated for that number.
  ASSERT_TRUE(
      server::Call<bool>(*module_, "SincronizarPedido", boost::json::parse(envelope), codigo));

  testpdf::PdfFile pdf(Generate(std::to_string(codigo)));
  const std::string text = pdf.Text();
  for (const char* expected :
       {"Orva Distribuidora Ltda", "Construtora Horizonte Ltda", "Av. Norte-Sul", "Cambuí"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
}

// Operator codes with separators, dots, spaces or other non-plain characters raise InputError, and
// quote numbers that are not plain integers raise text::ConversionError.
TEST_F(GerarPdfTest, RefusesOperatorCodesThatAreNotPlainAndQuoteNumbersThatAreNot) {
  int64_t size = 0;
  for (const char* op : {"", "../7", "a/b", "..", "7 8", "x\\y", "ab;rm"}) {
    EXPECT_THROW(module_->GerarPDF("C", "7001", "1", op, size), base::InputError) << op;
  }
  for (const char* codigo : {"", "abc", "7001 OR 1=1", "70.01"}) {
    EXPECT_THROW(module_->GerarPDF("C", codigo, "1", "7", size), text::ConversionError) << codigo;
  }
  // No refused call may leave a file behind or write the size.
  EXPECT_FALSE(fs::exists(folder_ / "Relatorio" / "Operador_7_Cotacao.pdf"));
  EXPECT_EQ(size, 0);
}

// Two sessions of one operator share the file: each gets the document it rendered, and the
// file on disk is always one whole document, never a mix of two.
TEST_F(GerarPdfTest, SessionsOfOneOperatorNeverSeeAHalfWrittenFile) {
  // A second module on the same dados_ is set up with DSServerModuleCreate, so both sessions write
  // the same operator 7 file.
  TServerMethods1 other(*dados_);
  other.DSServerModuleCreate();
  std::vector<std::string> sent[2];
  auto run = [](TServerMethods1& module, const char* codigo, std::vector<std::string>& out) {
    for (int i = 0; i < 5; ++i) {
      int64_t size = 0;
      out.push_back(module.GerarPDF("C", codigo, "1", "7", size).bytes);
    }
  };
  // The two threads render 7001 and 7002 five times each at the same time into that shared path.
  std::thread first(run, std::ref(*module_), "7001", std::ref(sent[0]));
  std::thread second(run, std::ref(other), "7002", std::ref(sent[1]));
  first.join();
  second.join();
  for (int s = 0; s < 2; ++s) {
    for (const std::string& bytes : sent[s]) {
      // Each returned document shows its own quote number, so no call hands back a file the other
      // session wrote.
      EXPECT_THAT(testpdf::PdfFile(bytes).Text(), HasSubstr(s == 0 ? "7001" : "7002"));
    }
  }
  // Whichever write landed last, the file must still pass qpdf's check as a whole document.
  testpdf::PdfFile on_disk(ReadFile(folder_ / "Relatorio" / "Operador_7_Cotacao.pdf"));
  EXPECT_EQ(on_disk.Check().status, 0);
  // Relatorio must hold only the final file after the concurrent writes.
  for (const auto& entry : fs::directory_iterator(folder_ / "Relatorio")) {
    EXPECT_EQ(entry.path().filename(), "Operador_7_Cotacao.pdf");  // no temporary left behind
  }
}

// Raw bytes by default; with json=true the same bytes as an array of numbers, then Size.
TEST_F(GerarPdfTest, StreamsRawOrAsJsonByteArrayOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  // Port 0 lets the server pick a free port, which http_port() then reports.
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  const std::string target = remote::RestTarget("GerarPDF", {"C", "7001", "1", "7"});

  // Without a query option the body is the PDF itself.
  remote::HttpReply raw = client.Send("GET", target);
  EXPECT_EQ(raw.status, 200);
  EXPECT_TRUE(raw.body.starts_with("%PDF-"));
  EXPECT_EQ(raw.body, ReadFile(folder_ / "Relatorio" / "Operador_7_Cotacao.pdf"));

  remote::HttpReply json = client.Send("GET", target + "?json=true");
  // The server stops before the JSON reply is checked, so every later assertion reads only what
  // was already received.
  server.Stop();
  EXPECT_EQ(json.status, 200);
  const boost::json::value reply = boost::json::parse(json.body);
  const boost::json::array& result = reply.at("result").as_array();
  // The result holds exactly two entries: the byte array and then the size out-parameter.
  ASSERT_EQ(result.size(), 2u);
  std::string bytes;
  for (const boost::json::value& byte : result.at(0).as_array()) {
    // Each JSON number is one byte, turned back into a char to rebuild the file.
    bytes += static_cast<char>(byte.to_number<int>());
  }
  EXPECT_EQ(result.at(1).to_number<int64_t>(), static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(bytes.starts_with("%PDF-"));
  // The print time differs between the calls; the file on disk is the last one sent.
  EXPECT_EQ(bytes, ReadFile(folder_ / "Relatorio" / "Operador_7_Cotacao.pdf"));
  testpdf::PdfFile pdf(bytes);
  EXPECT_EQ(pdf.Check().status, 0);
}

}  // namespace
}  // namespace server
