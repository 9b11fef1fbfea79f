/*
 * Provides the test catalog and its fixture. Statements are split into blocks at "/" lines and
 * read from files, and AddDdl fills the catalog by translating each DDL block against the catalog
 * itself. FixtureCatalog builds one shared catalog from fixture.ddl and adds a few routines
 * declared in code.
 */
#include "test_catalog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sql::testing {

// The "/" line itself is dropped, and blocks holding only blanks are skipped. Other lines are kept
// as written. For example, "A\n/\n\n/\n" gives one statement, "A\n".
std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::istringstream in(script);
  std::string line, current;
  auto flush = [&] {
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    current.clear();
  };
  while (std::getline(in, line)) {
    std::string trimmed = line;
    // Only trailing spaces and carriage returns are removed, so " /" or "/\t" stays part of the
    // statement.
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r'))
      trimmed.pop_back();
    if (trimmed == "/") {
      flush();
    } else {
      current += line + "\n";
    }
  }
  flush();
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Throws when the file cannot be opened.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TestCatalog::AddDdl(const std::string& script) {
  Session session;
  for (const auto& statement : SplitStatements(script)) {
    Error error;
    // Translating against *this lets each statement see what earlier ones defined. On failure the
    // method returns at once, and earlier definitions stay added.
    auto tr = Translate(statement, *this, session, &error);
    if (!tr) return error.message + "\n in: " + statement;
    if (tr->defined_table) AddTable(*tr->defined_table);
    if (tr->defined_sequence) AddSequence(*tr->defined_sequence);
  }
  return "";
}

const TestCatalog& FixtureCatalog() {
  // The catalog is built once and never deleted. A throw leaves it unbuilt, so the next call tries
  // again.
  static const TestCatalog* catalog = [] {
    auto* c = new TestCatalog;
    std::string error = c->AddDdl(ReadFile(std::string(SYNC_TEST_DATA) + "/sql/fixture.ddl"));
    if (!error.empty()) throw std::runtime_error(error);
    // Each routine links an Oracle name, with a package prefix joined by '.', to the SQLite
    // function that FixtureDatabase registers.
    c->AddRoutine(RoutineDef{"F_VERIFICA_PARAMETRO",
                             {{"V_CHAVE", Type::kText, ParamMode::kIn}},
                             Type::kText,
                             "erp_f_verifica_parametro"});
    c->AddRoutine(RoutineDef{"PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
                             {{"V_CD_PRODUTO", Type::kText, ParamMode::kIn},
                              {"V_PC_MARGEM", Type::kNumber, ParamMode::kIn},
                              {"V_VL_VENDA", Type::kNumber, ParamMode::kIn},
                              {"V_ID", Type::kNumber, ParamMode::kIn},
                              {"V_VL_DESC_SOBRE_VL_VENDA", Type::kNumber, ParamMode::kIn},
                              {"V_ARREDONDA", Type::kText, ParamMode::kIn}},
                             Type::kNumber,
                             "erp_pck_venda_f_calcula_venda_produto"});
    c->AddRoutine(RoutineDef{"PCK_FISCAL.F_RETORNA_DATA_NF",
                             {{"V_NR_VENDA", Type::kNumber, ParamMode::kIn},
                              {"V_ID", Type::kNumber, ParamMode::kIn},
                              {"V_TIPO", Type::kText, ParamMode::kIn}},
                             Type::kDate,
                             "erp_pck_fiscal_f_retorna_data_nf"});
    // A routine with no parameters.
    c->AddRoutine(RoutineDef{"F_SEM_PARAMETRO", {}, Type::kNumber, "erp_f_sem_parametro"});
    return c;
  }();
  return *catalog;
}

}  // namespace sql::testing
