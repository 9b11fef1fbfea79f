// Text as an Oracle string literal: the one place that writes a value into a statement's text.
// A literal is the text between single quotes with every quote in it doubled; Oracle knows no
// other escape, so any text, whatever a device sent, stays exactly one literal.
#pragma once

#include <string>
#include <string_view>

namespace db {

// Appends the inside of the literal of `text` (quotes doubled, no surrounding quotes), for a
// text that goes into a literal the statement already opens.
void AppendLiteralText(std::string& sql, std::string_view text);
// Appends `text` as a whole literal: 'O''Brien'.
void AppendQuoted(std::string& sql, std::string_view text);
// `text` as a whole literal.
std::string Quoted(std::string_view text);

}  // namespace db
