// MakeShape and the parameters of a translation: the driver caches translations by shape key
// and binds the shape's literals by the parameters' literal indexes.
#include <gtest/gtest.h>

#include "sql/shape_cache.h"
#include "sqlite_check.h"
#include "test_catalog.h"

namespace sql::testing {
namespace {

// A failure is recorded but an empty Shape is returned, so the calling test keeps running.
Shape ShapeOf(const std::string& text) {
  Error error;
  auto shape = MakeShape(text, &error);
  EXPECT_TRUE(shape.has_value()) << error.message;
  return shape.value_or(Shape{});
}

TEST(ShapeTest, StatementsDifferingOnlyInLiteralsShareAKey) {
  Shape a = ShapeOf("SELECT NO_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = '10' AND LIMITE > 2.5");
  // This text differs from a in case, spacing, a line break and both literal values, yet the key
  // must be the same.
  Shape b =
      ShapeOf("select no_cliente  from cliente\nwhere cd_cliente = 'O''Brien' and limite > 7");
  EXPECT_EQ(a.key, b.key);
  ASSERT_EQ(b.literals.size(), 2u);
  EXPECT_EQ(b.literals[0].kind, Literal::Kind::kText);
  // The lifted text is unescaped: 'O''Brien' becomes O'Brien. The number keeps its written form
  // "7".
  EXPECT_EQ(b.literals[0].text, "O'Brien");
  EXPECT_EQ(b.literals[1].kind, Literal::Kind::kNumber);
  EXPECT_EQ(b.literals[1].text, "7");
}

TEST(ShapeTest, LiteralsThatChangeTheTranslationStayInTheKey) {
  // Each pair differs only in a literal that stays in the key.
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {
      // a number where a text was: the conversions differ
      {"SELECT 1 FROM CLIENTE WHERE CPF = '1'", "SELECT 1 FROM CLIENTE WHERE CPF = 1"},
      // '' is NULL, not a value
      {"SELECT 1 FROM CLIENTE WHERE CPF = ''", "SELECT 1 FROM CLIENTE WHERE CPF = 'x'"},
      // ORDER BY positions
      {"SELECT CPF, NO_CLIENTE FROM CLIENTE ORDER BY 1",
       "SELECT CPF, NO_CLIENTE FROM CLIENTE ORDER BY 2"},
      {"SELECT CPF, NO_CLIENTE FROM CLIENTE ORDER BY 2, 1",
       "SELECT CPF, NO_CLIENTE FROM CLIENTE ORDER BY 2, 2"},
      // ROWNUM bounds become LIMITs
      {"SELECT CPF FROM CLIENTE WHERE ROWNUM = 1", "SELECT CPF FROM CLIENTE WHERE ROWNUM = 2"},
      {"SELECT CPF FROM CLIENTE WHERE 10 > ROWNUM", "SELECT CPF FROM CLIENTE WHERE 9 > ROWNUM"},
  };
  for (const auto& c : cases) {
    // The keys of each pair must differ.
    EXPECT_NE(ShapeOf(c.a).key, ShapeOf(c.b).key) << c.a << " / " << c.b;
  }
  // A number inside an ORDER BY expression is an ordinary literal.
  EXPECT_EQ(ShapeOf("SELECT CPF FROM CLIENTE ORDER BY LIMITE * 2").key,
            ShapeOf("SELECT CPF FROM CLIENTE ORDER BY LIMITE * 3").key);
}

TEST(ShapeTest, DdlKeepsItsLiterals) {
  // DDL lifts no literals, so 'x' stays in the key.
  EXPECT_TRUE(ShapeOf("CREATE TABLE T (A VARCHAR2(5) DEFAULT 'x')").literals.empty());
}

TEST(ShapeTest, UnterminatedQuoteIsTheOnlyFailure) {
  Error error;
  // "SELECT " is seven characters, so the unterminated quote opens at column 8.
  EXPECT_FALSE(MakeShape("SELECT 'abc FROM DUAL", &error).has_value());
  EXPECT_NE(error.message.find("line 1, column 8"), std::string::npos) << error.message;
  // Text that is wrong as SQL still gets a shape, because MakeShape only fails on quoting.
  EXPECT_TRUE(MakeShape("SELECT SELECT FROM FROM (", &error).has_value());
}

// The cache must answer what MakeShape answers, for the statements it remembers (a fixed text
// and a trailing key) and for look-alikes where the trailing quote is not a lifted literal.
TEST(ShapeTest, CacheAnswersWhatMakeShapeAnswers) {
  // The leading space and the runs of spaces are part of the text, as well as the trailing literal
  // that varies.
  const std::string child = " SELECT NREG CD_CONTATO    FROM CONTATO   WHERE CD_CLIENTE = ";
  const std::vector<std::string> statements = {
      child + "'10'",
      child + "'11'",
      child + "'O''Brien'",
      child + "''''",
      child + "'a'''''",
      child + "''",  // '' is NULL and stays in the text
      child + "'10' AND X = '5'",
      child + "'10' AND X = '6'",
      // the trailing quote inside a comment, then outside it with the same prefix
      "SELECT 1 FROM T WHERE A = 'k' -- = 'k'",
      "SELECT 1 FROM T WHERE A = 'k' -- = 'z'",
      "SELECT 1 FROM T WHERE A = 'k' /* = */ = 'k'",
      "SELECT 1 FROM T WHERE A = 'k' /* = */ = 'z'",
      // a definition keeps its literals
      "CREATE TABLE T (A VARCHAR2(5) DEFAULT 'x')",
      "CREATE TABLE T (A VARCHAR2(5) DEFAULT 'y')",
      // not separated from what precedes it, or no literal at all
      "SELECT X||'a'",
      "SELECT X||'b'",
      "SELECT 'a'",
      "SELECT 'b'",
      "'",
      "''",
      "SELECT ''''",
      "SELECT 'abc FROM DUAL = 'x'",
  };
  ShapeCache cache;
  // Every text is asked twice, so answers for texts the cache has already seen are checked against
  // MakeShape too.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : statements) {
      Error expected_error, error;
      auto expected = MakeShape(text, &expected_error);
      const Shape* shape = cache.Make(text, &error);
      // The cache returns null exactly when MakeShape fails, and then its message must match.
      ASSERT_EQ(shape != nullptr, expected.has_value()) << text;
      if (!expected) {
        EXPECT_EQ(error.message, expected_error.message) << text;
        continue;
      }
      EXPECT_EQ(shape->key, expected->key) << text;
      ASSERT_EQ(shape->literals.size(), expected->literals.size()) << text;
      for (size_t i = 0; i < expected->literals.size(); ++i) {
        EXPECT_EQ(shape->literals[i].kind, expected->literals[i].kind) << text;
        EXPECT_EQ(shape->literals[i].text, expected->literals[i].text) << text;
      }
    }
  }
}

