// The order history, its register and the order-items list, the checking lists,
// against the demo ERP.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <regex>

#include "entities/ut_cotacao_new.h"
#include "entities/ut_espelho_entrada.h"
#include "entities/ut_historico_itens.h"
#include "entities/ut_historico_pedido.h"
#include "entities/ut_nr_serie_cotacao_new.h"
#include "entities/ut_produtos_cotacao_new.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::lists::testing {
namespace {

// Matches money as text with dots between thousands and a comma before exactly two decimals, with
// an optional minus: "52,40", "1.234,56" and "-0,50" fit, "52.40" and "52,4" do not.
const std::regex kMoney(R"(-?\d{1,3}(\.\d{3})*,\d{2})");

TEST_F(ListsErpTest, HistoricoListsDocumentsWithItemsAndFormattedMoney) {
  auto module = NewModule();
  // The customer argument "null" lists every customer of operator 2; an empty mode answers the
  // whole list.
  auto list = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "null", "", 0, 0);
  ASSERT_NE(list, nullptr);
  const auto& records = list->FListaHistorico_Pedido;
  ASSERT_FALSE(records.empty());
  bool counter_sale = false, budget = false, quote = false;
  for (const auto& r : records) {
    SCOPED_TRACE(r.FTipo + " " + r.FCodigo);
    counter_sale |= r.FTipo == "Venda balcão";
    budget |= r.FTipo == "Orçamento";
    quote |= r.FTipo == "Cotação";
    // All four amounts follow the money format, zero included as "0,00".
    for (const std::string* money :
         {&r.FValor, &r.FVl_Produto, &r.FVl_Devolucao, &r.FVl_Conferido}) {
      EXPECT_TRUE(std::regex_match(*money, kMoney)) << *money;
    }
    // The document total itself is never zero.
    EXPECT_NE(r.FValor, "0,00");
    EXPECT_TRUE(r.FCd_Logistica.empty());
    EXPECT_FALSE(r.FHistorico.empty());
    for (const auto& item : r.FHistorico_Pedido_Itens) {
      EXPECT_TRUE(std::regex_match(item.FValor_Unitario, kMoney)) << item.FValor_Unitario;
      EXPECT_TRUE(std::regex_match(item.FValor_Total, kMoney)) << item.FValor_Total;
    }
  }
  // The demo data yields counter sales, budgets and quotes together in one listing.
  EXPECT_TRUE(counter_sale && budget && quote);

  auto one = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "101", "I", 1, 50);
  ASSERT_NE(one, nullptr);
  for (const auto& r : one->FListaHistorico_Pedido) EXPECT_EQ(r.FCd_Cliente, "101");
  auto count = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->FListaHistorico_Pedido[0].FQtd_Registro, std::to_string(records.size()));
}

TEST_F(ListsErpTest, HistoricoKeepsTheFiveHighestCodesPerCustomer) {
  std::vector<std::string> sales;
  // Eight closed counter sales, 5101 to 5108, for customer 103 and operator 2, all dated two days
  // back.
  for (int i = 0; i < 8; ++i) {
    const std::string nr = std::to_string(5101 + i);
    sales.push_back(
        "INSERT INTO VENDAS_BALCAO (NR_VENDA, DATA, "
        "DT_ENCERRAMENTO, CD_CLIENTE, TP_CLIENTE, "
        "CD_OPERADOR, AO_CANCELADO, AOENCERRAMENTO, CD_CATEGORIA, "
        "ID, VL_TOTAL_LIQUIDO, "
        "VL_TOTAL_PECAS) VALUES (" +
        nr +
        ", SYSDATE - 2, SYSDATE - 2, 103, 1, 2, 'N', 'S', 1, 1, "
        "10, 10)");
  }
  UseChangedCopy(sales);
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "103", "", 0, 0);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> codes;
  for (const auto& r : list->FListaHistorico_Pedido) {
    // Only counter sales are gathered, so other kinds of document cannot disturb the check.
    if (r.FTipo == "Venda balcão") codes.push_back(r.FCodigo);
  }
  // Sorted because the listing order is not what is tested.
  std::sort(codes.begin(), codes.end());
  // Of the eight codes only the five highest, 5104 to 5108, remain.
  EXPECT_EQ(codes, (std::vector<std::string>{"5104", "5105", "5106", "5107", "5108"}));
}

