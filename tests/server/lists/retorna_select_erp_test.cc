// RetornaSelect against the demo ERP: every key runs and answers one dataset
// the C++ reader decodes, and the limits on device statements end a slow or
// oversized one with an error while the session and the other sessions go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <future>
#include <thread>

#include "base/input_error.h"
#include "entities/ut_historico_pedido.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/dataset/dataset_list.h"
#include "server/lists/list_query.h"
#include "server/statement_text.h"
#include "support/erp_files.h"

namespace server::lists::testing {
namespace {

db::ResultSet Rows(const remote::RawJson& reply) {
  dataset::ReadListResult read = dataset::ReadDatasetList(boost::json::parse(reply.text));
  EXPECT_TRUE(read.error.empty()) << read.error;
  EXPECT_EQ(read.sets.size(), 1u);
  if (read.sets.empty()) return {};
  EXPECT_EQ(read.sets[0].first, "QSQL");
  return read.sets[0].second;
}

std::string Cell(const db::ResultSet& rows, size_t row, std::string_view column) {
  return db::Render(rows.rows.at(row).at(ColumnAt(rows, column)));
}

TEST_F(ListsErpTest, EveryKeyRunsOnTheDemo) {
  const std::string today = server::Today();
  struct Case {
    std::vector<std::string> args;  // vTipo .. vOutrasInformacoes3
    bool rows;                      // the demo has rows for it
  };
  const Case cases[] = {
      {{"AGENDA_RESIDUO", "NULL", "", "", "", ""}, false},
      {{"AGENDA_RECICLADO", "NULL", "", "", "", ""}, false},
      {{"HISTORICO_PEDIDO_CLIENTE", "NULL", "2", "NULL", "", ""}, true},
      {{"HISTORICO_PEDIDO_OPERADOR", "NULL", "2", today, "", ""}, true},
      {{"HISTORICO_PEDIDO_OPERADOR", "NULL", "2", today, "ABERTO", ""}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Orçamento", "6001", "0"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Cotação", "7001", "0"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Venda balcão", "5003", "300001"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", "NULL", "", "Orçamento", "6002", "1"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "", "Orçamento", "6001", "1"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "", "Venda balcão", "5001", ""}, false},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Orçamento", "6004", "300002"}, true},
      {{"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "", "Orçamento", "6004", "1"}, true},
      {{"IMPOSTO_PEDIDO_COTACAO", "NULL", "", "7001", "", ""}, true},
      {{"IMPOSTO_PEDIDO_COTACAO", "NULL", "", "7005", "", ""}, true},
      {{"INVENTARIO", "NULL", "", "", "", ""}, true},
      {{"ITENS_INVENTARIO", "NULL", "", "", "", ""}, true},
      {{"DASHBOARD_META_OPERADOR_TOTAL", "NULL", "2", today, "", ""}, true},
      {{"DASHBOARD_META_OPERADOR_CATEGORIA", "NULL", "2", today, "", ""}, true},
      {{"DASHBOARD_META_OPERADOR_ACOMPANHAMENTO", "NULL", "2", "", "", ""}, true},
      {{"PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "", "SELECT 1 X FROM DUAL", "", ""}, true},
      {{"CONSUMO_COMANDA_TOTAL", "NULL", "", "1", "", ""}, true},
      {{"PARAMETRO_VL_COUVERT", "NULL", "", "", "", ""}, true},
      {{"APROPRIACAO_SERVICO_ONLINE", "NULL", "3", "9001", "", ""}, false},
      {{"APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", "NULL", "", "106", "9001", ""}, false},
  };
  auto module = NewModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[3]);
    const auto& a = c.args;
    db::ResultSet rows;
    try {
      rows = Rows(module->RetornaSelect(a[0], a[1], a[2], a[3], a[4], a[5]));
    } catch (const db::Error& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_FALSE(rows.columns.empty());
    if (c.rows) {
      EXPECT_FALSE(rows.rows.empty());
    }
  }
}

TEST_F(ListsErpTest, ItemKeysMendTheirStatements) {
  auto module = NewModule();
  // A line's total with taxes is the unit value times the quantity plus the
  // line's taxes.
  UseChangedCopy(
      {"UPDATE PECAS_ORCAMENTO SET VL_IPI = 10, VL_ICMS_SUB = 5 "
       "WHERE NREG = 60011"});
  module = NewModule();
  auto items = Rows(module->RetornaSelect("HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "",
                                          "Orçamento", "6001", "0"));
  bool found = false;
  for (size_t r = 0; r < items.rows.size(); ++r) {
    if (Cell(items, r, "CD_PRODUTO") != "1010") continue;
    found = true;
    EXPECT_EQ(Cell(items, r, "VL_TOTAL"), "613");  // 29,9 x 20 + 10 + 5
    EXPECT_EQ(Cell(items, r, "VL_UNITARIO"), "30,65");
  }
  EXPECT_TRUE(found);

  // A type letter without an item statement, or an invoice number that is not one, is refused
  // as the device's input before anything runs.
  EXPECT_THROW(
      module->RetornaSelect("HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Xis", "1", "0"),
      base::InputError);
  EXPECT_THROW(module->RetornaSelect("HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "", "Orçamento",
                                     "6001", "abc"),
               base::InputError);
}

// Returns of an invoiced document join its invoice's items unless a delivery carried them.
TEST_F(ListsErpTest, InvoicedItemsAddTheReturnsNoDeliveryCarried) {
  UseChangedCopy(
      {"INSERT INTO DEVOLUCAO (NREG, CHAVE_ORI, SEQUENCIA_ORI, TIPO, CD_PRODUTO, QTD, "
       "VL_UNITARIO, VL_TOTAL, VL_TOTAL_DEV) VALUES (90, 5003, 0, 'V', '1003', 1, "
       "32.9, 32.9, 32.9)"});
  auto module = NewModule();
  auto items = Rows(module->RetornaSelect("HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "",
                                          "Venda balcão", "5003", "300001"));
  std::vector<std::string> returned;
  for (size_t r = 0; r < items.rows.size(); ++r) {
    if (Cell(items, r, "QTD_DEVOLUCAO") != "0") returned.push_back(Cell(items, r, "CD_PRODUTO"));
  }
  // 1002 went back without a delivery; 1003 was delivered (logistics 5), so its return is not
  // listed again.
  EXPECT_EQ(returned, std::vector<std::string>{"1002"});
}

// The budget's first line counts 18 by its calculated field, not its 20 units (its conference
// removed, so all of it is still to deliver).
TEST_F(ListsErpTest, ItemsToDeliverCountTheCalculatedQuantity) {
  UseChangedCopy({"DELETE FROM CONFERENCIA WHERE CHAVE_ITEM = 60011"});
  auto module = NewModule();
  auto rows = Rows(module->RetornaSelect("HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "",
                                         "Orçamento", "6001", "1"));
  bool found = false;
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    if (Cell(rows, r, "DESC_CODIGO") != "Código: 1010") continue;
    found = true;
    EXPECT_EQ(Cell(rows, r, "QUANTIDADE"), "18");
    EXPECT_EQ(Cell(rows, r, "DESC_VALOR").rfind("Qtde: 18 - ", 0), 0u)
        << Cell(rows, r, "DESC_VALOR");
  }
  EXPECT_TRUE(found);
}

// A free-trade-zone ICMS exemption comes off the quote's total.
TEST_F(ListsErpTest, QuoteTotalLessTheFreeTradeZoneExemption) {
  auto total = [this] {
    auto rows =
        Rows(NewModule()->RetornaSelect("IMPOSTO_PEDIDO_COTACAO", "NULL", "", "7001", "", ""));
    EXPECT_EQ(rows.rows.size(), 1u);
    if (rows.rows.empty()) return 0.0;
    const db::Value& v = rows.rows[0][ColumnAt(rows, "VL_TOTAL")];
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    const auto* d = std::get_if<double>(&v);
    return d ? *d : -1.0;
  };
  const double before = total();
  UseChangedCopy(
      {"UPDATE PECAS_COTACAO SET AO_ICMS_ZF = 'S', VL_ICMS = 5 "
       "WHERE NREG = 70012"});
  EXPECT_NEAR(total(), before - 5, 0.001);
}

// Quote 7005 holds a composite kit (its components' taxes count) and a line exempt from ICMS,
// PIS and COFINS under the free-trade zone: 35,93 + 3,29 + 15,17 come off its total.
TEST_F(ListsErpTest, QuoteTaxesOfCompositeAndExemptLines) {
  auto read = [this](const std::string& column) {
    auto rows =
        Rows(NewModule()->RetornaSelect("IMPOSTO_PEDIDO_COTACAO", "NULL", "", "7005", "", ""));
    EXPECT_EQ(rows.rows.size(), 1u);
    return rows.rows.empty() ? std::string() : Cell(rows, 0, column);
  };
  EXPECT_EQ(read("VL_IPI"), "25,82");  // 3,87 + 11,97 of the kit's components + 9,98 of the line
  const std::string exempt = read("VL_TOTAL");
  UseChangedCopy(
      {"UPDATE PECAS_COTACAO SET AO_ICMS_ZF = 'N', AO_PIS_ZF = 'N', "
       "AO_COFINS_ZF = 'N' WHERE CD_COTACAO = 7005"});
  const std::string full = read("VL_TOTAL");
  auto number = [](std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return std::stod(text);
  };
  EXPECT_NEAR(number(full) - number(exempt), 54.39, 0.001) << full << " " << exempt;
}

TEST_F(ListsErpTest, DashboardCountsFreightOncePerDocument) {
  auto module = NewModule();
  auto rows = Rows(
      module->RetornaSelect("DASHBOARD_META_OPERADOR_TOTAL", "NULL", "2", server::Today(), "", ""));
  auto expected = module->FDConnection->Query(
      "SELECT NVL(SUM(VL_FRETE),0) F FROM (SELECT VL_FRETE FROM VENDAS_BALCAO "
      "A WHERE "
      "A.CD_OPERADOR = 2 AND A.AOENCERRAMENTO = 'S' AND "
      "TRUNC(A.DT_ENCERRAMENTO) >= "
      "(SELECT DT_INICIAL FROM PERIODO_COMPETENCIA WHERE TRUNC(SYSDATE) "
      "BETWEEN DT_INICIAL AND "
      "DT_FINAL) AND EXISTS (SELECT 1 FROM ITENS_VENDA_BALCAO D WHERE "
      "D.NR_VENDA = A.NR_VENDA) "
      "UNION ALL SELECT VL_FRETE FROM ORCAMENTO A WHERE "
      "A.CD_OPERADOR_REALIZACAO = 2 AND "
      "A.AOENCERRAMENTO = 'S' AND TRUNC(A.DT_ENCERRAMENTO) >= (SELECT "
      "DT_INICIAL FROM "
      "PERIODO_COMPETENCIA WHERE TRUNC(SYSDATE) BETWEEN DT_INICIAL AND "
      "DT_FINAL) AND EXISTS "
      "(SELECT 1 FROM PECAS_ORCAMENTO D WHERE D.CD_ORCAMENTO = "
      "A.CD_ORCAMENTO))");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(Cell(rows, 0, "VL_FRETE"), expected.Text(0, 0));
}

// A cancelled counter sale (5006, closed and cancelled five days ago) is no sale: every
// dashboard reads the same with it as without it, on the day it was closed.
TEST_F(ListsErpTest, DashboardsLeaveCancelledSalesOut) {
  const std::string dia = testing_util::Scalar(
      *NewModule()->FDConnection,
      "SELECT TO_CHAR(DT_ENCERRAMENTO, 'DD/MM/YYYY') FROM VENDAS_BALCAO WHERE NR_VENDA = 5006 "
      "AND AO_CANCELADO = 'S'");
  ASSERT_FALSE(dia.empty());
  auto dashboards = [&] {
    auto module = NewModule();
    std::vector<std::string> totals;
    for (const char* key : {"DASHBOARD_META_OPERADOR_TOTAL", "DASHBOARD_META_OPERADOR_CATEGORIA",
                            "DASHBOARD_META_OPERADOR_ACOMPANHAMENTO"}) {
      auto rows = Rows(module->RetornaSelect(key, "NULL", "2", dia, "", ""));
      std::string line = key;
      for (size_t r = 0; r < rows.rows.size(); ++r) line += " " + Cell(rows, r, "TOTAL_VENDA");
      totals.push_back(line);
    }
    return totals;
  };
  const std::vector<std::string> with_cancelled = dashboards();
  UseChangedCopy({"DELETE FROM ITENS_VENDA_BALCAO WHERE NR_VENDA = 5006",
                  "DELETE FROM VENDAS_BALCAO WHERE NR_VENDA = 5006"});
  EXPECT_EQ(dashboards(), with_cancelled);
}

TEST_F(ListsErpTest, DeviceStatementLimits) {
  dados_->settings.device_query_time = std::chrono::milliseconds(200);
  dados_->settings.device_query_bytes = 64 * 1024;
  auto module = NewModule();
  const std::string slow =
      "SELECT COUNT(*) N FROM PRODUTO A, PRODUTO B, "
      "PRODUTO C, PRODUTO D, PRODUTO E, PRODUTO F";
  // A text built inside one function call is held to Oracle's 4000 characters before it is
  // built (it once grew the server by gigabytes), and the time limit holds inside long calls.
  const std::string huge =
      "SELECT LENGTH(REPLACE(RPAD('x',15000000,'y'),'y',RPAD('z',15000000,'z'))) A FROM DUAL";
  const std::string searches =
      "SELECT REGEXP_COUNT(RPAD('a', 4000, 'a'), 'a.{0,700}.{0,700}b|a') N FROM DUAL";
  const std::string many = "SELECT LPAD('x', 1000, 'y') X FROM PRODUTO A, PRODUTO B";
  const struct {
    const std::string& sql;
    const char* error;
  } cases[] = {{slow, "Consulta interrompida"},
               {huge, "ORA-01489"},
               {searches, "Consulta interrompida"},
               {many, "Consulta interrompida"}};
  for (const auto& c : cases) {
    const std::string& sql = c.sql;
    SCOPED_TRACE(sql);
    const auto start = std::chrono::steady_clock::now();
    try {
      module->RetornaSelect("PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "", sql, "", "");
      ADD_FAILURE() << "no limit reached";
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The session goes on.
    EXPECT_EQ(Rows(module->RetornaSelect("PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "",
                                         "SELECT 1 X FROM DUAL", "", ""))
                  .rows.size(),
              1u);
  }
  // The limits are RetornaSelect's: the lists read as much as they need.
  EXPECT_NE(server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
                *module, "GetListaHistorico_Pedido", "", "2", "", "", 0, 0),
            nullptr);
}

TEST_F(ListsErpTest, SlowDeviceStatementDoesNotHoldOtherSessions) {
  dados_->settings.device_query_time = std::chrono::milliseconds(1500);
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  const uint16_t port = server.http_port();
  auto slow = std::async(std::launch::async, [port] {
    remote::HttpClient client("127.0.0.1", port);
    return client
        .Send("GET", remote::RestTarget("RetornaSelect",
                                        {"PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "",
                                         "SELECT COUNT(*) N FROM PRODUTO A, PRODUTO B, PRODUTO C, "
                                         "PRODUTO D, PRODUTO E, PRODUTO F",
                                         "NULL", "NULL"}))
        .body;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  remote::HttpClient other("127.0.0.1", port);
  const auto start = std::chrono::steady_clock::now();
  auto reply = boost::json::parse(
      other
          .Send("GET", remote::RestTarget("RetornaSelect", {"PARAMETRO_VL_COUVERT", "NULL", "NULL",
                                                            "NULL", "NULL", "NULL"}))
          .body);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(reply.as_object().contains("result")) << reply;
  const std::string slow_reply = slow.get();
  EXPECT_NE(slow_reply.find("Consulta interrompida"), std::string::npos) << slow_reply;
  server.Stop();
}

}  // namespace
}  // namespace server::lists::testing
