// The computations behind the ERP's scalar functions, free of any database: rounding, hour
// texts, accent removal and the password cipher. The registered functions (routines.cc) only
// fetch their inputs and call these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace erp {

// Rounds `value` to `places` decimals by the Brazilian ABNT rule (NBR 5891): a discarded part
// below one half drops, above one half carries, and exactly one half rounds so that the last
// kept digit is even. `abnt` false rounds halves away from zero instead.
double RoundAbnt(double value, int places, bool abnt = true);

// Hours as "HH:MM:SS" (hours not limited to 24, at least two digits): 27.5 -> "27:30:00".
// Negative values keep their sign: -1.5 -> "-01:30:00".
std::string FullTimeToStr(double hours);
// Hours as "H:MM" without leading zeros or seconds: 1.5 -> "1:30", 0.25 -> "0:15".
std::string FullTimeToStrTrim(double hours);

// A decimal number of hours as the ERP's hour value "HH:MM:SS" (1.5 -> "01:30:00").
std::string NumberToHour(double hours);

// UTF-8 text with Latin accents folded to their base letters ("MARÇO" -> "MARCO") and every
// character other than letters, digits and blanks removed.
std::string RemoveSpecialCharacters(std::string_view text);

// The ERP's reversible password cipher: each byte XOR-ed with the key (cycled) and written as
// two upper-case hex digits. An empty key leaves the bytes as they are (still hex-encoded).
std::string Cript(std::string_view text, std::string_view key);
// The inverse of Cript; nullopt when `cipher` is not an even run of hex digits.
std::optional<std::string> Decript(std::string_view cipher, std::string_view key);

}  // namespace erp
