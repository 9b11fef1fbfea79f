/*
 * Tests SincronizarPedido, which creates or updates ERP documents of four kinds (quote, counter
 * sale, service control and budget) with their product and service lines and instalments, and
 * reports a document number through an out parameter. Upload envelopes the orders, parses them to
 * JSON and calls the module; Novo, Existente, Produto and Servico build the inputs. The cases
 * check creation per kind, updates in place, status E, item errors that are skipped, whole-call
 * rollback and what then happens to the number, line numbering, totals with composite products,
 * null, empty and wrong-class envelopes, and the HTTP route with its status codes.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>
#include <utility>
#include <vector>

#include "entities/ut_cliente.h"
#include "entities/ut_pedido.h"
#include "erp_module_fixture.h"
#include "pedido_builders.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

using entities::TPedido;

class SincronizarPedidoTest : public ErpModuleTest {
 protected:
  // codigo is an out parameter: on success it holds the last document's number, and on failure the
  // tests show it keeps the caller's value.
  bool Upload(const std::vector<TPedido>& pedidos, int64_t& codigo) {
    return server::Call<bool>(*module_, "SincronizarPedido",
                              boost::json::parse(EnvelopeOf(pedidos)), codigo);
  }
  std::string Count(const std::string& table, const std::string& where) {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

TEST_F(SincronizarPedidoTest, CreatesEveryTypeWithItemsTaxesTotalsAndInstalments) {
  struct Case {
    std::string tipo, label, table, key, lines, services;
  };
  // Fields: kind letter, label used in logs and in the observation, header table, key column,
  // product-line table and service-line table. V has no service table, so it gets no services.
  const Case cases[] = {
      {"C", "Cotação", "COTACAO", "CD_COTACAO", "PECAS_COTACAO", "SERVICOS_COTACAO"},
      {"V", "Venda Balcão", "VENDAS_BALCAO", "NR_VENDA", "ITENS_VENDA_BALCAO", ""},
      {"S", "Ctrl. Serviço", "COTACAO_NEW", "CD_COTACAO", "PECAS_COTACAO_NEW",
       "SERVICOS_COTACAO_NEW"},
      {"O", "Orçamento", "ORCAMENTO", "CD_ORCAMENTO", "PECAS_ORCAMENTO", "SERVICOS_ORCAMENTO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    TPedido pedido = Novo(c.tipo);
    pedido.FObservacao = "Entregar pela manhã";
    if (!c.services.empty()) pedido.FItensPedidoServico = {Servico("1", "2", "50")};
    int64_t codigo = -1;
    ASSERT_TRUE(Upload({pedido}, codigo));
    ASSERT_GT(codigo, 0);
    const std::string n = std::to_string(codigo);
    const std::string where = c.key + " = " + n;
    EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM " + c.table + " WHERE " + where),
              c.label + " realizada pelo ORVA Mobile - Entregar pela manhã");
    EXPECT_EQ(Scalar("SELECT CD_CLIENTE FROM " + c.table + " WHERE " + where), "101");
    EXPECT_EQ(Scalar("SELECT TIPO_STATUS FROM " + c.table + " WHERE " + where), "R");
    EXPECT_EQ(Count(c.lines, where), "2");
    if (!c.services.empty()) {
      EXPECT_EQ(Count(c.services, where), "1");
    }
    // Instalments are found by document number plus kind letter, and Novo's payment form gives
    // three of them.
    EXPECT_EQ(Count("VENCIMENTO", "CHAVE = " + n + " AND TIPO_DOCUMENTO = '" + c.tipo + "'"), "3");
    // Totals are not checked for S.
    if (c.tipo != "S") {
      // 2 x 10 + 19,90 in products, plus 2 x 50 in services, plus the taxes the ERP added.
      const double liquido =
          std::stod(Scalar("SELECT VL_TOTAL_LIQUIDO * 100 FROM " + c.table + " WHERE " + where)) /
          100;
      // Products are 39,9 (2 x 10 + 19,90); services add 2 x 50, giving 139,9. Taxes can only
      // raise it, hence GE.
      EXPECT_GE(liquido, c.services.empty() ? 39.9 : 139.9);
      EXPECT_EQ(Scalar("SELECT VL_TOTAL_PECAS FROM " + c.table + " WHERE " + where), "39,9");
    }
    EXPECT_TRUE(Logged("Gerando " + c.label + ": " + n));
    EXPECT_TRUE(Logged(c.label + ": " + n + " gerada com sucesso !"));
  }
  const auto lines = ModuleLines();
  // The module log runs from the connection's creation to "Processo Finalizado." and the
  // separator.
  EXPECT_EQ(lines.front(), "ServerMethods - Criando FDPrincipal");
  EXPECT_TRUE(Logged("Criando variáveis para receber pedido do mobile..."));
  EXPECT_EQ(lines[lines.size() - 2], "Processo Finalizado.");
  EXPECT_EQ(lines.back(), "----------------------------");
}

TEST_F(SincronizarPedidoTest, ExistingDocumentGetsPaymentTermsAndItsItemsReplaced) {
  int64_t codigo = 0;
  ASSERT_TRUE(Upload({Novo("C")}, codigo));
  const std::string n = std::to_string(codigo);
  const std::string cotacoes = Count("COTACAO", "1 = 1");
  TPedido pedido = Existente("C", n, "");
  pedido.FCd_Forma_Pagto = "3";
  pedido.FItensPedido = {Produto("1003", "4", "30")};
  int64_t retorno = 0;
  ASSERT_TRUE(Upload({pedido}, retorno));
  // An update returns the number it was given rather than a new one.
  EXPECT_EQ(retorno, codigo);
  EXPECT_EQ(Scalar("SELECT CD_FORMA_PAGTO FROM COTACAO WHERE CD_COTACAO = " + n), "3");
  EXPECT_EQ(Count("PECAS_COTACAO", "CD_COTACAO = " + n), "1");
  EXPECT_EQ(Scalar("SELECT CD_PRODUTO FROM PECAS_COTACAO WHERE CD_COTACAO = " + n), "1003");
  // One line of 4 x 30 replaces the two old lines: 120.
  EXPECT_EQ(Scalar("SELECT VL_TOTAL_PECAS FROM COTACAO WHERE CD_COTACAO = " + n), "120");
  // Form 3 has one instalment: the old three are replaced.
  EXPECT_EQ(Count("VENCIMENTO", "CHAVE = " + n + " AND TIPO_DOCUMENTO = 'C'"), "1");
  EXPECT_TRUE(Logged("Atualizando Cotação: " + n));
  EXPECT_TRUE(Logged("Atualizando forma e tipo de pagamento da cotação: " + n));
  EXPECT_EQ(Count("COTACAO", "1 = 1"), cotacoes);  // updated in place
}

TEST_F(SincronizarPedidoTest, StatusEOnExistingDocuments) {
  struct Case {
    std::string tipo, table, key, encerrar;
    bool notice;  // quote turned order: mobile status and a notice
    bool closed;  // closing asked with status "E"
  };
  // Two quote cases differ only in closing; the sale asks to close, the budget does not.
  const Case cases[] = {
      {"C", "COTACAO", "CD_COTACAO", "S", true, true},
      {"C", "COTACAO", "CD_COTACAO", "N", true, false},
      {"V", "VENDAS_BALCAO", "NR_VENDA", "S", false, true},
      {"O", "ORCAMENTO", "CD_ORCAMENTO", "N", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo + c.encerrar);
    int64_t codigo = 0;
    ASSERT_TRUE(Upload({Novo(c.tipo)}, codigo));
    const std::string n = std::to_string(codigo);
    TPedido pedido = Existente(c.tipo, n, "E");
    pedido.FCd_Forma_Pagto = "3";
    pedido.FEncerrarPedido = c.encerrar;
    pedido.FItensPedido = {Produto("1003", "1", "30")};
    ASSERT_TRUE(Upload({pedido}, codigo));
    const std::string where = " FROM " + c.table + " WHERE " + c.key + " = " + n;
    // Only the quote path rewrites the header's payment terms under status "E".
    EXPECT_EQ(Scalar("SELECT CD_FORMA_PAGTO" + where), c.notice ? "3" : "2");
    // In every kind the single new line replaced the old ones.
    EXPECT_EQ(Count(c.table == "COTACAO"     ? "PECAS_COTACAO"
                    : c.table == "ORCAMENTO" ? "PECAS_ORCAMENTO"
                                             : "ITENS_VENDA_BALCAO",
                    c.key + " = " + n),
              "1");
    // AOENCERRAMENTO follows FEncerrarPedido under status E, whatever the kind.
    EXPECT_EQ(Scalar("SELECT AOENCERRAMENTO" + where), c.closed ? "S" : "N");
    const std::string mensagem =
        "A PROPOSTA número " + n + " se tornou um PEDIDO e foi enviado via ORVA Mobile";
    // The notice is written only on the quote path, once, with the document number in its text.
    EXPECT_EQ(Count("MENSAGEM_AVISO_MOBILE", "MENSAGEM = '" + mensagem + "'"),
              c.notice ? "1" : "0");
    if (c.notice) {
      EXPECT_EQ(Scalar("SELECT CD_STATUS" + where), "3");  // CD_STATUS_COTACAO_MOBILE
      EXPECT_TRUE(Logged("Atualizando status da cotação: " + n));
    }
  }
}

TEST_F(SincronizarPedidoTest, ItemErrorsAreLoggedAndTheRestCommitted) {
  TPedido pedido = Novo("C");
  // The unknown product 9999 and the inactive service 6 are each logged and skipped; the quote
  // keeps Novo's two products and service 2.
  pedido.FItensPedido.push_back(Produto("9999", "1", "5"));
  pedido.FItensPedidoServico = {Servico("6", "1", "10"), Servico("2", "1", "10")};
  int64_t codigo = 0;
  ASSERT_TRUE(Upload({pedido}, codigo));
  const std::string n = std::to_string(codigo);
  EXPECT_EQ(Count("PECAS_COTACAO", "CD_COTACAO = " + n), "2");
  EXPECT_EQ(Count("SERVICOS_COTACAO", "CD_COTACAO = " + n), "1");
  EXPECT_TRUE(Logged("Erro ao inserir produto : 9999 - Produto não cadastrado: 9999"));
  EXPECT_TRUE(Logged("Erro ao inserir serviço : 6 - Serviço inativo: 6"));
  EXPECT_TRUE(Logged("Cotação: " + n + " gerada com sucesso !"));
}

// When the last creation is refused the whole call is undone: it answers false and hands out
// no number (the number would be given again to the next upload of any device).
TEST_F(SincronizarPedidoTest, RefusedLastCreationUndoesTheCallAndAnswersFalse) {
  TPedido recusado = Novo("V");
  recusado.FCd_Cliente = "99999";
  struct Case {
    std::vector<TPedido> pedidos;
    bool committed;  // the last creation decides
  };
  // Only whether the last creation succeeded decides the answer: a refused first one followed by a
  // good one still commits.
  const Case cases[] = {
      {{recusado}, false},
      {{Novo("V"), recusado}, false},
      {{recusado, Novo("V")}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const std::string count_before = Count("VENDAS_BALCAO", "1 = 1");
    int64_t codigo = 777;
    EXPECT_EQ(Upload(cases[i].pedidos, codigo), cases[i].committed);
    EXPECT_EQ(Count("VENDAS_BALCAO", "1 = 1"),
              std::to_string(std::stoll(count_before) + (cases[i].committed ? 1 : 0)));
    if (cases[i].committed) {
      // On success codigo is the newly created sale, the highest NR_VENDA.
      EXPECT_EQ(Scalar("SELECT MAX(NR_VENDA) FROM VENDAS_BALCAO"), std::to_string(codigo));
      EXPECT_EQ(ModuleLines().end()[-2], "Processo Finalizado.");
    } else {
      EXPECT_EQ(codigo, 777);  // vCodigoRetorno kept: no uncommitted number leaves
      // The rollback message is second to last, just before the separator.
      EXPECT_EQ(ModuleLines().end()[-2],
                "Erro: Alterações desfeitas após erro ao gerar Venda Balcão: Cliente não "
                "cadastrado: 99999");
    }
  }
  EXPECT_TRUE(Logged("Erro ao gerar Venda Balcão: Cliente não cadastrado: 99999"));
}

TEST_F(SincronizarPedidoTest, FailureInTheMiddleRollsEverythingBack) {
  struct Case {
    std::string name;
    TPedido segundo;
    std::string erro;
  };
  TPedido total_invalido = Novo("O");
  // Parsing the total turns "1.234,56" into "1,234,56", which is not a number.
  total_invalido.FVl_Total = "1.234,56";  // the point becomes a second comma
  const Case cases[] = {
      {"database error on a number that is not one", Existente("V", "abc", ""),
       "Erro: ORA-01722: número inválido"},
      {"total that is not a number", total_invalido,
       "Erro: '1,234,56' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cotacoes = Count("COTACAO", "1 = 1");
    const std::string vencimentos = Count("VENCIMENTO", "1 = 1");
    int64_t codigo = 0;
    // The first quote was created before the second document failed; the checks below show it was
    // undone.
    EXPECT_FALSE(Upload({Novo("C"), c.segundo}, codigo));
    EXPECT_EQ(codigo, 0);  // the first document's number was rolled back with it
    EXPECT_EQ(Count("COTACAO", "1 = 1"), cotacoes);
    EXPECT_EQ(Count("VENCIMENTO", "1 = 1"), vencimentos);
    // No transaction is left open after the rollback.
    EXPECT_FALSE(module_->FDConnection->InTransaction());
    EXPECT_TRUE(Logged(c.erro));
    EXPECT_EQ(ModuleLines().back(), "----------------------------");
  }
}

// An update names a document the ERP must hold: the ERP refuses an unknown one and the whole
// call is undone, instead of committing nothing and reporting success.
TEST_F(SincronizarPedidoTest, UpdateOfAnUnknownDocumentFails) {
  struct Case {
    std::string tipo, erro;
  };
  // The budget message also says "encontrada", as the code writes it.
  const Case cases[] = {
      {"C", "Erro: Cotação não encontrada: 99999"},
      {"V", "Erro: Venda Balcão não encontrada: 99999"},
      {"O", "Erro: Orçamento não encontrada: 99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    const std::string cotacoes = Count("COTACAO", "1 = 1");
    int64_t codigo = 5;
    EXPECT_FALSE(Upload({Novo("C"), Existente(c.tipo, "99999", "")}, codigo));
    EXPECT_EQ(codigo, 5);
    EXPECT_EQ(Count("COTACAO", "1 = 1"), cotacoes);
    EXPECT_EQ(ModuleLines().end()[-2], c.erro);
  }
}

// Lines get their sequence within their document, one after the other, however many there are
// (the ERP finds the next one through the document's index, not by scanning its lines).
TEST_F(SincronizarPedidoTest, ManyLinesAreNumberedInOrderPerDocument) {
  TPedido pedido = Novo("C");
  pedido.FItensPedido.clear();
  // Sixty identical lines, to check that numbering does not depend on any property of the lines
  // themselves.
  for (int i = 0; i < 60; ++i) pedido.FItensPedido.push_back(Produto("1001", "1", "10"));
  pedido.FItensPedidoServico = {Servico("1", "1", "50"), Servico("2", "1", "50")};
  int64_t primeiro = 0;
  // codigo reports the last document, so the first one is its number minus one, as the two were
  // created in a row.
  ASSERT_TRUE(Upload({pedido, Novo("C")}, primeiro));
  const std::string n = std::to_string(primeiro - 1);  // the first of the two documents
  const std::string where = "CD_COTACAO = " + n;
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT CD_SEQUENCIA) || '/' || MIN(CD_SEQUENCIA) || '/' || "
                   "MAX(CD_SEQUENCIA) || '/' || COUNT(DISTINCT NREG) FROM PECAS_COTACAO WHERE " +
                   where),
            "60/1/60/60");
  EXPECT_EQ(Scalar("SELECT MIN(CD_SEQUENCIA) || '/' || MAX(CD_SEQUENCIA) FROM SERVICOS_COTACAO "
                   "WHERE " +
                   where),
            "1/2");
  // The second document's lines start again at 1.
  EXPECT_EQ(Scalar("SELECT MIN(CD_SEQUENCIA) || '/' || MAX(CD_SEQUENCIA) FROM PECAS_COTACAO "
                   "WHERE CD_COTACAO = " +
                   std::to_string(primeiro)),
            "1/2");
  // Replacing the lines numbers them from 1 again.
  TPedido existente = Existente("C", n, "");
  existente.FItensPedido = {Produto("1002", "1", "5"), Produto("1003", "1", "5")};
  ASSERT_TRUE(Upload({existente}, primeiro));
  // The two replacement lines are numbered 1 and 2 and are the only ones left.
  EXPECT_EQ(Scalar("SELECT MIN(CD_SEQUENCIA) || '/' || MAX(CD_SEQUENCIA) || '/' || COUNT(*) "
                   "FROM PECAS_COTACAO WHERE " +
                   where),
            "1/2/2");
}

// A composite product's taxes come from its components, which the ERP files per document kind;
// a budget and a quote of the same lines reach the same total.
TEST_F(SincronizarPedidoTest, BudgetTotalsCountTheTaxesOfCompositeProducts) {
  std::string liquido[2];
  std::string pecas[2];
  const std::pair<std::string, std::string> tipos[] = {{"C", "COTACAO WHERE CD_COTACAO"},
                                                       {"O", "ORCAMENTO WHERE CD_ORCAMENTO"}};
  for (size_t i = 0; i < 2; ++i) {
    TPedido pedido = Novo(tipos[i].first);
    // Product 1014 is composite: 2 x 120 gives 240 in products, with the components' taxes on top
    // of that.
    pedido.FItensPedido = {Produto("1014", "2", "120")};
    int64_t codigo = 0;
    ASSERT_TRUE(Upload({pedido}, codigo));
    const std::string from = " FROM " + tipos[i].second + " = " + std::to_string(codigo);
    liquido[i] = Scalar("SELECT VL_TOTAL_LIQUIDO" + from);
    pecas[i] = Scalar("SELECT VL_TOTAL_PECAS" + from);
  }
  EXPECT_EQ(pecas[0], "240");
  EXPECT_EQ(pecas[1], "240");
  EXPECT_NE(liquido[0], "240");  // the components' IPI and ICMS-ST are in
  EXPECT_EQ(liquido[1], liquido[0]);
}

TEST_F(SincronizarPedidoTest, NullListAndEmptyList) {
  int64_t codigo = 42;
  EXPECT_FALSE(
      server::Call<bool>(*module_, "SincronizarPedido", boost::json::value(nullptr), codigo));
  EXPECT_EQ(codigo, 42);
  EXPECT_EQ(ModuleLines().back(), "Lista Pedido não associada!");

  // An empty list commits nothing but still answers true, and codigo keeps 42.
  EXPECT_TRUE(Upload({}, codigo));
  EXPECT_EQ(codigo, 42);
  const auto lines = ModuleLines();
  ASSERT_GE(lines.size(), 3u);
  // The success line is logged with an empty label and an empty number, third from the end.
  EXPECT_EQ(lines[lines.size() - 3], ":  gerada com sucesso !");
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

TEST_F(SincronizarPedidoTest, EnvelopeOfAnotherClassEndsTheCallWithAnError) {
  const boost::json::value envelope = boost::json::parse(
      R"({"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[]}})");
  int64_t codigo = 0;
  // A list of the wrong class throws instead of returning false, after logging the error and
  // closing the transaction.
  EXPECT_THROW(server::Call<bool>(*module_, "SincronizarPedido", envelope, codigo),
               std::runtime_error);
  const std::string last = ModuleLines().back();
  // rfind at position 0 tests that the line starts with the method's error prefix.
  EXPECT_EQ(last.rfind("SincronizarPedido - Erro:", 0), 0u) << last;
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

TEST_F(SincronizarPedidoTest, OverTheWire) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  const std::string target = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22";
  const std::string envelope = EnvelopeOf({Novo("V")});
  struct Case {
    std::string body, expected_start;
    int status;
  };
  // Null answers 200 with false and echoes 42 back; the wrong class becomes a 400 with an error
  // body; a valid sale answers true with a number that varies, so only the start of each reply is
  // compared.
  const Case cases[] = {
      {R"({"_parameters":[null,42]})", R"({"result":[false,42]})", 200},
      // A malformed envelope is the device's fault: a bad request.
      {R"({"_parameters":[{"type":"utCliente.TListaCliente","id":1,"fields":{}},42]})",
       R"({"error":"Envelope inválido: Invalid class typecast)", 400},
      {R"({"_parameters":[)" + envelope + ",0]}", R"({"result":[true,)", 200},
  };
  std::string pragma;
  for (const Case& c : cases) {
    remote::HttpReply reply = client.Send("POST", target, c.body, pragma);
    pragma = reply.pragma;
    EXPECT_EQ(reply.body.rfind(c.expected_start, 0), 0u) << reply.body;
    EXPECT_EQ(reply.status, c.status) << reply.body;
  }
  server.Stop();
}

}  // namespace
}  // namespace server::testing
