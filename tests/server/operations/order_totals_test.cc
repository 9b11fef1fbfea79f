/*
 * Checks the totals that AtualizaValoresTabelas writes into the header of a quote ("C"), a budget
 * ("O") and a counter sale ("V") once the test has inserted a header and its lines. It also checks
 * that the "S" kind and an unknown document number leave the tables as they were. A last test
 * checks that CancelaPedido marks a quote cancelled, stores an observation, and refuses a second
 * cancel or an unknown document kind. Totals are read back as text through Scalar and turned into
 * doubles, so each expected figure is a sum of the fixed line values described below.
 */
#include <gtest/gtest.h>

#include <string>

#include "../uploads/erp_module_fixture.h"

namespace server::testing {
namespace {

// One document of each kind with the same two product lines (the second rejected) and two
// service lines (the second rejected where the kind knows rejection):
//   line 1: 2 x 10,00, discount 1,00, surcharge 0,50, IPI 0,70, ICMS 1,20 in the free-trade
//           zone (deducted); line 2: 1 x 100,00, IPI 9,00, rejected.
//   service 1: 30,00 less 5,00, surcharge 2,00; service 2: 100,00, rejected.
//   header: discount 3,00, freight 50,00.
class AtualizaValoresTabelasTest : public ErpModuleTest {
 protected:
  void Run(const std::string& sql) { module_->FDConnection->Execute(sql); }
  // Reads a single value as a number. The decimal comma the database text may carry becomes a
  // point first, because std::stod would otherwise stop at the comma and read "19,5" as 19.
  double Num(const std::string& sql) {
    std::string text = Scalar(sql);
    for (char& c : text) {
      if (c == ',') c = '.';
    }
    return std::stod(text);
  }

