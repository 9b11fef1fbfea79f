/*
 * Tests DesignaLogisticaTransportadora against the demo ERP, which assigns a delivery to a carrier
 * from a key whose two-letter prefix picks a budget (OR), counter sale (VB), volume bar code (VL)
 * or delivery (LO). The first test runs its keys in order against one session, so each case sees
 * what the earlier ones designated. After each case it re-reads which deliveries now carry carrier
 * 2, status 'D' and the device note. The second test shows that malformed keys raise instead of
 * answering, and that over HTTP they come back under "error" while good keys still answer under
 * "result".
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "../uploads/erp_module_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

using DesignaLogisticaTest = ErpModuleTest;

// Deliveries of the demo: 7 (counter sale 5004) and 8 (budget 6003/1) wait for designation;
// 1 and 3 are designated already, with volumes 00000001001 and 00000003001.
TEST_F(DesignaLogisticaTest, EveryKeyForm) {
  // Volume 99 gives delivery 3 the bar code that delivery 1's volume already holds, so the single
  // VL case below designates both 1 and 3.
  module_->FDConnection->Execute(
      "INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME, CODIGO_BARRA) "
      "VALUES (99, 3, 2, '00000001001')");
  // The answer's first character is 0 on success and 1 on failure. `designated` is the sorted,
  // comma-joined list expected after the call.
  struct Case {
    std::string chave, answer, designated;  // deliveries now with carrier 2 and the note
  };
  // Order matters: the repeated OR016003 fails only because the case before it already designated
  // delivery 8, and every later list keeps 7 and 8.
  const Case cases[] = {
      {"OR026003", "1Orçamento não encontrado para designação", ""},
      {"OR016003", "0Orçamento designado com sucesso", "8"},
      {"OR016003", "1Orçamento não encontrado para designação", "8"},  // designated now
      {"VB005004", "0Venda balcão designado com sucesso", "7,8"},
      {"VB005001", "1Venda balcão não encontrada para designação", "7,8"},
      {"VL0000000001001", "0Volume designado com sucesso", "1,3,7,8"},  // shared bar code
      {"VL00x", "1Volume não encontrado para designação", "1,3,7,8"},
      {"LO005", "0Logística designada com sucesso", "1,3,5,7,8"},  // whatever its status
      {"LO00", "1Logística não encontrada para designação", "1,3,5,7,8"},
      {"RS006", "1Logística não encontrada para designação", "1,3,5,7,8"},
      {"lo006", "1Logística não encontrada para designação", "1,3,5,7,8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chave);
    EXPECT_EQ(module_->DesignaLogisticaTransportadora("2", c.chave), c.answer);
    // The note filter separates deliveries designated here from any that had carrier 2 and status
    // 'D' in the demo already.
    const db::ResultSet rows = module_->FDConnection->Query(
        "SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_TRANSPORTADORA = 2 AND STATUS = 'D' AND "
        "OBS_DESIG = 'Designado através do aplicativo ORVA Logística' ORDER BY 1");
    std::string designated;
    for (size_t row = 0; row < rows.RowCount(); ++row) {
      designated += (row ? "," : "") + rows.Text(row, 0);
    }
    EXPECT_EQ(designated, c.designated);
  }
  // Designating also stamps DT_DESIGNACAO, checked on delivery 8, which the OR case designated.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LOGISTICA WHERE CD_LOGISTICA = 8 AND DT_DESIGNACAO IS "
                   "NOT NULL"),
            "1");
}

// Malformed keys raise from the module call, while the HTTP layer turns such a raise into an
// "error" reply.
TEST_F(DesignaLogisticaTest, MalformedKeysEndTheCallAndAnswerOverHttp) {
  // A quote in the code stays inside its literal, which is no delivery number.
  for (const char* chave : {"OR0", "ORx1", "", "LO00' OR '1' = '1"}) {
    EXPECT_ANY_THROW(module_->DesignaLogisticaTransportadora("2", chave)) << chave;
  }
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  auto call = [&](const std::string& chave) {
    return boost::json::parse(
        client.Send("GET", remote::RestTarget("DesignaLogisticaTransportadora", {"1", chave}))
            .body);
  };
  EXPECT_EQ(call("VB005004").at("result").at(0), "0Venda balcão designado com sucesso");
  EXPECT_TRUE(call("V").as_object().contains("error"));
  // Delivery 7 ends with carrier 1 from the good HTTP call, and the failed "V" call after it
  // changed nothing.
  EXPECT_EQ(Scalar("SELECT CD_TRANSPORTADORA FROM LOGISTICA WHERE CD_LOGISTICA = 7"), "1");
  server.Stop();
}

}  // namespace
}  // namespace server::testing
