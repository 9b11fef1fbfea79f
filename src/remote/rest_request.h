// The HTTP/REST addressing: /datasnap/rest/TServerMethods1/<method>/<argument>/... with
// URL-encoded UTF-8 segments, verb prefixes, the "json" query parameter and the session in the
// Pragma header. Pure functions of the request, so the rules are tested without sockets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "remote/argument.h"

namespace remote {

enum class Verb { kGet, kPost, kPut, kDelete };

struct RestCall {
  std::string method;        // the name to look up, verb prefix applied
  Arguments path_arguments;  // after the method name, in order ("null" -> std::monostate)
  bool stream_as_json = false;
};

// Decodes %XX escapes; the result must be valid UTF-8. nullopt for a malformed escape or bytes
// that are not UTF-8. `plus_is_space` for query strings.
std::optional<std::string> UrlDecode(std::string_view text, bool plus_is_space = false);

// Decodes a request target into the call. Throws CallError: 404 for a path outside
// /datasnap/rest/TServerMethods1/, 400 for malformed escapes or text that is not UTF-8.
// GET calls the method as named; POST, PUT and DELETE call "update", "accept" or "cancel"
// followed by the name, unless the name is enclosed in double quotes (%22).
RestCall ParseRestTarget(Verb verb, std::string_view target);

// The session identifier of a Pragma header "dssession=<id>[,dssessionexpires=<ms>]", or empty.
std::string SessionFromPragma(std::string_view pragma);

// The Pragma header value of a reply: "dssession=<id>,dssessionexpires=<ms>".
std::string PragmaFor(std::string_view session_id, long long expires_ms);

}  // namespace remote
