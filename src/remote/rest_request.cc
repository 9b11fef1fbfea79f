#include "remote/rest_request.h"

#include "remote/call_error.h"
#include "text/ascii_case.h"
#include "text/utf8.h"

namespace remote {
namespace {

constexpr std::string_view kClassName = "TServerMethods1";

// Returns -1 for any non-hex character, which UrlDecode treats as a malformed escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeOrThrow(std::string_view text, bool plus_is_space) {
  auto decoded = UrlDecode(text, plus_is_space);
  if (!decoded) {
    throw CallError(Status::kBadRequest, "Malformed URL encoding or text that is not UTF-8");
  }
  return std::move(*decoded);
}

// True when the query string carries json=<true> (name in any letter case).
bool WantsJsonStream(std::string_view query) {
  // A pair whose name or value fails to decode is skipped rather than rejected. The first
  // json=true ends the search, so "a=1&JSON=True" gives true.
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = pair.find('=');
    auto name = UrlDecode(pair.substr(0, eq), true);
    if (!name || !text::EqualsIgnoreCase(*name, "json")) continue;
    auto value = UrlDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
    if (value && text::EqualsIgnoreCase(*value, "true")) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> UrlDecode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two characters after '%', so a trailing "%4" or "%" yields nullopt.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For example "%2F" gives 2*16+15 = 47, which is '/'.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  // UTF-8 is checked only after the whole text is decoded, because one character may be spread
  // over several %XX escapes.
  if (!text::IsUtf8(out)) return std::nullopt;
  return out;
}

RestCall ParseRestTarget(Verb verb, std::string_view target) {
  std::string_view path = target;
  std::string_view query;
  if (size_t q = target.find('?'); q != std::string_view::npos) {
    path = target.substr(0, q);
    query = target.substr(q + 1);
  }
  // Segments split before decoding, so an encoded "/" stays inside its argument.
  std::vector<std::string_view> segments;
  if (!path.starts_with('/')) throw CallError(Status::kNotFound, "Unknown path");
  path.remove_prefix(1);
  for (;;) {
    size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // Clients built on the platform's REST client end every URL with "/": one trailing slash
  // closes the path and is no argument (a//b still passes an empty text).
  if (segments.size() > 4 && segments.back().empty()) segments.pop_back();
  // The class segment is decoded before it is compared, so a letter written as an escape still
  // matches; segment 3 is the method.
  if (segments.size() < 4 || !text::EqualsIgnoreCase(segments[0], "datasnap") ||
      !text::EqualsIgnoreCase(segments[1], "rest") ||
      !text::EqualsIgnoreCase(DecodeOrThrow(segments[2], false), kClassName)) {
    throw CallError(Status::kNotFound, "Unknown path");
  }
  RestCall call;
  std::string name = DecodeOrThrow(segments[3], false);
  // A quoted name skips the verb prefix. "\"\"" decodes to an empty method and reaches the 404
  // below.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    call.method = name.substr(1, name.size() - 2);
  } else {
    switch (verb) {
      case Verb::kGet:
        call.method = std::move(name);
        break;
      case Verb::kPost:
        // For example POST .../TServerMethods1/Order calls "updateOrder".
        call.method = "update" + name;
        break;
      case Verb::kPut:
        call.method = "accept" + name;
        break;
      case Verb::kDelete:
        call.method = "cancel" + name;
        break;
    }
  }
  if (call.method.empty()) throw CallError(Status::kNotFound, "Unknown path");
  for (size_t i = 4; i < segments.size(); ++i) {
    // The literal null is compared before decoding, so "%6Eull" arrives as the text "null", not as
    // std::monostate.
    if (segments[i] == "null") {
      call.path_arguments.emplace_back(std::monostate{});
    } else {
      call.path_arguments.emplace_back(DecodeOrThrow(segments[i], false));
    }
  }
  call.stream_as_json = WantsJsonStream(query);
  return call;
}

std::string SessionFromPragma(std::string_view pragma) {
  constexpr std::string_view kKey = "dssession=";
  // The header may list several directives separated by commas.
  while (!pragma.empty()) {
    size_t comma = pragma.find(',');
    std::string_view item = pragma.substr(0, comma);
    pragma = comma == std::string_view::npos ? std::string_view() : pragma.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    // The item must be longer than the key, so a bare "dssession=" is skipped and a later item may
    // still match. The identifier is returned exactly as sent.
    if (item.size() > kKey.size() && text::EqualsIgnoreCase(item.substr(0, kKey.size()), kKey)) {
      return std::string(item.substr(kKey.size()));
    }
  }
  return {};
}

std::string PragmaFor(std::string_view session_id, long long expires_ms) {
  // With an id of "abc" and 60000 ms, this gives "dssession=abc,dssessionexpires=60000".
  return "dssession=" + std::string(session_id) + ",dssessionexpires=" + std::to_string(expires_ms);
}

}  // namespace remote
