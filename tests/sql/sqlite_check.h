// Checks that translated text is valid SQLite: prepares it on an in-memory database holding
// the translated schema, with every runtime function and the collation registered as stubs.
#pragma once

#include <sqlite3.h>

#include <string>

#include "sql/translator.h"

namespace sql::testing {

class SqliteCheck {
 public:
  SqliteCheck();
  ~SqliteCheck();
  SqliteCheck(const SqliteCheck&) = delete;
  SqliteCheck& operator=(const SqliteCheck&) = delete;

  // Executes translated DDL (empty text is accepted: sequences have none).
  std::string Execute(const std::string& sqlite_sql);
  // Prepares `sqlite_sql`; returns "" or SQLite's message.
  std::string Prepare(const std::string& sqlite_sql);
  // The query plan's details, one per line.
  std::string Plan(const std::string& sqlite_sql);
  // Registers a stub for an ERP function.
  void AddFunction(const std::string& name);

 private:
  sqlite3* db_ = nullptr;
};

// The fixture schema (tests/data/sql/fixture.ddl) translated and created.
SqliteCheck& FixtureDatabase();

}  // namespace sql::testing
