/*
 * Keeps the translator's view of an ERP file's tables, views and sequences in memory, mirrored
 * from the ORA_CATALOG table. Load rebuilds both maps from every row, while AddTable and
 * AddSequence first write a row through Store and then update the maps, so both stay in the
 * caller's transaction. ColumnsText writes a column list as one tab-separated line per column, and
 * ParseTable reads it back. Routines come from the shared registry, and only those with a function
 * are reported.
 */
#include "db/sqlite/sqlite_catalog.h"

#include <sstream>

#include "db/error.h"
#include "db/sqlite/oracle_format.h"

namespace db::sqlite {
namespace {

const char* TypeName(const sql::ColumnDef& column) {
  switch (column.type) {
    case sql::Type::kNumber:
      return "NUMBER";
    case sql::Type::kText:
      // Both names map to kText, so blank_padded alone chooses the name written; ParseTable
      // recovers it by comparing the type field to "CHAR".
      return column.blank_padded ? "CHAR" : "VARCHAR2";
    case sql::Type::kDate:
      return "DATE";
    case sql::Type::kUnknown:
      break;
  }
  // kUnknown writes UNKNOWN, which TypeFromName reads back as kUnknown.
  return "UNKNOWN";
}

sql::Type TypeFromName(std::string_view name) {
  if (name == "NUMBER") return sql::Type::kNumber;
  if (name == "VARCHAR2" || name == "CHAR") return sql::Type::kText;
  if (name == "DATE") return sql::Type::kDate;
  return sql::Type::kUnknown;
}

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw Error(ErrorCategory::kConnection, what + ": " + sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "catalog");
}

std::string ColumnsText(const sql::TableDef& table) {
  std::string out;
  for (const sql::ColumnDef& c : table.columns) {
    // Example: column AMOUNT, NUMBER, size 10, scale 2 becomes "AMOUNT\tNUMBER\t10\t2\n".
    out += c.name + '\t' + TypeName(c) + '\t' + std::to_string(c.size) + '\t' +
           std::to_string(c.scale) + '\n';
  }
  return out;
}

sql::TableDef ParseTable(std::string name, bool is_view, const std::string& text) {
  sql::TableDef table{std::move(name), {}, is_view};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    // With no first tab the second search starts at npos and also finds none, so the line is
    // skipped below.
    size_t b = line.find('\t', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    sql::ColumnDef column;
    column.name = line.substr(0, a);
    column.type = TypeFromName(std::string_view(line).substr(a + 1, b - a - 1));
    // atoi stops at the next tab, so this reads only the third field; for "A\tCHAR\t5" size is 5
    // and scale -1.
    column.size = std::atoi(line.c_str() + b + 1);
    // The scale came later: files written before it have three fields.
    size_t c = line.find('\t', b + 1);
    column.scale = c == std::string::npos ? -1 : std::atoi(line.c_str() + c + 1);
    // Only the type field is compared, so VARCHAR2 gives false.
    column.blank_padded = line.compare(a + 1, b - a - 1, "CHAR") == 0;
    table.columns.push_back(std::move(column));
  }
  return table;
}

// Both tables every embedded ERP file has.
bool HasCatalogTables(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('ORA_CATALOG', 'DUAL')",
                         -1, &stmt, nullptr) != SQLITE_OK) {
    Fail(db, "catalog");
  }
  int rc = sqlite3_step(stmt);
  // The count is 2 only when both tables are present.
  int found = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  // The statement is finalized before the throw.
  if (rc != SQLITE_ROW) Fail(db, "catalog");
  return found == 2;
}

}  // namespace

void SqliteCatalog::Load(sqlite3* db, bool create_missing) {
  // Another session may hold the write lock for a while; a look at the schema waits for none.
  if (!HasCatalogTables(db)) {
    if (!create_missing) {
      throw Error(ErrorCategory::kConnection,
                  "not an embedded ERP database (it has no ORA_CATALOG table)");
    }
    Exec(db,
         "CREATE TABLE IF NOT EXISTS ORA_CATALOG (NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL, "
         "DEFINITION TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS DUAL (DUMMY TEXT);"
         "INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL);");
  }
  // Clearing first makes Load a full reload, so it can run again after another connection changes
  // the schema.
  tables_.clear();
  sequences_.clear();
  // DUAL goes in before the rows, so an ORA_CATALOG row named DUAL replaces this entry.
  tables_["DUAL"] = sql::TableDef{"DUAL", {{"DUMMY", sql::Type::kText, 1}}, false};
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT NAME, KIND, DEFINITION FROM ORA_CATALOG", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    Fail(db, "catalog");
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      // A NULL column reads as empty; an empty DEFINITION gives a table with no columns.
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    std::string name = text(0), kind = text(1);
    if (kind == "SEQUENCE") {
      sequences_.insert(name);
    } else {
      // Any KIND other than SEQUENCE is parsed as a table; only VIEW sets is_view.
      tables_[name] = ParseTable(name, kind == "VIEW", text(2));
    }
  }
  sqlite3_finalize(stmt);
  // A step error throws after finalize, leaving the maps with the rows read so far.
  if (rc != SQLITE_DONE) Fail(db, "catalog");
}

void SqliteCatalog::Store(sqlite3* db, const std::string& name, const char* kind,
                          const std::string& def) {
  sqlite3_stmt* stmt = nullptr;
  // OR REPLACE keys on NAME, so redefining a name overwrites its row, whatever its kind.
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO ORA_CATALOG VALUES (?1, ?2, ?3)", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    Fail(db, "catalog");
  }
  sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  // SQLITE_STATIC holds because every caller passes a string literal.
  sqlite3_bind_text(stmt, 2, kind, -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 3, def.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db, "catalog");
}

void SqliteCatalog::AddTable(sqlite3* db, const sql::TableDef& table) {
  sql::TableDef def = table;
  // Names are stored upper-cased, and the maps compare exactly, so lookups find them only by
  // upper-case names.
  def.name = Upper(def.name);
  Store(db, def.name, def.is_view ? "VIEW" : "TABLE", ColumnsText(def));
  tables_[def.name] = std::move(def);
}

void SqliteCatalog::AddSequence(sqlite3* db, std::string_view name) {
  std::string upper = Upper(name);
  Store(db, upper, "SEQUENCE", "");
  sequences_.insert(upper);
}

const sql::TableDef* SqliteCatalog::FindTable(std::string_view name) const {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : &it->second;
}

bool SqliteCatalog::HasSequence(std::string_view name) const { return sequences_.contains(name); }

const sql::RoutineDef* SqliteCatalog::FindRoutine(std::string_view name) const {
  const Routine* routine = routines_.Find(name);
  // A routine registered with only a procedure gives nullptr.
  return routine && routine->function ? &routine->def : nullptr;
}

}  // namespace db::sqlite
