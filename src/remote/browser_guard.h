// Requests a web browser makes on behalf of a page the user opened elsewhere. The devices' own
// client sends neither Origin nor Sec-Fetch-Site, so only browsers meet these rules:
// - Sec-Fetch-Site "cross-site" or "same-site" is refused unless its Origin is allowed;
// - an Origin that is neither the server's own (the Host it was called by) nor allowed is
//   refused, as is the opaque origin "null";
// - with an allowed-Host list, a request naming another Host is refused, whatever sent it (a
//   page that rebound its own name to this server's address still names its own host).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

struct BrowserRules {
  // Origins ("https://erp.example.com", scheme and host with any port) whose pages may call.
  std::vector<std::string> allowed_origins;
  // Host header values (a name or address, with or without ":port"); empty allows any.
  std::vector<std::string> allowed_hosts;
};

struct BrowserHeaders {
  std::string_view host;
  std::string_view origin;
  std::string_view fetch_site;  // Sec-Fetch-Site
};

// Why the request is refused (the text of a 403), or nullopt when it may go on.
std::optional<std::string> BrowserRefusal(const BrowserRules& rules, const BrowserHeaders& headers);

}  // namespace remote
