#include "service/ports.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace service {
namespace {

// The text read as a 32-bit decimal integer with an optional sign, as the port properties were.
int32_t ReadInteger(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  return value;
}

}  // namespace

Ports DerivePorts(std::string_view port_text) {
  std::string text(port_text);
  Ports ports;
  ports.http = static_cast<uint16_t>(ReadInteger(text));
  ports.ds_port = ReadInteger(text + "213");
  ports.tcp = static_cast<uint16_t>(ReadInteger(text + "212"));
  return ports;
}

}  // namespace service
