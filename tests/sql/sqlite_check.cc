/*
 * Sets up the in-memory SQLite database that the translation tests prepare and plan against. Each
 * runtime function and the linguistic collation is registered with a body that does nothing
 * useful, so only names, arities and flags matter. FixtureDatabase runs the fixture DDL through
 * Translate once and executes the result. Tests then call Prepare to validate text and Plan to
 * inspect index use.
 */
#include "sqlite_check.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "sql/runtime_functions.h"
#include "test_catalog.h"

namespace sql::testing {
namespace {

// The bodies return NULL or do nothing, because only preparing and planning are tested.
void Stub(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }
void StepStub(sqlite3_context*, int, sqlite3_value**) {}
void FinalStub(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

// Compares bytes over the shorter length, and then puts the shorter value first. For example, "ab"
// against "abc" gives memcmp 0, then 2 - 3 = -1.
int Compare(void*, int a_len, const void* a, int b_len, const void* b) {
  int n = std::min(a_len, b_len);
  int c = std::memcmp(a, b, n);
  return c ? c : a_len - b_len;
}

}  // namespace

SqliteCheck::SqliteCheck() {
  sqlite3_open(":memory:", &db_);
  for (const auto& f : kRuntimeFunctions) {
    // Only ora_sysdate and ora_nextval lack SQLITE_DETERMINISTIC. SQLite accepts only
    // deterministic functions in places such as index expressions, so this flag decides which
    // texts prepare.
    int flags = SQLITE_UTF8 |
                (f.name == "ora_sysdate" || f.name == "ora_nextval" ? 0 : SQLITE_DETERMINISTIC);
    // Aggregates as aggregates: SQLite plans (and flattens) a query around them differently.
    sqlite3_create_function(db_, std::string(f.name).c_str(), f.arity, flags, nullptr,
                            f.aggregate ? nullptr : Stub, f.aggregate ? StepStub : nullptr,
                            f.aggregate ? FinalStub : nullptr);
  }
  // Registers the collation under kLinguisticCollation, ordering values by their bytes.
  sqlite3_create_collation(db_, std::string(kLinguisticCollation).c_str(), SQLITE_UTF8, nullptr,
                           Compare);
}

SqliteCheck::~SqliteCheck() { sqlite3_close(db_); }

void SqliteCheck::AddFunction(const std::string& name) {
  // An arity of -1 accepts any number of arguments.
  sqlite3_create_function(db_, name.c_str(), -1, SQLITE_UTF8, nullptr, Stub, nullptr, nullptr);
}

std::string SqliteCheck::Execute(const std::string& sql) {
  // Empty text returns "" without calling SQLite. Translated sequence DDL is empty.
  if (sql.empty()) return "";
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string out = message ? message : "error";
    sqlite3_free(message);
    return out;
  }
  return "";
}

std::string SqliteCheck::Prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
  std::string out;
  if (rc != SQLITE_OK) {
    out = sqlite3_errmsg(db_);
  } else if (tail && std::string(tail).find_first_not_of(" \n") != std::string::npos) {
    out = "more than one statement";
  }
  // sqlite3_finalize accepts a null statement, so this runs on every path.
  sqlite3_finalize(stmt);
  return out;
}

std::string SqliteCheck::Plan(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string explain = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db_, explain.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return std::string("error: ") + sqlite3_errmsg(db_);
  }
  std::string out;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
    out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    out += "\n";
  }
  sqlite3_finalize(stmt);
  return out;
}

SqliteCheck& FixtureDatabase() {
  // The static is built on first use and never deleted. If the initializer throws, the next call
  // tries again.
  static SqliteCheck* db = [] {
    auto* d = new SqliteCheck;
    TestCatalog catalog;
    for (const auto& statement :
         SplitStatements(ReadFile(std::string(SYNC_TEST_DATA) + "/sql/fixture.ddl"))) {
      Error error;
      auto tr = Translate(statement, catalog, Session{}, &error);
      if (!tr) throw std::runtime_error(error.message);
      // The catalog learns each table and sequence before the next statement, so later DDL can
      // refer to it.
      if (tr->defined_table) catalog.AddTable(*tr->defined_table);
      if (tr->defined_sequence) catalog.AddSequence(*tr->defined_sequence);
      std::string e = d->Execute(tr->sqlite_sql);
      if (!e.empty()) throw std::runtime_error(e + " in " + tr->sqlite_sql);
    }
    for (const char* f : {"erp_f_verifica_parametro", "erp_pck_venda_f_calcula_venda_produto",
                          "erp_pck_fiscal_f_retorna_data_nf", "erp_f_sem_parametro"}) {
      d->AddFunction(f);
    }
    return d;
  }();
  return *db;
}

}  // namespace sql::testing
