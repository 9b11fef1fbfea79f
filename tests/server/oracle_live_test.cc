// The server's lists and the order upload end to end on a real Oracle ERP: a TServerMethods1
// whose calls borrow from the pool opened on ORACLE_TEST_DSN (tests/support/
// oracle_test_account.h), as in production. The data of a company's ERP is not known here, so
// the checks are what holds on any ERP: the count record agrees with the rows, windows cover the
// list once, the reference lists answer, and an uploaded quote is stored with its items. The
// operator is ORACLE_TEST_OPERADOR, else the lowest active mobile operator. The upload commits a
// quote: point ORACLE_TEST_DSN at a test copy of the ERP, never at production. Without
// ORACLE_TEST_DSN every test is skipped with the reason.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/oracle/driver_options.h"
#include "db/oracle/session_pool.h"
#include "entities/envelope_writer.h"
#include "entities/ut_cliente.h"
#include "entities/ut_dados_basico.h"
#include "entities/ut_dinamico.h"
#include "entities/ut_estoque.h"
#include "entities/ut_grupo_produto.h"
#include "entities/ut_modulo.h"
#include "entities/ut_operador.h"
#include "entities/ut_pagamento.h"
#include "entities/ut_parametro.h"
#include "entities/ut_pedido.h"
#include "entities/ut_produto.h"
#include "entities/ut_servico.h"
#include "entities/ut_status_cancela.h"
#include "entities/ut_tabela_preco.h"
#include "infra/data_module.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "support/oracle_test_account.h"
#include "support/temp_dir.h"

namespace server {
namespace {

// Each test gets a fresh TDmDados in a temporary folder, logged on with the account from the
// environment, and a TServerMethods1 on it. Every server call is followed by EndCall, as after a
// remote call.
class OracleLiveModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<db::Account> account = testing_util::OracleTestAccount();
    // Without an account the test is skipped before any driver option is set or any module is
    // made; TearDown still runs and meets empty pointers.
    if (!account) GTEST_SKIP() << testing_util::kOracleSkipReason;
    db::oracle::Configure(testing_util::OracleTestDriverOptions());
    dados_ = std::make_unique<infra::TDmDados>(folder_.path());
    dados_->vUsuario = account->user;
    dados_->vSenha = account->password;
    dados_->vDataBase = account->database;
    module_ = std::make_unique<TServerMethods1>(*dados_);
    module_->DSServerModuleCreate();
    const char* operador = std::getenv("ORACLE_TEST_OPERADOR");
    // An operator given in ORACLE_TEST_OPERADOR wins unless it is empty; otherwise the lowest code
    // among operators that are both mobile and active is used.
    operador_ = operador && *operador ? operador
                                      : Scalar(
                                            "SELECT MIN(CD_OPERADOR) FROM OPERADOR "
                                            "WHERE AO_MOBILE = 'S' AND AO_ATIVO = 'S'");
    // The lookup is ended before the assertion, so it is ended even when no operator is found and
    // SetUp stops.
    module_->EndCall();
    ASSERT_FALSE(operador_.empty()) << "no active mobile operator: set ORACLE_TEST_OPERADOR";
  }
  void TearDown() override {
    // The module holds a reference to dados_, so it goes first. The pool is closed and
    // default-constructed driver options are put back only after both are gone.
    module_.reset();
    dados_.reset();
    db::oracle::SessionPool::CloseAll();
    db::oracle::Configure(db::oracle::DriverOptions{});
  }

  std::string Scalar(const std::string& sql) {
    const db::ResultSet rows = module_->FDConnection->Query(sql);
    // No row gives an empty string, which SetUp then reads as no operator.
    return rows.Empty() ? std::string() : rows.Text(0, 0);
  }

  // The keys of every record of a list call `list(tipo, inicio, fim)`, in order; each call
  // ends as a remote call does.
  template <class List, class Record>
  using ListCall = std::function<std::unique_ptr<List>(const std::string&, int32_t, int32_t)>;

  template <class List, class Record>
  std::vector<std::string> Keys(const ListCall<List, Record>& list,
                                std::vector<Record> List::*records, std::string Record::*key,
                                const std::string& tipo, int32_t inicio, int32_t fim) {
    // A null answer yields no keys, the same as a list with no records. The call is ended before
    // the records are read.
    std::unique_ptr<List> answer = list(tipo, inicio, fim);
    module_->EndCall();
    std::vector<std::string> keys;
    if (answer) {
      for (const Record& record : (*answer).*records) keys.push_back(record.*key);
    }
    return keys;
  }

