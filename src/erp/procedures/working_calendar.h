// The working-time calendar that turns a start and an amount of work into an end date-time:
// working hours per weekday and days off. Free of any database; P_ENCONTRA_DATA_FIM loads the
// calendar and calls FindEndDate.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "db/civil_date.h"
#include "db/value.h"

namespace erp {

// 1 = Sunday ... 7 = Saturday, as Oracle's TO_CHAR(date, 'D') under Brazilian settings.
int WeekdayOf(const db::Date& date);

struct WorkingCalendar {
  struct Window {
    int begin_second = 0;  // seconds after midnight
    int end_second = 0;    // exclusive; begin == end means no work that day
  };
  std::array<Window, 8> days{};  // index 1..7 by WeekdayOf; index 0 unused
  std::set<int64_t> days_off;    // DaysFromCivil of holidays

  // Monday to Friday 08:00-18:00, no holidays.
  static WorkingCalendar Default();
  bool HasWorkingTime() const;
};

// The moment at which `seconds` of work starting at `start` end, counting only the calendar's
// working windows. A start outside a window begins at the next window. Without any working
// time in the calendar the seconds are added straight.
db::Date FindEndDate(const WorkingCalendar& calendar, const db::Date& start, int64_t seconds);

}  // namespace erp
