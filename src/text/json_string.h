// JSON string literals as every reply of the server writes them. Text goes out as raw UTF-8:
// only '"', '\\' and the control characters below U+0020 are escaped (the short forms \b \f \n
// \r \t where JSON has one, \u00XX otherwise). DEL, U+2028 and U+2029 are valid in a JSON string
// and travel raw. A byte that starts no well-formed UTF-8 character is written as U+FFFD, so the
// reply stays valid JSON whatever bytes a database handed over.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends `text` as a JSON string literal, quotes included. Thread-safe.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace text
