/*
 * Reads and checks the server's own section of the configuration file, and the accounts section,
 * into one Settings value. ReadSettings first walks a table of integer keys, each with bounds and
 * a setter, and then the text keys, each with its own shape check. It stops at the first bad value
 * and returns the message with it, so the settings it returns may be only partly filled. The free
 * helpers hold the character rules, and two of them are also used elsewhere.
 */
#include "infra/settings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "infra/status_login.h"

namespace infra {
namespace {

// The whole text must be a number: "12a" and " 12" fail because from_chars stops before the end. A
// leading '+' is refused, and a value too big for int64_t comes back as an error. Any of these, or
// a value outside [min, max], gives nullopt.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// Allows only '!' through '~', so space, control characters and every byte of 0x80 or above are
// refused, whether char is signed or not. Empty text is refused too.
bool IsKeyText(std::string_view text) {
  for (char c : text) {
    if (c < '!' || c > '~') return false;
  }
  return !text.empty();
}

// A balancer matches the route in the session header, so it holds nothing that header or a
// pattern would read as syntax.
bool IsRouteText(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// The allowed set has neither ':' nor '=' in it, so a name never splits a Basic "user:password"
// pair or an INI "key=value" line.
bool IsAccountName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '.' && c != '_' && c != '@' && c != '-') return false;
  }
  return true;
}

