/*
 * Checks that StrToFloat accepts only a decimal comma and StrToInt only plain decimal int32 text,
 * each reading the whole text apart from surrounding blanks and otherwise throwing
 * invalid_argument.
 */
#include "server/uploads/text_number.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace server {
namespace {

TEST(TextNumberTest, DecimalCommaOnlyAndWholeText) {
  struct Case {
    const char* text;
    double value;
  };
  const Case good[] = {{"1234,56", 1234.56}, {" -3 ", -3}, {"+0,5", 0.5}, {"1,5E3", 1500}};
  for (const Case& c : good) EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
  for (const char* bad : {"", "1.5", "1,234,56", "12a", "inf", "nan", ","}) {
    EXPECT_THROW(StrToFloat(bad), std::invalid_argument) << bad;
  }
  EXPECT_EQ(StrToInt(" 42"), 42);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  // "2147483648" is one past the int32 maximum, so it must throw, while the minimum "-2147483648"
  // on the line above still parses.
  for (const char* bad : {"", "2147483648", "4,0", "0x10", "7 7"}) {
    EXPECT_THROW(StrToInt(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace server
