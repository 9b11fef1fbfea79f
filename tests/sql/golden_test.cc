// Golden translations: tests/data/sql/*.test hold cases separated by lines "====", each an
// Oracle statement, a line "----", and the expected SQLite text or "error: <part of message>".
// Lines starting with "#" are comments. Run with SYNC_UPDATE_GOLDEN=1 to rewrite the expected
// parts from the current output (then review the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sqlite_check.h"
#include "test_catalog.h"

namespace sql::testing {
namespace {

// One golden case. The comment gathers the "#" lines that come before "----", each ending in a
// newline. ReadCases trims the statement and the expected part.
struct Case {
  std::string comment;
  std::string oracle;
  std::string expected;
};

// Returns "" when s holds only blanks, so an empty part is easy to detect. For example, "  ab \n"
// gives "ab".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Sorts each line into the current case. "====" closes a case, and "----" switches to the expected
// part. A "#" line counts as a comment only before "----"; after it, the line joins the expected
// text.
std::vector<Case> ReadCases(const std::string& path) {
  std::vector<Case> cases;
  std::istringstream in(ReadFile(path));
  std::string line;
  Case current;
  bool in_expected = false;
  // Drops blocks whose statement is blank, such as the space before a leading "====". It also
  // resets in_expected so the next case starts in its statement.
  auto flush = [&] {
    if (!Trim(current.oracle).empty()) {
      current.oracle = Trim(current.oracle);
      current.expected = Trim(current.expected);
      cases.push_back(current);
    }
    current = Case{};
    in_expected = false;
  };
  while (std::getline(in, line)) {
    if (line == "====") {
      flush();
    } else if (line == "----") {
      in_expected = true;
    } else if (!in_expected && line.rfind("#", 0) == 0) {
      current.comment += line + "\n";
    } else {
      (in_expected ? current.expected : current.oracle) += line + "\n";
    }
  }
  // Keeps the last case, so a file need not end with "====".
  flush();
  return cases;
}

// Turns a failure into "error: " plus the message, so errors can be compared and recorded just
// like translated text.
std::string Actual(const std::string& oracle) {
  Error error;
  auto tr = Translate(oracle, FixtureCatalog(), Session{}, &error);
  if (!tr) return "error: " + error.message;
  return tr->sqlite_sql;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, TranslatesAsRecorded) {
  const std::string path = std::string(SYNC_TEST_DATA) + "/sql/" + GetParam();
  auto cases = ReadCases(path);
  ASSERT_FALSE(cases.empty()) << path;
  // Update mode rewrites the whole file from the parsed cases. It keeps the comments and the
  // trimmed statements, replaces each expected part with the current output, and checks nothing.
  if (std::getenv("SYNC_UPDATE_GOLDEN")) {
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < cases.size(); ++i) {
      if (i) out << "====\n";
      out << cases[i].comment << cases[i].oracle << "\n----\n" << Actual(cases[i].oracle) << "\n";
    }
    return;
  }
  for (const auto& c : cases) {
    std::string actual = Actual(c.oracle);
    // An expected error matches when the text after its 7-character "error: " prefix appears
    // anywhere in the actual message.
    if (c.expected.rfind("error: ", 0) == 0) {
      EXPECT_NE(actual.find(c.expected.substr(7)), std::string::npos)
          << c.comment << c.oracle << "\n  expected " << c.expected << "\n  got " << actual;
    } else {
      EXPECT_EQ(actual, c.expected) << c.comment << c.oracle;
      // Only successful translations go to the fixture database. Prepare returns "" when SQLite
      // accepts the text.
      if (actual.rfind("error: ", 0) != 0) {
        EXPECT_EQ(FixtureDatabase().Prepare(actual), "") << c.oracle << "\n  as " << actual;
      }
    }
  }
}

std::vector<std::string> GoldenFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SYNC_TEST_DATA) + "/sql")) {
    if (entry.path().extension() == ".test") files.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting keeps the test list stable.
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenTest, ::testing::ValuesIn(GoldenFiles()),
                         [](const auto& info) {
                           // The test name is the file name up to its first '.', with every other
                           // non-alphanumeric character turned into '_'. For example,
                           // "outer-join.test" becomes "outer_join".
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace sql::testing
