// The object envelope writer. A list is written as
//   {"type":"<unit>.<class>","id":<n>,"fields":{"<field>":<value>,...}}
// with its fields in declaration order; texts are JSON strings, an array with elements is a
// JSON array of records written the same way, an empty array is null. Ids number the objects
// depth first in the order they are written: the list is 1, its first record 2, that record's
// children next, then the second record.
//
// Texts are JSON strings as text::AppendJsonString writes them (raw UTF-8, invalid bytes as
// U+FFFD).
//
// The writer appends to the caller's buffer and builds no intermediate document.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "entities/descriptor.h"

namespace entities {

// Appends the object `object` of class `info`; `next_id` is the id it gets and is advanced past
// every object written.
void WriteObject(std::string& out, const ClassInfo& info, const void* object, int64_t& next_id);

// Appends the envelope of a whole list.
template <class List>
void WriteEnvelope(std::string& out, const List& list) {
  int64_t next_id = 1;
  WriteObject(out, List::Class(), &list, next_id);
}

// The number of records of `list` (its first array field), for size estimates.
size_t RecordCount(const ClassInfo& info, const void* list);

// Appends the envelope of `list`, reserved at the size per record of the previous envelope of
// the same class, so that a large list is written without growing the text again and again.
template <class List>
void AppendEnvelope(std::string& out, const List& list) {
  static std::atomic<size_t> bytes_per_record{0};
  const size_t records = RecordCount(List::Class(), &list);
  const size_t start = out.size();
  out.reserve(start + records * bytes_per_record.load(std::memory_order_relaxed) * 9 / 8 + 256);
  WriteEnvelope(out, list);
  if (records > 0) {
    bytes_per_record.store((out.size() - start) / records, std::memory_order_relaxed);
  }
}

// The envelope text of `list`, or "null" when there is no list.
template <class List>
std::string EnvelopeText(const List* list) {
  if (list == nullptr) return "null";
  std::string out;
  AppendEnvelope(out, *list);
  return out;
}

// A record or list class of this folder.
template <class T>
concept Described = requires {
  { T::Class() } -> std::same_as<const ClassInfo&>;
};

// Lets the remote layer write a returned list (GetLista<X>) straight into its reply; it finds
// this overload by argument-dependent lookup.
template <Described List>
void AppendJson(std::string& out, const List& list) {
  AppendEnvelope(out, list);
}

}  // namespace entities
