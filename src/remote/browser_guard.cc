/*
 * Applies the rules in a fixed order (Host, then Sec-Fetch-Site, then Origin) and returns the
 * first refusal's text. Names are compared without regard to case. An Origin counts as the
 * server's own only when the part after "://" equals the Host header exactly, port included.
 */
#include "remote/browser_guard.h"

#include <algorithm>
#include <boost/beast/core/string.hpp>

namespace remote {
namespace {

bool Listed(const std::vector<std::string>& list, std::string_view value) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& entry) { return boost::beast::iequals(entry, value); });
}

// The host of a Host header value, without its port ("[::1]:80" -> "[::1]").
std::string_view HostName(std::string_view host) {
  size_t colon = host.rfind(':');
  // A ']' after the last colon means that colon lies inside a bracketed IPv6 address with no port,
  // so "[::1]" stays whole while "host:8080" gives "host".
  if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos) {
    return host;
  }
  return host.substr(0, colon);
}

}  // namespace

std::optional<std::string> BrowserRefusal(const BrowserRules& rules,
                                          const BrowserHeaders& headers) {
  if (!rules.allowed_hosts.empty() && !Listed(rules.allowed_hosts, headers.host) &&
      !Listed(rules.allowed_hosts, HostName(headers.host))) {
    return "Host not allowed";
  }
  bool origin_allowed = !headers.origin.empty() && Listed(rules.allowed_origins, headers.origin);
  if ((boost::beast::iequals(headers.fetch_site, "cross-site") ||
       boost::beast::iequals(headers.fetch_site, "same-site")) &&
      !origin_allowed) {
    return "Cross-site request refused";
  }
  if (!headers.origin.empty() && !origin_allowed) {
    std::string_view origin = headers.origin;
    size_t scheme = origin.find("://");
    bool own = scheme != std::string_view::npos && !headers.host.empty() &&
               boost::beast::iequals(origin.substr(scheme + 3), headers.host);
    if (!own) return "Cross-site request refused";
  }
  return std::nullopt;
}

}  // namespace remote
