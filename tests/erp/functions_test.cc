// The ERP functions as the server's statements call them, on the demo ERP.
#include <gtest/gtest.h>

#include "erp/functions/pure_functions.h"
#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;
using testing_util::Scalar;

TEST(ErpFunctionsTest, AnswerWhatTheirCallersExpect) {
  auto connection = OpenDemo();
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Each expression is selected from DUAL and its rendered text is compared, with decimals shown
  // using a comma. The expected values encode the rules: a tie at the third decimal goes to an
  // even second digit (1.225 gives 1,22 and 1.235 gives 1,24), and 1.5 hours round-trips to 1.5 ×
  // 3600 = 5400 seconds. A 10 discount on the 8,2 price gives 8.2 × 0.9 = 7,38, and the unknown
  // product '999' yields a null that NVL turns into 0.
  const Case cases[] = {
      {"F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR')", "1"},
      {"NVL(F_VERIFICA_PARAMETRO('CHAVE_INEXISTENTE'), 'nulo')", "nulo"},
      {"(SELECT COUNT(*) FROM VENDAS_BALCAO IA WHERE TRUNC(IA.DT_ENCERRAMENTO) >= "
       "TRUNC(SYSDATE - F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS')))",
       "5"},
      {"PCK_UTILITARIOS.F_ROUND_ABNT(1.225, 2, 'S')", "1,22"},
      {"PCK_UTILITARIOS.F_ROUND_ABNT(1.235, 2, 'S')", "1,24"},
      {"PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO(PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA(1.5))",
       "5400"},
      {"SUBSTR(F_FULLTIMETOSTR(27.5), 1, 10)", "27:30:00"},
      {"SUBSTR(F_FULLTIMETOSTR_TRIM(1.5), 1, 8)", "1:30"},
      {"F_REMOVE_CARACTERES_ESPECIAIS2(TRIM(TO_CHAR(TO_DATE('03', 'MM'), 'MONTH')))", "MARCO"},
      {"F_CONCATENA_PROD_CALC('1007', 'V', 5003, 50032)", " - Comprimento (m): 50"},
      {"NVL(F_CONCATENA_PROD_CALC('1001', 'V', 5001, 50011), 'nulo')", "nulo"},
      {"PCK_FISCAL.F_RETORNA_DATA_NF(5003, 0, 'V') - TRUNC(SYSDATE)", "-19"},
      {"PCK_FISCAL.F_RETORNA_DATA_NF(5005, 0, 'V')", ""},
      {"PCK_VENDA.F_CALCULA_VENDA_PRODUTO('1005', 100, NULL, 1)", "8,2"},
      {"PCK_VENDA.F_CALCULA_VENDA_PRODUTO('1005', 100, NULL, 1, V_VL_DESC_SOBRE_VL_VENDA => 10)",
       "7,38"},
      {"NVL(PCK_VENDA.F_CALCULA_VENDA_PRODUTO('999', 100, NULL, 1), 0)", "0"},
      {"PCK_VENDA.F_CALCULA_CUSTO_PRODUTO('1001', 'S', NULL, NULL)", "28,5"},
      {"PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA('1001', 2)", "B-01-02"},
      {"PCK_MOBILE.F_RETORNA_FABRICANTE('1015')", "Bosch Máquinas do Brasil"},
      {"PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA('1005')", "100"},
      {"PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA('1015')", "0"},
      {"PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(2, SYSDATE)", "24000"},
      {"PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA(2, SYSDATE, 2)", "6000"},
      {"PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(5, SYSDATE)", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // A db::Error is caught per expression and reported, so one failing function does not hide the
    // remaining cases.
    try {
      EXPECT_EQ(Scalar(*connection, std::string("SELECT ") + c.expression + " X FROM DUAL"),
                c.expected);
    } catch (const db::Error& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// The SQL CRIPT applied to operator 2's stored SENHA must equal the C++ Cript of "1234" under the
// same key. Decript must then give "1234" back, so both sides agree on the cipher.
TEST(ErpFunctionsTest, CriptUsesTheKeyItIsGiven) {
  auto connection = OpenDemo();
  const std::string cipher = Scalar(*connection,
                                    "SELECT CRIPT(O.SENHA, 'ORVAMO-BILES') SENHA FROM OPERADOR O "
                                    "WHERE O.CD_OPERADOR = 2");
  EXPECT_EQ(cipher, Cript("1234", "ORVAMO-BILES"));
  EXPECT_EQ(Decript(cipher, "ORVAMO-BILES"), "1234");
}

}  // namespace
}  // namespace erp
