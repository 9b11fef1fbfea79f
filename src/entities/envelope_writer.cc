#include "entities/envelope_writer.h"

#include <charconv>

namespace entities {
namespace {

// 0: copy as is; 1: needs an escape; 2: first byte of a multi-byte sequence (or invalid).
constexpr unsigned char ByteClass(unsigned char c) {
  if (c < 0x20 || c == '"' || c == '\\') return 1;
  if (c >= 0x80) return 2;
  return 0;
}

struct ByteTable {
  unsigned char cls[256];
  constexpr ByteTable() : cls() {
    for (int i = 0; i < 256; ++i) cls[i] = ByteClass(static_cast<unsigned char>(i));
  }
};
constexpr ByteTable kBytes;

// Length of the valid UTF-8 sequence starting at s[0] (a byte >= 0x80), or 0 if invalid.
size_t Utf8Length(const unsigned char* s, size_t left) {
  unsigned char c = s[0];
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (left < n) return 0;
  if (s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (s[i] < 0x80 || s[i] > 0xBF) return 0;
  }
  return n;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(buf, 6);
    }
  }
}

void AppendId(std::string& out, int64_t id) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, id);
  (void)ec;
  out.append(buf, end);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  out.push_back('"');
  size_t run = 0;  // start of the pending run of bytes copied unchanged
  size_t i = 0;
  while (i < n) {
    unsigned char cls = kBytes.cls[s[i]];
    if (cls == 0) {
      ++i;
      continue;
    }
    if (cls == 2) {
      size_t len = Utf8Length(s + i, n - i);
      if (len != 0) {
        i += len;
        continue;
      }
    }
    out.append(text.data() + run, i - run);
    if (cls == 1) {
      AppendEscape(out, s[i]);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
    }
    ++i;
    run = i;
  }
  out.append(text.data() + run, n - run);
  out.push_back('"');
}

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
      AppendJsonString(out, f.text(object));
      continue;
    }
    size_t count = f.size(object);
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
