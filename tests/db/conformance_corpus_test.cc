// The conformance corpus (tests/data/conformance) run on the embedded engine.
#include "conformance_corpus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "db_test_support.h"

namespace db {
namespace {

class ConformanceCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ConformanceCorpusTest, AnswersAsOracle) {
  testing::TempErp erp;
  auto connection = NewConnection();
  connection->Open(erp.MakeAccount());
  testing::RunConformanceFile(*connection,
                              std::string(SYNC_TEST_DATA) + "/conformance/" + GetParam() + ".test");
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SYNC_TEST_DATA) + "/conformance")) {
    if (entry.path().extension() == ".test") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Files, ConformanceCorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace db
