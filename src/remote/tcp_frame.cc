/*
 * Frames TCP messages with a 4-byte big-endian length prefix and parses a frame's JSON payload
 * into a TcpRequest. Any payload that is not an object with a string "method" throws CallError
 * with kBadRequest, as does a "params" that is neither absent, null nor an array.
 */
#include "remote/tcp_frame.h"

#include <boost/json/parse.hpp>

#include "remote/call_error.h"

namespace remote {

// Most significant byte first, so a length of 300 (0x0000012C) gives the bytes 0, 0, 1, 44.
std::array<unsigned char, kFrameHeaderBytes> FrameHeader(uint32_t length) {
  return {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
          static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
}

// Each byte is widened to uint32_t before shifting, so a first byte of 0x80 or more shifts without
// overflowing int.
uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header) {
  return (uint32_t(header[0]) << 24) | (uint32_t(header[1]) << 16) | (uint32_t(header[2]) << 8) |
         uint32_t(header[3]);
}

TcpRequest ParseTcpRequest(std::string_view payload) {
  boost::system::error_code ec;
  boost::json::parse_options options;
  // Nesting deeper than 64 levels makes parse fail with an error code, which becomes the 400
  // below.
  options.max_depth = 64;
  boost::json::value value = boost::json::parse(payload, ec, {}, options);
  if (ec) throw CallError(Status::kBadRequest, "Request is not valid JSON: " + ec.message());
  auto* object = value.if_object();
  const boost::json::value* method = object ? object->if_contains("method") : nullptr;
  if (!method || !method->is_string()) {
    throw CallError(Status::kBadRequest, "Request must be an object with a \"method\" text");
  }
  TcpRequest request;
  request.method = std::string(method->get_string());
  // Credentials are taken only when "user" is a string; a missing or non-string "password" gives
  // an empty password, not an error.
  if (auto* user = object->if_contains("user"); user && user->is_string()) {
    const boost::json::value* password = object->if_contains("password");
    request.credentials = Credentials{
        std::string(user->get_string()),
        password && password->is_string() ? std::string(password->get_string()) : std::string()};
  }
  // A null "params" counts as absent and leaves the arguments empty.
  if (auto* params = object->if_contains("params"); params && !params->is_null()) {
    if (!params->is_array()) throw CallError(Status::kBadRequest, "\"params\" must be an array");
    bool numbers = false;
    for (auto& element : params->get_array()) {
      numbers = numbers || element.is_number();
      request.arguments.emplace_back(std::move(element));
    }
    // The raw payload is revisited only when at least one element is a number, passing the
    // "params" key and the arguments from index 0.
    if (numbers) KeepNumberTexts(payload, "params", request.arguments, 0);
  }
  return request;
}

}  // namespace remote