bool IsListenAddress(const std::string& text) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Keys are checked in a fixed order (the integers, then the text keys, then the accounts), and the
// first error returned names the first bad key in that order.
SettingsRead ReadSettings(const IniFile& ini) {
  SettingsRead read;
  Settings& s = read.settings;
  // LIMITE_SESSOES_POR_ENDERECO defaults to a quarter of the session table read from a file, so
  // one address (or a crowd behind it) cannot end the idle sessions of every other device;
  // behind a balancer, PROXIES_CONFIAVEIS counts each client apart.
  s.max_sessions_per_address = 250;
  // A missing key and an empty value both give empty text, and both keep the default.
  auto text = [&](std::string_view key) { return ini.ReadString(kSettingsSection, key); };
  // Integer keys: name, bounds, where the value goes.
  struct IntegerKey {
    std::string_view name;
    int64_t min;
    int64_t max;
    void (*apply)(Settings&, int64_t);
  };
  // The captureless lambdas become plain function pointers, which lets the table be constexpr. The
  // bounds keep each value inside its target type, for example 2^31 for the size_t byte limits.
  // METRICAS takes only 0 or 1.
  static constexpr IntegerKey kIntegers[] = {
      {"THREADS_TRABALHO", 1, 1024, [](Settings& s, int64_t v) { s.worker_threads = int(v); }},
      {"LIMITE_SESSOES", 1, 1'000'000, [](Settings& s, int64_t v) { s.max_sessions = int(v); }},
      {"LIMITE_SESSOES_POR_ENDERECO", 1, 1'000'000,
       [](Settings& s, int64_t v) { s.max_sessions_per_address = int(v); }},
      {"LIMITE_CONEXOES_POR_ENDERECO", 1, 1'000'000,
       [](Settings& s, int64_t v) { s.max_connections_per_address = int(v); }},
      {"RETENCAO_LOG_MESES", 0, 1200,
       [](Settings& s, int64_t v) { s.log_retention_months = int(v); }},
      {"LIMITE_CORPO_BYTES", 1024, int64_t{1} << 31,
       [](Settings& s, int64_t v) { s.max_body_bytes = size_t(v); }},
      {"EXPIRACAO_SESSAO_MS", 1000, int64_t{1} << 40,
       [](Settings& s, int64_t v) { s.session_idle = std::chrono::milliseconds(v); }},
      {"TEMPO_DRENAGEM_MS", 0, 3'600'000,
       [](Settings& s, int64_t v) { s.drain = std::chrono::milliseconds(v); }},
      {"CONEXOES_BANCO", 0, 1024, [](Settings& s, int64_t v) { s.pool_connections = int(v); }},
      {"ESPERA_CONEXAO_MS", 100, 3'600'000,
       [](Settings& s, int64_t v) { s.pool_wait = std::chrono::milliseconds(v); }},
      {"LIMITE_PIXELS_IMAGEM", 1, int64_t{1} << 40,
       [](Settings& s, int64_t v) { s.max_picture_pixels = uint64_t(v); }},
      {"ORACLE_SESSOES", 1, 100'000, [](Settings& s, int64_t v) { s.oracle_sessions = int(v); }},
      {"ORACLE_TEMPO_CHAMADA_MS", 0, 3'600'000,
       [](Settings& s, int64_t v) { s.oracle_call_time = std::chrono::milliseconds(v); }},
      {"ORACLE_TESTE_OCIOSA_MS", 0, 86'400'000,
       [](Settings& s, int64_t v) { s.oracle_idle_check = std::chrono::milliseconds(v); }},
      {"TEMPO_CONSULTA_DISPOSITIVO_MS", 100, 3'600'000,
       [](Settings& s, int64_t v) { s.device_query_time = std::chrono::milliseconds(v); }},
      {"LIMITE_CONSULTA_DISPOSITIVO_BYTES", 1024, int64_t{1} << 31,
       [](Settings& s, int64_t v) { s.device_query_bytes = size_t(v); }},
      {"METRICAS", 0, 1, [](Settings& s, int64_t v) { s.metrics = v != 0; }},
  };
  // Keys applied before a bad one stay in `s`, and keys after it are never read. With
  // THREADS_TRABALHO=0 the error reads "THREADS_TRABALHO: '0' is not a whole number from 1 to
  // 1024".
  for (const IntegerKey& key : kIntegers) {
    std::string value = text(key.name);
    if (value.empty()) continue;
    std::optional<int64_t> number = ParseInteger(value, key.min, key.max);
    if (!number) {
      read.error = std::string(key.name) + ": '" + value + "' is not a whole number from " +
                   std::to_string(key.min) + " to " + std::to_string(key.max);
      return read;
    }
    key.apply(s, *number);
  }
  if (std::string address = text("ENDERECO_ESCUTA"); !address.empty()) {
    if (!IsListenAddress(address)) {
      read.error = "ENDERECO_ESCUTA: '" + address + "' is not a numeric IPv4 or IPv6 address";
      return read;
    }
    s.listen_address = address;
  }
  if (std::string key = text("CHAVE_CIFRA"); !key.empty()) {
    if (!IsKeyText(key)) {
      read.error = "CHAVE_CIFRA: only printable ASCII characters without spaces are allowed";
      return read;
    }
    s.cipher_key = key;
  }
  if (std::string key = text("CHAVE_SENHA_OPERADOR"); !key.empty()) {
    if (!IsKeyText(key)) {
      read.error =
          "CHAVE_SENHA_OPERADOR: only printable ASCII characters without spaces are allowed";
      return read;
    }
    s.operator_password_key = key;
  }
  if (std::string route = text("ROTA_SESSAO"); !route.empty()) {
    if (!IsRouteText(route)) {
      read.error = "ROTA_SESSAO: 1 to 32 letters, digits, '_' or '-' are allowed";
      return read;
    }
    s.session_route = route;
  }
  // The library path is taken as written, with no check.
  s.oracle_client_library = text("ORACLE_BIBLIOTECA");
  if (std::string login = text("LOGIN_STATUS"); !login.empty()) {
    if (!ParseStatusLogin(login)) {
      read.error =
          "LOGIN_STATUS: not <user>:pbkdf2-sha256:<iterations>:<salt>:<key> (write it "
          "with syncserver status-login)";
      return read;
    }
    s.status_login = login;
  }
  if (std::string mode = text("AUTENTICACAO"); !mode.empty()) {
    static constexpr std::pair<std::string_view, Authentication> kModes[] = {
        {"NAO", Authentication::kOff},
        {"TRANSICAO", Authentication::kTransition},
        {"SIM", Authentication::kRequired}};
    // The match is case-sensitive, so "sim" is refused.
    auto it = std::find_if(std::begin(kModes), std::end(kModes),
                           [&](const auto& m) { return m.first == mode; });
    if (it == std::end(kModes)) {
      read.error = "AUTENTICACAO: '" + mode + "' is not NAO, TRANSICAO or SIM";
      return read;
    }
    s.authentication = it->second;
  }
  // The parser's own message is returned, prefixed with the key name.
  text::AddressRangesRead ranges = text::ParseAddressRanges(text("ENDERECOS_PERMITIDOS"));
  if (!ranges.error.empty()) {
    read.error = "ENDERECOS_PERMITIDOS: " + ranges.error;
    return read;
  }
  s.allowed_addresses = std::move(ranges.ranges);
  s.tls_certificate_file = text("CERTIFICADO_TLS");
  s.tls_private_key_file = text("CHAVE_PRIVADA_TLS");
  // Setting exactly one of the two is an error.
  if (s.tls_certificate_file.empty() != s.tls_private_key_file.empty()) {
    read.error = "CERTIFICADO_TLS and CHAVE_PRIVADA_TLS: set both or neither";
    return read;
  }
  // Every key of CONTAS is a user name and must pass IsAccountName. Its value, the password hash,
  // is stored without a check, in file order.
  for (const std::string& user : ini.ReadSection(kAccountsSection)) {
    if (!IsAccountName(user)) {
      read.error = std::string(kAccountsSection) + ": '" + user + "' is not a valid account name";
      return read;
    }
    s.accounts.emplace_back(user, ini.ReadString(kAccountsSection, user));
  }
  // This check runs last because the accounts are known only after the loop. TRANSICAO needs an
  // account just as SIM does.
  if (s.authentication != Authentication::kOff && s.accounts.empty()) {
    read.error = "AUTENTICACAO: no account in section CONTAS (syncserver account adds one)";
    return read;
  }
  return read;
}

}  // namespace infra
