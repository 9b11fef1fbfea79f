// Every statement shape the server sends (the translator's corpus, tests/data/sql/corpus)
// runs against the demo ERP: each table, column, view, function and sequence it names exists
// with a type the statement can use. Writes are rolled back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "erp/schema/schema.h"
#include "support/erp_files.h"

namespace erp {
namespace {

// Corpus statements that name objects the server's statements do not (placeholders of the
// corpus itself, not of the ERP): a FORMA_PAGTO table, OPERADOR.SENHA_MOBILE (operators'
// passwords are read as CRIPT(O.SENHA, key)) and PRODUCAO.NREG_PECAS (components link through
// ITENS_VENDA_COMPOSTO.NREG_PECAS).
constexpr const char* kNotTheServersStatements[] = {"FORMA_PAGTO F ", "O.SENHA_MOBILE",
                                                    "P.NREG_PECAS"};

// Every bind of the statement, given the value 1 (the corpus writes placeholders).
db::Binds PlaceholderBinds(const std::string& statement) {
  std::set<std::string> names;
  const std::string without_literals = std::regex_replace(statement, std::regex("'[^']*'"), "''");
  const std::regex bind(":([A-Za-z_][A-Za-z_0-9]*|[0-9]+)");
  for (auto it = std::sregex_iterator(without_literals.begin(), without_literals.end(), bind);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  db::Binds binds;
  for (const std::string& name : names) binds.push_back({name, db::Value(int64_t{1})});
  return binds;
}

TEST(CorpusOnDemoTest, EveryStatementRuns) {
  auto connection = testing_util::OpenDemo();
  const std::filesystem::path folder = std::filesystem::path(SYNC_TEST_DATA) / "sql" / "corpus";
  int statements = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& statement : schema::SplitStatements(text.str())) {
      bool skipped = false;
      for (const char* mark : kNotTheServersStatements) {
        skipped = skipped || statement.find(mark) != std::string::npos;
      }
      if (skipped) continue;
      ++statements;
      connection->Begin();
      try {
        connection->Execute(statement, PlaceholderBinds(statement));
      } catch (const db::Error& error) {
        // A placeholder key that a demo row already has is the data's business, not the
        // schema's.
        if (error.category() != db::ErrorCategory::kConstraint) {
          ADD_FAILURE() << entry.path().filename() << ": " << error.what() << "\n" << statement;
        }
      }
      connection->Rollback();
    }
  }
  EXPECT_GT(statements, 100);
}

}  // namespace
}  // namespace erp
