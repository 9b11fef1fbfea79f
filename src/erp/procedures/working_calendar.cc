/*
 * Computes weekdays and walks a working calendar forward one day at a time to find when an amount
 * of work ends. Work seconds are spent only inside each weekday's window, and days off are
 * skipped. Weekday numbers and day counts both come from db::DaysFromCivil, and epoch seconds are
 * compared with day * 86400.
 */
#include "erp/procedures/working_calendar.h"

#include <algorithm>

namespace erp {

int WeekdayOf(const db::Date& date) {
  // 1970-01-01 was a Thursday (5).
  const int64_t days = db::DaysFromCivil(date.year, date.month, date.day);
  // The +4 shifts day 0 to 4, and the +1 makes it 5, Thursday. The double modulo keeps days before
  // 1970 in 0..6. For example, days = -5 gives -1 % 7 = -1, then 6, then 7 (Saturday).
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
  int64_t now = db::ToEpochSeconds(start);
  if (seconds <= 0 || !calendar.HasWorkingTime()) return db::FromEpochSeconds(now + seconds);
  int64_t day = db::DaysFromCivil(start.year, start.month, start.day);
  int64_t remaining = seconds;
  // Every week holds some working time, so the walk ends; the bound guards a calendar whose
  // every day is a holiday.
  for (int guard = 0; guard < 366 * 200; ++guard, ++day) {
    const db::Date civil = db::CivilFromDays(day);
    const WorkingCalendar::Window window = calendar.days[WeekdayOf(civil)];
    if (window.end_second <= window.begin_second || calendar.days_off.count(day)) continue;
    // Clamping to the start means the first day counts only the window time left after it. On
    // later days the start lies before the window, so the whole window counts. Example: a
    // 08:00-18:00 window, a 10:00 start and 3 hours of work end at 13:00.
    const int64_t begin = std::max(day * 86400 + window.begin_second, now);
    const int64_t end = day * 86400 + window.end_second;
    if (begin >= end) continue;
    // If the rest of the work fits in this window, it ends here. Otherwise the whole window is
    // used up and the walk goes on to the next day.
    if (end - begin >= remaining) return db::FromEpochSeconds(begin + remaining);
    remaining -= end - begin;
  }
  return db::FromEpochSeconds(now + seconds);
}

}  // namespace erp
