// Settings: this server's own tunables, read from the optional plain section "SERVIDOR" of the
// configuration file. Every key is optional and has a default; docs/configuration.md lists them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/cipher.h"
#include "infra/ini_file.h"
#include "text/address_range.h"

namespace infra {

inline constexpr std::string_view kSettingsSection = "SERVIDOR";
// The accounts that may call the server when authentication is on: user = password hash.
inline constexpr std::string_view kAccountsSection = "CONTAS";

// AUTENTICACAO: NAO (default), TRANSICAO (credentials checked when sent), SIM (required).
enum class Authentication { kOff, kTransition, kRequired };

struct Settings {
  int worker_threads = 8;                             // THREADS_TRABALHO
  int max_sessions = 1000;                            // LIMITE_SESSOES
  int max_sessions_per_address = 1000;                // LIMITE_SESSOES_POR_ENDERECO
  int max_connections_per_address = 256;              // LIMITE_CONEXOES_POR_ENDERECO
  size_t max_body_bytes = 64u << 20;                  // LIMITE_CORPO_BYTES
  std::chrono::milliseconds session_idle{1'200'000};  // EXPIRACAO_SESSAO_MS
  std::string listen_address = "0.0.0.0";             // ENDERECO_ESCUTA
  std::chrono::milliseconds drain{30'000};            // TEMPO_DRENAGEM_MS
  // Database connections the calls borrow from; 0 means one per worker thread.
  int pool_connections = 0;                     // CONEXOES_BANCO
  std::chrono::milliseconds pool_wait{30'000};  // ESPERA_CONEXAO_MS
  int log_retention_months = 0;  // RETENCAO_LOG_MESES: monthly logs kept; 0 keeps every one
  // Pictures with more pixels than this are refused from their header, before decoding.
  uint64_t max_picture_pixels = 50'000'000;                 // LIMITE_PIXELS_IMAGEM
  std::string cipher_key = std::string(kDefaultCipherKey);  // CHAVE_CIFRA
  // The key the ERP's CRIPT enciphers operator passwords with for the devices (operator list).
  std::string operator_password_key = "ORVAMB-SYNCM";  // CHAVE_SENHA_OPERADOR
  // The Oracle client library's path; empty searches the loader path for libclntsh.
  std::string oracle_client_library;  // ORACLE_BIBLIOTECA
  // Oracle sessions open at once for the server's account; 0 takes the worker count plus one
  // (the start-up connection keeps a session for the life of the process).
  int oracle_sessions = 0;                              // ORACLE_SESSOES
  std::chrono::milliseconds oracle_call_time{60'000};   // ORACLE_TEMPO_CHAMADA_MS
  std::chrono::milliseconds oracle_idle_check{60'000};  // ORACLE_TESTE_OCIOSA_MS
  // Statements the devices compose (RetornaSelect): longest run and largest rows.
  std::chrono::milliseconds device_query_time{10'000};  // TEMPO_CONSULTA_DISPOSITIVO_MS
  size_t device_query_bytes = 16u << 20;                // LIMITE_CONSULTA_DISPOSITIVO_BYTES
  // Operating it: the metrics at /metrics (1) or not (0); the status page's login
  // (status_login.h), empty keeps the page off.
  bool metrics = true;       // METRICAS
  std::string status_login;  // LOGIN_STATUS
  // This server's name among several behind one balancer, carried at the end of its session
  // identifiers (1 to 32 letters, digits, '_' or '-'); empty when it serves alone.
  std::string session_route;                             // ROTA_SESSAO
  Authentication authentication = Authentication::kOff;  // AUTENTICACAO
  // Client addresses that may connect (CIDR ranges, comma-separated); empty lets all in.
  std::vector<text::AddressRange> allowed_addresses;  // ENDERECOS_PERMITIDOS
  // HTTPS for the HTTP transport: PEM certificate chain and private key, both or neither.
  std::string tls_certificate_file;  // CERTIFICADO_TLS
  std::string tls_private_key_file;  // CHAVE_PRIVADA_TLS
  // Section CONTAS: (user, password hash) in file order.
  std::vector<std::pair<std::string, std::string>> accounts;
};

// The size of the connection pool: CONEXOES_BANCO, or one connection per worker thread.
inline int PoolSize(const Settings& settings) {
  return settings.pool_connections > 0 ? settings.pool_connections : settings.worker_threads;
}

struct SettingsRead {
  Settings settings;
  std::string error;  // empty when every present key held a valid value
};

// True for an account name the HTTP Basic scheme and the INI file both carry: letters, digits
// and . _ @ - (1 to 64 characters).
bool IsAccountName(std::string_view name);

// True for a numeric IPv4 or IPv6 address (what the listeners accept).
bool IsListenAddress(const std::string& text);

// Reads the section; a key that is missing or empty keeps its default. The first invalid value
// is reported in `error` ("<KEY>: <why>") and the rest of the result must not be used.
[[nodiscard]] SettingsRead ReadSettings(const IniFile& ini);

}  // namespace infra
