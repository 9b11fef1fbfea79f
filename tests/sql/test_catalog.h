// An in-memory Catalog for the translator's tests, filled from Oracle DDL (the translator's own
// CREATE TABLE / VIEW / SEQUENCE support) plus routines declared in code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sql/translator.h"

namespace sql::testing {

class TestCatalog : public Catalog {
 public:
  const TableDef* FindTable(std::string_view name) const override {
    auto it = tables_.find(std::string(name));
    return it == tables_.end() ? nullptr : &it->second;
  }
  bool HasSequence(std::string_view name) const override {
    return sequences_.count(std::string(name)) > 0;
  }
  const RoutineDef* FindRoutine(std::string_view name) const override {
    auto it = routines_.find(std::string(name));
    return it == routines_.end() ? nullptr : &it->second;
  }

  void AddTable(TableDef t) { tables_[t.name] = std::move(t); }
  void AddSequence(std::string name) { sequences_[name] = true; }
  void AddRoutine(RoutineDef r) { routines_[r.name] = std::move(r); }

  // Runs every statement of `script` (blocks separated by lines holding only "/") through
  // Translate and records what each defines. Returns the first error message, or "".
  std::string AddDdl(const std::string& script);

 private:
  std::map<std::string, TableDef> tables_;
  std::map<std::string, bool> sequences_;
  std::map<std::string, RoutineDef> routines_;
};

// Splits a script into statements at lines holding only "/".
std::vector<std::string> SplitStatements(const std::string& script);

std::string ReadFile(const std::string& path);

// The fixture used by the golden tests: tables of tests/data/sql/fixture.ddl and a few ERP
// functions.
const TestCatalog& FixtureCatalog();

}  // namespace sql::testing
