// Oracle's conversions between DATE, NUMBER and text, and its text functions, as the SQLite
// driver reproduces them: the stored DATE form, TO_CHAR/TO_DATE masks, the session's number
// text, decimal rounding, Latin-1 aware case folding and the linguistic order of ORDER BY.
// Pure functions; failures are db::Error carrying the ORA- message Oracle gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/session_settings.h"
#include "db/value.h"

namespace db::sqlite {

// DATE values are stored as "YYYY-MM-DD HH:MM:SS" (sorts and compares as text).
std::string StoreDate(const Date& date);
// Reads the stored form; a bare "YYYY-MM-DD" is midnight. nullopt for any other text.
std::optional<Date> ParseStoredDate(std::string_view text);

// Date arithmetic in days and fractions of a day, to the second.
Date AddDays(const Date& date, double days);
double DaysBetween(const Date& later, const Date& earlier);
Date AddMonths(const Date& date, int64_t months);
Date LastDay(const Date& date);
// TRUNC(date[, unit]): unit "DD" (default), "MM", "YYYY"/"RRRR"/"YEAR", "Q", "D"/"DY"/"DAY"
// (the week from Sunday), "IW" (from Monday), "WW" (from the year's first weekday), "HH", "MI".
Date TruncDate(const Date& date, std::string_view unit = "DD");
// ROUND(date[, unit]) with the same units: days at noon, months on the 16th, quarters on the
// 16th of their second month, years on July 1st, hours at 30 minutes, weeks at their middle.
Date RoundDate(const Date& date, std::string_view unit = "DD");
// NEXT_DAY(date, day): the first later date on that weekday, named in the session's language
// (full name, abbreviation or at least three letters of the name). ORA-01846 otherwise.
Date NextDay(const Date& date, std::string_view day, const SessionSettings& session);

// TO_CHAR(date, mask) and TO_DATE(text, mask). Elements are read case-insensitively; "MONTH"
// takes the case of its letters and pads to the longest month name unless FM is set. Parsing is
// lenient like Oracle's without FX: any punctuation matches any separator, leading zeros may be
// missing, and input may stop early (missing elements are the current year and month, day 1,
// midnight); extra input is an error. `now` supplies the current year and month and the RR
// century.
std::string FormatDate(const Date& date, std::string_view mask, const SessionSettings& session);
Date ParseDate(std::string_view text, std::string_view mask, const SessionSettings& session,
               const Date& now);

// TO_CHAR(number) without a mask: shortest exact decimal, session decimal mark, no leading zero
// (",5", "-,5"), integers plain.
std::string NumberText(double value, const SessionSettings& session);
// TO_CHAR(number, mask) for masks of 9, 0, G, D, ',', '.', with FM. Too many digits give '#'s.
std::string FormatNumber(double value, std::string_view mask, const SessionSettings& session);
// TO_NUMBER(text) with the session decimal mark; blanks around are allowed. An integer result
// when the text has no fraction and fits. Throws ORA-01722 on anything else.
Value ParseNumber(std::string_view text, const SessionSettings& session);
// A number as written in SQL text ("12", "-3.25", "1e3").
Value ParseSqlNumber(std::string_view text);

// ROUND/TRUNC of a number to `places` decimals (negative: to tens, hundreds...), computed on the
// shortest decimal form so that 2.675 rounds to 2.68; ROUND goes half away from zero.
double RoundDecimal(double value, int places);
double TruncDecimal(double value, int places);

// Case functions over UTF-8 text that fold the accented letters of Latin-1 too.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
std::string InitCap(std::string_view text);  // words end at any non-alphanumeric character
size_t CharLength(std::string_view text);
// The first character of UTF-8 text (0 for empty text).
char32_t FirstCodePoint(std::string_view text);
// Characters [start, start+count) counted from 0; count < 0 means to the end.
std::string CharSubstr(std::string_view text, size_t start, int64_t count);

// The linguistic order (WEST_EUROPEAN): letters compare by base letter first, then accent,
// then case; ties fall back to the bytes. Returns <0, 0, >0.
int CompareLinguistic(std::string_view a, std::string_view b);

}  // namespace db::sqlite