TEST(ShapeTest, ParametersReferToTheShapesLiteralsAndBinds) {
  const std::string text =
      "SELECT NO_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = :COD AND CPF = '1' AND LIMITE > :COD "
      "AND NO_CLIENTE = 'A' ORDER BY 1";
  Shape shape = ShapeOf(text);
  Error error;
  auto tr = Translate(text, FixtureCatalog(), Session{}, &error);
  ASSERT_TRUE(tr) << error.message;
  // ?1 :COD, ?2 '1', ?3 'A'; :COD used twice is one parameter.
  ASSERT_EQ(tr->parameters.size(), 3u);
  // The first parameter is the bind :COD, typed NUMBER. The SQL converts it with ora_to_number at
  // both uses of ?1.
  EXPECT_EQ(tr->parameters[0].kind, Parameter::Kind::kBind);
  EXPECT_EQ(tr->parameters[0].bind_name, "COD");
  EXPECT_EQ(tr->parameters[0].type, Type::kNumber);
  EXPECT_EQ(tr->parameters[1].kind, Parameter::Kind::kLiteral);
  // literal_index points into shape.literals. The "1" of ORDER BY 1 is a position, not a literal,
  // so only '1' and 'A' are lifted.
  EXPECT_EQ(shape.literals[tr->parameters[1].literal_index].text, "1");
  EXPECT_EQ(shape.literals[tr->parameters[2].literal_index].text, "A");
  EXPECT_EQ(tr->sqlite_sql,
            "SELECT NO_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = ora_to_number(?1, NULL, ',.') AND "
            "CPF = ?2 AND LIMITE > ora_to_number(?1, NULL, ',.') AND NO_CLIENTE = ?3 ORDER BY 1 "
            "COLLATE ORA_LINGUISTIC NULLS LAST");
}

// C.* expands to GRUPO's columns. Here the first is CD_GRUPO, NUMBER(10), and the second is text.
// The unnamed window expression is named after its text with the blanks removed: "COUNT(*)OVER()".
TEST(ShapeTest, ResultColumnsCarryOracleNamesAndTypes) {
  Error error;
  auto tr = Translate("SELECT C.*, SYSDATE AGORA, COUNT(*) OVER () FROM GRUPO C", FixtureCatalog(),
                      Session{}, &error);
  ASSERT_TRUE(tr) << error.message;
  ASSERT_EQ(tr->result_columns.size(), 4u);
  EXPECT_EQ(tr->result_columns[0].name, "CD_GRUPO");
  EXPECT_EQ(tr->result_columns[0].type, Type::kNumber);
  EXPECT_EQ(tr->result_columns[0].size, 10);  // NUMBER(10)
  EXPECT_EQ(tr->result_columns[1].type, Type::kText);
  EXPECT_EQ(tr->result_columns[2].name, "AGORA");
  EXPECT_EQ(tr->result_columns[2].type, Type::kDate);
  EXPECT_EQ(tr->result_columns[3].name, "COUNT(*)OVER()");
}