TEST_F(ListsErpTest, HistoricoItensReadsTheSessionRegister) {
  auto module = NewModule();
  // The register is filled by a history call, so a new module has nothing yet.
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
                *module, "GetListaHistorico_Itens", "", "2", ""),
            nullptr);  // new session: none

  auto history = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "", "", 0, 0);
  ASSERT_NE(history, nullptr);
  std::vector<std::string> expected;  // documents other than quotes, in listing order, once
  for (const auto& r : history->FListaHistorico_Pedido) {
    const std::string key = r.FTipo + " " + r.FCodigo;
    // Quotes are never registered, and a document listed twice appears once.
    if (r.FTipo != "Cotação" &&
        std::find(expected.begin(), expected.end(), key) == expected.end()) {
      expected.push_back(key);
    }
  }
  ASSERT_FALSE(expected.empty());
  for (int call = 0; call < 2; ++call) {  // the register survives between calls
    // The arguments here are all empty: the items come from the register, not from them.
    auto items = server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
        *module, "GetListaHistorico_Itens", "", "", "");
    ASSERT_NE(items, nullptr);
    std::vector<std::string> listed;
    for (const auto& r : items->FListaHistorico_Itens) listed.push_back(r.FTipo + " " + r.FCodigo);
    EXPECT_EQ(listed, expected);
  }
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
                *NewModule(), "GetListaHistorico_Itens", "", "2", ""),
            nullptr);  // other sessions

  // Every history call empties the register first, the count call too (which
  // lists none).
  server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "", "T", 0, 0);
  // The count call lists no documents but still empties the register, so nothing is left to list.
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
                *module, "GetListaHistorico_Itens", "", "", ""),
            nullptr);
}

// Over HTTP the register belongs to the session: the items list answers in the session that
// listed the history and JSON null in another.
TEST_F(ListsErpTest, HistoricoRegisterOverHttpSessions) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  const std::string pragma = client.Send("GET", remote::RestTarget("EchoString", {"x"})).pragma;
  auto result = [&](remote::HttpClient& c, const std::string& method,
                    const std::vector<std::string>& args, const std::string& session) {
    auto reply =
        boost::json::parse(c.Send("GET", remote::RestTarget(method, args), {}, session).body);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << ": " << reply;
    // A missing result turns into JSON null so the checks below fail instead of throwing.
    return reply.as_object().contains("result") ? reply.at("result").at(0) : boost::json::value();
  };
  auto history =
      result(client, "GetJSONListaHistorico_Pedido", {"", "2", "null", "I", "1", "50"}, pragma);
  ASSERT_TRUE(history.is_object()) << history;
  const std::string text = boost::json::serialize(history);
  EXPECT_NE(text.find("\"FValor\""), std::string::npos);
  // The items arguments are arbitrary text; the session alone decides the answer.
  auto items = result(client, "GetJSONListaHistorico_Itens", {"x", "2", "y"}, pragma);
  EXPECT_TRUE(items.is_object()) << items;

  // A second client opens its own session, whose register is still empty.
  remote::HttpClient other("127.0.0.1", server.http_port());
  const std::string other_pragma =
      other.Send("GET", remote::RestTarget("EchoString", {"x"})).pragma;
  EXPECT_TRUE(
      result(other, "GetJSONListaHistorico_Itens", {"x", "2", "y"}, other_pragma).is_null());
  server.Stop();
}

// A budget invoiced through its delivery shows the delivery's invoice, once per delivery.
TEST_F(ListsErpTest, HistoricoTakesTheInvoiceOfTheDelivery) {
  // Delivery 2 now carries invoice 300002.
  UseChangedCopy({"UPDATE LOGISTICA SET NR_NOTA = 300002 WHERE CD_LOGISTICA = 2"});
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "105", "", 0, 0);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> invoices;
  for (const auto& r : list->FListaHistorico_Pedido) {
    if (r.FTipo == "Orçamento" && r.FCodigo == "6001") invoices.push_back(r.FNota_Fiscal);
  }
  // Budget 6001 appears exactly once, with the invoice of its delivery rather than one of its own.
  EXPECT_EQ(invoices, std::vector<std::string>{"300002"});
}

