// Oracle's conversions as the SQLite driver reproduces them: masks, number text, rounding, case
// folding and the linguistic order.
#include "db/sqlite/oracle_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/error.h"

namespace db::sqlite {
namespace {

// The expectations below assume these default settings give ',' as the decimal mark, '.' as the
// group separator and Portuguese month names.
const SessionSettings kSession;
// A fixed clock, so that parsing with a missing year resolves to 2026 in every run.
const Date kNow{2026, 12, 13, 10, 30, 0};

// Every case formats the same date. With MONTH padding, "MARÇO" has five characters but six bytes
// and still gets four spaces.
TEST(OracleFormatTest, FormatsDatesWithTheServersMasks) {
  const Date d{2025, 3, 7, 14, 5, 9};
  const struct {
    const char* mask;
    const char* text;
  } cases[] = {
      {"DD/MM/RRRR", "07/03/2025"},
      {"DD/MM/YYYY", "07/03/2025"},
      {"DD/MM/YYYY HH24:MI:SS", "07/03/2025 14:05:09"},
      {"DD/MM/YYYY HH24:mi:ss", "07/03/2025 14:05:09"},
      {"dd/mm/yyyy hh24:mi:ss", "07/03/2025 14:05:09"},
      {"HH24:MI:SS", "14:05:09"},
      {"MM", "03"},
      {"RRRR", "2025"},
      {"DD/MM/RR", "07/03/25"},
      {"MONTH", "MARÇO    "},  // padded to the longest name, counted in characters
      {"Month", "Março    "},
      {"FMMONTH", "MARÇO"},
      {"MON", "MAR"},
      {"FMDD/MM", "7/3"},
      {"HH:MI AM", "02:05 PM"},
      {"\"dia\" DD", "dia 07"},
  };
  // The mask is streamed so a failure names its case.
  for (const auto& c : cases) EXPECT_EQ(FormatDate(d, c.mask, kSession), c.text) << c.mask;
  // Nine characters again, which shows the padding width is the same for every month.
  EXPECT_EQ(FormatDate(Date{2025, 9, 1}, "MONTH", kSession), "SETEMBRO ");
  // An element the formatter does not know must raise Error, not pass through as text.
  EXPECT_THROW(FormatDate(d, "XX", kSession), Error);
}

// kNow supplies the fields the mask leaves out, so "03" under MM becomes 2026-03-01.
TEST(OracleFormatTest, ParsesDatesLenientlyLikeOracle) {
  const struct {
    const char* text;
    const char* mask;
    Date date;
  } cases[] = {
      {"15/03/2024 10:20:30", "DD/MM/YYYY HH24:MI:SS", {2024, 3, 15, 10, 20, 30}},
      {"15/03/2024", "DD/MM/YYYY HH24:MI:SS", {2024, 3, 15}},  // midnight sent without time
      {"1/2/2024", "DD/MM/YYYY", {2024, 2, 1}},                // leading zeros missing
      {"15-03.2024", "DD/MM/YYYY", {2024, 3, 15}},             // any separator
      {"15/03/24", "DD/MM/RRRR", {2024, 3, 15}},               // RR rule, this century
      {"15/03/75", "DD/MM/RRRR", {1975, 3, 15}},               // RR rule, last century
      {"15/03/1975", "DD/MM/RRRR", {1975, 3, 15}},
      {"15/03/21", "DD/MM/YYYY", {21, 3, 15}},  // YYYY takes the year as written
      {"03", "MM", {2026, 3, 1}},               // missing: current year, day 1
      {"15/03/2024 10:20:30", "dd/mm/yyyy hh24:mi:ss", {2024, 3, 15, 10, 20, 30}},
      {"29/02/2024", "DD/MM/YYYY", {2024, 2, 29}},
      {"  5/ 6/2024", "DD/MM/YYYY", {2024, 6, 5}},
      {"MARÇO 2024", "MONTH YYYY", {2024, 3, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDate(c.text, c.mask, kSession, kNow), c.date) << c.text << " / " << c.mask;
  }
}

// Only the first nine characters are compared, "ORA-" and five digits, so the wording after the
// code is free.
TEST(OracleFormatTest, RejectsBadDatesWithOracleErrors) {
  const struct {
    const char* text;
    const char* mask;
    const char* code;
  } cases[] = {
      {"15/03/2024 10:00:00", "DD/MM/YYYY", "ORA-01830"},  // extra input
      {"32/01/2024", "DD/MM/YYYY", "ORA-01847"},
      {"29/02/2023", "DD/MM/YYYY", "ORA-01839"},
      {"15/13/2024", "DD/MM/YYYY", "ORA-01843"},
      {"15/03/2024 24:00:00", "DD/MM/YYYY HH24:MI:SS", "ORA-01850"},
      {"15/03/2024 10:60", "DD/MM/YYYY HH24:MI", "ORA-01851"},
      {"ab/03/2024", "DD/MM/YYYY", "ORA-01858"},
      {"15/03/0000", "DD/MM/YYYY", "ORA-01841"},
  };
  for (const auto& c : cases) {
    try {
      ParseDate(c.text, c.mask, kSession, kNow);
      // Reached only when ParseDate returned instead of throwing. Exceptions other than Error
      // escape the catch and fail the test.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, 9), c.code) << c.text << ": " << e.what();
    }
  }
}

// ParseStoredDate accepts only the stored ISO layout with two-digit fields and a real calendar
// day. 2023 has no February 29.
TEST(OracleFormatTest, StoredDatesRoundTripAndRejectOtherText) {
  Date d{2024, 2, 29, 23, 59, 58};
  EXPECT_EQ(StoreDate(d), "2024-02-29 23:59:58");
  EXPECT_EQ(ParseStoredDate("2024-02-29 23:59:58"), d);
  EXPECT_EQ(ParseStoredDate("2024-02-29"), (Date{2024, 2, 29}));
  EXPECT_FALSE(ParseStoredDate("2023-02-29 00:00:00"));
  EXPECT_FALSE(ParseStoredDate("29/02/2024"));
  EXPECT_FALSE(ParseStoredDate("2024-02-29 1:00:00"));
}

// Fractions are parts of a day. 0.25 is six hours, so 18:00 moves to the next midnight. 2024-02-28
// to 2024-03-01 12:00 spans the leap day, which makes 2.5.
TEST(OracleFormatTest, DateArithmetic) {
  Date d{2024, 1, 31, 18, 0, 0};
  EXPECT_EQ(AddDays(d, 1), (Date{2024, 2, 1, 18, 0, 0}));
  EXPECT_EQ(AddDays(d, 0.25), (Date{2024, 2, 1, 0, 0, 0}));
  EXPECT_EQ(AddDays(d, -1.0 / 24), (Date{2024, 1, 31, 17, 0, 0}));
  EXPECT_DOUBLE_EQ(DaysBetween(Date{2024, 3, 1, 12}, Date{2024, 2, 28}), 2.5);
  // February 2024 has 29 days, so January 31 clamps to it. Starting from a month's last day lands
  // on the next month's last day.
  EXPECT_EQ(AddMonths(d, 1), (Date{2024, 2, 29, 18, 0, 0}));        // clamps to month end
  EXPECT_EQ(AddMonths(Date{2024, 2, 29}, 1), (Date{2024, 3, 31}));  // last day stays last
  EXPECT_EQ(AddMonths(Date{2024, 1, 15}, -13), (Date{2022, 12, 15}));
  // LastDay keeps the hour of day. TruncDate with no mask drops the time, and with "MM" also goes
  // back to day 1.
  EXPECT_EQ(LastDay(Date{2023, 2, 10, 8}), (Date{2023, 2, 28, 8}));
  EXPECT_EQ(TruncDate(d), (Date{2024, 1, 31}));
  EXPECT_EQ(TruncDate(d, "MM"), (Date{2024, 1, 1}));
  // TRUNC(LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1): the first day three months back.
  EXPECT_EQ(TruncDate(AddDays(LastDay(AddMonths(kNow, -4)), 1)), (Date{2026, 9, 1}));
}

// No zero before the decimal mark, and small values are written out in full rather than with an
// exponent.
TEST(OracleFormatTest, NumberTextWithoutMask) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.5, ",5"}, {-0.5, "-,5"}, {1234.5, "1234,5"}, {10, "10"},
               {0, "0"},    {0.1, ",1"},   {-12.25, "-12,25"}, {1e-5, ",00001"}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, kSession), c.text) << c.value;
}

