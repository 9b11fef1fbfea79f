/*
 * Converts between civil dates and counts of days or seconds since 1970-01-01. The second-based
 * functions split a count into whole days plus time of day, and pass the day part to the day-based
 * ones.
 */
#include "db/civil_date.h"

namespace db {

int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are shifted to start in March, so the leap day falls last. January 1970 is therefore
  // counted as month 10 of 1969, which yields 0.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Date date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int64_t ToEpochSeconds(const Date& date) {
  return DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 +
         date.minute * 60 + date.second;
}

Date FromEpochSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // The C++ remainder keeps the sign of the dividend, so it is floored here: -1 second becomes day
  // -1, rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  Date date = CivilFromDays(days);
  date.hour = static_cast<int>(rest / 3600);
  date.minute = static_cast<int>(rest / 60 % 60);
  date.second = static_cast<int>(rest % 60);
  return date;
}

}  // namespace db
