/*
 * Reads the connection limit, trusted proxy ranges, allowed origins and allowed hosts from the
 * settings section of the INI file. An empty key keeps the default. The first invalid value stops
 * reading: it sets error, and later fields keep their defaults.
 */
#include "infra/caller_settings.h"

#include <charconv>

#include "infra/settings.h"

namespace infra {
namespace {

// The entries of a comma-separated list, trimmed; empty ones dropped.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> entries;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (!entry.empty()) entries.emplace_back(entry);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return entries;
}

// An origin or a Host value: printable ASCII without spaces, quotes or a path.
bool IsHostText(std::string_view text) {
  for (char c : text) {
    // Bytes outside printable ASCII are refused whether char is signed or not. A comma would split
    // a list entry and a slash would start a path. A colon stays allowed for a port.
    if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '/' || c == ',') return false;
  }
  return !text.empty();
}

}  // namespace

CallerSettingsRead ReadCallerSettings(const IniFile& ini) {
  CallerSettingsRead read;
  CallerSettings& s = read.settings;
  auto text = [&](std::string_view key) { return ini.ReadString(kSettingsSection, key); };
  if (std::string value = text("LIMITE_CONEXOES"); !value.empty()) {
    int number = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end check rejects trailing text such as "10x" or a space. The range check rejects 0 and
    // values above 1000000.
    if (ec != std::errc() || end != value.data() + value.size() || number < 1 ||
        number > 1'000'000) {
      read.error = "LIMITE_CONEXOES: '" + value + "' is not a whole number from 1 to 1000000";
      return read;
    }
    s.max_connections = number;
  }
  text::AddressRangesRead proxies = text::ParseAddressRanges(text("PROXIES_CONFIAVEIS"));
  if (!proxies.error.empty()) {
    read.error = "PROXIES_CONFIAVEIS: " + proxies.error;
    return read;
  }
  s.trusted_proxies = std::move(proxies.ranges);
  for (std::string& origin : SplitList(text("ORIGENS_PERMITIDAS"))) {
    size_t scheme = origin.find("://");
    if (scheme == std::string::npos || scheme == 0 || !IsHostText(origin.substr(scheme + 3))) {
      read.error = "ORIGENS_PERMITIDAS: '" + origin + "' is not an origin (scheme://host[:port])";
      return read;
    }
    s.allowed_origins.push_back(std::move(origin));
  }
  for (std::string& host : SplitList(text("HOSTS_PERMITIDOS"))) {
    // Hosts take the same character rule as the part of an origin after "://".
    if (!IsHostText(host)) {
      read.error = "HOSTS_PERMITIDOS: '" + host + "' is not a host name or address [:port]";
      return read;
    }
    s.allowed_hosts.push_back(std::move(host));
  }
  return read;
}

}  // namespace infra
