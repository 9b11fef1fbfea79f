// What a busy restaurant does at once, each waiter's tablet a session of its own on one ERP:
// several waiters post to one tab, closings run side by side, a tab is closed while a waiter
// posts to it.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "entities/ut_fechamento_restaurante.h"
#include "entities/ut_lancamento.h"
#include "restaurante_fixture.h"

namespace server::restaurante_testing {
namespace {

class RestauranteConcurrencyTest : public RestauranteTest {
 protected:
  void SetUp() override {
    RestauranteTest::SetUp();
    UseCopy();
    Get("VerificaStatusComandaMesa", {"LANCAMENTO", "C", "1"});  // the server is up
  }

  // A posting of `itens` products (one with a complement) on tab `comanda`.
  static std::string Posting(const std::string& comanda, int itens) {
    entities::TLancamento lancamento;
    lancamento.FCd_Cliente = "1";
    lancamento.FCd_Comanda = comanda;
    for (int i = 0; i < itens; ++i) {
      entities::TItensLancamento item;
      item.FCd_Produto = "3001";
      item.FQtd_Produto = "1";
      item.FCd_Operador = "4";
      if (i == 0) item.FItensLancamentoComplemento = {{"1"}};
      lancamento.FItensLancamento.push_back(item);
    }
    entities::TListaLancamento lista;
    lista.FListaLancamento = {lancamento};
    return EnvelopeOf(lista);
  }
  static std::string Closing(const std::string& nr_comanda) {
    entities::TFechamentoRestaurante fechamento;
    fechamento.FAo_Cobra_Taxa = "S";
    fechamento.FAo_Cobra_Couvert = "S";
    fechamento.FQtd_Pessoa = "2";
    fechamento.FItensFechamentoRestaurante = {{nr_comanda}};
    entities::TListaFechamentoRestaurante lista;
    lista.FListaFechamentoRestaurante = {fechamento};
    return EnvelopeOf(lista);
  }
  bool Answer(const json::value& reply) {
    return reply.as_object().contains("result") && reply.at("result").at(0).as_bool();
  }
  std::string Count(const std::string& table, const std::string& where) {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

TEST_F(RestauranteConcurrencyTest, WaitersPostingToOneTabAtOnceLoseNothing) {
  constexpr int kWaiters = 4, kPostings = 5, kItems = 3;
  std::atomic<int> refused{0};
  std::vector<std::thread> waiters;
  for (int w = 0; w < kWaiters; ++w) {
    waiters.emplace_back([&] {
      for (int p = 0; p < kPostings; ++p) {
        if (!Answer(Post("SincronizarLancamento", Posting("1", kItems)))) ++refused;
      }
    });
  }
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(refused, 0);
  const std::string mine = "CD_LANCAMENTO_REST >= 1000000";
  EXPECT_EQ(Count("LANCAMENTO_REST", mine + " AND CD_COMANDA = 1"),
            std::to_string(kWaiters * kPostings));
  EXPECT_EQ(Count("ITENS_LANCAMENTO_REST", mine), std::to_string(kWaiters * kPostings * kItems));
  EXPECT_EQ(Count("ITENS_LANCAMENTO_REST_COMP", "CD_ITENS_LANCAMENTO_REST >= 1000000"),
            std::to_string(kWaiters * kPostings));
}

TEST_F(RestauranteConcurrencyTest, ClosingsSideBySideGetDistinctCodes) {
  Exec("UPDATE PARAMETRO SET VALOR = 'C' WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE'");
  const std::string tabs[] = {"101", "102", "103", "105"};
  std::atomic<int> refused{0};
  std::vector<std::thread> waiters;
  for (const std::string& tab : tabs) {
    waiters.emplace_back([&, tab] {
      for (int round = 0; round < 3; ++round) {
        if (!Answer(Post("SincronizarFechamentoRestaurante", Closing(tab)))) ++refused;
      }
    });
  }
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Count("COMESA_CODIGO_BARRA", "CODIGO <> '@$1' AND CODIGO LIKE '@$%'"), "12");
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT CODIGO) FROM COMESA_CODIGO_BARRA_ITEM "
                   "WHERE CODIGO <> '@$1'"),
            "12");
  EXPECT_EQ(Count("COMANDA", "AO_BLOQUEADA = 'S'"), "4");
}

// Tab 2 is tied to a customer: once its bill is asked for, the blocking rule refuses postings.
// Each posting that answered true is on the tab whole, each refused one left nothing, and the
// closing lists and blocks its tab: nothing is half done.
TEST_F(RestauranteConcurrencyTest, ATabClosedWhileAWaiterPostsIsNeverHalfClosed) {
  Exec("UPDATE PARAMETRO SET VALOR = 'C' WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE'");
  constexpr int kPostings = 12, kItems = 2;
  std::atomic<int> accepted{0};
  std::atomic<bool> closed{false};
  std::thread waiter([&] {
    for (int p = 0; p < kPostings; ++p) {
      if (Answer(Post("SincronizarLancamento", Posting("2", kItems)))) ++accepted;
    }
  });
  std::thread cashier([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    closed = Answer(Post("SincronizarFechamentoRestaurante", Closing("102")));
  });
  waiter.join();
  cashier.join();
  ASSERT_TRUE(closed);
  const std::string mine = "CD_LANCAMENTO_REST >= 1000000";
  EXPECT_EQ(Count("LANCAMENTO_REST", mine + " AND CD_COMANDA = 2"), std::to_string(accepted));
  EXPECT_EQ(Count("ITENS_LANCAMENTO_REST", mine), std::to_string(accepted * kItems));
  EXPECT_EQ(Scalar("SELECT AO_BLOQUEADA FROM COMANDA WHERE CD_COMANDA = 2"), "S");
  EXPECT_EQ(Count("COMESA_CODIGO_BARRA_ITEM", "COMESA = 102"), "1");
  EXPECT_EQ(First(Get("VerificaStatusComandaMesa", {"LANCAMENTO", "C", "2"})), "Comanda bloqueada");
  EXPECT_FALSE(Answer(Post("SincronizarLancamento", Posting("2", 1))));
}

}  // namespace
}  // namespace server::restaurante_testing
