// Date built-ins beyond the masks: ROUND(date), NEXT_DAY, EXTRACT.
#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"

namespace db::sqlite {
namespace {

void OraRoundDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<Date> d = DateArg(argv[0], Context(ctx));
    if (!d) return sqlite3_result_null(ctx);
    // When the second argument is NULL or '' (IsNull counts the empty text), the unit defaults to
    // "DD", so ROUND(date) rounds to the nearest day.
    ResultDate(ctx, RoundDate(*d, IsNull(argv[1]) ? std::string_view("DD") : RawText(argv[1])));
  });
}

void OraNextDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<Date> d = DateArg(argv[0], c);
    std::optional<std::string> day = TextArg(argv[1], c.Session());
    // Either argument NULL, or a day name given as '', makes the result NULL before NextDay reads
    // the day name.
    if (!d || !day) return sqlite3_result_null(ctx);
    ResultDate(ctx, NextDay(*d, *day, c.Session()));
  });
}

// (field, date): YEAR, MONTH, DAY, HOUR, MINUTE, SECOND.
void OraExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    // The date is read before the field, so a NULL date yields NULL even when the field name is
    // unknown.
    std::optional<Date> d = DateArg(argv[1], Context(ctx));
    if (!d) return sqlite3_result_null(ctx);
    std::string_view field = RawText(argv[0]);
    int value = 0;
    if (field == "YEAR")
      value = d->year;
    else if (field == "MONTH")
      value = d->month;
    else if (field == "DAY")
      value = d->day;
    else if (field == "HOUR")
      value = d->hour;
    else if (field == "MINUTE")
      value = d->minute;
    else if (field == "SECOND")
      value = d->second;
    else
      Fail(sql::OraMessageAbout(sql::Ora::k00907, field));
    sqlite3_result_int(ctx, value);
  });
}

// Every entry here is marked deterministic: each result depends only on the arguments and the
// session.
constexpr FunctionEntry kCalendarFunctions[] = {
    {"ora_round_date", OraRoundDate, true},
    {"ora_next_day", OraNextDay, true},
    {"ora_extract", OraExtract, true},
};

}  // namespace

std::span<const FunctionEntry> CalendarFunctions() { return kCalendarFunctions; }

}  // namespace db::sqlite
