// What the translator knows about an embedded ERP file: its tables, views and sequences with
// their Oracle definitions, and the routines of the process-wide registry.
//
// The definitions live in the file itself, in the table ORA_CATALOG (NAME, KIND, DEFINITION):
// KIND is TABLE, VIEW or SEQUENCE; DEFINITION holds one line per column,
// "NAME<TAB>TYPE<TAB>SIZE<TAB>SCALE" with TYPE one of NUMBER, VARCHAR2, CHAR, DATE, UNKNOWN and
// SCALE -1 when none was declared (files written before the scale have no SCALE: -1) (empty for
// sequences). DDL run through the
// driver adds rows; Load() reads them all. DUAL is always known.
#pragma once

#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "db/sqlite/routine_registry.h"
#include "sql/translator.h"

namespace db::sqlite {

class SqliteCatalog final : public sql::Catalog {
 public:
  explicit SqliteCatalog(const RoutineRegistry& routines) : routines_(routines) {}

  // Reads every definition. Reading never writes: a file without ORA_CATALOG and DUAL is no
  // embedded ERP (db::Error), unless `create_missing` (a new or in-memory database) makes them.
  void Load(sqlite3* db, bool create_missing = false);
  // Stores a definition (in the caller's transaction) and makes it known.
  void AddTable(sqlite3* db, const sql::TableDef& table);
  void AddSequence(sqlite3* db, std::string_view name);

  const sql::TableDef* FindTable(std::string_view name) const override;
  bool HasSequence(std::string_view name) const override;
  const sql::RoutineDef* FindRoutine(std::string_view name) const override;

 private:
  void Store(sqlite3* db, const std::string& name, const char* kind, const std::string& def);

  const RoutineRegistry& routines_;
  std::map<std::string, sql::TableDef, std::less<>> tables_;
  std::set<std::string, std::less<>> sequences_;
};

}  // namespace db::sqlite
