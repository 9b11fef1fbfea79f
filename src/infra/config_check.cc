/*
 * Checks a configuration file. Errors in the settings values come from ReadSettings. Each section
 * is then scanned once, under the first spelling seen, ignoring case. In SERVIDOR every key must
 * be a known setting key; in any other section a known setting key is reported as misplaced.
 * PermissionWarning separately checks whether the file's mode lets other users in.
 */
#include "infra/config_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "infra/config_file.h"
#include "infra/settings.h"

namespace infra {
namespace {

// Every key section SERVIDOR knows; ReadSettings (settings.cc) and ReadCallerSettings
// (caller_settings.cc) read them, and a key added there is added here.
const std::vector<std::string_view>& SettingKeys() {
  // The list is built once, on first call; C++ makes this initialisation of a function-local
  // static thread-safe.
  static const std::vector<std::string_view> keys = {
      "THREADS_TRABALHO",
      "LIMITE_SESSOES",
      "LIMITE_SESSOES_POR_ENDERECO",
      "LIMITE_CONEXOES_POR_ENDERECO",
      "RETENCAO_LOG_MESES",
      "LIMITE_CORPO_BYTES",
      "EXPIRACAO_SESSAO_MS",
      "TEMPO_DRENAGEM_MS",
      "CONEXOES_BANCO",
      "ESPERA_CONEXAO_MS",
      "LIMITE_PIXELS_IMAGEM",
      "ORACLE_SESSOES",
      "TEMPO_CONSULTA_DISPOSITIVO_MS",
      "LIMITE_CONSULTA_DISPOSITIVO_BYTES",
      "METRICAS",
      "ENDERECO_ESCUTA",
      "CHAVE_CIFRA",
      "CHAVE_SENHA_OPERADOR",
      "ROTA_SESSAO",
      "ORACLE_BIBLIOTECA",
      "LOGIN_STATUS",
      "AUTENTICACAO",
      "ENDERECOS_PERMITIDOS",
      "CERTIFICADO_TLS",
      "CHAVE_PRIVADA_TLS",
      "LIMITE_CONEXOES",
      "PROXIES_CONFIAVEIS",
      "ORIGENS_PERMITIDAS",
      "HOSTS_PERMITIDOS",
  };
  return keys;
}

// INI names compare without regard to case, as the file is read.
bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator form of std::equal returns false when the lengths differ. The cast to
  // unsigned char keeps std::toupper defined for bytes above 127.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

bool IsSettingKey(std::string_view key) {
  const std::vector<std::string_view>& keys = SettingKeys();
  return std::any_of(keys.begin(), keys.end(),
                     [&](std::string_view k) { return SameName(k, key); });
}

}  // namespace

ConfigCheck CheckConfiguration(const IniFile& ini) {
  ConfigCheck check;
  check.error = ReadSettings(ini).error;
  std::vector<std::string> seen;
  for (const std::string& section : ini.ReadSections()) {
    // ReadSection only reads the first section of a given name, so a repeated section would only
    // repeat the same warnings.
    if (std::any_of(seen.begin(), seen.end(),
                    [&](const auto& s) { return SameName(s, section); })) {
      continue;
    }
    seen.push_back(section);
    // The name is compared ignoring case, so "[servidor]" is checked as the settings section.
    bool settings = SameName(section, kSettingsSection);
    for (const std::string& key : ini.ReadSection(section)) {
      if (settings && !IsSettingKey(key)) {
        check.warnings.push_back("section " + section + ": unknown key " + key);
      } else if (!settings && IsSettingKey(key)) {
        check.warnings.push_back("section " + section + ": key " + key + " belongs in section " +
                                 std::string(kSettingsSection) + " and is not read here");
      }
    }
  }
  return check;
}

std::string PermissionWarning(const std::filesystem::path& file) {
  struct stat info {};
  // A file that cannot be stat'ed, missing included, gives no warning. Any read, write or execute
  // bit for others triggers one.
  if (::stat(file.c_str(), &info) != 0 || (info.st_mode & S_IRWXO) == 0) return {};
  return file.string() + ": other users may read it (it holds the database account); chmod o-rwx";
}

}  // namespace infra
