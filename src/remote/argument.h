// One input argument of a call as it came off the wire, and its conversion to the parameter
// types remote methods declare: text (std::string), 32-bit integer, JSON value, in/out 64-bit
// integer (int64_t&), Boolean. A conversion that does not fit throws CallError (400).
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace remote {

// A JSON number given as an argument, as the device wrote it: a text parameter keeps it
// literally ("1.10", not 1.1), the other parameter types read its value.
struct NumberText {
  std::string text;
};

// A path segment that is exactly "null" (std::monostate), any other path segment (its decoded
// text), or a JSON value taken from the request body or a TCP frame (numbers as NumberText).
using Argument = std::variant<std::monostate, std::string, boost::json::value, NumberText>;
using Arguments = std::vector<Argument>;

// `position` is zero-based; messages count from one. A text holding a NUL character is refused
// (it would end the text early in SQL, file names and messages).
std::string ArgumentToText(Argument& argument, size_t position);
int32_t ArgumentToInt32(const Argument& argument, size_t position);
int64_t ArgumentToInt64(const Argument& argument, size_t position);
bool ArgumentToBool(const Argument& argument, size_t position);
boost::json::value ArgumentToJson(Argument& argument, size_t position);

// Appends the arguments a request body carries: nothing for an empty (or all-blank) body, the
// elements of `_parameters` for a body {"_parameters":[...]}, otherwise the body as one value.
// Throws CallError (400) when the body is not JSON.
void AppendBodyArguments(std::string_view body, Arguments& arguments);

// Gives the numbers among the elements of the array `member` of the JSON object `json` (or `json`
// itself when `member` is empty) their literal text: those elements are arguments[first + i].
void KeepNumberTexts(std::string_view json, std::string_view member, Arguments& arguments,
                     size_t first);

}  // namespace remote
