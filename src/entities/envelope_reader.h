// The object envelope reader: rebuilds a list and its records from a device's JSON value.
//
// Rules (docs/envelope.md tells them in full):
// - the root object's "type" must be the expected list class, else "Invalid class typecast";
// - every record object's "type" must be the element class of its array;
// - "fields" must be an object; its members are assigned to the fields of the same name,
//   members that name no field are ignored, fields without a member stay empty;
// - a text field takes only a JSON string; an array field takes an array or null (empty);
// - {"type":..., "ref":n} stands for a copy of the object that came earlier with "id" n; a
//   reference to an object still being read (a cycle), to an unknown id or to an object of
//   another class is refused, and so are duplicate ids;
// - an object without "id" is read normally and simply cannot be referenced;
// - records nest at most kMaxDepth deep, and references may not expand the envelope beyond
//   kMaxCopiedRecords records or kMaxCopiedBytes text bytes.
#pragma once

#include <boost/json/value.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "entities/descriptor.h"

namespace entities {

inline constexpr size_t kMaxDepth = 32;
inline constexpr size_t kMaxCopiedRecords = 100'000;
inline constexpr size_t kMaxCopiedBytes = 64u << 20;

// The outcome of reading an upload: a list, no list (JSON null), or a failure message.
template <class List>
struct [[nodiscard]] ReadResult {
  std::optional<List> list;  // empty for JSON null and on failure
  std::string error;         // empty on success
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// Reads the non-null envelope `value` into `target`, a default object of class `root`.
// Returns the failure message, or an empty text on success. `target` is left partly filled on
// failure.
std::string ReadEnvelopeInto(const boost::json::value& value, const ClassInfo& root, void* target);

template <class List>
ReadResult<List> ReadEnvelope(const boost::json::value& value) {
  ReadResult<List> result;
  if (value.is_null()) return result;
  List list;
  result.error = ReadEnvelopeInto(value, List::Class(), &list);
  if (result.error.empty()) result.list = std::move(list);
  return result;
}

}  // namespace entities
