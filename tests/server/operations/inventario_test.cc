// Inventory counting on a copy of the demo ERP. Inventory 1 counts stock 2 and has lines for
// products 1001 (0), 1003 (5), 1005 (0) and 1010 (0); 1005 comes in boxes of 10.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../uploads/erp_module_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

class InventarioTest : public ErpModuleTest {
 protected:
  std::string Contada(const std::string& produto, const std::string& inventario = "1") {
    return Scalar(
        "SELECT QTD_CONTADA || '/' || QTD_CONFERIDA || '/' || COUNT(*) OVER () "
        "FROM ITENS_INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = " +
        inventario + " AND CD_PRODUTO = '" + produto + "'");
  }
};

TEST_F(InventarioTest, ScansFindTheProductAndAddItsQuantity) {
  struct Case {
    const char* codigo;
    const char* produto;
    const char* contada;  // counted / checked / lines after the scan
  };
  const Case cases[] = {
      {"17891234510057", "1005", "10/10/1"},  // package bar code: the box of 10
      {"7891234510036", "1003", "6/6/1"},     // product bar code, added to the 5 counted
      {"CMP50-0001", "2001", "1/1/1"},        // serial number: a new line
      {"1002", "1002", "1/1/1"},              // product code
      {"1002", "1002", "2/2/1"},              // the second scan adds to the same line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codigo);
    EXPECT_TRUE(module_->RetornaQtdProdutoInventario(c.codigo, "1"));
    EXPECT_EQ(Contada(c.produto), c.contada);
    EXPECT_EQ(
        Scalar("SELECT BLOQUEADO FROM PRODUTO WHERE CD_PRODUTO = '" + std::string(c.produto) + "'"),
        "I-1");
  }
  EXPECT_EQ(Scalar("SELECT AUTORIZADO || '/' || CD_PRODUTO_DISPLAY || '/' || UNIDADE_ESTOQUE || "
                   "'/' || NVL(TO_CHAR(VL_CUSTO), 'sem custo') FROM ITENS_INVENTARIO_ESTOQUE "
                   "WHERE NR_INVENTARIO = 1 AND CD_PRODUTO = '1002'"),
            "N/1002/UN/" +
                Scalar("SELECT PCK_VENDA.F_CALCULA_CUSTO_PRODUTO('1002','S',NULL,NULL) FROM DUAL"));
}

TEST_F(InventarioTest, ASearchWithTwoProductsIsPassedOverAndUnknownCodesCountNothing) {
  // The same bar code on two products: the bar-code search passes over it; the product-code
  // search finds product 1002 by its own bar code column.
  module_->FDConnection->Execute(
      "INSERT INTO CODIGO_BARRA (CD_PRODUTO, CODIGO_BARRA) VALUES ('1004', '7891234510029')");
  EXPECT_TRUE(module_->RetornaQtdProdutoInventario("7891234510029", "1"));
  EXPECT_EQ(Contada("1002"), "1/1/1");
  EXPECT_EQ(Scalar("SELECT NVL(BLOQUEADO, '-') FROM PRODUTO WHERE CD_PRODUTO = '1004'"), "-");

  const std::string antes = Scalar("SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE");
  EXPECT_FALSE(module_->RetornaQtdProdutoInventario("nao-existe", "1"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE"), antes);
}

// Several counters scan the same product at once, first scans included: one line, and every
// scan counted exactly once.
TEST_F(InventarioTest, ConcurrentScansOfOneProductAreEachCountedOnce) {
  constexpr int kCounters = 4;
  constexpr int kScans = 6;
  std::vector<std::unique_ptr<TServerMethods1>> counters;
  for (int i = 0; i < kCounters; ++i) {
    counters.push_back(std::make_unique<TServerMethods1>(*dados_));
  }
  std::vector<std::thread> threads;
  std::vector<int> counted(kCounters, 0);
  for (int i = 0; i < kCounters; ++i) {
    threads.emplace_back([&, i] {
      for (int s = 0; s < kScans; ++s) {
        // Product 1002 has no line yet; product 1003 has one.
        if (counters[i]->RetornaQtdProdutoInventario("7891234510029", "1")) ++counted[i];
        counters[i]->EndCall();
        if (counters[i]->RetornaQtdProdutoInventario("17891234510057", "1")) ++counted[i];
        counters[i]->EndCall();
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int c : counted) EXPECT_EQ(c, 2 * kScans);
  const int total = kCounters * kScans;
  EXPECT_EQ(Contada("1002"), std::to_string(total) + "/" + std::to_string(total) + "/1");
  EXPECT_EQ(Contada("1005"), std::to_string(10 * total) + "/" + std::to_string(10 * total) + "/1");
}

TEST_F(InventarioTest, AtualizaReplacesTheCountAndQuotesTheInventoryInTheMark) {
  EXPECT_TRUE(module_->AtualizaProdutoInventario("2", "1", "1003", "7"));
  EXPECT_EQ(Contada("1003"), "7/7/1");
  // A line of another inventory, or of none (the number is bound, whatever it holds), changes
  // nothing and blocks nothing.
  for (const char* inventario : {"2", "999", "1' || 'x"}) {
    EXPECT_FALSE(module_->AtualizaProdutoInventario("2", inventario, "1003", "8"));
  }
  EXPECT_TRUE(Logged("Erro: Item 2 do inventário 999 não encontrado"));
  EXPECT_EQ(Scalar("SELECT BLOQUEADO FROM PRODUTO WHERE CD_PRODUTO = '1003'"), "I-1");
  EXPECT_FALSE(module_->AtualizaProdutoInventario("2", "1", "1003", "muitos"));
  EXPECT_EQ(Contada("1003"), "7/7/1");
}

TEST_F(InventarioTest, OperationsOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  struct Case {
    const char* method;
    std::vector<std::string> args;
    bool result;
  };
  const Case cases[] = {
      {"RetornaQtdProdutoInventario", {"17891234510057", "1"}, true},
      {"RetornaQtdProdutoInventario", {"nada", "1"}, false},
      {"AtualizaProdutoInventario", {"3", "1", "1005", "4"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto reply = boost::json::parse(client.Send("GET", remote::RestTarget(c.method, c.args)).body);
    ASSERT_TRUE(reply.as_object().contains("result")) << reply;
    EXPECT_EQ(reply.at("result").at(0), c.result);
  }
  server.Stop();
  EXPECT_EQ(Contada("1005"), "4/4/1");
}

}  // namespace
}  // namespace server::testing
