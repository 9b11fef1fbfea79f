// Listening ports derived from the configured synchronisation port text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace service {

struct Ports {
  uint16_t http = 0;    // the text read as an integer, low 16 bits
  int64_t ds_port = 0;  // the text followed by "213", read as an integer; stored, not used
  uint16_t tcp = 0;     // the text followed by "212", read as an integer, low 16 bits
};

// Throws std::invalid_argument when `port_text` is not a decimal integer.
Ports DerivePorts(std::string_view port_text);

}  // namespace service