  // The paging contract on whatever rows the ERP holds: the count record counts the whole
  // list, two windows give the whole list, a window past the end gives no list.
  template <class List, class Record>
  void CheckPaging(const ListCall<List, Record>& list, std::vector<Record> List::*records,
                   std::string Record::*key) {
    // Type T asks only for the count: a single record whose FQtd_Registro holds the size of the
    // whole list.
    std::unique_ptr<List> count = list("T", 0, 0);
    module_->EndCall();
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(((*count).*records).size(), 1u);
    const int total = std::stoi(((*count).*records)[0].FQtd_Registro);
    // An empty type with a 0..0 range must give the whole list in one answer.
    const std::vector<std::string> all = Keys(list, records, key, "", 0, 0);
    EXPECT_EQ(static_cast<int>(all.size()), total);
    // With total 5, half is 2: windows 1..2 and 3..5 must join to the five keys of the full list
    // in the same order, and 6..55 must give nothing.
    const int half = total / 2;
    std::vector<std::string> windows = Keys(list, records, key, "I", 1, half);
    for (const std::string& k : Keys(list, records, key, "I", half + 1, total)) {
      windows.push_back(k);
    }
    EXPECT_EQ(windows, all);
    EXPECT_TRUE(Keys(list, records, key, "I", total + 1, total + 50).empty());
  }

  // folder_ is declared first so it outlives dados_, which works in its path; module_ comes after
  // dados_, which it refers to, so it is destroyed before it.
  testing_util::TempDir folder_;
  std::unique_ptr<infra::TDmDados> dados_;
  std::unique_ptr<TServerMethods1> module_;
  std::string operador_;
};

TEST_F(OracleLiveModuleTest, CustomerAndProductListsPageConsistently) {
  using entities::TCliente;
  using entities::TListaCliente;
  using entities::TListaProduto;
  using entities::TProduto;
  {
    SCOPED_TRACE("GetListaCliente");
    // Each lambda binds an empty first argument and operador_, and leaves the type and window to
    // CheckPaging.
    ListCall<TListaCliente, TCliente> clientes = [&](const std::string& tipo, int32_t i,
                                                     int32_t f) {
      return server::Call<std::unique_ptr<entities::TListaCliente>>(*module_, "GetListaCliente", "",
                                                                    operador_, tipo, i, f);
    };
    CheckPaging(clientes, &TListaCliente::FListaCliente, &TCliente::FCd_Cliente);
  }
  {
    SCOPED_TRACE("GetListaProduto");
    ListCall<TListaProduto, TProduto> produtos = [&](const std::string& tipo, int32_t i,
                                                     int32_t f) {
      return server::Call<std::unique_ptr<entities::TListaProduto>>(*module_, "GetListaProduto", "",
                                                                    operador_, tipo, i, f);
    };
    CheckPaging(produtos, &TListaProduto::FListaProduto, &TProduto::FCd_Produto);
  }
}

TEST_F(OracleLiveModuleTest, ReferenceListsAnswerOnTheErp) {
  // Each entry names one server method and a call with arguments fit for it. Only that the call
  // returns without throwing is checked, not what it lists.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"GetListaOperador",
       [&] {
         server::Call<std::unique_ptr<entities::TListaOperador>>(*module_, "GetListaOperador", "",
                                                                 operador_, "", 0, 0);
       }},
      {"GetListaModulo",
       [&] {
         server::Call<std::unique_ptr<entities::TListaModulo>>(*module_, "GetListaModulo", "",
                                                               operador_, "", 0, 0);
       }},
      {"GetListaParametro",
       [&] {
         server::Call<std::unique_ptr<entities::TListaParametro>>(*module_, "GetListaParametro",
                                                                  "1");
       }},
      {"GetListaDadosBasico",
       [&] {
         server::Call<std::unique_ptr<entities::TListaDadosBasico>>(*module_, "GetListaDadosBasico",
                                                                    "", operador_);
       }},
      {"GetListaDinamico",
       [&] {
         server::Call<std::unique_ptr<entities::TListaDinamico>>(*module_, "GetListaDinamico", "",
                                                                 operador_);
       }},
      {"GetListaPagamento",
       [&] {
         server::Call<std::unique_ptr<entities::TListaPagamento>>(*module_, "GetListaPagamento", "",
                                                                  operador_, "", 0, 0);
       }},
      {"GetListaServico",
       [&] {
         server::Call<std::unique_ptr<entities::TListaServico>>(*module_, "GetListaServico", "",
                                                                operador_, "", 0, 0);
       }},
      {"GetListaStatusCancela",
       [&] {
         server::Call<std::unique_ptr<entities::TListaStatusCancela>>(
             *module_, "GetListaStatusCancela", "", operador_, "", 0, 0);
       }},
      {"GetListaTabela_Preco",
       [&] {
         server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
             *module_, "GetListaTabela_Preco", "", operador_, "", 0, 0);
       }},
      {"GetListaGrupo_Produto",
       [&] {
         server::Call<std::unique_ptr<entities::TListaGrupo_Produto>>(
             *module_, "GetListaGrupo_Produto", "", operador_, "", 0, 0);
       }},
      {"GetListaEstoque",
       [&] {
         server::Call<std::unique_ptr<entities::TListaEstoque>>(*module_, "GetListaEstoque", "",
                                                                operador_, "", 0, 0);
       }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    // Ended after every call, thrown or not, so each method is called only after the previous one
    // has been ended.
    module_->EndCall();
  }
}

