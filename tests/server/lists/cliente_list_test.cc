/*
 * Tests the customer list of the demo ERP, called straight on a module through server::Call and
 * over HTTP through a started server. Each call passes an empty first argument, the operator code,
 * a mode, and a start and end bound. Mode "T" answers one record whose FQtd_Registro holds the
 * count, "I" answers the rows in the 1-based inclusive window start..end, and any other mode
 * answers the whole list with the bounds unused. A window with no rows, or an operator with
 * nothing at all, answers nullptr (JSON null over HTTP), and a malformed operator code throws
 * base::InputError before any statement runs. The fixture's UseChangedCopy applies SQL to a copy
 * of the data before NewModule, and ModuleLines and Recorder expose what a module logged and ran.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "base/input_error.h"
#include "entities/ut_cliente.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::lists::testing {
namespace {

namespace json = boost::json;

TEST_F(ListsErpTest, ClienteRecordsOfAnOperator) {
  auto module = NewModule();
  // Count mode: the single record carries only the total, so its customer code stays empty.
  auto count = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                      "", "2", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  ASSERT_EQ(count->FListaCliente.size(), 1u);
  EXPECT_EQ(count->FListaCliente[0].FQtd_Registro, "7");  // 101-106 and the final consumer
  EXPECT_EQ(count->FListaCliente[0].FCd_Cliente, "");

  // An empty mode lists everything; the final consumer comes first, then the operator's customers
  // in code order.
  auto all = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                    "2", "", 0, 0);
  ASSERT_NE(all, nullptr);
  const auto& rows = all->FListaCliente;
  std::vector<std::string> codes;
  for (const auto& c : rows) codes.push_back(c.FCd_Cliente);
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "101", "102", "103", "104", "105", "106"}));
  // The final consumer is a synthetic row with category -1; in list mode FQtd_Registro is left
  // empty on every row.
  const auto& consumer = rows[0];
  EXPECT_EQ(consumer.FCd_Categoria, "-1");
  EXPECT_EQ(consumer.FDs_Categoria, "CONSUMIDOR FINAL");
  EXPECT_EQ(consumer.FConsumidorFinal, "S");
  EXPECT_EQ(consumer.FNome_Cliente, "Consumidor Final");
  EXPECT_EQ(consumer.FQtd_Registro, "");
  // Each customer record nests its addresses and contacts, so one row answers a whole customer.
  const auto& horizonte = rows[1];
  EXPECT_EQ(horizonte.FConsumidorFinal, "N");
  EXPECT_EQ(horizonte.FNome_Cliente, "Construtora Horizonte Ltda");
  EXPECT_EQ(horizonte.FCPF, "23.456.789/0001-12");
  ASSERT_EQ(horizonte.FEnderecoCliente.size(), 2u);
  EXPECT_EQ(horizonte.FEnderecoCliente[0].FCd_Endereco, "11");
  EXPECT_EQ(horizonte.FEnderecoCliente[0].FDs_Endereco, "Av. Norte-Sul, 1200");
  EXPECT_EQ(horizonte.FEnderecoCliente[1].FPonto_Ref, "Canteiro de obras, portão 2");
  ASSERT_EQ(horizonte.FContatoCliente.size(), 1u);
  EXPECT_EQ(horizonte.FContatoCliente[0].FNo_Contato, "Ricardo Mendes");
  EXPECT_EQ(horizonte.FContatoCliente[0].FRamal, "201");

  // The final consumer is offered to every operator, also one without customers.
  auto other = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                      "", "99", "t", 5, 1);
  // In "I" mode the bounds 5..1 would be an empty window and answer nullptr, yet a record comes
  // back: the lowercase "t" is neither count nor window mode, so the bounds are ignored and
  // operator 99 gets just the final consumer.
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->FListaCliente.size(), 1u);
  EXPECT_EQ(other->FListaCliente[0].FCd_Cliente, "1");

  // Index 1 is not checked; index 2 is the count call's total, then its closing and separator, and
  // index 5 is the first row logged by the list call that followed.
  auto lines = ModuleLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "ServerMethods - Criando FDPrincipal");
  EXPECT_EQ(lines[2], "Preparando para receber clientes. Total: 7");
  EXPECT_EQ(lines[3], "Cliente - Processo Finalizado.");
  EXPECT_EQ(lines[4], "----------------------------");
  EXPECT_EQ(lines[5], "Obtendo Cliente: Consumidor Final");
}

TEST_F(ListsErpTest, ClienteWindowsCoverTheWholeListOnce) {
  auto module = NewModule();
  // Window 1..7 covers all seven rows (consumer plus 101-106), the reference for the split below.
  auto all = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                    "2", "I", 1, 7);
  auto first = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                      "", "2", "I", 1, 3);
  // An end past the last row is cut to the last row, so 1..3 and 4..100 join to exactly the whole
  // list, with nothing repeated or lost.
  auto second = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                       "", "2", "I", 4, 100);
  ASSERT_TRUE(all && first && second);
  std::vector<std::string> joined, whole;
  for (const auto* part : {first.get(), second.get()}) {
    for (const auto& c : part->FListaCliente) joined.push_back(c.FCd_Cliente);
  }
  for (const auto& c : all->FListaCliente) whole.push_back(c.FCd_Cliente);
  EXPECT_EQ(joined, whole);
  EXPECT_EQ(whole.size(), 7u);

  // Start 8 is one past the seventh row: the answer is nullptr, not an empty list.
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                   "2", "I", 8, 50),
            nullptr);  // past the end
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                   "2", "I", 1, 0),
            nullptr);  // empty window
}

TEST_F(ListsErpTest, ClienteOperatorCodeMustBeANumber) {
  auto module = NewModule();
  // The code must be plain digits; empty text, letters, quotes and appended SQL all throw.
  for (const char* code : {"2 OR 1=1", "2'", "", "abc", "2;DELETE FROM CLIENTE"}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                        "", code, "I", 1, 50),
                 base::InputError);
  }
  // The check runs before any statement, so the recorder saw none.
  EXPECT_TRUE(Recorder(*module).statements.empty());  // nothing reached the database
}

TEST_F(ListsErpTest, ClienteEdgesOfTheData) {
  // The insert puts customer 101 in a second category, the update drops the street number of
  // address 11, and the delete leaves customer 102 without contacts.
  UseChangedCopy({
      // customer 101 also in category 2 for operator 2
      "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CATEGORIA, CD_OPERADOR, CD_CLIENTE, AO_MOBILE) "
      "VALUES (2, 2, 101, 'S')",
      "UPDATE ENDERECO SET NR_ENDERECO = NULL WHERE NREG = 11",
      "DELETE FROM CONTATO WHERE CD_CLIENTE = 102",
  });
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                     "2", "x", 0, 0);
  ASSERT_NE(list, nullptr);
  const auto& rows = list->FListaCliente;
  // Rows are per customer and category, so 101 now appears twice and the seven rows become eight.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[1].FCd_Cliente, "101");
  EXPECT_EQ(rows[2].FCd_Cliente, "101");
  EXPECT_NE(rows[1].FCd_Categoria, rows[2].FCd_Categoria);
  // Both rows of 101 carry the same full address list, not one split between them.
  for (const auto* row : {&rows[1], &rows[2]}) {
    ASSERT_EQ(row->FEnderecoCliente.size(), 2u);
    EXPECT_EQ(row->FEnderecoCliente[0].FDs_Endereco, "Av. Norte-Sul");  // no number: street alone
  }
  EXPECT_EQ(rows[3].FCd_Cliente, "102");
  // A customer with no contacts keeps its row with an empty contact list.
  EXPECT_TRUE(rows[3].FContatoCliente.empty());
}

TEST_F(ListsErpTest, ClienteWithoutAnyCustomerCountsZero) {
  // Without the consumer parameter no final-consumer row is added, so operator 99 has nothing to
  // list.
  UseChangedCopy({"UPDATE PARAMETRO SET VALOR = NULL WHERE CHAVE = 'COD_CLIENTE_CONSUMIDOR'"});
  auto module = NewModule();
  auto count = server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente",
                                                                      "", "99", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  ASSERT_EQ(count->FListaCliente.size(), 1u);
  // The count mode still answers a record, with total "0".
  EXPECT_EQ(count->FListaCliente[0].FQtd_Registro, "0");
  // Both the window and the full list answer nullptr when there are no rows.
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                   "99", "I", 1, 50),
            nullptr);
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaCliente>>(*module, "GetListaCliente", "",
                                                                   "99", "", 1, 50),
            nullptr);
}

TEST_F(ListsErpTest, ClienteOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  auto call = [&](const std::string& method, const std::vector<std::string>& args) {
    remote::HttpReply reply = client.Send("GET", remote::RestTarget(method, args));
    return json::parse(reply.body);
  };
  // The reply's "result" array holds the method's value as its first element.
  auto envelope = [](const json::value& reply) { return reply.at("result").at(0); };

  json::value count = envelope(call("GetJSONListaCliente", {"", "2", "T", "0", "0"}));
  // The JSON type name pairs the unit name with the class name.
  EXPECT_EQ(count.at("type"), "utCliente.TListaCliente");
  const auto& counted = count.at("fields").at("FListaCliente").as_array();
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_EQ(counted[0].at("fields").at("FQtd_Registro"), "7");
  // The count record's nested lists serialize as JSON null.
  EXPECT_EQ(counted[0].at("fields").at("FEnderecoCliente"), nullptr);

  // The 1-based window 2..3 skips the final consumer and answers 101 and 102.
  json::value window = envelope(call("GetJSONListaCliente", {"", "2", "I", "2", "3"}));
  const auto& records = window.at("fields").at("FListaCliente").as_array();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("fields").at("FCd_Cliente"), "101");
  EXPECT_EQ(records[0].at("fields").at("FEnderecoCliente").as_array().size(), 2u);

  // The query member answers the same envelope.
  EXPECT_EQ(envelope(call("GetListaCliente", {"", "2", "I", "2", "3"})), window);
  // Start 51 is past the seven rows, so the result is JSON null.
  EXPECT_EQ(envelope(call("GetJSONListaCliente", {"", "2", "I", "51", "100"})), nullptr);

  // The InputError comes back as an "error" member instead of "result".
  json::value refused = call("GetJSONListaCliente", {"", "2 OR 1=1", "I", "1", "50"});
  ASSERT_TRUE(refused.as_object().contains("error")) << refused;
  server.Stop();
}

}  // namespace
}  // namespace server::lists::testing