// FM drops padding, a 0 forces a digit and D90 forces two decimals. 999999999.995 rounds to ten
// integer digits, more than the mask holds, so the result is all '#'. Without FM, "999" keeps a
// leading place for the sign.
TEST(OracleFormatTest, NumberMasks) {
  const struct {
    double value;
    const char* mask;
    const char* text;
  } cases[] = {
      {1234.5, "FM999G999G990D90", "1.234,50"},
      {0, "FM999G999G990D90", "0,00"},
      {0.5, "FM999G999G990D90", "0,50"},
      {-5, "FM999G999G990D90", "-5,00"},
      {1, "FM999G999G990D90", "1,00"},
      {1234567.891, "FM999G999G990D90", "1.234.567,89"},
      {2.675, "FM999G999G990D90", "2,68"},  // half away from zero, in decimal
      {-2.675, "FM999G999G990D90", "-2,68"},
      {999999999.995, "FM999G999G990D90", "#################"},
      {1.5, "FM990D99", "1,5"},
      {12, "999", "  12"},
      {-12, "999", " -12"},
      {1234.5, "9,999.99", " 1,234.50"},  // ',' and '.' are themselves; G and D the session's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.mask, kSession), c.text) << c.value << " " << c.mask;
  }
  EXPECT_THROW(FormatNumber(1, "FMXX", kSession), Error);
}

