/*
 * Tests the dataset layers from rows to a JSON reply: SaveDataset and LoadDataset for the binary
 * form, PackDataset and UnpackDataset for the text form, and DatasetListToJson or AppendJson with
 * ReadDatasetList for the reply. Every fixture set must come back equal through each path, damaged
 * input must be refused with a message naming the fault, and the stored reply files must still
 * decode and match ExpectedJson.
 */
#include "server/dataset/dataset_list.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/dataset/dataset_fixtures.h"
#include "server/dataset/dataset_storage.h"

namespace server::dataset {
namespace {

namespace json = boost::json;

void ExpectSame(const db::ResultSet& a, const db::ResultSet& b) {
  // ASSERT on each count stops the test before the loops index past the shorter side.
  ASSERT_EQ(a.columns.size(), b.columns.size());
  for (size_t i = 0; i < a.columns.size(); ++i) {
    EXPECT_EQ(a.columns[i].name, b.columns[i].name);
    EXPECT_EQ(a.columns[i].type, b.columns[i].type);
    EXPECT_EQ(a.columns[i].size, b.columns[i].size);
  }
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (size_t r = 0; r < a.rows.size(); ++r) EXPECT_EQ(a.rows[r], b.rows[r]) << "row " << r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DatasetStorage, EveryFixtureRoundTrips) {
  for (const auto& [name, rows] : testing::FixtureSets()) {
    SCOPED_TRACE(name);
    std::string bytes;
    SaveDataset(bytes, rows);
    LoadResult loaded = LoadDataset(bytes);
    ASSERT_TRUE(loaded.rows) << loaded.error;
    ExpectSame(*loaded.rows, rows);

    UnpackResult unpacked = UnpackDataset(PackDataset(rows));
    ASSERT_TRUE(unpacked.rows) << unpacked.error;
    ExpectSame(*unpacked.rows, rows);
  }
}

TEST(DatasetStorage, DamagedBytesAreRefused) {
  // Index 1 is "mixed" in FixtureSets order.
  db::ResultSet rows = testing::FixtureSets()[1].second;
  std::string good;
  SaveDataset(good, rows);
  // One column, then a row count of 4294967295 with three bytes of rows behind it.
  std::string huge_rows(
      "SDS1"
      "\x01\x00\x00\x00"
      "\x01\x00\x00\x00"
      "A"
      "\x02"
      "\x00\x00\x00\x00"
      "\xff\xff\xff\xff"
      "\x00\x00\x00",
      25);
  // Only the magic and a large column count, with nothing after them.
  std::string huge_columns("SDS1\xff\xff\xff\x7f", 8);
  // No columns, then a row count with no row bytes behind it.
  std::string rows_without_columns("SDS1\x00\x00\x00\x00\x05\x00\x00\x00", 12);
  const std::pair<std::string, std::string> cases[] = {
      {"", "bad magic"},
      {"SDS2" + good.substr(4), "bad magic"},
      {good.substr(0, 6), "truncated header"},
      {huge_columns, "column count beyond the data"},
      {huge_rows, "row count beyond the data"},
      {good.substr(0, 50), "truncated column definition"},
      {rows_without_columns, "row count beyond the data"},
      {good.substr(0, good.size() - 1), "truncated"},
      {good + "x", "bytes after the last row"},
  };
  for (const auto& [bytes, message] : cases) {
    LoadResult r = LoadDataset(bytes);
    EXPECT_FALSE(r.rows.has_value());
    // Messages are matched as substrings, so the loader may add detail around them.
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error << " / " << message;
  }
}

TEST(DatasetPacking, DamagedTextIsRefused) {
  std::string packed = PackDataset(testing::FixtureSets()[1].second);
  const std::pair<std::string, std::string> cases[] = {
      {"not base64!", "not Base64"},
      {packed.substr(0, packed.size() / 2 / 4 * 4), "not a complete zlib stream"},
      {"AAAAAAAA", "not a complete zlib stream"},
  };
  for (const auto& [text, message] : cases) {
    UnpackResult r = UnpackDataset(text);
    EXPECT_FALSE(r.rows.has_value());
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
  }
}

TEST(DatasetList, EmptyResultKeepsItsColumns) {
  db::ResultSet empty = testing::FixtureSets()[0].second;
  // The reply carries type, id and fields.FDataSets, an object keyed by set name whose value is
  // the packed text; an empty set keeps its four columns.
  json::value v = json::parse(DatasetListToJson("QSQL", empty));
  EXPECT_EQ(v.at("type"), "DataSets.TFDJSONDataSets");
  EXPECT_EQ(v.at("id"), 1);
  const json::object& sets = v.at("fields").at("FDataSets").as_object();
  ASSERT_EQ(sets.size(), 1u);
  UnpackResult r = UnpackDataset(std::string(sets.at("QSQL").as_string()));
  ASSERT_TRUE(r.rows) << r.error;
  EXPECT_EQ(r.rows->columns.size(), 4u);
  EXPECT_TRUE(r.rows->rows.empty());
}

TEST(DatasetList, LongResultIsBrokenInto76CharacterLines) {
  db::ResultSet rows = testing::FixtureSets()[2].second;
  std::string text = DatasetListToJson("QSQL", rows);
  // 3000 rows pack to many lines joined by CRLF, which appear as escaped \r\n inside the JSON
  // string.
  EXPECT_NE(text.find("\\r\\n"), std::string::npos);  // escaped inside the JSON string
  std::string packed =
      std::string(json::parse(text).at("fields").at("FDataSets").at("QSQL").as_string());
  size_t lines = 0;
  for (size_t start = 0;;) {
    size_t end = packed.find("\r\n", start);
    ++lines;
    if (end == std::string::npos) {
      EXPECT_LE(packed.size() - start, 76u);
      break;
    }
    // Every line but the last is exactly 76 characters and the last holds at most 76.
    EXPECT_EQ(end - start, 76u) << "line " << lines;
    start = end + 2;
  }
  EXPECT_GT(lines, 100u);
  // Only the first LF is checked: it must follow directly after the first CR.
  EXPECT_EQ(packed.find('\n'), packed.find('\r') + 1);  // never a bare LF
}

TEST(DatasetList, SetsKeepTheirNamesAndOrder) {
  DatasetList list;
  auto sets = testing::FixtureSets();
  list.Add("QSQL", sets[1].second);
  // A name with quotes must survive JSON escaping, and sets must come back in the order they were
  // added.
  list.Add("nome \"estranho\"", sets[0].second);
  // AppendJson output is wrapped in a result array, as it appears inside a reply.
  std::string out = "{\"result\":[";
  AppendJson(out, list);  // the form the remote layer calls
  out += "]}";
  ReadListResult read = ReadDatasetList(json::parse(out));
  ASSERT_TRUE(read.error.empty()) << read.error;
  ASSERT_EQ(read.sets.size(), 2u);
  EXPECT_EQ(read.sets[0].first, "QSQL");
  EXPECT_EQ(read.sets[1].first, "nome \"estranho\"");
  ExpectSame(read.sets[0].second, sets[1].second);
}

// The JavaScript reader's fixtures: replies as the server sends them and the rows they hold.
// SYNC_UPDATE_DATASET_FIXTURES=1 rewrites them from the current writer.
TEST(DatasetList, FixtureRepliesDecodeToTheirRows) {
  // SYNC_TEST_DATA comes from the build; update mode writes the files first and then reads them
  // back like any other run.
  const std::string dir = std::string(SYNC_TEST_DATA) + "/dataset/";
  const bool update = std::getenv("SYNC_UPDATE_DATASET_FIXTURES") != nullptr;
  for (const auto& [name, rows] : testing::FixtureSets()) {
    SCOPED_TRACE(name);
    if (update) {
      std::ofstream(dir + name + ".reply.json", std::ios::binary)
          << "{\"result\":[" << DatasetListToJson("QSQL", rows) << "]}\n";
      std::ofstream(dir + name + ".expected.json", std::ios::binary) << testing::ExpectedJson(rows);
    }
    ReadListResult read = ReadDatasetList(json::parse(ReadFile(dir + name + ".reply.json")));
    ASSERT_TRUE(read.error.empty()) << read.error;
    ASSERT_EQ(read.sets.size(), 1u);
    EXPECT_EQ(read.sets[0].first, "QSQL");
    ExpectSame(read.sets[0].second, rows);
    // The stored expected file must match byte for byte what ExpectedJson produces now.
    EXPECT_EQ(ReadFile(dir + name + ".expected.json"), testing::ExpectedJson(rows));
  }
}

}  // namespace
}  // namespace server::dataset
