// Calendar arithmetic on db::Date in the proleptic Gregorian calendar, with day 0 at
// 1970-01-01 (Howard Hinnant's days_from_civil and civil_from_days). The embedded engine's date
// functions and the ERP routines count days and seconds through here.
#pragma once

#include <cstdint>

#include "db/value.h"

namespace db {

// Days since 1970-01-01 of a civil date, and back (the time of day of the result is midnight).
int64_t DaysFromCivil(int64_t year, int month, int day);
Date CivilFromDays(int64_t days);
// Seconds since 1970-01-01 00:00:00 of a date-time, and back.
int64_t ToEpochSeconds(const Date& date);
Date FromEpochSeconds(int64_t seconds);

}  // namespace db
