// The sales catalogue statements quote what a device sends (their text is in
// tests/data/lists/produto.golden).
#include "server/lists/produto_statements.h"

#include <gtest/gtest.h>

namespace server::lists {
namespace {

TEST(ProdutoStatementsTest, DeviceValuesAreQuoted) {
  const std::string hostile = "1' OR '1'='1";
  const ListCall call{.vCd_Operador = hostile};
  for (const std::string& sql :
       {ProdutoSelect(call), GrupoProdutoSelect(call), EstoqueSelect(call), EscalonadoSelect(call),
        ContratoProdutoSelect(call), OperadorTabelaPrecoStatement(hostile),
        ImagemProdutoSelect(call), EscalonadoItensStatement(hostile)}) {
    EXPECT_NE(sql.find("'1'' OR ''1''=''1'"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("'1' OR"), std::string::npos) << sql;
  }
}

}  // namespace
}  // namespace server::lists
