// db::Render: the text every record carries for a database value.
#include <gtest/gtest.h>

#include <limits>

#include "db/value.h"

namespace db {
namespace {

struct RenderCase {
  Value value;
  const char* text;
};

TEST(RenderTest, RendersEachKindAsTheRecordsCarryIt) {
  const RenderCase cases[] = {
      {std::monostate{}, ""},
      {int64_t{0}, "0"},
      {int64_t{-42}, "-42"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {0.1, "0,1"},
      {1234.5, "1234,5"},
      {-0.5, "-0,5"},
      {2.675, "2,675"},
      {1.0 / 3, "0,333333333333333"},  // 15 significant digits
      {0.1 + 0.2, "0,3"},              // no binary artefacts
      {100.0, "100"},                  // whole values read from NUMBER columns print as integers
      {-0.0, "0"},
      {1e20, "100000000000000000000"},  // never an exponent
      {1e-7, "0,0000001"},
      {12345678.9, "12345678,9"},  // no thousands separator
      {std::string("Água"), "Água"},
      {Date{2024, 3, 15, 0, 0, 0}, "15/03/2024"},
      {Date{2024, 3, 15, 0, 0, 1}, "15/03/2024 00:00:01"},
      {Date{2024, 12, 1, 23, 5, 9}, "01/12/2024 23:05:09"},
      {Date{999, 1, 2, 0, 0, 0}, "02/01/0999"},
  };
  for (const RenderCase& c : cases) {
    EXPECT_EQ(Render(c.value), c.text) << "case " << c.text;
  }
}

}  // namespace
}  // namespace db
