// Lot numbers from the lot mask: placeholders replaced in SIGLA order by their formulas, which
// run read-only with the product code as their first bind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../uploads/erp_module_fixture.h"
#include "db/error.h"

namespace server::testing {
namespace {

class GeraLoteTest : public ErpModuleTest {
 protected:
  struct Placeholder {
    std::string sigla, formula;
  };
  void SetMask(const std::string& mask, const std::vector<Placeholder>& placeholders) {
    db::Connection& c = *module_->FDConnection;
    c.Execute("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = 'MASCARA_LOTE'",
              {{"V", db::Value(mask)}});
    c.Execute("DELETE FROM LOTE_MASCARA");
    for (const Placeholder& p : placeholders) {
      c.Execute("INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES (:S, :F)",
                {{"S", db::Value(p.sigla)}, {"F", db::Value(p.formula)}});
    }
  }
};

TEST_F(GeraLoteTest, ReplacesPlaceholdersInSiglaOrder) {
  struct Case {
    std::string mask;
    std::vector<Placeholder> placeholders;
    std::string expected;
  };
  const Case cases[] = {
      {"FIXO-01", {}, "FIXO-01"},
      // "{AB}" sorts before "{A}", so it is replaced whole.
      {"X{AB}{A}{A}", {{"{A}", "SELECT '1' FROM DUAL"}, {"{AB}", "SELECT '2' FROM DUAL"}}, "X211"},
      // The product code reaches the formula that has a parameter; a colon inside a literal is
      // no parameter.
      {"{COD}-{N}",
       {{"{COD}", "SELECT 'P' || :CD_PRODUTO FROM DUAL"}, {"{N}", "SELECT 'a:b' FROM DUAL"}},
       "P1010-a:b"},
      // A formula without a row puts nothing in its place.
      {"L{V}", {{"{V}", "SELECT 'z' FROM DUAL WHERE 1 = 0"}}, "L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    SetMask(c.mask, c.placeholders);
    EXPECT_EQ(module_->F_Gera_Lote("1010"), c.expected);
  }
}

TEST_F(GeraLoteTest, FailingOrWritingFormulaIsAnErrorNamingItsPlaceholder) {
  const std::string produtos = Scalar("SELECT COUNT(*) FROM PRODUTO");
  for (const std::string formula : {"SELECT NADA FROM TABELA_NENHUMA", "DELETE FROM PRODUTO",
                                    "SELECT 1 FROM DUAL; DELETE FROM PRODUTO"}) {
    SCOPED_TRACE(formula);
    SetMask("L{X}", {{"{X}", formula}});
    try {
      module_->F_Gera_Lote("1010");
      ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Erro na fórmula da máscara de lote {X}: ", 0), 0u)
          << e.what();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUTO"), produtos);
  }
}

}  // namespace
}  // namespace server::testing
