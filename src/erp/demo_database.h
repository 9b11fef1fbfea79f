// The embedded demo ERP: schema, functions, procedures and the data of one small company, and
// a generator of benchmark-size data on the same schema.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
  int64_t quotes = 0;     // open quotes
  int64_t rows = 0;       // every row inserted
};

struct GeneratorSizes {
  int64_t customers = 10000;  // each with two addresses and one contact
  int64_t products = 5000;
  int64_t documents = 50000;      // half counter sales, half budgets, two to four lines each
  int64_t quotes = 10000;         // open quotes of the last 30 days, two to four lines each
  int64_t service_orders = 200;   // open service quotes of technician 3, one line each
  int64_t inventories = 2;        // open inventories of stock 2
  int64_t inventory_items = 500;  // lines per inventory (at most one per product)
  // Serial checks and goods receipts awaiting their mirror (generator_serie.h).
  int64_t stock_checks = 1000;
  int64_t carriers = 4;       // each with two drivers and their vehicles
  int64_t deliveries = 2000;  // one per document at most, round the carriers
  int64_t collections = 500;  // open collections of both kinds, two items each
  // Called after each batch of rows committed (every 20,000) with the rows written so far;
  // none when empty.
  std::function<void(int64_t rows)> progress;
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

// Adds the carriers and the deliveries of `sizes` to a generated ERP whose history holds
// `documents` documents numbered from `first_document` (even offsets counter sales, odd ones
// budgets). Answers the rows inserted or changed.
int64_t GenerateLogistica(db::Connection& connection, const GeneratorSizes& sizes,
                          int64_t first_document, int64_t documents);

// Runs the schema scripts through `connection` (an open, empty embedded ERP).
void CreateSchema(db::Connection& connection);
// Runs one script of "/"-separated Oracle statements, putting `folder` (quoted) in place of
// "{DIR}". A failing statement throws db::Error naming the statement.
void RunScript(db::Connection& connection, std::string_view script, std::string_view folder);
// Creates, directly in the SQLite file, what the ERP's own triggers do (see triggers.cc).
void InstallTriggers(const std::filesystem::path& database);

}  // namespace erp
