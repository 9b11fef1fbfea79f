/*
 * Checks the decimal text helpers. FormatDecimal prints at most fifteen significant digits with a
 * chosen mark, Normalize rounds a double to its rounded decimal, and SplitDecimal gives the sign
 * and digit strings. ParseDecimal and ParseInteger read text back, and the last test checks that
 * printed text parses back to the same value.
 */
#include "text/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace text {
namespace {

// Worked case: 0.1 + 0.2 is stored as 0.30000000000000004. Rounded to fifteen significant digits
// it becomes 0.300000000000000, and with trailing zeros dropped it prints as 0,3. Large values
// keep fifteen digits and pad with zeros, never using an exponent, and negative zero prints as 0.
TEST(DecimalTextTest, PrintsFifteenSignificantDigitsWithoutArtefacts) {
  struct Case {
    double value;
    const char* comma;
  } cases[] = {
      {0.1 + 0.2, "0,3"},
      {29.410000000000004, "29,41"},
      {129.89999999999998, "129,9"},
      {2813.7380000000003, "2813,738"},
      {1.005 * 1000, "1005"},
      {3 * 1.1, "3,3"},
      {12.9 + 12.9 / 10, "14,19"},
      {-0.5, "-0,5"},
      {0.000125, "0,000125"},
      {1234567.125, "1234567,125"},
      {1234.5678, "1234,5678"},  // the short path: at most four decimals
      {-0.0001, "-0,0001"},
      {99999999999999.9, "99999999999999,9"},  // fifteen digits kept
      {0.1 * 3, "0,3"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {1.0 / 3, "0,333333333333333"},
      {-0.0, "0"},
      {0, "0"},
      {42, "42"},
      {-7, "-7"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDecimal(c.value, ','), c.comma) << c.value;
  EXPECT_EQ(FormatDecimal(0.25, '.'), "0.25");
  // With false as the third argument, the zero before the mark is dropped but the sign is kept, so
  // -0.25 gives -,25.
  EXPECT_EQ(FormatDecimal(0.25, ',', false), ",25");
  EXPECT_EQ(FormatDecimal(-0.25, ',', false), "-,25");
}

TEST(DecimalTextTest, NormalizeGivesTheNearestDoubleOfTheRoundedDecimal) {
  EXPECT_EQ(Normalize(0.1 + 0.2), 0.3);
  EXPECT_EQ(Normalize(304.88000000000005), 304.88);
  EXPECT_EQ(Normalize(1004.9999999999999), 1005.0);
  EXPECT_EQ(Normalize(2.5), 2.5);
  EXPECT_TRUE(std::isnan(Normalize(std::nan(""))));
}

TEST(DecimalTextTest, SplitsDigitsAtThePoint) {
  DecimalParts p = SplitDecimal(-1234.5);
  EXPECT_TRUE(p.negative);
  EXPECT_EQ(p.integer, "1234");
  EXPECT_EQ(p.fraction, "5");
  // A zero whole part gives an empty integer string, while the fraction keeps its leading zero;
  // zero itself leaves both strings empty.
  p = SplitDecimal(0.05);
  EXPECT_EQ(p.integer, "");
  EXPECT_EQ(p.fraction, "05");
  p = SplitDecimal(0);
  EXPECT_EQ(p.integer + p.fraction, "");
}

// kComma and kPoint accept only their own mark, and kEither accepts either but at most one. A
// sign, an exponent and surrounding spaces or tabs are allowed. Overflow such as 1e400 and nan are
// refused.
TEST(DecimalTextTest, ParsesByTheMarkItIsTold) {
  struct Case {
    const char* text;
    DecimalMark mark;
    std::optional<double> value;
  } cases[] = {
      {"1234,56", DecimalMark::kComma, 1234.56},
      {" -3 ", DecimalMark::kComma, -3},
      {"+2,5", DecimalMark::kComma, 2.5},
      {",5", DecimalMark::kComma, 0.5},
      {"1,5E3", DecimalMark::kComma, 1500},
      {"1e-2", DecimalMark::kComma, 0.01},
      {"\t7\t", DecimalMark::kComma, 7},
      {"1.5", DecimalMark::kComma, std::nullopt},
      {"1.234,5", DecimalMark::kComma, std::nullopt},
      {"1,5", DecimalMark::kPoint, std::nullopt},
      {"1.5", DecimalMark::kPoint, 1.5},
      {"1.5", DecimalMark::kEither, 1.5},
      {"1,5", DecimalMark::kEither, 1.5},
      {"1,5,5", DecimalMark::kEither, std::nullopt},
      {"", DecimalMark::kEither, std::nullopt},
      {",", DecimalMark::kComma, std::nullopt},
      {"-", DecimalMark::kComma, std::nullopt},
      {"1e", DecimalMark::kComma, std::nullopt},
      {"12abc", DecimalMark::kComma, std::nullopt},
      {"1e400", DecimalMark::kComma, std::nullopt},
      {"nan", DecimalMark::kPoint, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text, c.mark), c.value) << c.text;
}

TEST(DecimalTextTest, ParsesIntegers) {
  EXPECT_EQ(ParseInteger(" 42 "), 42);
  EXPECT_EQ(ParseInteger("+7"), 7);
  EXPECT_EQ(ParseInteger("-7"), -7);
  EXPECT_EQ(ParseInteger("9223372036854775807"), std::numeric_limits<int64_t>::max());
  // The long number is one above the int64 maximum accepted just before; separators and exponents
  // are refused too.
  for (const char* bad : {"", "-", "+-1", "1,0", "9223372036854775808", "1e3", "x"}) {
    EXPECT_EQ(ParseInteger(bad), std::nullopt) << bad;
  }
}

TEST(DecimalTextTest, PrintedTextReadsBack) {
  // Each value printed with a comma must parse back to exactly the same double, not merely a close
  // one.
  for (double v : {0.1, 123.456, -98765.4321, 1e-7, 33.33}) {
    EXPECT_EQ(ParseDecimal(FormatDecimal(v, ','), DecimalMark::kComma), v) << v;
  }
}

}  // namespace
}  // namespace text
