// Result encoding: every value a remote method returns is appended as JSON text straight into
// the reply buffer by an overload of
//
//   void AppendJson(std::string& out, const T& value);
//
// found by argument-dependent lookup. The built-ins below cover text, Booleans, integers,
// parsed JSON values, pre-serialised JSON (`RawJson`), byte streams (`Stream`) and the
// owning/optional wrappers. Another folder plugs its own result types in by declaring
// `AppendJson` for them in the type's own namespace; nothing here needs to change, and a large
// list is written field by field without building a JSON document first.
#pragma once

#include <boost/json/value.hpp>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/json_string.h"

namespace remote {

// JSON text that is already serialised; appended as it stands.
struct RawJson {
  std::string text;
};

// A byte stream result. Over HTTP it is the raw reply body, unless the caller asked for JSON
// (query parameter "json=true"), where it travels as an array of byte values (0 to 255).
struct Stream {
  std::string bytes;
};

// Texts are written by the one JSON string writer (invalid UTF-8 as U+FFFD).
using text::AppendJsonString;

inline void AppendJson(std::string& out, std::string_view text) { AppendJsonString(out, text); }
inline void AppendJson(std::string& out, const std::string& text) { AppendJsonString(out, text); }
inline void AppendJson(std::string& out, const char* text) { AppendJsonString(out, text); }

inline void AppendJson(std::string& out, bool value) { out += value ? "true" : "false"; }

void AppendJsonInteger(std::string& out, int64_t value);
void AppendJsonUnsigned(std::string& out, uint64_t value);

template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) void AppendJson(std::string& out,
                                                                           T value) {
  if constexpr (std::is_signed_v<T>) {
    AppendJsonInteger(out, static_cast<int64_t>(value));
  } else {
    AppendJsonUnsigned(out, static_cast<uint64_t>(value));
  }
}

// Constrained to the exact type: boost::json::value converts implicitly from almost anything.
template <class T>
requires std::same_as<T, boost::json::value>
void AppendJson(std::string& out, const T& value);
void AppendJsonValue(std::string& out, const boost::json::value& value);
template <class T>
requires std::same_as<T, boost::json::value>
void AppendJson(std::string& out, const T& value) { AppendJsonValue(out, value); }

inline void AppendJson(std::string& out, const RawJson& raw) {
  out += raw.text.empty() ? std::string_view("null") : std::string_view(raw.text);
}

// The stream as an array of byte values.
void AppendJson(std::string& out, const Stream& stream);

// An absent object is JSON null.
template <class T>
void AppendJson(std::string& out, const std::unique_ptr<T>& value) {
  if (!value) {
    out += "null";
  } else {
    AppendJson(out, *value);
  }
}

template <class T>
void AppendJson(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += "null";
  } else {
    AppendJson(out, *value);
  }
}

template <class T>
void AppendJson(std::string& out, const std::vector<T>& values) {
  out += '[';
  bool first = true;
  for (const T& value : values) {
    if (!first) out += ',';
    first = false;
    AppendJson(out, value);
  }
  out += ']';
}

}  // namespace remote
