/*
 * Builds the demo ERP file from the embedded schema and data scripts. It runs every script inside
 * one transaction on a file under a temporary name, then installs triggers directly in the file
 * and writes the pictures. It renames the files into place only at the end. RunScript substitutes
 * the quoted folder for "{DIR}" and adds the failing statement to any db::Error.
 */
#include "erp/demo_database.h"

#include <string>
#include <system_error>

#include "db/connection.h"
#include "db/sql_literal.h"
#include "erp/demo/demo_data.h"
#include "erp/demo/pictures.h"
#include "erp/routines.h"
#include "erp/schema/schema.h"

namespace erp {

namespace fs = std::filesystem;

namespace {

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Removes the main file, the ".seq" side file, and the SQLite journal, WAL and shared-memory files
// of both. Errors are ignored, so files that are missing cause no failure.
void RemoveDatabaseFiles(const fs::path& path) {
  std::error_code ignored;
  for (const char* suffix :
       {"", ".seq", "-journal", "-wal", "-shm", ".seq-journal", ".seq-wal", ".seq-shm"}) {
    fs::remove(path.string() + suffix, ignored);
  }
}

}  // namespace

void RunScript(db::Connection& connection, std::string_view script, std::string_view folder) {
  std::string quoted_folder;
  db::AppendLiteralText(quoted_folder, folder);
  for (std::string statement : schema::SplitStatements(script)) {
    if (statement.find("{DIR}") != std::string::npos) {
      statement = Replace(std::move(statement), "{DIR}", quoted_folder);
    }
    try {
      connection.Execute(statement);
    } catch (const db::Error& error) {
      // Keeps the original error category and adds at most the first 300 characters of the
      // statement.
      throw db::Error(error.category(),
                      std::string(error.what()) + "\nno comando: " + statement.substr(0, 300));
    }
  }
}

void CreateSchema(db::Connection& connection) {
  for (const schema::Script& script : schema::SchemaScripts()) {
    // Schema scripts are run with an empty folder, so any "{DIR}" in them becomes an empty quoted
    // literal.
    RunScript(connection, script.text, "");
  }
}

void EnsureDemoDatabase(const fs::path& path) {
  // An empty file is no ERP (earlier versions left one as a placeholder): build over it.
  std::error_code error;
  if (fs::exists(path) && fs::file_size(path, error) > 0) return;
  EnsureRoutinesRegistered();
  const fs::path absolute = fs::absolute(path);
  const fs::path folder = absolute.parent_path();
  fs::create_directories(folder);
  // Built under a temporary name and renamed when complete, so that a failure never leaves a
  // half-made ERP that a later call would take for a finished one.
  const fs::path building = absolute.string() + ".criando";
  // Clears files left by an earlier build that failed, so the new one starts from nothing.
  RemoveDatabaseFiles(building);
  try {
    {
      db::CreateDatabase("sqlite:" + building.string());
      std::unique_ptr<db::Connection> connection = db::NewConnection();
      connection->Open({"", "", "sqlite:" + building.string()});
      db::Transaction transaction(*connection);
      CreateSchema(*connection);
      for (const char* data : {demo::kMasterData, demo::kCatalogData, demo::kOperationsData,
                               demo::kHistoryData, demo::kServicoData, demo::kLogisticaData,
                               demo::kColetaData, demo::kRestData, demo::kDerivedTotals}) {
        RunScript(*connection, data, folder.string());
      }
      transaction.Commit();
      // The connection is closed, and the block ends, before InstallTriggers opens the same file
      // on its own.
      connection->Close();
    }
    InstallTriggers(building);
    demo::WriteDemoPictures(folder);
    // The side file is renamed before the main file, so the main file never appears under its
    // final name without its sequences beside it.
    if (fs::exists(building.string() + ".seq")) {
      fs::rename(building.string() + ".seq", absolute.string() + ".seq");
    }
    fs::rename(building, absolute);
  } catch (...) {
    RemoveDatabaseFiles(building);
    throw;
  }
}

}  // namespace erp
