// The TCP transport's framing: every message is a 4-byte big-endian unsigned length followed by
// that many bytes of UTF-8 JSON. A request is {"method": name, "params": [values...]} ("params"
// may be left out); the reply is {"result": [...]} or {"error": message}, as over HTTP. One
// connection is one session; requests on a connection are answered in order. With
// authentication on, a connection's frames carry "user" and "password" texts until one of them
// is accepted; the connection then belongs to that account for its life.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/access.h"
#include "remote/argument.h"

namespace remote {

inline constexpr size_t kFrameHeaderBytes = 4;

std::array<unsigned char, kFrameHeaderBytes> FrameHeader(uint32_t length);
uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header);

struct TcpRequest {
  std::string method;
  Arguments arguments;
  std::optional<Credentials> credentials;  // when the frame has a "user" text
};

// Throws CallError (400) when `payload` is not a request object.
TcpRequest ParseTcpRequest(std::string_view payload);

}  // namespace remote
