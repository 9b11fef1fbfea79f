// Translation cost per statement over the statement corpus (tests/data/sql/corpus): MakeShape
// alone, a cold Translate, and the cached path a driver takes (shape, then a lookup by key).
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "sql/translator.h"

namespace {

// The corpus sits beside this file's folder in the source tree.
const std::string kCorpus =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/../tests/data/sql/corpus";

// Splits a corpus file into statements at lines holding only "/", keeping each other line with its
// newline; a chunk is pushed at each "/" whatever it holds.
std::vector<std::string> Split(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line, current;
  while (std::getline(in, line)) {
    if (line == "/") {
      out.push_back(current);
      current.clear();
    } else {
      current += line + "\n";
    }
  }
  // Text after the last "/" counts as a statement only if it holds something besides spaces and
  // newlines.
  if (current.find_first_not_of(" \n") != std::string::npos) out.push_back(current);
  return out;
}

// Tables and sequences from the corpus schema; any function name is an ERP function with up to
// eight parameters.
class BenchCatalog : public sql::Catalog {
 public:
  // Each schema statement is translated against this catalog while it is being filled, so a later
  // definition sees the tables and sequences defined before it; statements that fail to translate
  // are skipped, and a repeated table name keeps the last definition.
  BenchCatalog() {
    for (const auto& ddl : Split(kCorpus + "/schema.ddl")) {
      sql::Error error;
      auto tr = sql::Translate(ddl, *this, sql::Session{}, &error);
      if (tr && tr->defined_table) tables_[tr->defined_table->name] = *tr->defined_table;
      if (tr && tr->defined_sequence) sequences_[*tr->defined_sequence] = true;
    }
  }
  const sql::TableDef* FindTable(std::string_view name) const override {
    auto it = tables_.find(std::string(name));
    return it == tables_.end() ? nullptr : &it->second;
  }
  bool HasSequence(std::string_view name) const override {
    return sequences_.count(std::string(name)) > 0;
  }
  const sql::RoutineDef* FindRoutine(std::string_view name) const override {
    // The map is mutable so this const lookup can add an entry on a first look-up; std::map keeps
    // element addresses stable, so pointers already returned stay valid as more names arrive.
    auto [it, inserted] = routines_.try_emplace(std::string(name));
    if (inserted) {
      it->second.name = std::string(name);
      // Every function name maps to the same SQLite name, with eight input parameters P0 to P7 of
      // unknown type.
      it->second.sqlite_name = "erp_f";
      for (int i = 0; i < 8; ++i) {
        it->second.params.push_back(
            {"P" + std::to_string(i), sql::Type::kUnknown, sql::ParamMode::kIn});
      }
    }
    return &it->second;
  }

 private:
  std::map<std::string, sql::TableDef> tables_;
  std::map<std::string, bool> sequences_;
  mutable std::map<std::string, sql::RoutineDef> routines_;
};

std::vector<std::string> Statements() {
  std::vector<std::string> out;
  // The seven files are read in this fixed order, so each benchmark sees the same statement
  // sequence.
  for (const char* file : {"lists.sql", "logistics.sql", "services.sql", "named_queries.sql",
                           "uploads.sql", "operations.sql", "restaurant_collection.sql"}) {
    for (auto& s : Split(kCorpus + "/" + file)) out.push_back(std::move(s));
  }
  return out;
}

void BM_MakeShape(benchmark::State& state) {
  auto statements = Statements();
  sql::Error error;
  for (auto _ : state) {
    for (const auto& s : statements) benchmark::DoNotOptimize(sql::MakeShape(s, &error));
  }
  // Items are iterations times statements, so the reported rate is per statement, not per pass
  // over the corpus.
  state.SetItemsProcessed(state.iterations() * statements.size());
}
BENCHMARK(BM_MakeShape);

// The child statement a list runs once per parent row.
void BM_MakeShapeChild(benchmark::State& state) {
  const std::string statement =
      "SELECT P.NR_PEDIDO, P.VL_TOTAL, P.DT_PEDIDO FROM PEDIDO P WHERE P.CD_CLIENTE = '1234'";
  sql::Error error;
  for (auto _ : state) benchmark::DoNotOptimize(sql::MakeShape(statement, &error));
}
BENCHMARK(BM_MakeShapeChild);

void BM_TranslateCold(benchmark::State& state) {
  auto statements = Statements();
  BenchCatalog catalog;
  sql::Error error;
  // The first pass also fills the catalog's routine entries, so later passes find them already
  // there.
  for (auto _ : state) {
    for (const auto& s : statements) {
      benchmark::DoNotOptimize(sql::Translate(s, catalog, sql::Session{}, &error));
    }
  }
  state.SetItemsProcessed(state.iterations() * statements.size());
}
BENCHMARK(BM_TranslateCold);

void BM_TranslateCached(benchmark::State& state) {
  auto statements = Statements();
  BenchCatalog catalog;
  std::unordered_map<std::string, sql::Translation> cache;
  sql::Error error;
  // The cache is filled before timing; a statement whose shape or translation fails is left out,
  // and a repeated key keeps its first translation.
  for (const auto& s : statements) {
    auto shape = sql::MakeShape(s, &error);
    auto tr = sql::Translate(s, catalog, sql::Session{}, &error);
    if (shape && tr) cache.emplace(shape->key, *tr);
  }
  for (auto _ : state) {
    // Each timed statement costs one MakeShape and one hash lookup, with no translation copied.
    for (const auto& s : statements) {
      auto shape = sql::MakeShape(s, &error);
      benchmark::DoNotOptimize(cache.find(shape->key));
    }
  }
  state.SetItemsProcessed(state.iterations() * statements.size());
}
BENCHMARK(BM_TranslateCached);

}  // namespace

BENCHMARK_MAIN();
