/*
 * Tests the collection lists of the demo ERP: the collections themselves, note and type
 * classifications, products, products per customer, and recycled and residue items. Each is called
 * straight on a module through server::Call and over HTTP, with the first argument empty, an
 * operator code, a mode and start and end bounds; GetListaColeta also takes a collection kind
 * before the mode. Mode "T" answers a one-record count in FQtd_Registro, "I" a 1-based inclusive
 * window, and other modes the whole list. Every list logs one line per row, then a closing line
 * and a separator, which the logging test checks against ModuleLines taken before and after the
 * call.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <map>

#include "entities/ut_coleta.h"
#include "entities/ut_coleta_nota.h"
#include "entities/ut_coleta_produto.h"
#include "entities/ut_coleta_produto_cliente.h"
#include "entities/ut_coleta_tipo.h"
#include "entities/ut_item_coleta_reciclado.h"
#include "entities/ut_item_coleta_residuo.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::lists::testing {
namespace {

using Statuses = std::map<std::string, std::string>;  // collection -> FStatus

// Demo collections: 1 (residues 0 of 2 checked in, recyclables 0 of 1), 2 (residues 1 of 1,
// recyclables 1 of 2), 801 (residues 1 of 3); 3 is closed.
TEST_F(ListsErpTest, ColetaFiltersByKindAndTellsTheCheckInStatus) {
  // Pairs a kind argument with the collections it should list and the status of each.
  struct Case {
    std::string tipo_coleta;
    Statuses expected;
  };
  // Only an uppercase kind filters and fills FStatus: under "S" collection 2 drops out because its
  // one residue is checked in, under "R" collection 801 drops out having no recyclables. An empty
  // or lowercase kind lists every open collection with an empty status; closed collection 3 never
  // appears.
  const Case cases[] = {
      {"S", {{"1", "Não conferido"}, {"801", "Parcialmente conferido"}}},
      {"R", {{"1", "Não conferido"}, {"2", "Parcialmente conferido"}}},
      {"", {{"1", ""}, {"2", ""}, {"801", ""}}},
      {"s", {{"1", ""}, {"2", ""}, {"801", ""}}},
  };
  auto module = NewModule();
  for (const Case& c : cases) {
    SCOPED_TRACE("vTipoColeta " + c.tipo_coleta);
    auto list = server::Call<std::unique_ptr<entities::TListaColeta>>(
        *module, "GetListaColeta", "", "2", c.tipo_coleta, "I", 1, 50);
    ASSERT_NE(list, nullptr);
    Statuses got;
    // Keyed by collection code, so the comparison ignores the listing order.
    for (const auto& coleta : list->FListaColeta) got[coleta.FCd_Coleta] = coleta.FStatus;
    EXPECT_EQ(got, c.expected);
    // The count is taken for operator 7 while the list was for operator 2; the equality shows
    // those two operators see the same collections in the demo data.
    auto count = server::Call<std::unique_ptr<entities::TListaColeta>>(
        *module, "GetListaColeta", "", "7", c.tipo_coleta, "T", 0, 0);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->FListaColeta[0].FQtd_Registro, std::to_string(c.expected.size()));
  }
  // Unlike the customer list, an empty operator code is accepted here.
  auto one = server::Call<std::unique_ptr<entities::TListaColeta>>(*module, "GetListaColeta", "",
                                                                   "", "R", "I", 2, 2);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->FListaColeta.size(), 1u);
  const auto& coleta = one->FListaColeta[0];
  EXPECT_EQ(coleta.FCd_Coleta, "2");
  EXPECT_EQ(coleta.FCd_Cliente, "102");
  EXPECT_FALSE(coleta.FNo_Cliente.empty());
  EXPECT_FALSE(coleta.FNo_Empresa.empty());
  EXPECT_EQ(coleta.FConfere_Peso_Nota, "S");
}

TEST_F(ListsErpTest, ClassificationsListOnlyActiveRowsWithADescription) {
  // Adds a note classification that is active but has no description, and a type classification
  // with a description but inactive.
  UseChangedCopy(
      {"INSERT INTO COLETA_NOTA_CLASSIFICACAO (CD_COLETA_NOTA_CLASSIFICACAO, "
       "DESCRICAO, ATIVO) VALUES (9, NULL, 'S')",
       "INSERT INTO COLETA_TIPO_CLASSIFICACAO (CD_COLETA_TIPO_CLASSIFICACAO, "
       "DESCRICAO, ATIVO) VALUES (9, 'Inativa', 'N')"});
  auto module = NewModule();
  auto notas = server::Call<std::unique_ptr<entities::TListaColetaNota>>(
      *module, "GetListaColetaNota", "", "", "", 0, 0);
  ASSERT_NE(notas, nullptr);
  std::vector<std::string> codes;
  for (const auto& n : notas->FListaColetaNota) codes.push_back(n.FCd_Coleta_Nota_Classificacao);
  // The classification without a description is left out, leaving the three demo rows.
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "2", "3"}));
  auto tipos = server::Call<std::unique_ptr<entities::TListaColetaTipo>>(
      *module, "GetListaColetaTipo", "", "", "T", 0, 0);
  ASSERT_NE(tipos, nullptr);
  // The count leaves the inactive type out as well: 3, not 4.
  EXPECT_EQ(tipos->FListaColetaTipo[0].FQtd_Registro, "3");
}

TEST_F(ListsErpTest, CollectionItemListsMapTheirColumns) {
  auto module = NewModule();
  // Window 3..3 holds only the third recycled item.
  auto reciclados = server::Call<std::unique_ptr<entities::TListaItemColetaReciclado>>(
      *module, "GetListaItemColetaReciclado", "", "", "I", 3, 3);
  ASSERT_NE(reciclados, nullptr);
  ASSERT_EQ(reciclados->FListaItemColetaReciclado.size(), 1u);
  const auto& r = reciclados->FListaItemColetaReciclado[0];
  // Joining the fields with "|" checks the mapping of every column in one comparison; the weight
  // keeps its decimal comma, as in "8,5".
  EXPECT_EQ(r.FCd_Item_Coleta_Reciclado + "|" + r.FCd_Coleta + "|" + r.FCd_Produto + "|" +
                r.FNo_Produto + "|" + r.FPeso + "|" + r.FStatus_Mobile + "|" + r.FAo_Destruicao,
            "3|2|4003|Sucata de alumínio|8,5|C|S");
  EXPECT_FALSE(r.FDs_Unidade.empty());

  auto residuos = server::Call<std::unique_ptr<entities::TListaItemColetaResiduo>>(
      *module, "GetListaItemColetaResiduo", "", "", "", 0, 0);
  ASSERT_NE(residuos, nullptr);
  // The last residue row has an empty FStatus_Mobile, which the joined string ends with.
  const auto& last = residuos->FListaItemColetaResiduo.back();
  EXPECT_EQ(last.FCd_Item_Coleta_Residuo + "|" + last.FCd_Coleta + "|" + last.FCd_Residuo + "|" +
                last.FPeso + "|" + last.FDescricao + "|" + last.FStatus_Mobile,
            "803|801|1|100|Resíduo orgânico|");

  auto produtos = server::Call<std::unique_ptr<entities::TListaColetaProdutoCliente>>(
      *module, "GetListaColetaProdutoCliente", "", "", "", 0, 0);
  ASSERT_NE(produtos, nullptr);
  // Four product-customer rows; the first pairs product 4001 with customer 110 under contract.
  ASSERT_EQ(produtos->FListaColetaProdutoCliente.size(), 4u);
  const auto& p = produtos->FListaColetaProdutoCliente[0];
  EXPECT_EQ(p.FCd_Produto + "|" + p.FCd_Cliente + "|" + p.FAo_Contrato, "4001|110|S");
}

TEST_F(ListsErpTest, CollectionListsLogTheirRowsAndClosing) {
  struct Case {
    // Each case wraps a differently typed call behind one signature so the loop can run them
    // alike.
    std::function<void(TServerMethods1&)> call;
    std::string first_row, closing;
  };
  const Case cases[] = {
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaColeta>>(m, "GetListaColeta", "", "", "S", "",
                                                               0, 0);
       },
       "Obtendo coleta: 1", "Coleta - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaColetaNota>>(m, "GetListaColetaNota", "", "",
                                                                   "", 0, 0);
       },
       "Obtendo notas da coleta: Material limpo", "Coleta Nota - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaColetaTipo>>(m, "GetListaColetaTipo", "", "",
                                                                   "", 0, 0);
       },
       "Obtendo tipos de coleta: Reciclagem", "Coleta Tipo - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaColetaProduto>>(m, "GetListaColetaProduto",
                                                                      "", "", "", 0, 0);
       },
       "Obtendo produto de coleta: Papelão (aparas)", "Coleta Produto - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaColetaProdutoCliente>>(
             m, "GetListaColetaProdutoCliente", "", "", "", 0, 0);
       },
       "Obtendo produto: 4001 - Cliente: 110", "Coleta Produto/ Cliente - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaItemColetaReciclado>>(
             m, "GetListaItemColetaReciclado", "", "", "", 0, 0);
       },
       "Obtendo Reciclado: 4001 - Coleta: 1", "ItemColetaReciclado - Processo Finalizado."},
      {[](auto& m) {
         server::Call<std::unique_ptr<entities::TListaItemColetaResiduo>>(
             m, "GetListaItemColetaResiduo", "", "", "", 0, 0);
       },
       "Obtendo Residuo: Resíduo orgânico - Coleta: 1", "ItemColetaResiduo - Processo Finalizado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    // A fresh module per case keeps one case's log from mixing into the next.
    auto module = NewModule();
    // Lines logged before the call, such as the module creation, are counted so that only the
    // call's own lines are checked.
    const size_t before = ModuleLines().size();
    c.call(*module);
    const auto lines = ModuleLines();
    // More than three new lines means at least two rows were logged before the closing and
    // separator.
    ASSERT_GT(lines.size(), before + 3);
    // In list mode the first new line is already a row; no total line is logged.
    EXPECT_EQ(lines[before], c.first_row);
    EXPECT_EQ(lines[lines.size() - 2], c.closing);
    EXPECT_EQ(lines.back(), "----------------------------");
  }
  auto module = NewModule();
  // Count mode logs the total instead: seven residue items.
  server::Call<std::unique_ptr<entities::TListaItemColetaResiduo>>(
      *module, "GetListaItemColetaResiduo", "", "", "T", 0, 0);
  EXPECT_TRUE(Logged("Preparando para receber residuo. Total: 7"));
}

TEST_F(ListsErpTest, CollectionListsOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  struct Case {
    const char* method;
    std::vector<std::string> args;
    // JSON null is expected when an empty type is given.
    const char* type;  // empty: JSON null
    const char* array;
    size_t records;
  };
  const Case cases[] = {
      {"GetJSONListaColeta",
       {"", "5", "R", "I", "1", "50"},
       "utColeta.TListaColeta",
       "FListaColeta",
       2},
      {"GetListaColeta", {"", "5", "S", "I", "51", "100"}, "", "", 0},
      {"GetJSONListaColetaNota",
       {"", "5", "I", "1", "50"},
       "utColetaNota.TListaColetaNota",
       "FListaColetaNota",
       3},
      {"GetJSONListaColetaTipo",
       {"", "5", "I", "1", "50"},
       "utColetaTipo.TListaColetaTipo",
       "FListaColetaTipo",
       3},
      {"GetJSONListaColetaProduto",
       {"", "5", "I", "1", "50"},
       "utColetaProduto.TListaColetaProduto",
       "FListaColetaProduto",
       3},
      {"GetJSONListaColetaProdutoCliente",
       {"", "5", "T", "0", "0"},
       "utColetaProdutoCliente.TListaColetaProdutoCliente",
       "FListaColetaProdutoCliente",
       1},
      {"GetJSONListaItemColetaReciclado",
       {"", "5", "I", "1", "2"},
       "utItemColetaReciclado.TListaItemColetaReciclado",
       "FListaItemColetaReciclado",
       2},
      {"GetJSONListaItemColetaResiduo",
       {"", "5", "", "0", "0"},
       "utItemColetaResiduo.TListaItemColetaResiduo",
       "FListaItemColetaResiduo",
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto reply = boost::json::parse(client.Send("GET", remote::RestTarget(c.method, c.args)).body);
    ASSERT_TRUE(reply.as_object().contains("result")) << reply;
    const auto& value = reply.at("result").at(0);
    // An empty type marks a call expected to answer JSON null; the remaining checks apply only to
    // objects.
    if (std::string(c.type).empty()) {
      EXPECT_TRUE(value.is_null()) << value;
      continue;
    }
    ASSERT_TRUE(value.is_object()) << value;
    EXPECT_EQ(value.at("type"), c.type);
    // The record count of the named array is compared, not its contents.
    EXPECT_EQ(value.at("fields").at(c.array).as_array().size(), c.records);
  }
  server.Stop();
}

}  // namespace
}  // namespace server::lists::testing
