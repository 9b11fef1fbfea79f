/*
 * Tests the delivery lists of the server module for a carrier: the deliveries with their items and
 * volumes, the count and window modes, and the mobile marks that a listing writes back. The
 * reference lists of carriers, vehicles, customers and suppliers are covered too, along with the
 * same methods over HTTP. Each fixture test builds its module with NewModule and calls methods by
 * name through server::Call. Tests whose listing marks deliveries first call UseChangedCopy, so
 * the shared demo database stays as built. The last test generates its own database and builds the
 * module directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <set>

#include "entities/ut_cliente.h"
#include "entities/ut_fornecedor.h"
#include "entities/ut_logistica.h"
#include "entities/ut_transportadora.h"
#include "entities/ut_veiculo_transportadora.h"
#include "erp/demo_database.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "support/erp_files.h"
#include "support/temp_dir.h"

namespace server::lists::testing {
namespace {

namespace json = boost::json;
using entities::TLogistica;

// Linear search by delivery code. It throws rather than return an end iterator, so a missing
// delivery fails the test with its code.
const TLogistica& Delivery(const entities::TListaLogistica& list, const std::string& code) {
  auto it = std::find_if(list.FListaLogistica.begin(), list.FListaLogistica.end(),
                         [&](const TLogistica& l) { return l.FCd_Logistica == code; });
  if (it == list.FListaLogistica.end()) throw std::runtime_error("no delivery " + code);
  return *it;
}

// Carrier 1 has pending deliveries of a counter sale (1), a budget (2), a stock transfer (701),
// a quote (702) and a service quote (703).
TEST_F(ListsErpTest, LogisticaAssemblesEveryKindOfDelivery) {
  // A private copy with no changes, because the full listing marks the deliveries it returns.
  UseChangedCopy({});
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaLogistica>>(*module, "GetListaLogistica",
                                                                       "", "1", "", 0, 0);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> codes;
  // Code and kind are joined so that one comparison checks order and kind together. For example,
  // "701T" is delivery 701 of kind T.
  for (const auto& l : list->FListaLogistica) codes.push_back(l.FCd_Logistica + l.FTipo_Venda);
  EXPECT_EQ(codes, (std::vector<std::string>{"1V", "2O", "701T", "702C", "703S"}));

  const TLogistica& venda = Delivery(*list, "1");
  EXPECT_EQ(venda.FNr_Venda, "5001");
  EXPECT_EQ(venda.FStatus, "D");
  // The address comes from the sale, not from the customer record.
  EXPECT_EQ(venda.FNreg_Endereco, "12");  // the sale's delivery address
  EXPECT_EQ(venda.FCd_Fornecedor, "704");
  EXPECT_EQ(venda.FCd_Retirada, "1");
  EXPECT_EQ(venda.FObs_Designacao,
            "Venda Balcão realizada na loja\rEntregar pela manhã, canteiro de obras");
  // The sale's three items appear here with their original quantity, line key and check number.
  ASSERT_EQ(venda.FItensLogistica.size(), 3u);
  EXPECT_EQ(venda.FItensLogistica[0].FCd_Produto, "1001");
  EXPECT_EQ(venda.FItensLogistica[0].FNreg_Itens, "50011");
  EXPECT_EQ(venda.FItensLogistica[0].FNreg_Conferencia, "1");
  EXPECT_EQ(venda.FItensLogistica[0].FQuantidade, "2");
  EXPECT_EQ(venda.FItensLogistica[0].FQuantidade_Original, "2");
  EXPECT_EQ(venda.FItensLogistica[0].FCd_Item_Logistica, "1");
  ASSERT_EQ(venda.FVolumeLogistica.size(), 2u);
  EXPECT_EQ(venda.FVolumeLogistica[0].FCodigo_Barra, "00000001001");
  ASSERT_EQ(venda.FVolumeLogistica[0].FVolumeItensLogistica.size(), 2u);
  // The second item of the first volume carries 10 units.
  EXPECT_EQ(venda.FVolumeLogistica[0].FVolumeItensLogistica[1].FQuantidade, "10");
  EXPECT_TRUE(venda.FLogisticaFoto.empty());
  EXPECT_EQ(venda.FAssinatura_Romaneio, "");

  // The budget has no supplier, and an empty string is expected rather than a missing field.
  EXPECT_EQ(Delivery(*list, "2").FCd_Fornecedor, "");
  EXPECT_EQ(Delivery(*list, "2").FItensLogistica.size(), 3u);

  // Transfers are stored as "T": their items come from the transfer view.
  const TLogistica& transferencia = Delivery(*list, "701");
  EXPECT_EQ(transferencia.FCd_Fornecedor, "901");  // the destination stock's company
  EXPECT_EQ(transferencia.FObs_Designacao,
            "Reposição da filial Sorocaba\rConferir as caixas na filial");
  ASSERT_EQ(transferencia.FItensLogistica.size(), 1u);
  EXPECT_EQ(transferencia.FItensLogistica[0].FCd_Produto, "1006");
  EXPECT_EQ(transferencia.FItensLogistica[0].FQuantidade, "10");
  ASSERT_EQ(transferencia.FVolumeLogistica.size(), 2u);
  EXPECT_EQ(transferencia.FVolumeLogistica[0].FVolumeItensLogistica.size(), 1u);
  // A volume with no items is still sent as an empty volume.
  EXPECT_TRUE(transferencia.FVolumeLogistica[1].FVolumeItensLogistica.empty());

  EXPECT_EQ(Delivery(*list, "702").FCd_Fornecedor, "701");
  // The quote has no volumes at all.
  EXPECT_TRUE(Delivery(*list, "702").FVolumeLogistica.empty());
  EXPECT_EQ(Delivery(*list, "703").FCd_Fornecedor, "702");
  // Quotes and service quotes list their own lines, not the stock issues'.
  const std::pair<const char*, std::vector<std::string>> quote_kinds[] = {
      {"702", {"1004 2 70012", "1015 1 70011"}}, {"703", {"1005 2 90012"}}};
  // Each item is reduced to "product original-quantity line-key" and the lists are sorted, so only
  // the set of lines matters, not their order.
  for (const auto& [code, expected] : quote_kinds) {
    std::vector<std::string> items;
    for (const auto& item : Delivery(*list, code).FItensLogistica) {
      items.push_back(item.FCd_Produto + " " + item.FQuantidade_Original + " " + item.FNreg_Itens);
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, expected) << code;
  }

  // Logged looks for the text in the module's log. The first delivery's line names its number,
  // kind and document.
  EXPECT_TRUE(Logged("Obtendo logística: 1 - Tipo: V - Código: 5001"));
  EXPECT_TRUE(Logged("Logística - Processo Finalizado."));
}

TEST_F(ListsErpTest, LogisticaMarksOnlyWhatItAssembledAndDatesOnlyTheFirstDownload) {
  UseChangedCopy({});
  auto module = NewModule();
  // Counts the deliveries that are both flagged for mobile and dated, limited by the extra
  // condition in `where`. The count comes back as text.
  auto marked = [&](const std::string& where) {
    return testing_util::Scalar(*module->FDConnection,
                                "SELECT COUNT(*) FROM LOGISTICA WHERE AO_MOBILE = 'S' AND "
                                "DT_SINCRONISMO_MOBILE IS NOT NULL AND " +
                                    where);
  };
  // Count mode "T" returns one record that holds only the total.
  auto count = server::Call<std::unique_ptr<entities::TListaLogistica>>(
      *module, "GetListaLogistica", "", "1", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->FListaLogistica[0].FQtd_Registro, "5");
  // Counting marks nothing.
  EXPECT_EQ(marked("CD_TRANSPORTADORA = 1 AND STATUS = 'D'"), "0");

  auto window = server::Call<std::unique_ptr<entities::TListaLogistica>>(
      *module, "GetListaLogistica", "", "1", "I", 2, 3);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->FListaLogistica.size(), 2u);
  // Only those two are marked. The first, fourth and fifth remain unmarked.
  EXPECT_EQ(marked("CD_LOGISTICA IN (2, 701)"), "2");
  EXPECT_EQ(marked("CD_LOGISTICA IN (1, 702, 703)"), "0");

  // Gives delivery 2 a known sync date, so the full listing below can show whether it overwrites
  // an existing date.
  module->FDConnection->Execute(
      "UPDATE LOGISTICA SET DT_SINCRONISMO_MOBILE = TO_DATE('01/02/2020 10:00:00', "
      "'DD/MM/YYYY HH24:MI:SS') WHERE CD_LOGISTICA = 2");
  auto again = server::Call<std::unique_ptr<entities::TListaLogistica>>(
      *module, "GetListaLogistica", "", "1", "", 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->FListaLogistica.size(), 5u);  // still pending, still listed
  // The full listing marks all five, including the two already marked.
  EXPECT_EQ(marked("CD_TRANSPORTADORA = 1 AND STATUS = 'D'"), "5");
  // The date set above survives, so only a first download is dated.
  EXPECT_EQ(testing_util::Scalar(*module->FDConnection,
                                 "SELECT TO_CHAR(DT_SINCRONISMO_MOBILE, 'DD/MM/YYYY') FROM "
                                 "LOGISTICA WHERE CD_LOGISTICA = 2"),
            "01/02/2020");
}

TEST_F(ListsErpTest, LogisticaSendsZeroQuantitiesWhenTheSystemWorksWithVolumes) {
  // With volume logistics turned on, the quantity to deliver is sent as zero and the original
  // quantity is kept.
  UseChangedCopy({"UPDATE PARAMETRO SET VALOR = 'S' WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA'"});
  auto module = NewModule();
  // Window 1 to 1 returns only the first delivery, code 1.
  auto list = server::Call<std::unique_ptr<entities::TListaLogistica>>(*module, "GetListaLogistica",
                                                                       "", "1", "I", 1, 1);
  ASSERT_NE(list, nullptr);
  const auto& itens = Delivery(*list, "1").FItensLogistica;
  ASSERT_EQ(itens.size(), 3u);
  for (const auto& item : itens) EXPECT_EQ(item.FQuantidade, "0");
  // For example, the second item still reports its original 10.
  EXPECT_EQ(itens[1].FQuantidade_Original, "10");
}

TEST_F(ListsErpTest, LogisticaListsOfACarrierWithoutPendingDeliveries) {
  // No private copy: carrier 3 has nothing pending, so this test has nothing to mark.
  auto module = NewModule();
  auto count = server::Call<std::unique_ptr<entities::TListaLogistica>>(
      *module, "GetListaLogistica", "", "3", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  // Count mode still answers with a record holding "0", while the window and the reference lists
  // below answer null instead of an empty list.
  EXPECT_EQ(count->FListaLogistica[0].FQtd_Registro, "0");
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaLogistica>>(*module, "GetListaLogistica",
                                                                     "", "3", "I", 1, 50),
            nullptr);
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaCliente>>(
                *module, "GetListaClienteLogistica", "", "3", "", 0, 0),
            nullptr);
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaFornecedor>>(
                *module, "GetListaFornecedorLogistica", "", "3", "", 0, 0),
            nullptr);
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaVeiculoTransportadora>>(
                *module, "GetListaVeiculoTransportadora", "", "3", "", 0, 0),
            nullptr);
  // A quote in the carrier code stays inside its literal, which is no number.
  EXPECT_THROW(server::Call<std::unique_ptr<entities::TListaCliente>>(
                   *module, "GetListaClienteLogistica", "", "1' OR '1' = '1", "", 0, 0),
               db::Error);
  // The delivery list rejects the same carrier text with a database error as well.
  EXPECT_THROW(server::Call<std::unique_ptr<entities::TListaLogistica>>(
                   *module, "GetListaLogistica", "", "1' OR '1' = '1", "", 0, 0),
               db::Error);
}

TEST_F(ListsErpTest, LogisticaReferenceListsOfTheCarrier) {
  auto module = NewModule();
  // Active carriers with a mobile password, whoever asks.
  auto carriers = server::Call<std::unique_ptr<entities::TListaTransportadora>>(
      *module, "GetListaTransportadora", "", "3", "", 0, 0);
  ASSERT_NE(carriers, nullptr);
  // Two carriers are listed even though carrier 3 asks.
  ASSERT_EQ(carriers->FListaTransportadora.size(), 2u);
  EXPECT_EQ(carriers->FListaTransportadora[0].FNo_Abreviado, "EXPRESSO");
  EXPECT_EQ(carriers->FListaTransportadora[0].FSenha, "1234");
  EXPECT_EQ(carriers->FListaTransportadora[0].FPermite_Designar, "S");
  EXPECT_EQ(carriers->FListaTransportadora[1].FCd_Transportadora, "2");

  auto vehicles = server::Call<std::unique_ptr<entities::TListaVeiculoTransportadora>>(
      *module, "GetListaVeiculoTransportadora", "", "1", "", 0, 0);
  ASSERT_NE(vehicles, nullptr);
  ASSERT_EQ(vehicles->FListaVeiculoTransportadora.size(), 2u);
  // The vehicle description starts with the plate followed by " - ".
  EXPECT_TRUE(vehicles->FListaVeiculoTransportadora[0].FDescricao.starts_with("ABC1D23 - "))
      << vehicles->FListaVeiculoTransportadora[0].FDescricao;

  auto customers = server::Call<std::unique_ptr<entities::TListaCliente>>(
      *module, "GetListaClienteLogistica", "", "1", "", 0, 0);
  ASSERT_NE(customers, nullptr);
  std::vector<std::string> codes;
  for (const auto& c : customers->FListaCliente) codes.push_back(c.FCd_Cliente);
  // The customers of carrier 1's deliveries, in ascending code order.
  EXPECT_EQ(codes, (std::vector<std::string>{"101", "105", "106"}));
  // rfind at position 0 is a prefix test.
  EXPECT_EQ(customers->FListaCliente[0].FNome_Cliente.rfind("Construtora Horizonte", 0), 0u);
  // The first customer carries two addresses but no contacts and no CPF.
  EXPECT_EQ(customers->FListaCliente[0].FEnderecoCliente.size(), 2u);
  EXPECT_TRUE(customers->FListaCliente[0].FContatoCliente.empty());
  EXPECT_EQ(customers->FListaCliente[0].FCPF, "");

  struct Case {
    std::string carrier;
    std::vector<std::string> suppliers;
  };
  // Carrier 1's suppliers are exactly the suppliers of its deliveries: 704 (delivery 1), 901
  // (delivery 701), 701 (delivery 702) and 702 (delivery 703), in ascending order.
  for (const Case& c : {Case{"1", {"701", "702", "704", "901"}}, Case{"2", {"703"}}}) {
    auto suppliers = server::Call<std::unique_ptr<entities::TListaFornecedor>>(
        *module, "GetListaFornecedorLogistica", "", c.carrier, "", 0, 0);
    ASSERT_NE(suppliers, nullptr) << c.carrier;
    std::vector<std::string> got;
    for (const auto& f : suppliers->FListaFornecedor) got.push_back(f.FCd_Fornecedor);
    EXPECT_EQ(got, c.suppliers);
  }
  // The supplier lookup logs the supplier's name.
  EXPECT_TRUE(Logged("Obtendo fornecedor logística: Escola Estadual Monteiro Lobato"));
}

TEST_F(ListsErpTest, LogisticaListsOverHttp) {
  // A private copy, because the JSON delivery listing marks deliveries just like the direct call.
  UseChangedCopy({});
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  // Port 0 lets the system pick a free port, which http_port then reports.
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  auto call = [&](const std::string& method, const std::vector<std::string>& args) {
    return json::parse(client.Send("GET", remote::RestTarget(method, args)).body);
  };
  struct Case {
    std::string method, type, array;
    size_t size;
  };
  const Case cases[] = {
      {"GetJSONListaTransportadora", "utTransportadora.TListaTransportadora",
       "FListaTransportadora", 2},
      {"GetJSONListaVeiculoTransportadora", "utVeiculoTransportadora.TListaVeiculoTransportadora",
       "FListaVeiculoTransportadora", 2},
      {"GetJSONListaClienteLogistica", "utCliente.TListaCliente", "FListaCliente", 3},
      {"GetJSONListaFornecedorLogistica", "utFornecedor.TListaFornecedor", "FListaFornecedor", 4},
      {"GetJSONListaLogistica", "utLogistica.TListaLogistica", "FListaLogistica", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The REST arguments are the direct call's arguments as strings. The reply's result[0] carries
    // the class name under "type" and the list under "fields".
    json::value reply = call(c.method, {"", "1", "", "0", "0"}).at("result").at(0);
    EXPECT_EQ(reply.at("type"), c.type.c_str());
    EXPECT_EQ(reply.at("fields").at(c.array).as_array().size(), c.size);
    // A window from 50 to 60 lies past every list's end, so each method answers null.
    EXPECT_EQ(call(c.method, {"", "1", "I", "50", "60"}).at("result").at(0), nullptr);
  }
  // For a transfer ("T") the item query text reads the transfer view, matching how the first test
  // saw transfer items.
  json::value items = call("RetornaSQLItensLogistica", {"701", "T", "8201"}).at("result").at(0);
  EXPECT_NE(std::string(items.as_string()).find("V_DETALHES_TRANSF_LOGISTICA"), std::string::npos);
  server.Stop();
}

// The generated ERP's deliveries hold together: every pending one of a carrier is listed (its
// address resolves) with its items and volumes, transfers and stock issues included.
TEST(LogisticaGeneratedTest, EveryPendingDeliveryOfACarrierIsListedWhole) {
  // Builds its own database with fixed generator sizes, independent of the demo ERP.
  const testing_util::TempDir folder;
  erp::GeneratorSizes sizes;
  sizes.customers = 30;
  sizes.products = 20;
  sizes.documents = 40;
  sizes.carriers = 2;
  sizes.deliveries = 40;
  erp::GenerateDatabase(folder.path() / "erp.db", sizes);
  infra::TDmDados dados(folder.path());
  dados.vDataBase = "sqlite:" + (folder.path() / "erp.db").string();
  // A plain module whose connection is not swapped for a recording one.
  TServerMethods1 module(dados);
  module.DSServerModuleCreate();
  const std::string pending = testing_util::Scalar(
      *module.FDConnection,
      "SELECT COUNT(*) FROM LOGISTICA WHERE CD_TRANSPORTADORA = 101 AND STATUS = 'D'");
  // 15 is what the generator produces for carrier 101 with these sizes. The listing must then
  // return that same number.
  EXPECT_EQ(pending, "15");
  auto list = server::Call<std::unique_ptr<entities::TListaLogistica>>(module, "GetListaLogistica",
                                                                       "", "101", "", 0, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::to_string(list->FListaLogistica.size()), pending);
  std::set<std::string> kinds;
  for (const auto& l : list->FListaLogistica) {
    SCOPED_TRACE(l.FCd_Logistica);
    kinds.insert(l.FTipo_Venda);
    EXPECT_GE(l.FItensLogistica.size(), 2u);
    // Every delivery has at least one volume. The first volume holds one entry per item of the
    // delivery.
    ASSERT_FALSE(l.FVolumeLogistica.empty());
    EXPECT_EQ(l.FVolumeLogistica[0].FVolumeItensLogistica.size(), l.FItensLogistica.size());
  }
  // All four kinds appear, and "SE" shows that a kind can have two letters.
  EXPECT_EQ(kinds, (std::set<std::string>{"O", "SE", "T", "V"}));
  // The generated carrier also has vehicles.
  ASSERT_NE(server::Call<std::unique_ptr<entities::TListaVeiculoTransportadora>>(
                module, "GetListaVeiculoTransportadora", "", "101", "", 0, 0),
            nullptr);
}

}  // namespace
}  // namespace server::lists::testing