// CREATE TABLE reports each column's type and size to the caller. CREATE SEQUENCE reports its
// name, start and increment, and produces no SQLite text.
TEST(TranslateTest, DdlDefinesWhatTheCatalogLearns) {
  TestCatalog catalog;
  Error error;
  auto table = Translate("CREATE TABLE T (A NUMBER(10,2), B VARCHAR2(30), C DATE)", catalog,
                         Session{}, &error);
  ASSERT_TRUE(table) << error.message;
  ASSERT_TRUE(table->defined_table);
  ASSERT_EQ(table->defined_table->columns.size(), 3u);
  EXPECT_EQ(table->defined_table->columns[0].type, Type::kNumber);
  EXPECT_EQ(table->defined_table->columns[1].size, 30);
  EXPECT_EQ(table->defined_table->columns[2].type, Type::kDate);
  auto sequence =
      Translate("CREATE SEQUENCE S START WITH 5 INCREMENT BY 2", catalog, Session{}, &error);
  ASSERT_TRUE(sequence) << error.message;
  EXPECT_EQ(sequence->defined_sequence, "S");
  EXPECT_EQ(sequence->sequence_start, 5);
  EXPECT_EQ(sequence->sequence_increment, 2);
  EXPECT_TRUE(sequence->sqlite_sql.empty());
}

// The session's date format and marks go into the runtime calls as literal arguments. The marks
// become '.,': decimal mark first, then group mark.
TEST(TranslateTest, SessionFormatsReachTheRuntimeCalls) {
  Session session;
  session.date_format = "DD/MM/YYYY";
  session.decimal_mark = '.';
  session.group_mark = ',';
  Error error;
  auto tr =
      Translate("SELECT DT_CADASTRO || LIMITE FROM CLIENTE", FixtureCatalog(), session, &error);
  ASSERT_TRUE(tr) << error.message;
  EXPECT_EQ(tr->sqlite_sql,
            "SELECT ora_concat(ora_to_char_date(DT_CADASTRO, 'DD/MM/YYYY'), "
            "ora_to_char_num(LIMITE, NULL, '.,')) AS \"DT_CADASTRO||LIMITE\" FROM CLIENTE");
}

// Oracle converts the text side of a comparison with a NUMBER column; converting the literal or
// bind (not the column) keeps the column's index usable.
TEST(TranslateTest, ConvertedLiteralsStillUseTheIndex) {
  // The plan must use the column index whether the other side is a text literal, a bind or a
  // qualified number.
  for (const char* text : {"SELECT NR_PEDIDO FROM PEDIDO WHERE CD_CLIENTE = '10'",
                           "SELECT NR_PEDIDO FROM PEDIDO WHERE CD_CLIENTE = :COD",
                           "SELECT NR_PEDIDO FROM PEDIDO P WHERE P.CD_CLIENTE = 10"}) {
    Error error;
    auto tr = Translate(text, FixtureCatalog(), Session{}, &error);
    ASSERT_TRUE(tr) << error.message;
    EXPECT_NE(FixtureDatabase().Plan(tr->sqlite_sql).find("USING INDEX IX_PEDIDO_CLIENTE"),
              std::string::npos)
        << text << "\n"
        << FixtureDatabase().Plan(tr->sqlite_sql);
  }
}

// Three kinds of depth are tried: 5000 parentheses, a chain of 20000 additions and 300 nested
// subqueries. Each must end in a failed translation, and only the first one's message is checked.
TEST(TranslateTest, DeepNestingIsRefusedNotACrash) {
  std::string text =
      "SELECT " + std::string(5000, '(') + "1" + std::string(5000, ')') + " FROM DUAL";
  Error error;
  EXPECT_FALSE(Translate(text, FixtureCatalog(), Session{}, &error));
  EXPECT_NE(error.message.find("nested too deeply"), std::string::npos) << error.message;
  std::string chain = "SELECT 1";
  for (int i = 0; i < 20000; ++i) chain += " + 1";
  EXPECT_FALSE(Translate(chain + " FROM DUAL", FixtureCatalog(), Session{}, &error));
  std::string sub = "SELECT 1 FROM DUAL";
  for (int i = 0; i < 300; ++i) sub = "SELECT * FROM (" + sub + ")";
  EXPECT_FALSE(Translate(sub, FixtureCatalog(), Session{}, &error));
}

}  // namespace
}  // namespace sql::testing
