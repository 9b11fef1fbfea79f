// Reading the argument values the routine registry hands to the ERP's routines, and the small
// statement helpers they share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace erp {

bool IsNull(const db::Value& value);
// Text of a value: null -> "", integers plain, other numbers with a decimal point, dates as
// "YYYY-MM-DD HH:MM:SS".
std::string TextOf(const db::Value& value);
// A number from a number or a numeric text (decimal point or comma); nullopt otherwise.
std::optional<double> NumberOf(const db::Value& value);
// An integer from an integral number or text; nullopt otherwise.
std::optional<int64_t> IntegerOf(const db::Value& value);
// A date from a date value or a text "DD/MM/YYYY[ HH:MM:SS]" or "YYYY-MM-DD[ HH:MM:SS]".
std::optional<db::Date> DateOf(const db::Value& value);

// The argument at `position`, or null when the caller passed fewer.
const db::Value& Arg(const std::vector<db::Value>& args, size_t position);

// The first column of the first row of `sql`, or null when there is no row.
db::Value ScalarOf(db::Connection& connection, std::string_view sql, const db::Binds& binds = {});

// The next free value of a numeric key: MAX(column) + 1, or 1 in an empty table. `table` and
// `column` are schema constants, never device input.
int64_t NextKey(db::Connection& connection, std::string_view table, std::string_view column);

}  // namespace erp
