// The restaurant's uploads and operations over HTTP on a private copy of the demo ERP, with the
// rows they leave checked: postings, customer ties, closings, the cashier's notice and the
// checks a tablet runs first.
#include <gtest/gtest.h>

#include "entities/ut_controle_cliente_comanda.h"
#include "entities/ut_fechamento_restaurante.h"
#include "entities/ut_lancamento.h"
#include "restaurante_fixture.h"

namespace server::restaurante_testing {
namespace {

using entities::TControleClienteComanda;
using entities::TFechamentoRestaurante;
using entities::TItensLancamento;
using entities::TLancamento;

// Builds an item for operator 4, not a courtesy, with one complement record per code in
// `complementos`; the default empty list gives an item with no complements.
TItensLancamento Item(const std::string& produto, const std::string& qtd,
                      const std::vector<std::string>& complementos = {}) {
  TItensLancamento item;
  item.FCd_Produto = produto;
  item.FQtd_Produto = qtd;
  item.FCd_Operador = "4";
  item.FAo_Cortesia = "N";
  for (const auto& c : complementos) item.FItensLancamentoComplemento.push_back({c});
  return item;
}

// A posting on tab `comanda` for customer 1; an empty item list is allowed and still makes a
// posting row, as tab 2's does below.
TLancamento NaComanda(const std::string& comanda, std::vector<TItensLancamento> itens) {
  TLancamento lancamento;
  lancamento.FCd_Cliente = "1";
  lancamento.FCd_Comanda = comanda;
  lancamento.FItensLancamento = std::move(itens);
  return lancamento;
}

// Wraps the postings in the list envelope that SincronizarLancamento takes as its one parameter.
std::string Lancamentos(const std::vector<TLancamento>& lancamentos) {
  entities::TListaLancamento lista;
  lista.FListaLancamento = lancamentos;
  std::string text;
  entities::WriteEnvelope(text, lista);
  return text;
}

// A closing that charges the service fee but not the cover, for three people: stored, these read
// back as "SNS3" together with the mobile flag.
TFechamentoRestaurante Fechamento(const std::vector<std::string>& codigos) {
  TFechamentoRestaurante fechamento;
  fechamento.FAo_Cobra_Taxa = "S";
  fechamento.FAo_Cobra_Couvert = "N";
  fechamento.FQtd_Pessoa = "3";
  for (const auto& c : codigos) fechamento.FItensFechamentoRestaurante.push_back({c});
  return fechamento;
}

// Wraps the closings in the list envelope that SincronizarFechamentoRestaurante takes.
std::string Fechamentos(const std::vector<TFechamentoRestaurante>& fechamentos) {
  entities::TListaFechamentoRestaurante lista;
  lista.FListaFechamentoRestaurante = fechamentos;
  std::string text;
  entities::WriteEnvelope(text, lista);
  return text;
}

// Every case here writes, so SetUp takes the private copy of the demo ERP before any call.
class RestauranteUploadsTest : public RestauranteTest {
 protected:
  void SetUp() override {
    RestauranteTest::SetUp();
    UseCopy();
  }
  // `table` and `where` go into the statement as they are, so `table` may be a join list; the
  // default "1 = 1" counts the whole table.
  std::string Count(const std::string& table, const std::string& where = "1 = 1") {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

TEST_F(RestauranteUploadsTest, PostingsStoreTheirItemsComplementsAndTheTabsCustomerTie) {
  // Two complements and an observation with quotes and a comma, which must be stored as sent.
  TItensLancamento feijoada = Item("3005", "2", {"1", "2"});
  feijoada.FObservacao = "Sem torresmo, 'bem' quente";
  // A decimal-comma quantity and a courtesy on table 2, checked together below.
  TItensLancamento refrigerante = Item("3001", "1,5");
  refrigerante.FAo_Cortesia = "S";
  refrigerante.FCd_Local_Rest = "2";
  TLancamento mesa;
  mesa.FCd_Cliente = "1";
  mesa.FCd_Local_Rest = "2";
  mesa.FItensLancamento = {Item("3008", "1")};
  // One call with three postings: tab 3 with two items, tab 2 with none, and a table posting with
  // no tab.
  const json::value reply =
      Post("SincronizarLancamento",
           Lancamentos({NaComanda("3", {feijoada, refrigerante}), NaComanda("2", {}), mesa}));
  ASSERT_TRUE(First(reply).as_bool()) << json::serialize(reply);

  // Rows this test writes have codes from 1000000 up; the lowest is taken to be tab 3's posting
  // (first in the list) and the highest the table's (last).
  const std::string sem_vinculo = Scalar(
      "SELECT MIN(CD_LANCAMENTO_REST) FROM LANCAMENTO_REST "
      "WHERE CD_LANCAMENTO_REST >= 1000000");
  const std::string ultimo = Scalar("SELECT MAX(CD_LANCAMENTO_REST) FROM LANCAMENTO_REST");
  // One row per posting, the empty one on tab 2 included.
  EXPECT_EQ(Count("LANCAMENTO_REST", "CD_LANCAMENTO_REST >= 1000000"), "3");
  // Tab 3 has no customer tie: stored empty; tab 2 is tied to control 1.
  EXPECT_EQ(Scalar("SELECT NVL(TO_CHAR(CD_CONTROLE_CLIENTE_REST), 'vazio') FROM LANCAMENTO_REST "
                   "WHERE CD_LANCAMENTO_REST = " +
                   sem_vinculo),
            "vazio");
  // Tab 2's posting takes the tab's customer tie, control 1.
  EXPECT_EQ(Scalar("SELECT CD_CONTROLE_CLIENTE_REST FROM LANCAMENTO_REST WHERE CD_COMANDA = 2 "
                   "AND CD_LANCAMENTO_REST >= 1000000"),
            "1");
  EXPECT_EQ(
      Scalar("SELECT CD_LOCAL_REST FROM LANCAMENTO_REST WHERE CD_LANCAMENTO_REST = " + ultimo),
      "2");
  EXPECT_EQ(Count("ITENS_LANCAMENTO_REST", "CD_LANCAMENTO_REST = " + sem_vinculo), "2");
  EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM ITENS_LANCAMENTO_REST WHERE CD_PRODUTO = '3005' AND "
                   "CD_LANCAMENTO_REST = " +
                   sem_vinculo),
            "Sem torresmo, 'bem' quente");
  // Quantity, courtesy and place concatenated: "1,5" + "S" + "2" gives "1,5S2".
  EXPECT_EQ(Scalar("SELECT QUANTIDADE || AO_CORTESIA || CD_LOCAL_REST FROM ITENS_LANCAMENTO_REST "
                   "WHERE CD_PRODUTO = '3001' AND CD_LANCAMENTO_REST = " +
                   sem_vinculo),
            "1,5S2");
  // The join counts the complements of the feijoada item on tab 3's posting: the two sent.
  EXPECT_EQ(Count("ITENS_LANCAMENTO_REST_COMP C, ITENS_LANCAMENTO_REST I",
                  "C.CD_ITENS_LANCAMENTO_REST = I.CD_ITENS_LANCAMENTO_REST AND I.CD_PRODUTO = "
                  "'3005' AND I.CD_LANCAMENTO_REST = " +
                      sem_vinculo),
            "2");
  EXPECT_TRUE(Logged("Criando variáveis para receber lançamentos do restaurante..."));
  // The commit line names the last posting's code, the one read into `ultimo`.
  EXPECT_TRUE(Logged("Commit - Lançamento " + ultimo + " atualizado com êxito !"));
  // A successful call's log ends with the dashed separator.
  EXPECT_EQ(ModuleLines().back(), "----------------------------");
}

// Whatever fails, nothing of the call stays and the answer is false.
TEST_F(RestauranteUploadsTest, AFailedPostingStoresNothing) {
  // Blocks tab 2, which is tied to a customer, so a posting to it is refused.
  Exec("UPDATE COMANDA SET AO_BLOQUEADA = 'S' WHERE CD_COMANDA = 2");
  TItensLancamento longa = Item("3001", "1");
  // 600 characters do not fit the observation column, so the database refuses the insert
  // (ORA-12899).
  longa.FObservacao = std::string(600, 'x');
  TLancamento mesa_bloqueada;
  mesa_bloqueada.FCd_Local_Rest = "7";  // the demo's blocked table 04
  mesa_bloqueada.FItensLancamento = {Item("3001", "1")};
  struct Case {
    std::string name, body, line;
  };
  // Most cases put a valid posting on tab 1 before the failing one, so a pass shows that the
  // call's earlier rows were undone too.
  const Case cases[] = {
      {"observation too long",
       Lancamentos({NaComanda("1", {Item("3001", "1")}), NaComanda("3", {longa})}),
       "Erro: ORA-12899"},
      // Tab 2 is tied to a customer and its bill was asked for.
      {"blocked tab", Lancamentos({NaComanda("1", {Item("3001", "1")}), NaComanda("2", {})}),
       "Erro: Comanda bloqueada: 2"},
      {"blocked table", Lancamentos({mesa_bloqueada}), "Erro: Mesa bloqueada: 7"},
      {"no list", "null", "Lista Lançamento não associada!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json::value reply = Post("SincronizarLancamento", c.body);
    EXPECT_FALSE(First(reply).as_bool()) << json::serialize(reply);
    // No row at or above 1000000 after any case: each failed call left nothing, not even its first
    // posting.
    EXPECT_EQ(Count("LANCAMENTO_REST", "CD_LANCAMENTO_REST >= 1000000"), "0");
    EXPECT_EQ(Count("ITENS_LANCAMENTO_REST", "CD_ITENS_LANCAMENTO_REST >= 1000000"), "0");
    bool logged = false;
    // `rfind(prefix, 0) == 0` is a prefix test: some module log line must start with the case's
    // expected text.
    for (const auto& line : ModuleLines()) logged = logged || line.rfind(c.line, 0) == 0;
    EXPECT_TRUE(logged) << c.line;
  }
  // A blocked tab without a customer tie still takes postings, as the tablet's check allows.
  EXPECT_TRUE(
      First(Post("SincronizarLancamento", Lancamentos({NaComanda("5", {Item("3001", "1")})})))
          .as_bool());
}

TEST_F(RestauranteUploadsTest, ACustomerTieIsStoredAndSetOnTheTab) {
  TControleClienteComanda controle;
  controle.FCd_Cliente = "110";
  controle.FCd_Comanda = "3";
  controle.FNo_Cliente = "Ana D'Ávila";
  controle.FDinamico1 = "Aniversário";
  entities::TListaControleClienteComanda lista;
  lista.FListaControleClienteComanda = {controle};
  // Before the tie, the check for tab 3 answers empty: free to be tied.
  ASSERT_EQ(First(Get("VerificaStatusComandaMesa", {"VINCULO", "C", "3"})), "");
  ASSERT_TRUE(First(Post("SincronizarControleClienteComanda", EnvelopeOf(lista))).as_bool());

  const std::string vinculo =
      Scalar("SELECT CD_CONTROLE_CLIENTE_REST FROM COMANDA WHERE CD_COMANDA = 3");
  // DINAMICO2 is not set, so the concatenation ends in "/"; the apostrophe in the name is stored
  // as sent.
  EXPECT_EQ(Scalar("SELECT CD_CLIENTE || '/' || NO_CLIENTE || '/' || DINAMICO1 || '/' || "
                   "DINAMICO2 FROM CONTROLE_CLIENTE_REST WHERE CD_CONTROLE_CLIENTE_REST = " +
                   vinculo),
            "110/Ana D'Ávila/Aniversário/");
  EXPECT_TRUE(Logged("Commit - Comanda 3 atualizado com êxito !"));
  EXPECT_EQ(First(Get("VerificaStatusComandaMesa", {"VINCULO", "C", "3"})),
            "Comanda já vinculada ao cliente");
  // A "null" body is no list: answered false and logged.
  EXPECT_FALSE(First(Post("SincronizarControleClienteComanda", "null")).as_bool());
  EXPECT_TRUE(Logged("Lista ControleClienteComanda não associada!"));

  // A list whose second tie fails leaves neither tie nor any tab changed.
  const std::string ties = Count("CONTROLE_CLIENTE_REST");
  // The first tie (tab 1) is valid and the second fails on a 101-character name, too long for the
  // name column.
  TControleClienteComanda primeiro = controle;
  primeiro.FCd_Comanda = "1";
  TControleClienteComanda longo = controle;
  longo.FCd_Comanda = "5";
  longo.FNo_Cliente = std::string(101, 'x');
  lista.FListaControleClienteComanda = {primeiro, longo};
  EXPECT_FALSE(First(Post("SincronizarControleClienteComanda", EnvelopeOf(lista))).as_bool());
  EXPECT_EQ(Count("CONTROLE_CLIENTE_REST"), ties);
  // Only the tabs tied before this list, 2 and 3: tab 1 did not keep the first tie.
  EXPECT_EQ(Count("COMANDA", "CD_CONTROLE_CLIENTE_REST IS NOT NULL"), "2");  // tabs 2 and 3
}

TEST_F(RestauranteUploadsTest, AClosingGetsABarCodeListsItsTabsOrTablesAndBlocksThem) {
  struct Case {
    std::string tipo;
    std::vector<std::string> codigos;
    std::string blocked_tabs, blocked_tables;  // after the closing
  };
  // The control type decides what a closing blocks: A blocks tabs 101 and 103 (two), C tab 102
  // (one), M tables 1 and 10 (two tables), X nothing.
  const Case cases[] = {
      {"A", {"101", "103"}, "2", "0"},
      {"C", {"102"}, "1", "0"},
      {"M", {"1", "10"}, "0", "2"},
      {"X", {"101"}, "0", "0"},  // an unknown control type blocks nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    // Unblocks everything first, so the counts below are this closing's alone.
    Exec("UPDATE COMANDA SET AO_BLOQUEADA = 'N'");
    Exec("UPDATE LOCAL_REST SET AO_BLOQUEADA = 'N'");
    Exec("UPDATE PARAMETRO SET VALOR = '" + c.tipo +
         "' WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE'");
    ASSERT_TRUE(
        First(Post("SincronizarFechamentoRestaurante", Fechamentos({Fechamento(c.codigos)})))
            .as_bool());
    // '@$1' is a bar code already in the demo, so the new closing's code is the one other row.
    const std::string codigo =
        Scalar("SELECT CODIGO FROM COMESA_CODIGO_BARRA WHERE CODIGO <> '@$1'");
    EXPECT_EQ(codigo.rfind("@$", 0), 0u) << codigo;
    EXPECT_EQ(Scalar("SELECT AO_MOBILE || AO_COBRA_COUVERT || AO_COBRA_TX || QTD_PESSOA FROM "
                     "COMESA_CODIGO_BARRA WHERE CODIGO = '" +
                     codigo + "'"),
              "SNS3");
    EXPECT_EQ(Count("COMESA_CODIGO_BARRA_ITEM", "CODIGO = '" + codigo + "'"),
              std::to_string(c.codigos.size()));
    EXPECT_EQ(Count("COMANDA", "AO_BLOQUEADA = 'S'"), c.blocked_tabs);
    EXPECT_EQ(Count("LOCAL_REST", "AO_BLOQUEADA = 'S'"), c.blocked_tables);
    EXPECT_TRUE(Logged("Commit - Fechamento Restaurante " + codigo + " solicitado com êxito !"));
    // Removes the new code so the next case's query again finds a single one.
    Exec("DELETE FROM COMESA_CODIGO_BARRA WHERE CODIGO <> '@$1'");
  }
  // Two closings in one call get two codes.
  ASSERT_TRUE(First(Post("SincronizarFechamentoRestaurante",
                         Fechamentos({Fechamento({"101"}), Fechamento({"103"})})))
                  .as_bool());
  // The demo's '@$1' plus the two new codes.
  EXPECT_EQ(Count("COMESA_CODIGO_BARRA"), "3");
  EXPECT_FALSE(First(Post("SincronizarFechamentoRestaurante", "null")).as_bool());
  EXPECT_TRUE(Logged("Lista Fechamento Restaurante não associada!"));
}

TEST_F(RestauranteUploadsTest, AClosingThatFailsLeavesNoTabBlocked) {
  Exec("UPDATE PARAMETRO SET VALOR = 'C' WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE'");
  TFechamentoRestaurante fechamento = Fechamento({"101", "103"});
  // The closing after `bom` fails, so `bom`'s closing is undone with it.
  fechamento.FQtd_Pessoa = "três";  // not a number: the closing's insert fails
  TFechamentoRestaurante bom = Fechamento({"102"});
  const json::value reply =
      Post("SincronizarFechamentoRestaurante", Fechamentos({bom, fechamento}));
  EXPECT_FALSE(First(reply).as_bool());
  // Only tab 105, blocked in the demo: the undone closing of tab 102 left it open.
  EXPECT_EQ(Count("COMANDA", "AO_BLOQUEADA = 'S'"), "1");  // tab 105, blocked in the demo
  // Only the demo's own bar code and its item remain.
  EXPECT_EQ(Count("COMESA_CODIGO_BARRA"), "1");
  EXPECT_EQ(Count("COMESA_CODIGO_BARRA_ITEM"), "1");
}

TEST_F(RestauranteUploadsTest, TheCashierIsNotifiedThroughTheErp) {
  // The message is URL-encoded; the ERP stores it decoded, from operator 4 to operator 1.
  EXPECT_TRUE(
      First(Get("SolicitaFechamentoRestaurante", {"4", "Mesa%202%20pede%20a%20conta"})).as_bool());
  EXPECT_EQ(Scalar("SELECT CD_OPERADOR_ORIGEM || '>' || CD_OPERADOR_DESTINO || ':' || MENSAGEM "
                   "FROM MENSAGEM_AVISO_MOBILE WHERE MENSAGEM LIKE 'Mesa 2%'"),
            "4>1:Mesa 2 pede a conta");
  // The ERP refuses an empty message: false, and nothing is logged ("/4//": "4" and an empty
  // text).
  EXPECT_FALSE(First(Get("SolicitaFechamentoRestaurante", {"4", "", ""})).as_bool());
  // Every module log line starts with "ServerMethods - ", so the refused notice added none of its
  // own.
  for (const std::string& line : ModuleLines()) {
    EXPECT_EQ(line.rfind("ServerMethods - ", 0), 0u) << line;  // only the sessions' creation
  }
}

// Tab 6 is added tied to control 1 and blocked, completing the four states the cases need.
TEST_F(RestauranteUploadsTest, TheCheckBeforeAPostingOrATieAnswersEveryCase) {
  // Tab 1: no tie; tab 2: tied; tab 5: blocked, no tie; tab 6: tied and blocked.
  Exec(
      "INSERT INTO COMANDA (CD_COMANDA, NR_COMANDA, CD_CONTROLE_CLIENTE_REST, AO_BLOQUEADA) "
      "VALUES (6, 106, 1, 'S')");
  struct Case {
    std::string obriga, mov, tipo, codigo, answer;
  };
  // `obriga` sets whether a tab must be tied before a posting; an unknown movement or, for
  // postings, an unknown control type answers empty.
  const Case cases[] = {
      {"N", "LANCAMENTO", "C", "999", "Comanda não encontrada"},
      {"N", "LANCAMENTO", "C", "1", ""},
      {"N", "LANCAMENTO", "A", "2", ""},
      {"N", "LANCAMENTO", "C", "6", "Comanda bloqueada"},
      {"N", "LANCAMENTO", "C", "5", ""},
      {"S", "LANCAMENTO", "C", "5", "Comanda não vinculada ao cliente"},
      {"S", "LANCAMENTO", "A", "1", "Comanda não vinculada ao cliente"},
      {"S", "LANCAMENTO", "C", "2", ""},
      {"N", "LANCAMENTO", "M", "999", "Mesa não encontrada"},
      {"N", "LANCAMENTO", "M", "7", "Mesa bloqueada"},
      {"N", "LANCAMENTO", "M", "1", ""},
      {"N", "LANCAMENTO", "X", "999", ""},
      {"N", "VINCULO", "M", "999", "Comanda não encontrada"},
      {"N", "VINCULO", "C", "2", "Comanda já vinculada ao cliente"},
      {"N", "VINCULO", "C", "6", "Comanda já vinculada ao cliente"},
      {"N", "VINCULO", "C", "5", "Comanda bloqueada"},
      {"N", "VINCULO", "C", "1", ""},
      {"N", "OUTRO", "C", "999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obriga + " " + c.mov + " " + c.tipo + " " + c.codigo);
    // The parameter is set per case, since each call reads it afresh.
    Exec("UPDATE PARAMETRO SET VALOR = '" + c.obriga +
         "' WHERE CHAVE = 'AO_OBRIGA_VINCULO_COMANDA_CLIENTE'");
    const json::value reply = Get("VerificaStatusComandaMesa", {c.mov, c.tipo, c.codigo});
    EXPECT_EQ(First(reply), json::value(c.answer)) << json::serialize(reply);
  }
  // A code is a quoted literal: text that is not a tab code is the database's error, which
  // reaches the tablet, and never a condition of the statement.
  const json::value injected =
      Get("VerificaStatusComandaMesa", {"LANCAMENTO", "C", "1'%20OR%20'1'%20=%20'1"});
  EXPECT_EQ(json::serialize(injected), R"({"error":"ORA-01722: número inválido"})");
}

}  // namespace
}  // namespace server::restaurante_testing
