// The conformance corpus (tests/data/conformance) run on the embedded engine.
#include "conformance_corpus.h"

#include <gtest/gtest.h>

#include "db_test_support.h"

namespace db {
namespace {

class ConformanceCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ConformanceCorpusTest, AnswersAsOracle) {
  // Each file gets its own temporary ERP because every corpus file starts on an empty schema and
  // creates what it reads.
  testing::TempErp erp;
  auto connection = NewConnection();
  connection->Open(erp.MakeAccount());
  testing::RunConformanceFile(*connection,
                              std::string(SYNC_TEST_DATA) + "/conformance/" + GetParam() + ".test");
}

// One test per .test file, named by the file's stem, so a failing file shows up by name.
INSTANTIATE_TEST_SUITE_P(Files, ConformanceCorpusTest,
                         ::testing::ValuesIn(testing::ConformanceFiles()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace db
