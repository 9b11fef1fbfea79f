// Oracle's NUMBER and DATE bytes against known encodings, and the values NUMBER becomes.
#include "db/oracle/oracle_types.h"

#include <gtest/gtest.h>

#include <vector>

namespace db::oracle {
namespace {

// Copies the length byte and the n[0] bytes after it, so the unused tail of the fixed-size
// NumberBytes array never takes part in a comparison.
std::vector<int> Bytes(const NumberBytes& n) { return {n.begin(), n.begin() + n[0] + 1}; }

TEST(OracleNumberTest, DecimalsHaveOraclesBytesAndReadBackExactly) {
  struct Case {
    const char* decimal;
    // The first element is the count of bytes that follow it, matching what Bytes returns.
    std::vector<int> bytes;  // length byte first
  };
  const Case cases[] = {
      {"0", {1, 0x80}},
      {"1", {2, 0xC1, 2}},
      {"-1", {3, 0x3E, 100, 102}},
      {"100", {2, 0xC2, 2}},
      {"0.5", {2, 0xC0, 51}},
      {"0.05", {2, 0xC0, 6}},
      {"123.45", {4, 0xC2, 2, 24, 46}},
      {"-123.45", {5, 0x3D, 100, 78, 56, 102}},
      {"1234567.89", {6, 0xC4, 2, 24, 46, 68, 90}},
  };
  // Each case must both encode to the listed bytes and decode back to exactly the same text, so
  // the pair of conversions is checked as a round trip.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    NumberBytes n{};
    ASSERT_TRUE(DecimalToNumber(c.decimal, n));
    EXPECT_EQ(Bytes(n), c.bytes);
    EXPECT_EQ(NumberToDecimal(n.data()), c.decimal);
  }
  NumberBytes n{};
  // Input with a comma separator, empty input and exponent notation are all refused rather than
  // partly parsed.
  EXPECT_FALSE(DecimalToNumber("12,5", n));
  EXPECT_FALSE(DecimalToNumber("", n));
  EXPECT_FALSE(DecimalToNumber("1e5", n));
  // The number built from the double 0.1 must read back as "0.1", not as the longer binary
  // expansion of that double.
  EXPECT_EQ(NumberToDecimal(DoubleToNumber(0.1).data()), "0.1");
  EXPECT_EQ(NumberToDecimal(DoubleToNumber(-2.5e-7).data()), "-0.00000025");
  // INT64_MIN has no positive int64 counterpart, so this case checks that its magnitude converts
  // without overflow.
  EXPECT_EQ(NumberToDecimal(IntegerToNumber(INT64_MIN).data()), "-9223372036854775808");
}

TEST(OracleNumberTest, ValuesAreIntegersDoublesThatRenderTheSameDigitsOrExactText) {
  struct Case {
    const char* decimal;
    const char* rendered;
    size_t index;  // the variant alternative expected
  };
  const Case cases[] = {
      {"42", "42", 1},
      {"-999999999999999999", "-999999999999999999", 1},
      {"0.1", "0,1", 2},
      {"1234.5", "1234,5", 2},
      {"-0.000123", "-0,000123", 2},
      {"123456789012345.6", "123456789012345,6", 3},
      {"1000000000000000000000", "1000000000000000000000", 3},
      {"0.1234567890123456789", "0,1234567890123456789", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    NumberBytes n{};
    ASSERT_TRUE(DecimalToNumber(c.decimal, n));
    Value v = NumberToValue(n.data());
    // Per these cases, the whole numbers expect alternative 1, values whose digits a double
    // renders unchanged expect 2, and longer ones such as 123456789012345.6 (16 significant
    // digits) expect 3.
    EXPECT_EQ(v.index(), c.index);
    // Render writes a comma where the decimal text has a point.
    EXPECT_EQ(Render(v), c.rendered);
  }
}

TEST(OracleNumberTest, DigitsBeyondFortyAreRoundedAsOracleRoundsThem) {
  NumberBytes n{};
  // More than forty nines after the point must round up and carry into the integer digit, giving
  // exactly "1".
  ASSERT_TRUE(DecimalToNumber("0.99999999999999999999999999999999999999999", n));
  EXPECT_EQ(NumberToDecimal(n.data()), "1");
}

TEST(OracleDateTest, DateBytesRoundTrip) {
  const Date d{2026, 12, 13, 23, 5, 9};
  DateBytes bytes = DateToBytes(d);
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.end()),
            (std::vector<int>{120, 126, 12, 13, 24, 6, 10}));
  EXPECT_EQ(DateFromBytes(bytes.data()), d);
  // A second date, given only year, month and day and in another century, must also come back
  // unchanged.
  EXPECT_EQ(DateFromBytes(DateToBytes(Date{1999, 1, 1}).data()), (Date{1999, 1, 1}));
}

}  // namespace
}  // namespace db::oracle
