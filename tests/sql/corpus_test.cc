// The corpus: every statement shape the server sends (tests/data/sql/corpus/*.sql, blocks
// separated by lines holding only "/"), written with placeholder values. Each must translate
// against the corpus schema (corpus/schema.ddl plus the ERP functions below) and the result
// must be a statement SQLite accepts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "sqlite_check.h"
#include "test_catalog.h"

namespace sql::testing {
namespace {

// One ERP function of the corpus schema: its qualified name, its parameters (all IN here) and its
// result type.
struct Routine {
  const char* name;
  std::vector<ParamDef> params;
  Type result;
};

const Type N = Type::kNumber;
const Type T = Type::kText;
const Type D = Type::kDate;

ParamDef In(const char* name, Type type) { return ParamDef{name, type, ParamMode::kIn}; }

// Built once, on first call, as a function-local static. Corpus registers every entry both in the
// translator's catalog and as a SQLite function.
const std::vector<Routine>& Routines() {
  static const std::vector<Routine> routines = {
      {"F_VERIFICA_PARAMETRO", {In("V_CHAVE", T)}, T},
      {"F_CONCATENA_PROD_CALC",
       {In("V_CD_PRODUTO", T), In("V_TIPO", T), In("V_CHAVE", N), In("V_NREG", N)},
       T},
      {"F_FULLTIMETOSTR", {In("V_HORAS", N)}, T},
      {"F_FULLTIMETOSTR_TRIM", {In("V_HORAS", N)}, T},
      {"F_REMOVE_CARACTERES_ESPECIAIS2", {In("V_TEXTO", T)}, T},
      {"PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
       {In("V_CD_PRODUTO", T), In("V_PC_MARGEM", N), In("V_VL_VENDA", N), In("V_ID", N),
        In("V_VL_DESC_SOBRE_VL_VENDA", N)},
       N},
      {"PCK_FISCAL.F_RETORNA_DATA_NF",
       {In("V_CHAVE", N), In("V_SEQUENCIA", N), In("V_TIPO", T)},
       D},
      {"PCK_UTILITARIOS.F_META_OPERADOR_TOTAL", {In("V_CD_OPERADOR", N), In("V_DATA", D)}, N},
      {"PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA",
       {In("V_CD_OPERADOR", N), In("V_DATA", D), In("V_CD_CATEGORIA", N)},
       N},
      {"PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA", {In("V_CD_PRODUTO", T), In("V_CD_ESTOQUE", N)}, T},
      {"PCK_MOBILE.F_RETORNA_FABRICANTE", {In("V_CD_PRODUTO", T)}, T},
      {"PCK_UTILITARIOS.F_ROUND_ABNT", {In("V_VALOR", N), In("V_CASAS", N), In("V_TRUNCA", T)}, N},
      {"PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO", {In("V_HORA", T)}, N},
      {"PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA", {In("V_NUMERO", N)}, T},
      {"PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA", {In("V_CD_PRODUTO", T)}, N},
  };
  return routines;
}

// Maps an ERP routine name to the SQLite function name the translator emits. Dots become
// underscores, letters become lower case, and erp_ is prefixed, so
// PCK_VENDA.F_CALCULA_VENDA_PRODUTO becomes erp_pck_venda_f_calcula_venda_produto.
std::string SqliteName(std::string name) {
  for (char& c : name)
    c = c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "erp_" + name;
}

struct Corpus {
  TestCatalog catalog;
  SqliteCheck db;

  // Routines are registered first. Then each schema statement is translated, recorded in the
  // catalog and executed in SQLite. Any failure throws, so every test that needs the corpus fails.
  Corpus() {
    for (const auto& r : Routines()) {
      catalog.AddRoutine(RoutineDef{r.name, r.params, r.result, SqliteName(r.name)});
      db.AddFunction(SqliteName(r.name));
    }
    for (const auto& statement : SplitStatements(ReadFile(Dir() + "/schema.ddl"))) {
      Error error;
      auto tr = Translate(statement, catalog, Session{}, &error);
      if (!tr) throw std::runtime_error(error.message);
      // Later schema statements and all corpus statements resolve names against these entries, so
      // each must be added as its DDL is read.
      if (tr->defined_table) catalog.AddTable(*tr->defined_table);
      if (tr->defined_sequence) catalog.AddSequence(*tr->defined_sequence);
      // Running the translated DDL creates the table or sequence in SQLite, so corpus statements
      // that name it can be prepared.
      std::string e = db.Execute(tr->sqlite_sql);
      if (!e.empty()) throw std::runtime_error(e);
    }
  }
  static std::string Dir() { return std::string(SYNC_TEST_DATA) + "/sql/corpus"; }
};

// Built on first use and never deleted, so it is not destroyed at exit while tests still need it.
Corpus& TheCorpus() {
  static Corpus* corpus = new Corpus;
  return *corpus;
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Corpus::Dir())) {
    if (entry.path().extension() == ".sql") files.push_back(entry.path().filename().string());
  }
  // Sorting gives each run the same order and the same test names.
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, EveryStatementTranslatesToValidSqlite) {
  Corpus& corpus = TheCorpus();
  auto statements = SplitStatements(ReadFile(Corpus::Dir() + "/" + GetParam()));
  ASSERT_FALSE(statements.empty());
  for (const auto& statement : statements) {
    Error error;
    // The statement must first parse into a shape, whose literal list the parameter check below
    // relies on.
    auto shape = MakeShape(statement, &error);
    ASSERT_TRUE(shape) << error.message;
    auto tr = Translate(statement, corpus.catalog, Session{}, &error);
    // A failed translation is recorded and the loop goes on, so one file reports every statement
    // that fails.
    if (!tr) {
      ADD_FAILURE() << error.message << "\n" << statement;
      continue;
    }
    // Prepare must return empty error text, meaning SQLite accepted the translated statement.
    EXPECT_EQ(corpus.db.Prepare(tr->sqlite_sql), "") << statement << "\n  as " << tr->sqlite_sql;
    // Setting SYNC_PRINT_CORPUS prints each statement and its translation, separated by a ----
    // line, for inspection.
    if (std::getenv("SYNC_PRINT_CORPUS"))
      std::cout << statement << "----\n" << tr->sqlite_sql << "\n\n";
    // Each parameter taken from a literal must index inside the shape's literals. For example,
    // literal_index 2 needs at least three literals.
    for (const auto& p : tr->parameters) {
      if (p.kind == Parameter::Kind::kLiteral) {
        EXPECT_LT(p.literal_index, shape->literals.size()) << statement;
      }
    }
  }
}

// One test per .sql file, named by the file name up to its first dot.
INSTANTIATE_TEST_SUITE_P(Files, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace sql::testing
