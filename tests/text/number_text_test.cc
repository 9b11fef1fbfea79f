/*
 * Checks the number text conversions. StrToFloat, StrToInt and StrToInt64 take the whole text or
 * refuse it with one ConversionError that names it. IsPlainInteger vets bare digit strings, and
 * the money, half-even cents and hours helpers are checked on worked values.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace text {
namespace {

// Every refusal is the one conversion error, a device-input error, naming the text.
template <class Convert>
void ExpectRefused(Convert convert, const std::string& bad, const std::string& message) {
  // If convert returns, the text was accepted and the test fails; any exception other than
  // ConversionError escapes and gtest reports it.
  try {
    convert(bad);
    ADD_FAILURE() << "accepted '" << bad << "'";
  } catch (const ConversionError& e) {
    // Binding to base::InputError& compiles only while ConversionError derives from it, and the
    // message is read through that base.
    const base::InputError& input = e;
    EXPECT_EQ(std::string(input.what()), message) << bad;
  }
}

TEST(NumberTextTest, ChecksWholeTextsAndRefusesWithOneErrorType) {
  const std::pair<const char*, double> decimals[] = {
      {"1234,56", 1234.56}, {" -3 ", -3}, {"+0,5", 0.5}, {"1,5E3", 1500}};
  for (const auto& [text, value] : decimals) EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
  for (const char* bad : {"", "1.5", "1,234,56", "12a", "inf", "nan", ","}) {
    ExpectRefused(StrToFloat, bad,
                  "'" + std::string(bad) + "' is not a valid floating point value");
  }

  EXPECT_EQ(StrToInt(" 42\t"), 42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  // StrToInt is 32-bit: 2147483648 is one past INT32_MAX and refused, while INT32_MIN parses.
  // Inner spaces, hex and decimal marks are refused.
  for (const char* bad : {"", " ", "2147483648", "4,0", "0x10", "7 7", "+-1", "70.01"}) {
    ExpectRefused(StrToInt, bad, "'" + std::string(bad) + "' is not a valid integer value");
  }
  for (const char* bad : {"9223372036854775808", "abc", "1e3"}) {
    ExpectRefused(StrToInt64, bad, "'" + std::string(bad) + "' is not a valid integer value");
  }
}

TEST(NumberTextTest, PlainIntegersAreSignAndUpToEighteenDigits) {
  for (const char* good : {"0", "-7", "123456789012345678"}) EXPECT_TRUE(IsPlainInteger(good));
  // Eighteen digits is the limit, so the nineteen-digit text fails. A plus sign, spaces, or
  // anything after the digits also fail.
  for (const char* bad : {"", "-", "+7", " 7", "7 ", "1234567890123456789", "1 OR 1=1", "0x1"}) {
    EXPECT_FALSE(IsPlainInteger(bad)) << bad;
  }
}

TEST(NumberTextTest, MoneyAndCurrencyTexts) {
  struct Case {
    double value;
    const char* money;
    const char* currency;
  };
  // Money rounds to cents and groups thousands with points: 999.999 rounds up to 1000.00 and gains
  // a group, becoming 1.000,00. For negative values the minus goes before R$.
  const Case cases[] = {
      {0, "0,00", "R$ 0,00"},
      {0.004, "0,00", "R$ 0,00"},
      {0.005, "0,01", "R$ 0,01"},
      {12.3, "12,30", "R$ 12,30"},
      {198.925, "198,93", "R$ 198,93"},
      {999.999, "1.000,00", "R$ 1.000,00"},
      {1234567.891, "1.234.567,89", "R$ 1.234.567,89"},
      {-0.5, "-0,50", "-R$ 0,50"},
      {-1500, "-1.500,00", "-R$ 1.500,00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoneyText(c.value), c.money) << c.value;
    EXPECT_EQ(CurrencyText(c.value), c.currency) << c.value;
  }
}

TEST(NumberTextTest, CentsRoundHalfToEven) {
  // Ties go to the even cent: 0.125 lands on 0.12 and 0.135 on 0.14.
  const std::pair<double, double> cases[] = {
      {0.125, 0.12}, {0.135, 0.14}, {2.5, 2.5}, {-0.125, -0.12}, {10.0049, 10.0}};
  for (const auto& [value, rounded] : cases) {
    EXPECT_DOUBLE_EQ(RoundCentsHalfEven(value), rounded) << value;
  }
}

TEST(NumberTextTest, HoursAsSeconds) {
  // Clock texts are hours, minutes and optional seconds, so 30:00:01 is 30 × 3600 + 1 = 108001.
  // Decimal hours accept either mark: -0,25 × 3600 = -900. Minutes above 59 and more than three
  // fields are refused.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"01:30:00", 5400},
      {"1:30", 5400},
      {"30:00:01", 108001},
      {"-1:30", -5400},
      {"1,5", 5400},
      {"1.5", 5400},
      {"-0,25", -900},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1:75", std::nullopt},
      {"1:2:3:4", std::nullopt},
      {"1::", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e300", std::nullopt},  // no seconds count holds it
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(HourToSeconds(text), seconds) << text;
}

}  // namespace
}  // namespace text
