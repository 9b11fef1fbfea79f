/*
 * Writes the start-up log's access summary in Portuguese. The first line gives the authentication
 * mode and account count, TLS, address ranges, trusted proxies, allowed origins and hosts, metrics
 * and the status page. Then come warnings for exactly two conditions: authentication without TLS,
 * and a configuration file open to group or others. The lines come back in order for the caller to
 * log.
 */
#include "service/security_report.h"

#include <sys/stat.h>

namespace service {
namespace {

// Any value other than kRequired or kTransition, kOff included, reads "NAO".
std::string_view Mode(infra::Authentication mode) {
  switch (mode) {
    case infra::Authentication::kRequired:
      return "SIM";
    case infra::Authentication::kTransition:
      return "TRANSICAO";
    default:
      return "NAO";
  }
}

std::string_view OnOff(bool on) { return on ? "sim" : "não"; }

}  // namespace

std::vector<std::string> SecurityReport(const infra::Settings& settings,
                                        const infra::CallerSettings& callers,
                                        const std::filesystem::path& configuration) {
  // TLS counts as on whenever a certificate file is named; the key file is not checked here.
  const bool tls = !settings.tls_certificate_file.empty();
  std::vector<std::string> lines;
  lines.push_back(
      "Controles de acesso: autenticação " + std::string(Mode(settings.authentication)) + " (" +
      std::to_string(settings.accounts.size()) + " contas), TLS " + std::string(OnOff(tls)) +
      " (HTTP; TCP sem TLS), endereços permitidos " +
      (settings.allowed_addresses.empty()
           ? "todos"
           : std::to_string(settings.allowed_addresses.size()) + " faixas") +
      ", proxies confiáveis " + std::to_string(callers.trusted_proxies.size()) +
      ", origens permitidas " + std::to_string(callers.allowed_origins.size()) +
      ", hosts permitidos " +
      (callers.allowed_hosts.empty() ? "todos" : std::to_string(callers.allowed_hosts.size())) +
      ", métricas " + std::string(OnOff(settings.metrics)) +
      (settings.metrics && settings.authentication == infra::Authentication::kRequired
           ? " (com conta)"
           : "") +
      ", página de status " + std::string(OnOff(!settings.status_login.empty())));
  // Both kRequired and kTransition warn when no certificate is set.
  if (settings.authentication != infra::Authentication::kOff && !tls) {
    lines.push_back(
        "Aviso: autenticação sem TLS: as credenciais passam em claro (CERTIFICADO_TLS e "
        "CHAVE_PRIVADA_TLS)");
  }
  // An empty path or a failed stat, such as a missing file, adds no warning.
  struct stat info {};
  if (!configuration.empty() && ::stat(configuration.c_str(), &info) == 0 &&
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Prints the low nine permission bits as three octal digits for owner, group and others. For
    // example, mode 0640 prints "640" and warns because the group bits are set.
    lines.push_back("Aviso: o arquivo de configuração " + configuration.string() +
                    " pode ser lido por outros usuários (permissões " +
                    std::to_string((info.st_mode >> 6) & 7) +
                    std::to_string((info.st_mode >> 3) & 7) + std::to_string(info.st_mode & 7) +
                    "); ele guarda a conta do banco e as contas: use chmod 600");
  }
  return lines;
}

}  // namespace service
