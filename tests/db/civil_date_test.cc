/*
 * Checks that day numbers survive conversion to calendar dates and back, that day 0 is 1970-01-01
 * and day -1 the day before, and that epoch seconds round-trip a leap-day timestamp.
 */
#include "db/civil_date.h"

#include <gtest/gtest.h>

namespace db {
namespace {

TEST(CivilDateTest, DaysAndSecondsRoundTrip) {
  for (int64_t day : {-1000, 0, 59, 60, 365, 11016, 20800, 100000}) {
    const Date date = CivilFromDays(day);
    EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), day);
  }
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(CivilFromDays(-1), (Date{1969, 12, 31}));
  const Date leap_day{2024, 2, 29, 13, 5, 9};
  EXPECT_EQ(FromEpochSeconds(ToEpochSeconds(leap_day)), leap_day);
  EXPECT_EQ(FromEpochSeconds(-1), (Date{1969, 12, 31, 23, 59, 59}));
}

}  // namespace
}  // namespace db
