// Golden statements of the sales catalogue lists, per mode.
#include "server/lists/produto_statements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace server::lists {
namespace {

// tests/data/lists/produto_statements.golden: "== <case>" lines, each followed by its statement.
std::map<std::string, std::string> Goldens() {
  std::map<std::string, std::string> goldens;
  std::ifstream in(std::string(SYNC_TEST_DATA) + "/lists/produto_statements.golden");
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      name = line.substr(3);
    } else if (!name.empty()) {
      goldens[name] = line;
      name.clear();
    }
  }
  return goldens;
}

struct Golden {
  const char* name;
  std::string built;
};

TEST(ProdutoStatementsTest, Golden) {
  TabelaPrecoOperador vendedor{"N", "", "1", "05/02/2027"};
  TabelaPrecoOperador supervisor{"S", "3", "2", "05/02/2027"};
  const Golden cases[] = {
      {"produto T", PagedStatement({"T", 0, 0}, ProdutoBody("7"), "CD_PRODUTO")},
      {"produto I", PagedStatement({"I", 51, 100}, ProdutoBody("7"), "CD_PRODUTO")},
      {"produto t", PagedStatement({"t", 51, 100}, ProdutoBody("7"), "CD_PRODUTO")},
      {"grupo", PagedStatement({"", 0, 0}, GrupoProdutoBody("7"), "CD_GRUPO")},
      {"estoque", PagedStatement({"", 0, 0}, EstoqueBody("7"), "CD_PRODUTO")},
      {"codigo_barra", PagedStatement({"I", 1, 50}, CodigoBarraBody(), "CD_PRODUTO")},
      {"escalonado", PagedStatement({"", 0, 0}, EscalonadoBody("7"), "CD_PRODUTO")},
      {"escalonado itens", EscalonadoItensStatement("1005")},
      {"contrato", PagedStatement({"T", 0, 0}, ContratoProdutoBody("7"), "TIPO_ITEM")},
      {"operador", OperadorTabelaPrecoStatement("7")},
      {"tabela vendedor", PagedStatement({"I", 1, 50}, TabelaPrecoBody(vendedor), "CD_GRUPO")},
      {"tabela supervisor", PagedStatement({"", 0, 0}, TabelaPrecoBody(supervisor), "CD_GRUPO")},
      {"imagem T", ImagemProdutoStatement({"T", 0, 0}, "7")},
      {"imagem I", ImagemProdutoStatement({"I", 1, 50}, "7")},
  };
  const auto goldens = Goldens();
  ASSERT_EQ(goldens.size(), std::size(cases));
  for (const Golden& c : cases) {
    ASSERT_TRUE(goldens.count(c.name)) << c.name;
    EXPECT_EQ(c.built, goldens.at(c.name)) << c.name;
  }
}

TEST(ProdutoStatementsTest, DeviceValuesAreQuoted) {
  const std::string hostile = "1' OR '1'='1";
  for (const std::string& sql :
       {ProdutoBody(hostile), GrupoProdutoBody(hostile), EstoqueBody(hostile),
        EscalonadoBody(hostile), ContratoProdutoBody(hostile),
        OperadorTabelaPrecoStatement(hostile), ImagemProdutoStatement({"", 0, 0}, hostile)}) {
    EXPECT_NE(sql.find("'1'' OR ''1''=''1'"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("'1' OR"), std::string::npos) << sql;
  }
}

}  // namespace
}  // namespace server::lists