// Only the session mark ',' counts as decimal. '.' and group separators are rejected. Whole text
// yields int64, while a fraction or an exponent yields double, so "1E3" is 1000.0. ParseSqlNumber
// always uses '.'.
TEST(OracleFormatTest, ParsesNumbersWithTheSessionDecimalMark) {
  EXPECT_EQ(ParseNumber("2,5", kSession), Value(2.5));
  EXPECT_EQ(ParseNumber(" -12 ", kSession), Value(int64_t{-12}));
  EXPECT_EQ(ParseNumber(",5", kSession), Value(0.5));
  EXPECT_EQ(ParseNumber("1E3", kSession), Value(1000.0));
  for (const char* bad : {"2.5", "abc", "", "1,2,3", "12a", "-", "1.234,5"}) {
    EXPECT_THROW(ParseNumber(bad, kSession), Error) << bad;
  }
  EXPECT_EQ(ParseSqlNumber("2.5"), Value(2.5));
  EXPECT_EQ(ParseSqlNumber("10"), Value(int64_t{10}));
  EXPECT_EQ(ParseSqlNumber(".5"), Value(0.5));
}

// 2.675 and 1.005 lie just below their halves in binary, yet they round up, so the rounding works
// on decimal digits. Halves go away from zero. Negative places act left of the point: 1250 becomes
// 1300. Truncation goes toward zero, so -2.5 becomes -2.
TEST(OracleFormatTest, RoundsAndTruncatesInDecimal) {
  const struct {
    double value;
    int places;
    double round, trunc;
  } cases[] = {
      {2.675, 2, 2.68, 2.67}, {1.005, 2, 1.01, 1.0},  {-2.5, 0, -3, -2},
      {2.5, 0, 3, 2},         {0.125, 2, 0.13, 0.12}, {1234.5678, -2, 1200, 1200},
      {1250, -2, 1300, 1200}, {9.995, 2, 10, 9.99},   {0.0004, 3, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RoundDecimal(c.value, c.places), c.round) << c.value << " " << c.places;
    EXPECT_DOUBLE_EQ(TruncDecimal(c.value, c.places), c.trunc) << c.value << " " << c.places;
  }
}

// Words start after hyphens and apostrophes but not after digits, so "x2y" becomes "X2y".
// CharLength and CharSubstr count characters, 1-based, so position 3 of "Março" is "ç".
TEST(OracleFormatTest, CaseFunctionsFoldAccentedLetters) {
  EXPECT_EQ(Upper("joão ação çé"), "JOÃO AÇÃO ÇÉ");
  EXPECT_EQ(Lower("ÁGUA TÔNICA"), "água tônica");
  EXPECT_EQ(InitCap("ÁGUA TÔNICA"), "Água Tônica");
  EXPECT_EQ(InitCap("sem-status o'brien x2y"), "Sem-Status O'Brien X2y");
  EXPECT_EQ(CharLength("Março"), 5u);
  EXPECT_EQ(CharSubstr("Março", 3, 2), "ço");
  // A byte that is not UTF-8 is one character and stays as it is.
  EXPECT_EQ(Upper("a\xE9"
                  "b"),
            "A\xE9"
            "B");
  // The lone byte counts as a character inside the word, so "b" after it stays lower case.
  EXPECT_EQ(InitCap("a\xFF"
                    "b c"),
            "A\xFF"
            "b C");
  // Each of the three bytes counts as its own character.
  EXPECT_EQ(CharLength("\xED\xA0\x80"), 3u);  // an encoded surrogate is no character
}

// The comparator must give a strict order for std::sort. Names equal up to case and accents still
// differ, and "água" sorts before "Água".
TEST(OracleFormatTest, LinguisticOrderIgnoresCaseAndAccentsFirst) {
  std::vector<std::string> names = {"Zebra", "água",   "Abacate", "abacaxi",
                                    "Ágil",  "banana", "Água"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareLinguistic(a, b) < 0; });
  // Binary order would put every upper-case and accented name apart.
  EXPECT_EQ(names, (std::vector<std::string>{"Abacate", "abacaxi", "Ágil", "água", "Água", "banana",
                                             "Zebra"}));
  EXPECT_EQ(CompareLinguistic("a", "a"), 0);
  // An unaccented letter sorts before its accented form.
  EXPECT_LT(CompareLinguistic("a", "á"), 0);
  EXPECT_NE(CompareLinguistic("a", "A"), 0);  // equal letters still order, never tie
}

}  // namespace
}  // namespace db::sqlite
