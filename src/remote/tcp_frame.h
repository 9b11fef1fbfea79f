// The TCP transport's framing: every message is a 4-byte big-endian unsigned length followed by
// that many bytes of UTF-8 JSON. A request is {"method": name, "params": [values...]} ("params"
// may be left out); the reply is {"result": [...]} or {"error": message}, as over HTTP. One
// connection is one session; requests on a connection are answered in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/argument.h"

namespace remote {

inline constexpr size_t kFrameHeaderBytes = 4;

std::array<unsigned char, kFrameHeaderBytes> FrameHeader(uint32_t length);
uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header);

struct TcpRequest {
  std::string method;
  Arguments arguments;
};

// Throws CallError (400) when `payload` is not a request object.
TcpRequest ParseTcpRequest(std::string_view payload);

}  // namespace remote
