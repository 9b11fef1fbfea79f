/*
 * Checks the reference lists (operators, modules, parameters, basic and dynamic data, payment
 * forms, services and cancellation reasons) mostly by calling module methods by name through
 * server::Call, and in the last test over HTTP. Each test builds its own module with NewModule,
 * and checks both the returned records and the lines ModuleLines() reports, including the dash
 * line that closes each method's log. A test that needs altered data calls UseChangedCopy before
 * NewModule, so that the module it builds reads the changed copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <regex>

#include "entities/ut_dados_basico.h"
#include "entities/ut_dinamico.h"
#include "entities/ut_modulo.h"
#include "entities/ut_operador.h"
#include "entities/ut_pagamento.h"
#include "entities/ut_parametro.h"
#include "entities/ut_servico.h"
#include "entities/ut_status_cancela.h"
#include "lists_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::lists::testing {
namespace {

// Most methods end their log with 28 dashes; services end with 30.
const std::string kSeparator28 = "----------------------------";
const std::string kSeparator30 = "------------------------------";

TEST_F(ListsErpTest, OperadorCarriesTheEnvironmentalFlagOnlyInWindowMode) {
  auto module = NewModule();
  // Window mode "I" must set FAo_Ambiental to "S", while a plain call and a count call leave it
  // empty. Callers 2 and 5 must get the same operators.
  auto window = server::Call<std::unique_ptr<entities::TListaOperador>>(*module, "GetListaOperador",
                                                                        "", "2", "I", 1, 50);
  auto all = server::Call<std::unique_ptr<entities::TListaOperador>>(*module, "GetListaOperador",
                                                                     "", "5", "", 1, 50);
  ASSERT_TRUE(window && all);
  ASSERT_EQ(window->FListaOperador.size(), all->FListaOperador.size());
  ASSERT_FALSE(all->FListaOperador.empty());
  for (size_t i = 0; i < all->FListaOperador.size(); ++i) {
    const auto& w = window->FListaOperador[i];
    const auto& a = all->FListaOperador[i];
    EXPECT_EQ(w.FAo_Ambiental, "S");
    EXPECT_EQ(a.FAo_Ambiental, "");
    EXPECT_EQ(w.FCd_Operador, a.FCd_Operador);  // whatever the calling operator
    EXPECT_EQ(w.FSenha, a.FSenha);
    EXPECT_FALSE(a.FSenha.empty());
    EXPECT_NE(a.FSenha, "1234");  // enciphered
    EXPECT_FALSE(a.FCd_Estoque.empty());
    EXPECT_FALSE(a.FTabela_Preco.empty());
  }
  auto count = server::Call<std::unique_ptr<entities::TListaOperador>>(*module, "GetListaOperador",
                                                                       "", "2", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->FListaOperador[0].FQtd_Registro, std::to_string(all->FListaOperador.size()));
  EXPECT_EQ(count->FListaOperador[0].FAo_Ambiental, "");
}

TEST_F(ListsErpTest, OperadorWithoutMainWarehouseGetsZero) {
  // Removing operator 2's warehouse links must make its FCd_Estoque "0" rather than empty or
  // missing.
  UseChangedCopy({"DELETE FROM OPERADOR_ESTOQUE WHERE CD_OPERADOR = 2"});
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaOperador>>(*module, "GetListaOperador",
                                                                      "", "2", "x", 0, 0);
  ASSERT_NE(list, nullptr);
  auto it = std::find_if(list->FListaOperador.begin(), list->FListaOperador.end(),
                         [](const auto& o) { return o.FCd_Operador == "2"; });
  ASSERT_NE(it, list->FListaOperador.end());
  EXPECT_EQ(it->FCd_Estoque, "0");
}

TEST_F(ListsErpTest, ModuloCombinesEveryOperatorWithEveryModule) {
  auto module = NewModule();
  // One record per active mobile operator and module: 3 operators and 4 modules would give 12
  // records.
  auto counts = module->FDConnection->Query(
      "SELECT (SELECT COUNT(*) FROM OPERADOR WHERE AO_MOBILE = 'S' AND AO_ATIVO = 'S') * "
      "(SELECT COUNT(*) FROM MODULO_MOBILE) N FROM DUAL");
  auto list = server::Call<std::unique_ptr<entities::TListaModulo>>(*module, "GetListaModulo", "",
                                                                    "1", "", 0, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::to_string(list->FListaModulo.size()), counts.Text(0, "N"));
  bool granted = false, refused = false;
  for (const auto& m : list->FListaModulo) {
    ASSERT_TRUE(m.FAcesso == "S" || m.FAcesso == "N") << m.FAcesso;
    (m.FAcesso == "S" ? granted : refused) = true;
  }
  EXPECT_TRUE(granted && refused);
  auto lines = ModuleLines();
  // The query creation, its opening and the first module's line must be logged in that order.
  auto at = std::find(lines.begin(), lines.end(), "ListaModulo - Criando Querys");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "ListaModulo - Query aberta");
  EXPECT_TRUE((at + 2)->starts_with("Obtendo Módulo: "));
  EXPECT_EQ(lines[lines.size() - 2], "Módulos - Processo Finalizado.");
  EXPECT_EQ(lines.back(), kSeparator28);
}

TEST_F(ListsErpTest, ParametroByApp) {
  auto module = NewModule();
  struct Case {
    const char* modulo;
    size_t records;
  };
  // The module name is matched case-sensitively. "logistica" and an empty name both give a single
  // placeholder record with empty key and value.
  for (const Case& c :
       {Case{"LOGISTICA", 2}, Case{"RESTAURANTE", 8}, Case{"logistica", 1}, Case{"", 1}}) {
    SCOPED_TRACE(c.modulo);
    auto list = server::Call<std::unique_ptr<entities::TListaParametro>>(
        *module, "GetListaParametro", c.modulo);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->FListaParametro.size(), c.records);
    if (c.records == 1) {
      EXPECT_EQ(list->FListaParametro[0].FChave, "");
      EXPECT_EQ(list->FListaParametro[0].FValor, "");
    }
    if (std::string(c.modulo) == "RESTAURANTE") {
      auto couvert = std::find_if(list->FListaParametro.begin(), list->FListaParametro.end(),
                                  [](const auto& p) { return p.FChave == "VL_COUVERT"; });
      ASSERT_NE(couvert, list->FListaParametro.end());
      // The couvert value is formatted as Brazilian currency, e.g. "R$12,50".
      EXPECT_TRUE(std::regex_match(couvert->FValor, std::regex(R"(R\$[0-9.]+,[0-9]{2})")))
          << couvert->FValor;
    }
  }
  auto lines = ModuleLines();
  EXPECT_EQ(lines.back(), kSeparator28);
  EXPECT_EQ(lines[lines.size() - 2], "Parâmetro - Processo Finalizado.");
  // The empty name ran last, so its placeholder is logged with nothing after the colon.
  EXPECT_EQ(lines[lines.size() - 3], "Obtendo parâmetro: ");
}

TEST_F(ListsErpTest, DadosBasicoAndDinamicoAreOneRecord) {
  auto module = NewModule();
  auto dados = server::Call<std::unique_ptr<entities::TListaDadosBasico>>(
      *module, "GetListaDadosBasico", "", "");
  ASSERT_NE(dados, nullptr);
  ASSERT_EQ(dados->FListaDadosBasico.size(), 1u);
  // DATA is TO_CHAR without a mask: the session's date format (Brazilian DD/MM/RR);
  // DATA_CONTROLE carries its own DD/MM/RRRR mask.
  EXPECT_TRUE(
      std::regex_match(dados->FListaDadosBasico[0].FData, std::regex(R"(\d{2}/\d{2}/\d{2})")))
      << dados->FListaDadosBasico[0].FData;
  EXPECT_TRUE(std::regex_match(dados->FListaDadosBasico[0].FDataControle,
                               std::regex(R"(\d{2}/\d{2}/\d{4})")))
      << dados->FListaDadosBasico[0].FDataControle;
  auto dinamico =
      server::Call<std::unique_ptr<entities::TListaDinamico>>(*module, "GetListaDinamico", "", "");
  ASSERT_NE(dinamico, nullptr);
  ASSERT_EQ(dinamico->FListaDinamico.size(), 1u);
  EXPECT_FALSE(dinamico->FListaDinamico[0].FQtd_Paginacao_Produto.empty());
  // The whole log, in order: connection set-up, then each method's progress line, finish line and
  // separator.
  EXPECT_EQ(ModuleLines(), (std::vector<std::string>{
                               "ServerMethods - Criando FDPrincipal",
                               "ServerMethods - FDPrincipal conectado",
                               "Obtendo dados básico",
                               "Dados básicos - Processo Finalizado.",
                               kSeparator28,
                               "Obtendo campos dinâmicos para venda",
                               "Campos dinâmicos - Processo Finalizado.",
                               kSeparator28,
                           }));
}

TEST_F(ListsErpTest, PagamentoNeedsADefaultCompany) {
  auto module = NewModule();
  auto list = server::Call<std::unique_ptr<entities::TListaPagamento>>(*module, "GetListaPagamento",
                                                                       "", "2", "", 0, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->FListaPagamento.empty());
  for (const auto& p : list->FListaPagamento) EXPECT_FALSE(p.FDs_Forma_Pagto.empty());
  // An operator without a default company compares with '' (null): no row at all.
  auto count = server::Call<std::unique_ptr<entities::TListaPagamento>>(
      *module, "GetListaPagamento", "", "99", "T", 0, 0);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->FListaPagamento[0].FQtd_Registro, "0");
  EXPECT_EQ(server::Call<std::unique_ptr<entities::TListaPagamento>>(*module, "GetListaPagamento",
                                                                     "", "99", "", 0, 0),
            nullptr);
  // A quote in the operator code stays inside its literal, which then is no number.
  EXPECT_THROW(server::Call<std::unique_ptr<entities::TListaPagamento>>(
                   *module, "GetListaPagamento", "", "2' OR '1'='1", "", 0, 0),
               db::Error);
}

TEST_F(ListsErpTest, ServicoAndStatusCancelaLogTheirOwnWay) {
  auto module = NewModule();
  auto servicos = server::Call<std::unique_ptr<entities::TListaServico>>(*module, "GetListaServico",
                                                                         "", "2", "", 0, 0);
  // Services close their log with 30 dashes instead of 28.
  auto lines = ModuleLines();
  EXPECT_EQ(lines.back(), kSeparator30);
  // A progress line comes just before the separator only when at least one service was returned.
  if (servicos != nullptr) {
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("Obtendo serviço: "));
  }
  auto motivos = server::Call<std::unique_ptr<entities::TListaStatusCancela>>(
      *module, "GetListaStatusCancela", "13/12/2026", "2", "I", 2, 3);
  ASSERT_NE(motivos, nullptr);
  ASSERT_EQ(motivos->FListaStatusCancela.size(), 2u);
  // Ordered by description: Desistência, Pedido em duplicidade, Prazo, Preço.
  EXPECT_EQ(motivos->FListaStatusCancela[0].FDs_Motivo, "Pedido em duplicidade");
  EXPECT_EQ(motivos->FListaStatusCancela[0].FCd_Motivo, "4");
  lines = ModuleLines();
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "Inicializando status cancela - Data: 13/12/2026"), 1);
  EXPECT_EQ(lines[lines.size() - 2], "Status de cancelamento - Processo Finalizado.");
}

TEST_F(ListsErpTest, ReferenceListsOverHttp) {
  // One server serves every case here, unlike the per-call server in the products test.
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  auto result = [&](const std::string& method, const std::vector<std::string>& args) {
    auto reply = boost::json::parse(client.Send("GET", remote::RestTarget(method, args)).body);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << ": " << reply;
    // A missing result gives JSON null, so the loop reports the EXPECT failure and goes on with
    // the next case.
    return reply.as_object().contains("result") ? reply.at("result").at(0) : boost::json::value();
  };
  struct Case {
    const char* method;
    std::vector<std::string> args;
    const char* type;  // empty: JSON null
  };
  const Case cases[] = {
      {"GetJSONListaOperador", {"", "1", "I", "1", "2"}, "utOperador.TListaOperador"},
      {"GetJSONListaModulo", {"", "1", "T", "0", "0"}, "utModulo.TListaModulo"},
      {"GetJSONListaParametro", {"logistica"}, "utParametro.TListaParametro"},
      {"GetJSONListaDadosBasico", {"", ""}, "utDadosBasico.TListaDadosBasico"},
      {"GetJSONListaDinamico", {"", ""}, "utDinamico.TListaDinamico"},
      {"GetJSONListaPagamento", {"", "99", "I", "1", "50"}, ""},
      {"GetJSONListaStatusCancela", {"", "1", "I", "5", "9"}, ""},
      {"GetListaStatusCancela", {"", "1", "I", "1", "1"}, "utStatusCancela.TListaStatusCancela"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto value = result(c.method, c.args);
    if (std::string(c.type).empty()) {
      EXPECT_TRUE(value.is_null()) << value;
    } else {
      ASSERT_TRUE(value.is_object()) << value;
      EXPECT_EQ(value.at("type"), c.type);
    }
  }
  server.Stop();
}

}  // namespace
}  // namespace server::lists::testing
