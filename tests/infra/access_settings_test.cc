// The keys of who may call: authentication mode, accounts, allowed addresses, TLS files.
#include <gtest/gtest.h>

#include "infra/caller_settings.h"
#include "infra/settings.h"
#include "support/temp_dir.h"

namespace infra {
namespace {

using testing_util::TempDir;
using testing_util::WriteFile;

// Puts a fixed SINCRONISMO section ahead of every body so each case has a port and only the
// sections under test vary; lines end in CRLF.
SettingsRead ReadFrom(const TempDir& dir, const std::string& body) {
  std::filesystem::path path = dir.path() / "Tarvilk32.dll";
  WriteFile(path, "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n" + body);
  return ReadSettings(IniFile(path));
}

TEST(AccessSettingsTest, ReadsModeAccountsAddressesAndTlsFiles) {
  TempDir dir;
  SettingsRead read =
      ReadFrom(dir,
               "[SERVIDOR]\r\nAUTENTICACAO=TRANSICAO\r\n"
               "ENDERECOS_PERMITIDOS=10.0.0.0/8, 192.168.0.1\r\n"
               "CERTIFICADO_TLS=/etc/ssl/c.pem\r\nCHAVE_PRIVADA_TLS=/etc/ssl/k.pem\r\n"
               "[CONTAS]\r\nana=scrypt$15$8$1$aa$bb\r\nbia.r@x-1=scrypt$15$8$1$cc$dd\r\n");
  // The comma list yields two entries despite the space after the comma. Accounts keep file order,
  // and names may contain dots, @ and dashes.
  ASSERT_EQ(read.error, "");
  const Settings& s = read.settings;
  EXPECT_EQ(s.authentication, Authentication::kTransition);
  EXPECT_EQ(s.allowed_addresses.size(), 2u);
  EXPECT_EQ(s.tls_certificate_file, "/etc/ssl/c.pem");
  EXPECT_EQ(s.tls_private_key_file, "/etc/ssl/k.pem");
  ASSERT_EQ(s.accounts.size(), 2u);
  EXPECT_EQ(s.accounts[1].first, "bia.r@x-1");
  EXPECT_EQ(s.accounts[1].second, "scrypt$15$8$1$cc$dd");

  // An empty body gives authentication off, no allowed addresses and no TLS files.
  Settings defaults = ReadFrom(dir, "").settings;
  EXPECT_EQ(defaults.authentication, Authentication::kOff);
  EXPECT_TRUE(defaults.allowed_addresses.empty());
  EXPECT_TRUE(defaults.tls_certificate_file.empty());
}

TEST(AccessSettingsTest, InvalidValuesStopStartUpWithTheirKey) {
  TempDir dir;
  struct Case {
    std::string body;
    std::string error_begins;
  };
  // Each error begins with the key and, where relevant, the quoted bad value. The cases cover a
  // /40 prefix (beyond 32 bits), authentication on with no account, a certificate without its key,
  // and a space in an account name.
  const Case cases[] = {
      {"[SERVIDOR]\r\nAUTENTICACAO=talvez\r\n[CONTAS]\r\na=x\r\n", "AUTENTICACAO: 'talvez'"},
      {"[SERVIDOR]\r\nAUTENTICACAO=SIM\r\n", "AUTENTICACAO: no account"},
      {"[SERVIDOR]\r\nENDERECOS_PERMITIDOS=10.0.0.0/40\r\n", "ENDERECOS_PERMITIDOS: '10.0.0.0/40'"},
      {"[SERVIDOR]\r\nCERTIFICADO_TLS=/c.pem\r\n", "CERTIFICADO_TLS and CHAVE_PRIVADA_TLS"},
      {"[CONTAS]\r\nana maria=x\r\n", "CONTAS: 'ana maria'"},
  };
  for (const Case& c : cases) {
    SettingsRead read = ReadFrom(dir, c.body);
    // A prefix match lets the message continue with detail after the key.
    EXPECT_TRUE(read.error.starts_with(c.error_begins)) << read.error;
  }
}

TEST(AccessSettingsTest, ReadsTheKeysAboutClientsAndRefusesBadOnes) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "Tarvilk32.dll";
  // Rewrites the same file on each call with only a SERVIDOR section and reads the caller settings
  // from it.
  auto read = [&](const std::string& body) {
    WriteFile(path, "[SERVIDOR]\r\n" + body);
    return ReadCallerSettings(IniFile(path));
  };
  CallerSettingsRead all = read(
      "LIMITE_CONEXOES=50\r\nPROXIES_CONFIAVEIS=10.1.0.0/16\r\n"
      "ORIGENS_PERMITIDAS=https://erp.example.com, http://10.0.0.9:8080\r\n"
      "HOSTS_PERMITIDOS=sync.example.com,10.0.0.5:211\r\n");
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(all.settings.max_connections, 50);
  EXPECT_EQ(all.settings.trusted_proxies.size(), 1u);
  EXPECT_EQ(all.settings.allowed_origins,
            (std::vector<std::string>{"https://erp.example.com", "http://10.0.0.9:8080"}));
  EXPECT_EQ(all.settings.allowed_hosts,
            (std::vector<std::string>{"sync.example.com", "10.0.0.5:211"}));
  CallerSettingsRead none = read("");
  // Without LIMITE_CONEXOES the limit defaults to 1024.
  EXPECT_EQ(none.settings.max_connections, 1024);
  EXPECT_TRUE(none.settings.allowed_origins.empty());
  // One address may not fill the session table by default.
  Settings defaults = ReadFrom(dir, "").settings;
  EXPECT_LT(defaults.max_sessions_per_address, defaults.max_sessions);

  // The cases refuse zero connections, a proxy that is not an address, an origin without a scheme,
  // an origin with a path, and a host containing a quote.
  for (auto [body, error] :
       {std::pair{"LIMITE_CONEXOES=0", "LIMITE_CONEXOES: '0'"},
        {"PROXIES_CONFIAVEIS=proxy", "PROXIES_CONFIAVEIS: 'proxy'"},
        {"ORIGENS_PERMITIDAS=erp.example.com", "ORIGENS_PERMITIDAS: 'erp."},
        {"ORIGENS_PERMITIDAS=https://a/b", "ORIGENS_PERMITIDAS: 'https://a/b'"},
        {"HOSTS_PERMITIDOS=a\"b", "HOSTS_PERMITIDOS: 'a\"b'"}}) {
    // The appended CRLF ends the body's single line.
    EXPECT_TRUE(read(std::string(body) + "\r\n").error.starts_with(error)) << body;
  }
}

}  // namespace
}  // namespace infra
