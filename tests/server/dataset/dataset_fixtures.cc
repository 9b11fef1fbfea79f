/*
 * Builds the shared result sets from one four-column shape and renders the JSON that the
 * JavaScript reader's test expects for each set. The fixture test writes each set with the
 * server's dataset writer next to its ExpectedJson text, so both readers are checked against the
 * same rows.
 */
#include "server/dataset/dataset_fixtures.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <charconv>
#include <cstdio>

namespace server::dataset::testing {

namespace {

db::ResultSet Columns() {
  db::ResultSet rows;
  rows.columns = {{"CD_CLIENTE", db::ColumnType::kNumber, 0},
                  {"NOME", db::ColumnType::kText, 60},
                  {"VALOR", db::ColumnType::kNumber, 0},
                  {"DATA", db::ColumnType::kDate, 0}};
  return rows;
}

}  // namespace

std::vector<std::pair<std::string, db::ResultSet>> FixtureSets() {
  std::vector<std::pair<std::string, db::ResultSet>> sets;
  sets.emplace_back("empty", Columns());

  db::ResultSet mixed = Columns();
  // The text cells hold quotes, CRLF, a backslash and a four-byte emoji. 9007199254740993 is 2^53
  // + 1, which a double cannot hold, so the integer must travel exactly. The last row is all
  // nulls.
  mixed.rows = {
      {int64_t{1}, std::string("Mercado São João \"Ltda\""), 1234.5,
       db::Date{2021, 11, 23, 14, 5, 9}},
      {int64_t{-7}, std::string("linha 1\r\nlinha 2 \\ 😀"), 0.25, db::Date{2021, 3, 1, 0, 0, 0}},
      {int64_t{9007199254740993}, std::string(""), -3.0, std::monostate{}},
      {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}},
  };
  sets.emplace_back("mixed", std::move(mixed));

  db::ResultSet long_set = Columns();
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    // A 32-bit linear congruential step from a fixed seed, wrapping modulo 2^32, gives the same
    // 3000 rows on every run.
    seed = seed * 1103515245u + 12345u;
    std::string name = "Cliente " + std::to_string(seed % 100000) + " Ação";
    long_set.rows.push_back({int64_t{i}, name, (seed % 100000) / 100.0,
                             db::Date{2020 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0}});
  }
  sets.emplace_back("long", std::move(long_set));
  return sets;
}

std::string ExpectedJson(const db::ResultSet& rows) {
  boost::json::object out;
  boost::json::array columns;
  for (const db::Column& c : rows.columns) {
    const char* type = c.type == db::ColumnType::kNumber ? "number"
                       : c.type == db::ColumnType::kDate ? "date"
                                                         : "text";
    columns.push_back(boost::json::object{{"name", c.name}, {"type", type}, {"size", c.size}});
  }
  boost::json::array data;
  struct Cell {
    boost::json::value operator()(std::monostate) const { return nullptr; }
    boost::json::value operator()(int64_t v) const {
      return boost::json::string(std::to_string(v));
    }
    // to_chars without a precision writes the shortest form that reads back to the same double:
    // 1234.5 gives "1234.5" and -3.0 gives "-3".
    boost::json::value operator()(double v) const {
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
      (void)ec;
      return boost::json::string(buf, end);
    }
    boost::json::value operator()(const std::string& v) const { return boost::json::string(v); }
    boost::json::value operator()(const db::Date& d) const {
      char buf[32];
      // Date{2021, 11, 23, 14, 5, 9} gives "2021-11-23T14:05:09".
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day,
                    d.hour, d.minute, d.second);
      return boost::json::string(buf);
    }
  };
  for (const auto& row : rows.rows) {
    boost::json::array cells;
    for (const db::Value& v : row) cells.push_back(std::visit(Cell{}, v));
    data.push_back(std::move(cells));
  }
  out["columns"] = std::move(columns);
  out["rows"] = std::move(data);
  // The trailing newline matches the fixture file, which is compared byte for byte.
  return boost::json::serialize(out) + "\n";
}

}  // namespace server::dataset::testing
