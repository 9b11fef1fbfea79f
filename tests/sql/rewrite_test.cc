// The rewrite passes one at a time, on bound trees: each leaves a tree the printer accepts, and
// running a pass again changes nothing (a pass finishes its work in one run).
#include <gtest/gtest.h>

#include "sql/binder.h"
#include "sql/lexer.h"
#include "sql/outer_join.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/rownum.h"
#include "sql/translate_error.h"
#include "test_catalog.h"

namespace sql::testing {
namespace {

// Holds the tokens, the bound tree and one slot per numbered parameter, so a test can run a pass
// and then print the result.
struct Bound {
  std::vector<Token> tokens;
  Statement statement;
  std::vector<Parameter> parameters;
};

// value() throws when lexing or parsing fails, so a bad test text fails the test. The parameter
// count is the highest param_number among the tokens. For example, a single literal 'X' numbered 1
// gives one slot, printed as ?1.
Bound BindText(const std::string& text) {
  Error error;
  Bound b;
  b.tokens = Tokenize(text, &error).value();
  b.statement = Parse(text, b.tokens, &error).value();
  int count = 0;
  for (const auto& t : b.tokens) count = std::max(count, t.param_number);
  b.parameters.resize(count);
  Bind(b.statement, FixtureCatalog(), text);
  return b;
}

std::string Printed(Bound& b) { return Print(b.statement, Session{}, b.parameters); }

TEST(OuterJoinPassTest, MovesMarkedConditionsOnlyAndIsIdempotent) {
  Bound b = BindText(
      "SELECT C.NO_CLIENTE FROM TRANSPORTADORA T, PEDIDO P, CLIENTE C WHERE C.CD_CLIENTE = "
      "P.CD_CLIENTE AND P.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) AND T.ABREVIADO_MOBILE = 'X'");
  // Only the condition marked (+) moves into the LEFT JOIN's ON. The marked table moves to the end
  // of FROM. The unmarked filter on T stays in WHERE, and its literal prints as ?1.
  RewriteOuterJoins(b.statement);
  const std::string once = Printed(b);
  EXPECT_EQ(once,
            "SELECT C.NO_CLIENTE FROM PEDIDO P, CLIENTE C LEFT JOIN TRANSPORTADORA T ON "
            "P.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA WHERE C.CD_CLIENTE = P.CD_CLIENTE AND "
            "T.ABREVIADO_MOBILE = ?1");
  // A second run must leave the printed text unchanged.
  RewriteOuterJoins(b.statement);
  EXPECT_EQ(Printed(b), once);
}

TEST(OuterJoinPassTest, LeavesStatementsWithoutMarksAlone) {
  const std::string text =
      "SELECT P.NR_PEDIDO FROM PEDIDO P JOIN CLIENTE C ON C.CD_CLIENTE = P.CD_CLIENTE WHERE "
      "P.STATUS = 'A' OR C.ATIVO = 'S'";
  // The texts are bound twice because the pass changes the tree it is given.
  Bound plain = BindText(text);
  Bound rewritten = BindText(text);
  RewriteOuterJoins(rewritten.statement);
  EXPECT_EQ(Printed(rewritten), Printed(plain));
}

TEST(RownumPassTest, LimitsAndNumbersOnceAndIsIdempotent) {
  Bound b = BindText(
      "SELECT ROWNUM LINHA, X.* FROM (SELECT CD_CLIENTE, NO_CLIENTE FROM CLIENTE WHERE ROWNUM <= "
      "3 ORDER BY NO_CLIENTE) X");
  // The inner ROWNUM <= 3 becomes LIMIT 3 after its ORDER BY. The outer ROWNUM becomes
  // row_number() over the inner query's order, with the column requalified through X.
  RewriteRownum(b.statement);
  const std::string once = Printed(b);
  EXPECT_EQ(once,
            "SELECT row_number() OVER (ORDER BY X.NO_CLIENTE COLLATE ORA_LINGUISTIC NULLS LAST) AS "
            "LINHA, X.* FROM (SELECT CD_CLIENTE, NO_CLIENTE FROM CLIENTE ORDER BY NO_CLIENTE "
            "COLLATE ORA_LINGUISTIC NULLS LAST LIMIT 3) X");
  RewriteRownum(b.statement);
  EXPECT_EQ(Printed(b), once);
}

TEST(RownumPassTest, PrinterRefusesRownumTheRewriteDidNotRemove) {
  Bound b = BindText("SELECT ROWNUM FROM CLIENTE");
  // Print throws TranslateError when it meets a ROWNUM, instead of printing it.
  EXPECT_THROW(Printed(b), TranslateError);
}

}  // namespace
}  // namespace sql::testing
