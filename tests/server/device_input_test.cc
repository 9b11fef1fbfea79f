// Input a device sent that the server cannot take, over HTTP against the demo ERP: lists, the
// named queries and the operations answer 400 with a Portuguese message, and a valid statement
// of an unusual kind of document is served instead of refused.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "support/demo_module.h"

namespace server::testing {
namespace {

class DeviceInputTest : public testing_util::DemoModuleTest {};

TEST_F(DeviceInputTest, RefusedInputAnswers400InPortuguese) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  struct Case {
    const char* method;
    std::vector<std::string> args;
    int status;
    const char* error;  // a part of the error message; empty: a result is expected
  };
  const Case cases[] = {
      {"GerarPDF", {"C", "abc", "x", "2"}, 400, "número da cotação inválido 'abc'"},
      {"RetornaSelect",
       {"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "V", "5001", "abc"},
       400,
       "Número da nota inválido"},
      {"RetornaSelect",
       {"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Xis", "5001", "0"},
       400,
       "Tipo de documento sem itens"},
      {"GetJSONListaGrupo_Restaurante",
       {"null", "../x", "T", "0", "0"},
       400,
       "Código do operador inválido para a pasta de imagens"},
      // Another kind of document with an invoice: the invoice's items.
      {"RetornaSelect",
       {"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Transferência", "8201", "300001"},
       200,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.args[0] + " " + c.args[1]);
    const remote::HttpReply reply = client.Send("GET", remote::RestTarget(c.method, c.args));
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const boost::json::value body = boost::json::parse(reply.body);
    if (*c.error == '\0') {
      EXPECT_TRUE(body.as_object().contains("result")) << reply.body;
      continue;
    }
    ASSERT_TRUE(body.as_object().contains("error")) << reply.body;
    EXPECT_NE(std::string(body.at("error").as_string()).find(c.error), std::string::npos)
        << reply.body;
  }
  server.Stop();
}

}  // namespace
}  // namespace server::testing
