// The keys of section SERVIDOR about the clients as the transports see them: the connection
// table's size, the proxies whose forwarded address is believed, and the browser pages that may
// call. Read beside Settings (settings.h); every key is optional (docs/configuration.md).
#pragma once

#include <string>
#include <vector>

#include "infra/ini_file.h"
#include "text/address_range.h"

namespace infra {

struct CallerSettings {
  // Connections open at once, both transports together.
  int max_connections = 1024;  // LIMITE_CONEXOES
  // Balancers and proxies whose X-Forwarded-For names the client (CIDR ranges); empty: none.
  std::vector<text::AddressRange> trusted_proxies;  // PROXIES_CONFIAVEIS
  // Web origins whose pages may call ("https://host[:port]", comma-separated), and the Host
  // names the server answers to (empty: any); the devices send neither header.
  std::vector<std::string> allowed_origins;  // ORIGENS_PERMITIDAS
  std::vector<std::string> allowed_hosts;    // HOSTS_PERMITIDOS
};

struct CallerSettingsRead {
  CallerSettings settings;
  std::string error;  // "<KEY>: <why>" for the first invalid value; empty when all are valid
};

[[nodiscard]] CallerSettingsRead ReadCallerSettings(const IniFile& ini);

}  // namespace infra
