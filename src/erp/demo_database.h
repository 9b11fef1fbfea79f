// The embedded demo ERP: schema, functions, procedures and the data of one small company, and
// a generator of benchmark-size data on the same schema.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace db {
class Connection;
}

namespace erp {

// Creates the demo ERP database at `path` unless a non-empty file is already there: the schema, the
// ERP's triggers, the demo company's data and its pictures (below path's folder, "Imagens").
// The file appears complete or not at all (it is built under a temporary name). Throws
// db::Error or std::runtime_error.
void EnsureDemoDatabase(const std::filesystem::path& path);

// Copies the embedded ERP file `from` to `to` together with its sequence side file, each as one
// consistent snapshot (what open connections left in the write-ahead log included). A copy
// without its side file would hand out sequence values the ERP already used. Throws
// std::runtime_error.
void CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to);

struct GeneratedCounts {
  int64_t customers = 0;
  int64_t products = 0;
  int64_t documents = 0;  // closed counter sales and budgets of the history
  int64_t rows = 0;       // every row inserted
};

struct GeneratorSizes {
  int64_t customers = 10000;  // each with two addresses and one contact
  int64_t products = 5000;
  int64_t documents = 50000;  // half counter sales, half budgets, two to four lines each
  // The restaurant (generator_rest.h): tables and menu dishes (each with a picture file) stay
  // as they are at every scale; tabs, with their postings and closings, grow with it.
  int64_t restaurant_tables = 60;
  int64_t restaurant_menu = 300;
  int64_t restaurant_tabs = 5000;
  // Scale 1 is the sizes above; scale n is n times them.
  static GeneratorSizes ForScale(int scale);
};

// Creates (replacing any file there) an ERP at `path` with the demo company's master data
// and generated customers, products and history documents. The same sizes give the same rows
// on every run (dates stay relative to the day of creation). REQUIRES: every size >= 1.
GeneratedCounts GenerateDatabase(const std::filesystem::path& path, const GeneratorSizes& sizes);
// GenerateDatabase(path, GeneratorSizes::ForScale(scale)); scale below 1 counts as 1.
GeneratedCounts GenerateDatabase(const std::filesystem::path& path, int scale);

// Runs the schema scripts through `connection` (an open, empty embedded ERP).
void CreateSchema(db::Connection& connection);
// Runs one script of "/"-separated Oracle statements, putting `folder` (quoted) in place of
// "{DIR}". A failing statement throws db::Error naming the statement.
void RunScript(db::Connection& connection, std::string_view script, std::string_view folder);
// Creates, directly in the SQLite file, what the ERP's own triggers do (see triggers.cc).
void InstallTriggers(const std::filesystem::path& database);

}  // namespace erp