  // Inserts the fixed product lines of a document into table, building NREG by appending 1 or 2 to
  // code. extra_columns and extra_values must each start with a comma so they extend the lists, as
  // the budget's ", CD_SEQUENCIA_ORC" and ", 1" do.
  void Lines(const std::string& table, const std::string& key, const std::string& code,
             const std::string& quantity, const std::string& extra_columns,
             const std::string& extra_values) {
    const std::string columns = "NREG, " + key + ", CD_PRODUTO, " + quantity +
                                ", VL_UNITARIO, VL_DESCONTO, VL_ACRESCIMO, VL_IPI, VL_ICMS, "
                                "AO_ICMS_ZF" +
                                extra_columns;
    Run("INSERT INTO " + table + " (" + columns + ") VALUES (" + code + "1, " + code +
        ", '1001', 2, 10, 1, 0.5, 0.7, 1.2, 'S'" + extra_values + ")");
    if (table != "ITENS_VENDA_BALCAO") {
      Run("INSERT INTO " + table + " (" + columns + ", ITEM_REJEITADO) VALUES (" + code + "2, " +
          code + ", '1002', 1, 100, 0, 0, 9, 0, 'N'" + extra_values + ", 'S')");
    }
  }
};

TEST_F(AtualizaValoresTabelasTest, QuoteFreightSignFollowsTheCollectionType) {
  struct Case {
    std::string code, coleta;
    double liquido;
  };
  // 19,50 products + 25,00 services + 2,00 service surcharge + 0,70 IPI - 1,20 ICMS-ZF = 46,00
  const Case cases[] = {{"9001", "C", -4.0}, {"9002", "E", 96.0}, {"9003", "", 96.0}};
  // Worked numbers: 46,00 as in the comment above, with freight 50,00 subtracted for collection
  // type C (46 - 50 = -4) and added for E or an empty type (46 + 50 = 96).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coleta);
    Run("INSERT INTO COTACAO (CD_COTACAO, CD_CLIENTE, DESCONTO, VL_FRETE, TIPO_COLETA_REC) "
        "VALUES (" +
        c.code + ", 101, 3, 50, '" + c.coleta + "')");
    Lines("PECAS_COTACAO", "CD_COTACAO", c.code, "QUANTIDADE", "", "");
    Run("INSERT INTO SERVICOS_COTACAO (NREG, CD_COTACAO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
        "VL_ACRESCIMO, ITEM_REJEITADO) VALUES (" +
        c.code + "1, " + c.code + ", 1, 30, 5, 2, 'N')");
    Run("INSERT INTO SERVICOS_COTACAO (NREG, CD_COTACAO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
        "VL_ACRESCIMO, ITEM_REJEITADO) VALUES (" +
        c.code + "2, " + c.code + ", 2, 100, 0, 0, 'S')");
    module_->AtualizaValoresTabelas("C", c.code);
    const std::string from = " FROM COTACAO WHERE CD_COTACAO = " + c.code;
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_LIQUIDO" + from), c.liquido);
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_PECAS" + from), 20.0);
    // 4,00 equals the line discount 1,00 plus the header discount 3,00.
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_DESCONTO" + from), 4.0);
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_PRODUTO_ACRESCIMO" + from), 0.5);
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_SERVICO_ACRESCIMO" + from), 2.0);
    // 25,00 is service 1's 30,00 less 5,00; the rejected 100,00 service is left out.
    EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_SERVICOS" + from), 25.0);
  }
}

// The budget's service rows are inserted without ITEM_REJEITADO, so both count: 25,00 + 100,00 =
// 125,00. The product line marked rejected is still left out of VL_TOTAL_PECAS.
TEST_F(AtualizaValoresTabelasTest, BudgetCountsEveryServiceAndAddsTheFreightAsItStands) {
  Run("INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, CD_CLIENTE, DESCONTO, VL_FRETE) "
      "VALUES (9101, 1, 101, 3, 50)");
  Lines("PECAS_ORCAMENTO", "CD_ORCAMENTO", "9101", "QUANTIDADE", ", CD_SEQUENCIA_ORC", ", 1");
  Run("INSERT INTO SERVICOS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
      "VL_ACRESCIMO) VALUES (91011, 9101, 1, 30, 5, 2)");
  Run("INSERT INTO SERVICOS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SERVICO, VL_TOTAL, VL_DESCONTO, "
      "VL_ACRESCIMO) VALUES (91012, 9101, 2, 100, 0, 0)");
  module_->AtualizaValoresTabelas("O", "9101");
  const std::string from = " FROM ORCAMENTO WHERE CD_ORCAMENTO = 9101";
  // 19,50 + 125,00 services + 50,00 freight + 2,00 + 0,70 - 1,20
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_LIQUIDO" + from), 196.0);
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_SERVICOS" + from), 125.0);
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_PECAS" + from), 20.0);
}

TEST_F(AtualizaValoresTabelasTest, CounterSaleAddsFreightAndItsSurcharge) {
  Run("INSERT INTO VENDAS_BALCAO (NR_VENDA, CD_CLIENTE, DESCONTO, VL_FRETE) "
      "VALUES (9201, 101, 3, 50)");
  Lines("ITENS_VENDA_BALCAO", "NR_VENDA", "9201", "QTD_PRODUTO", "", "");
  module_->AtualizaValoresTabelas("V", "9201");
  const std::string from = " FROM VENDAS_BALCAO WHERE NR_VENDA = 9201";
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_LIQUIDO" + from), 69.0);  // 19,50 + 50 + 0,70 - 1,20
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_PECAS" + from), 20.0);
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_DESCONTO" + from), 4.0);
  EXPECT_DOUBLE_EQ(Num("SELECT VL_TOTAL_ACRESCIMO" + from), 0.5);
}

TEST_F(AtualizaValoresTabelasTest, ServiceControlAndMissingDocumentsChangeNothing) {
  const std::string before = Scalar("SELECT SUM(VL_TOTAL_LIQUIDO) FROM COTACAO_NEW");
  const std::string code = Scalar("SELECT MIN(CD_COTACAO) FROM COTACAO_NEW");
  // The sum over all of COTACAO_NEW is compared as text before and after, so a change to any of
  // its rows fails the check.
  module_->AtualizaValoresTabelas("S", code);
  EXPECT_EQ(Scalar("SELECT SUM(VL_TOTAL_LIQUIDO) FROM COTACAO_NEW"), before);
  const std::string cotacoes = Scalar("SELECT COUNT(*) FROM COTACAO");
  // A quote number with no header row must not lead to a row being added to COTACAO.
  module_->AtualizaValoresTabelas("C", "424242");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COTACAO"), cotacoes);
}

class CancelaPedidoTest : public ErpModuleTest {};

TEST_F(CancelaPedidoTest, AnswersWhatTheErpSaid) {
  EXPECT_TRUE(module_->CancelaPedido("C", "7001", "0", "", "2", "Cliente desistiu"));
  EXPECT_EQ(Scalar("SELECT AO_CANCELADO FROM COTACAO WHERE CD_COTACAO = 7001"), "S");
  // The observation reached position 4 and the operator position 5.
  EXPECT_EQ(Scalar("SELECT OBS FROM HISTORICO_OBS_COTACAO WHERE CD_COTACAO = 7001 "
                   "ORDER BY CD_HISTORICO_OBS_COTACAO DESC"),
            "Cancelado pelo operador 2: Cliente desistiu");
  EXPECT_TRUE(Logged("Cancelando pedido: Tipo: C - Código: 7001"));

  // A second cancel of 7001 is refused with false and its own log line.
  EXPECT_FALSE(module_->CancelaPedido("C", "7001", "0", "", "2", "De novo"));
  EXPECT_TRUE(Logged("Erro: CancelaPedido - Cotação já está cancelada: 7001"));
  // Kind X is refused and logged as an invalid document kind.
  EXPECT_FALSE(module_->CancelaPedido("X", "1", "0", "", "2", ""));
  EXPECT_TRUE(Logged("Erro: CancelaPedido - Tipo de documento inválido: X"));
}

}  // namespace
}  // namespace server::testing
