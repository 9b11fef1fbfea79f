/*
 * Out-of-line JSON writers: integers through std::to_chars into a stack buffer, Boost.JSON values
 * through its serialiser, and streams as arrays of decimal byte values.
 */
#include "remote/json_writer.h"

#include <boost/json/serialize.hpp>
#include <charconv>

namespace remote {

void AppendJsonInteger(std::string& out, int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void AppendJsonUnsigned(std::string& out, uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void AppendJsonValue(std::string& out, const boost::json::value& value) {
  out += boost::json::serialize(value);
}

void AppendJson(std::string& out, const Stream& stream) {
  // At most four characters per byte: three digits and a comma.
  out.reserve(out.size() + stream.bytes.size() * 4 + 2);
  out += '[';
  for (size_t i = 0; i < stream.bytes.size(); ++i) {
    if (i) out += ',';
    // The cast keeps bytes above 127 positive, so 0xFF prints 255, not -1.
    AppendJsonUnsigned(out, static_cast<unsigned char>(stream.bytes[i]));
  }
  out += ']';
}

}  // namespace remote