// A quote for the operator's first customer with the first product of the catalogue, paid by
// the first payment term the operator's lists offer that customer.
TEST_F(OracleLiveModuleTest, AnUploadedQuoteIsStoredWithItsItems) {
  // Fetches the first customer and the first product of the operator's lists through one-record
  // windows, plus all payment terms.
  auto clientes = server::Call<std::unique_ptr<entities::TListaCliente>>(
      *module_, "GetListaCliente", "", operador_, "I", 1, 1);
  auto produtos = server::Call<std::unique_ptr<entities::TListaProduto>>(
      *module_, "GetListaProduto", "", operador_, "I", 1, 1);
  auto pagamentos = server::Call<std::unique_ptr<entities::TListaPagamento>>(
      *module_, "GetListaPagamento", "", operador_, "", 0, 0);
  module_->EndCall();
  // A missing list is taken as an ERP without the needed data, so the test is skipped rather than
  // failed.
  if (!clientes || !produtos || !pagamentos) {
    GTEST_SKIP() << "operator " << operador_ << " has no customer, product or payment term";
  }
  const entities::TCliente& cliente = clientes->FListaCliente.at(0);
  const entities::TProduto& produto = produtos->FListaProduto.at(0);
  // The first payment term is the default; the loop replaces it with the last term tied to the
  // customer, if there is one.
  const entities::TPagamento* pagamento = &pagamentos->FListaPagamento.at(0);
  for (const auto& p : pagamentos->FListaPagamento) {
    if (p.FCd_Cliente == cliente.FCd_Cliente) pagamento = &p;
  }

  entities::TPedido pedido;
  pedido.FTipo_Pedido = "C";
  pedido.FCd_Cliente = cliente.FCd_Cliente;
  pedido.FCd_Operador = operador_;
  pedido.FCd_Forma_Pagto = pagamento->FCd_Forma_Pagto;
  pedido.FCd_Tipo_Pagto = pagamento->FCd_Tipo_Pagto;
  pedido.FCd_Estoque = produto.FCd_Estoque;
  pedido.FObservacao = "Teste automatizado do servidor de sincronismo";
  entities::TItensPedido item;
  item.FCd_Produto = produto.FCd_Produto;
  item.FQtd_Produto = "1";
  // A product with an empty FValor is sent at unit price 1.
  item.FVl_Unitario = produto.FValor.empty() ? "1" : produto.FValor;
  item.FCd_Contrato = "0";
  pedido.FItensPedido = {item};
  entities::TListaPedido lista;
  lista.FListaPedido = {pedido};
  std::string envelope;
  // The quote list is written into the JSON envelope text that SincronizarPedido takes, then
  // parsed back for the call.
  entities::WriteEnvelope(envelope, lista);

  // -1 lets the check below tell an untouched code from one the upload filled in.
  int64_t codigo = -1;
  const bool stored =
      server::Call<bool>(*module_, "SincronizarPedido", boost::json::parse(envelope), codigo);
  module_->EndCall();
  ASSERT_TRUE(stored);
  ASSERT_GT(codigo, 0);
  const std::string n = std::to_string(codigo);
  // The stored quote is looked up by the returned code: it must belong to the chosen customer and
  // have exactly the one item sent.
  EXPECT_EQ(Scalar("SELECT CD_CLIENTE FROM COTACAO WHERE CD_COTACAO = " + n), cliente.FCd_Cliente);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + n), "1");
  // The verification queries are ended too.
  module_->EndCall();
}

}  // namespace
}  // namespace server
