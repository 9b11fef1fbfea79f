/*
 * Writes an object as an envelope by walking its class descriptor. Each object takes the next id
 * before its children do, texts go through text::AppendJsonString, and non-empty arrays recurse
 * record by record.
 */
#include "entities/envelope_writer.h"

#include <charconv>

#include "text/json_string.h"

namespace entities {
namespace {

void AppendId(std::string& out, int64_t id) {
  // The buffer has room for the longest int64 text, 20 characters, so to_chars cannot run out of
  // space.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, id);
  (void)ec;
  out.append(buf, end);
}

}  // namespace

size_t RecordCount(const ClassInfo& info, const void* list) {
  for (const FieldInfo& f : info.fields) {
    if (f.kind == FieldKind::kArray) return f.size(list);
  }
  return 0;
}

void WriteObject(std::string& out, const ClassInfo& info, const void* object, int64_t& next_id) {
  out += "{\"type\":\"";
  out += info.qualified;
  out += "\",\"id\":";
  AppendId(out, next_id++);
  out += ",\"fields\":{";
  bool first = true;
  for (const FieldInfo& f : info.fields) {
    if (!first) out.push_back(',');
    first = false;
    out += f.key;
    if (f.kind == FieldKind::kText) {
      text::AppendJsonString(out, f.text(object));
      continue;
    }
    size_t count = f.size(object);
    // An empty array is written as null, which the reader turns back into an empty array.
    if (count == 0) {
      out += "null";
      continue;
    }
    const ClassInfo& child = f.child();
    out.push_back('[');
    for (size_t i = 0; i < count; ++i) {
      if (i != 0) out.push_back(',');
      WriteObject(out, child, f.at(object, i), next_id);
    }
    out.push_back(']');
  }
  out += "}}";
}

}  // namespace entities
