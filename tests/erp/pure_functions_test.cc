/*
 * Checks pure helpers with no database: ABNT rounding against half-up rounding, formatting and
 * parsing of hour text, accent folding of UTF-8 text, the Cript/Decript pair, and end dates on a
 * working calendar. Each test feeds fixed inputs and compares them with hand-worked results.
 */
#include "erp/functions/pure_functions.h"

#include <gtest/gtest.h>

#include "erp/procedures/working_calendar.h"
#include "text/number_text.h"

namespace erp {
namespace {

TEST(RoundAbntTest, RoundsHalvesToEvenAndEverythingElseToNearest) {
  struct Case {
    double value;
    int places;
    bool abnt;
    double expected;
  };
  // Under ABNT a tie goes to the even digit: 1.225 → 1.22 and 1.235 → 1.24. A value past the tie,
  // 1.2251, rounds up, and with abnt false 1.225 rounds half up to 1.23.
  const Case cases[] = {
      {1.225, 2, true, 1.22},   {1.235, 2, true, 1.24},
      {1.2251, 2, true, 1.23},  {1.224, 2, true, 1.22},
      {1.226, 2, true, 1.23},   {2.5, 0, true, 2.0},
      {3.5, 0, true, 4.0},      {-1.225, 2, true, -1.22},
      {-1.235, 2, true, -1.24}, {1.225, 2, false, 1.23},
      {100.0, 2, true, 100.0},  {0.005, 2, true, 0.0},
      {0.015, 2, true, 0.02},   {1234567.125, 2, true, 1234567.12},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RoundAbnt(c.value, c.places, c.abnt), c.expected)
        << c.value << " to " << c.places << (c.abnt ? " (ABNT)" : " (half up)");
  }
}

TEST(HourTextTest, FormatsAndParsesHours) {
  // Hours are decimals: 27.5 gives 27:30:00 with no wrap at 24, 1.25 gives 01:15:00, and a
  // negative value keeps its sign.
  EXPECT_EQ(FullTimeToStr(27.5), "27:30:00");
  EXPECT_EQ(FullTimeToStr(0), "00:00:00");
  EXPECT_EQ(FullTimeToStr(1.25), "01:15:00");
  EXPECT_EQ(FullTimeToStr(-1.5), "-01:30:00");
  // The trimmed form drops the seconds and the hour's leading zero.
  EXPECT_EQ(FullTimeToStrTrim(1.5), "1:30");
  EXPECT_EQ(FullTimeToStrTrim(0.25), "0:15");
  EXPECT_EQ(FullTimeToStrTrim(10.0), "10:00");
  EXPECT_EQ(NumberToHour(1.5), "01:30:00");

  // The ERP's hour text reads back as the seconds it stands for.
  EXPECT_EQ(text::HourToSeconds(NumberToHour(2.75)), 9900);
}

TEST(RemoveSpecialCharactersTest, FoldsAccentsAndDropsSymbols) {
  EXPECT_EQ(RemoveSpecialCharacters("MARÇO"), "MARCO");
  EXPECT_EQ(RemoveSpecialCharacters("São Paulo!"), "Sao Paulo");
  EXPECT_EQ(RemoveSpecialCharacters("ação-é"), "acaoe");
  // Malformed UTF-8 is dropped whole rather than copied through.
  EXPECT_EQ(RemoveSpecialCharacters("\xC3"), "");  // a truncated sequence is dropped
  EXPECT_EQ(RemoveSpecialCharacters("a\xE0\x83\x87"
                                    "b"),
            "ab");  // so is an overlong "Ç"
  // A character with no ASCII fold is removed, while spaces and digits stay.
  EXPECT_EQ(RemoveSpecialCharacters("€ 10"), " 10");
}

TEST(CriptTest, RoundTripsWithTheSameKeyOnly) {
  const std::string key = "ORVAMO-BILES";
  const std::string cipher = Cript("senha123", key);
  // Eight plaintext characters give 16 hex digits, two per byte.
  EXPECT_EQ(cipher.size(), 16u);
  EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(cipher, Cript("senha123", "OUTRA-CHAVE1"));
  EXPECT_EQ(Decript(cipher, key), "senha123");
  EXPECT_NE(Decript(cipher, "OUTRA-CHAVE1"), "senha123");
  // Input of odd length or with non-hex characters yields nullopt rather than text.
  EXPECT_EQ(Decript("ABC", key), std::nullopt);
  EXPECT_EQ(Decript("ZZ", key), std::nullopt);
  EXPECT_EQ(Cript("", key), "");
}

db::Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return db::Date{y, mo, d, h, mi, s};
}

TEST(WorkingCalendarTest, CountsOnlyWorkingWindows) {
  const WorkingCalendar calendar = WorkingCalendar::Default();  // Mon-Fri 08-18
  // 2026-12-11 is a Friday.
  EXPECT_EQ(WeekdayOf(At(2026, 12, 11)), 6);
  EXPECT_EQ(FindEndDate(calendar, At(2026, 12, 11, 9), 3600), At(2026, 12, 11, 10));
  // One hour runs until Friday's 18:00 close, and the second is counted from Monday 08:00, so the
  // end is 09:00 on the 14th.
  EXPECT_EQ(FindEndDate(calendar, At(2026, 12, 11, 17), 2 * 3600), At(2026, 12, 14, 9));
  // A Saturday start jumps to Monday 08:00, and 30 minutes later the end is 08:30.
  EXPECT_EQ(FindEndDate(calendar, At(2026, 12, 12, 10), 1800), At(2026, 12, 14, 8, 30));
  // A start before opening is counted from 08:00, and a zero duration at opening returns the start
  // itself.
  EXPECT_EQ(FindEndDate(calendar, At(2026, 12, 14, 6), 3600), At(2026, 12, 14, 9));
  EXPECT_EQ(FindEndDate(calendar, At(2026, 12, 14, 8), 0), At(2026, 12, 14, 8));

  WorkingCalendar with_holiday = calendar;
  with_holiday.days_off.insert(db::DaysFromCivil(2026, 12, 14));
  // With Monday off, the second hour moves to Tuesday 08:00–09:00.
  EXPECT_EQ(FindEndDate(with_holiday, At(2026, 12, 11, 17), 2 * 3600), At(2026, 12, 15, 9));

  const WorkingCalendar none;
  // A default-built calendar counts every hour, so 23:00 plus 2 hours crosses into the new year at
  // 01:00.
  EXPECT_EQ(FindEndDate(none, At(2026, 12, 31, 23), 2 * 3600), At(2027, 1, 1, 1));
}

}  // namespace
}  // namespace erp
