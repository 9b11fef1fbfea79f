// Statements are text built from fragments and literals. Every device value enters a statement
// through q() or D(); a value that must stand bare (a number placed in a select list, say) goes
// through BareInteger() first, which refuses anything but a plain integer.
#pragma once

#include <string>
#include <string_view>

namespace server {

// `text` as an SQL string literal: enclosed in single quotes, every inner quote doubled.
std::string q(std::string_view text);

// A device date "DD/MM/YYYY HH24:MI:SS", converted by the database.
std::string D(std::string_view text);

// `text` when it is a plain decimal integer (optional '-', digits only, at most 18 digits);
// otherwise throws db::Error naming `what`.
std::string BareInteger(std::string_view text, std::string_view what);

}  // namespace server
