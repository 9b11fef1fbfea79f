#include "erp/procedures/working_calendar.h"

#include <algorithm>

namespace erp {

int64_t DaysFromCivil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

db::Date CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  db::Date date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int64_t ToEpochSeconds(const db::Date& date) {
  return DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 +
         date.minute * 60 + date.second;
}

db::Date FromEpochSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  db::Date date = CivilFromDays(days);
  date.hour = static_cast<int>(rest / 3600);
  date.minute = static_cast<int>(rest / 60 % 60);
  date.second = static_cast<int>(rest % 60);
  return date;
}

int WeekdayOf(const db::Date& date) {
  // 1970-01-01 was a Thursday (5).
  const int64_t days = DaysFromCivil(date.year, date.month, date.day);
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

WorkingCalendar WorkingCalendar::Default() {
  WorkingCalendar calendar;
  for (int day = 2; day <= 6; ++day) calendar.days[day] = {8 * 3600, 18 * 3600};
  return calendar;
}

bool WorkingCalendar::HasWorkingTime() const {
  for (int day = 1; day <= 7; ++day) {
    if (days[day].end_second > days[day].begin_second) return true;
  }
  return false;
}

db::Date FindEndDate(const WorkingCalendar& calendar, const db::Date& start, int64_t seconds) {
  int64_t now = ToEpochSeconds(start);
  if (seconds <= 0 || !calendar.HasWorkingTime()) return FromEpochSeconds(now + seconds);
  int64_t day = DaysFromCivil(start.year, start.month, start.day);
  int64_t remaining = seconds;
  // Every week holds some working time, so the walk ends; the bound guards a calendar whose
  // every day is a holiday.
  for (int guard = 0; guard < 366 * 200; ++guard, ++day) {
    const db::Date civil = CivilFromDays(day);
    const WorkingCalendar::Window window = calendar.days[WeekdayOf(civil)];
    if (window.end_second <= window.begin_second || calendar.days_off.count(day)) continue;
    const int64_t begin = std::max(day * 86400 + window.begin_second, now);
    const int64_t end = day * 86400 + window.end_second;
    if (begin >= end) continue;
    if (end - begin >= remaining) return FromEpochSeconds(begin + remaining);
    remaining -= end - begin;
  }
  return FromEpochSeconds(now + seconds);
}

}  // namespace erp
