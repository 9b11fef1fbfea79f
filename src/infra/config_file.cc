/*
 * Finds the configuration file and keeps its enciphered account entries. Enciphered names differ
 * on every write, so look-ups decipher each key name rather than comparing text. The conversions
 * turn legacy plain sections into the enciphered or fixed plain form. WriteAccount runs the
 * conversion first, then a look-up for each value to decide where it goes. Every IniFile write
 * reaches the disk at once.
 */
#include "infra/config_file.h"

#include <array>

namespace infra {
namespace {

constexpr std::string_view kPlainSection = "CONEXAO";
constexpr std::string_view kLegacyPortSection = "CONEXAO_SYNC";

}  // namespace

std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& exe_folder,
                                        const std::filesystem::path& system_folder, Log& log) {
  std::filesystem::path found;
  std::error_code ec;
  // The executable's folder is tried first. The error_code overload makes an unreadable folder
  // count as "not found" instead of throwing.
  for (const auto& folder : {exe_folder, system_folder}) {
    std::filesystem::path candidate = folder / kConfigFileName;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      found = candidate;
      break;
    }
  }
  // The line is logged even when nothing was found, showing an empty path.
  log.Startup("Caminho Tarvilk: " + found.string());
  return found;
}

std::optional<TarviEntry> F_CarregaTarvi(const IniFile& ini, std::string_view chave,
                                         const Cipher& cipher) {
  // The deciphered key name survives a name that fails to decipher, as it did in the original
  // scan; it never matched, so it cannot match now.
  std::string key_name;
  for (const std::string& section : ini.ReadSections()) {
    // An exact, case-sensitive comparison, unlike IniFile's own section look-up.
    if (section == kPlainSection) continue;
    for (const std::string& key : ini.ReadSection(section)) {
      if (std::optional<std::string> plain = cipher.Decipher(key)) key_name = *plain;
      // The value is returned still enciphered; the caller deciphers it.
      if (key_name == chave) return TarviEntry{ini.ReadString(section, key), section, key};
    }
  }
  return std::nullopt;
}

void P_Cryptografia_Conexao(IniFile& ini, const Cipher& cipher) {
  // Without USUARIO the plain section, if any, is left as it is.
  if (!ini.ValueExists(kPlainSection, "USUARIO")) return;
  std::string user = ini.ReadString(kPlainSection, "USUARIO");
  std::string password = ini.ReadString(kPlainSection, "PASS");
  std::string server = ini.ReadString(kPlainSection, "SERVER");
  // The section name is enciphered once and reused for all three entries, so they land together.
  // Its fresh random offset makes it differ from any existing enciphered section.
  std::string section = cipher.Encipher(kPlainSection);
  ini.WriteString(section, cipher.Encipher("USUARIO"), cipher.Encipher(user));
  ini.WriteString(section, cipher.Encipher("PASS"), cipher.Encipher(password));
  ini.WriteString(section, cipher.Encipher("SERVER"), cipher.Encipher(server));
  // Erased only after the three writes. If a write throws, the plain section still exists and the
  // next call converts it again.
  ini.EraseSection(kPlainSection);
  ini.UpdateFile();
}

void P_Cryptografia_Porta(IniFile& ini) {
  // Overwrites any port already there with 211.
  ini.WriteString(kPortSection, kPortKey, kDefaultPort);
  ini.EraseSection(kLegacyPortSection);
  ini.UpdateFile();
}

void WriteAccount(IniFile& ini, const Cipher& cipher, std::string_view user,
                  std::string_view password, std::string_view database) {
  // Must run before the look-ups: plain entries are skipped by F_CarregaTarvi and would otherwise
  // stay beside the new ones.
  P_Cryptografia_Conexao(ini, cipher);
  const std::array<std::pair<std::string_view, std::string_view>, 3> entries = {
      {{"USUARIO", user}, {"PASS", password}, {"SERVER", database}}};
  std::string home;  // the enciphered section that already holds part of the account
  // When the parts lie in several sections, the section of the last one found wins.
  for (const auto& [name, value] : entries) {
    if (auto found = F_CarregaTarvi(ini, name, cipher)) home = found->section;
  }
  if (home.empty()) home = cipher.Encipher(kPlainSection);
  for (const auto& [name, value] : entries) {
    // The look-up is repeated because the first loop kept only the section. Each WriteString saves
    // the file, so this loop writes it up to three times.
    if (auto found = F_CarregaTarvi(ini, name, cipher)) {
      ini.WriteString(found->section, found->key, cipher.Encipher(value));
    } else {
      ini.WriteString(home, cipher.Encipher(name), cipher.Encipher(value));
    }
  }
}

}  // namespace infra