// Budget 6004 of the demo was invoiced through its (finished) delivery: the history shows the
// delivery's invoice and date, and the items still to deliver include its kit's components.
TEST_F(ListsErpTest, HistoricoOfABudgetInvoicedThroughItsDelivery) {
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "105", "", 0, 0);
  ASSERT_NE(list, nullptr);
  const entities::THistorico_Pedido* budget = nullptr;
  for (const auto& r : list->FListaHistorico_Pedido) {
    // Keeps the last matching record; only one is expected.
    if (r.FTipo == "Orçamento" && r.FCodigo == "6004") budget = &r;
  }
  ASSERT_NE(budget, nullptr);
  EXPECT_EQ(budget->FNota_Fiscal, "300002");
  EXPECT_FALSE(budget->FData_NF.empty());
  EXPECT_EQ(budget->FVl_Devolucao, "52,40");  // 49,90 returned + 2,50 of IPI
  std::vector<std::string> invoiced;
  for (const auto& item : budget->FHistorico_Pedido_Itens) invoiced.push_back(item.FCd_Produto);
  std::sort(invoiced.begin(), invoiced.end());
  // The invoiced items are the two products, 1001 and 1014.
  EXPECT_EQ(invoiced, (std::vector<std::string>{"1001", "1014"}));

  auto items = server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
      *module, "GetListaHistorico_Itens", "", "", "");
  ASSERT_NE(items, nullptr);
  std::vector<std::string> to_deliver;
  for (const auto& r : items->FListaHistorico_Itens) {
    // Other documents are skipped; only budget 6004's pending products are gathered.
    if (r.FCodigo != "6004") continue;
    for (const auto& p : r.FHistorico_Itens_Produto) to_deliver.push_back(p.FCd_Produto);
  }
  std::sort(to_deliver.begin(), to_deliver.end());
  // Besides 1001, the kit's components 1006 to 1008 are listed still to deliver.
  EXPECT_EQ(to_deliver, (std::vector<std::string>{"1001", "1006", "1007", "1008"}));
}

TEST_F(ListsErpTest, HistoricoSurvivesALineWithoutQuantity) {
  UseChangedCopy({"UPDATE ITENS_VENDA_BALCAO SET QTD_PRODUTO = 0 WHERE NR_VENDA = 5001",
                  "UPDATE PECAS_ORCAMENTO SET QUANTIDADE = NULL WHERE NREG = 60011"});
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
      *module, "GetListaHistorico_Pedido", "", "2", "", "", 0, 0);
  ASSERT_NE(list, nullptr);
  // With those lines the history still lists and the register still yields items.
  EXPECT_NE(server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
                *module, "GetListaHistorico_Itens", "", "", ""),
            nullptr);
}

TEST_F(ListsErpTest, CheckingListsOfOpenQuotationsAndReceipts) {
  auto module = NewModule();
  // The four checking lists are listed in full, with an empty mode and bounds 0 and 0.
  auto cotacoes = server::Call<std::unique_ptr<entities::TListaCotacao_new>>(
      *module, "GetListaCotacao_new", "", "", "", 0, 0);
  auto produtos = server::Call<std::unique_ptr<entities::TListaProdutos_Cotacao_new>>(
      *module, "GetListaProdutos_Cotacao_new", "", "", "", 0, 0);
  auto series = server::Call<std::unique_ptr<entities::TListaNrSerie_Cotacao_new>>(
      *module, "GetListaNrSerie_Cotacao_new", "", "", "", 0, 0);
  auto espelho = server::Call<std::unique_ptr<entities::TListaEspelho_Entrada>>(
      *module, "GetListaEspelho_Entrada", "", "", "", 0, 0);
  ASSERT_TRUE(cotacoes && produtos && series && espelho);
  EXPECT_FALSE(cotacoes->FListaCotacao_new[0].FRazao_Social.empty());
  EXPECT_FALSE(produtos->FListaProdutos_Cotacao_new[0].FCd_Produto.empty());
  EXPECT_FALSE(series->FListaNrSerie_Cotacao_new[0].FNr_Serie.empty());
  // The receipt list holds at most nine records.
  EXPECT_LE(espelho->FListaEspelho_Entrada.size(), 9u);
  // Each receipt record nests its items; the first has some.
  EXPECT_FALSE(espelho->FListaEspelho_Entrada[0].FItensEspelho_Entrada.empty());
}

}  // namespace
}  // namespace server::lists::testing
