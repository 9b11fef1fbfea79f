// The configuration file "Tarvilk32.dll": where it is looked for, the look-up of enciphered
// entries, the two conversions of legacy plain sections, and the writer of the account.
//
// Layout (INI text, see IniFile):
//   [Crypt("C","CONEXAO")]            enciphered section, any number of them
//   Crypt("C","USUARIO")=Crypt("C", user)
//   Crypt("C","PASS")=Crypt("C", password)
//   Crypt("C","SERVER")=Crypt("C", database)
//   [SINCRONISMO]
//   PORTA_SINCRONISMO=211             plain
//   [SERVIDOR]                        optional plain settings of this server (settings.h)
// Enciphered names change on every write, so entries are found by deciphering, never by text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/cipher.h"
#include "infra/ini_file.h"
#include "infra/log.h"

namespace infra {

inline constexpr std::string_view kConfigFileName = "Tarvilk32.dll";
inline constexpr std::string_view kPortSection = "SINCRONISMO";
inline constexpr std::string_view kPortKey = "PORTA_SINCRONISMO";
inline constexpr std::string_view kDefaultPort = "211";
// The Linux counterpart of the Windows system folder.
inline constexpr std::string_view kSystemFolder = "/etc/syncserver";

// The file in `exe_folder`, else in `system_folder`, else the empty path; logs
// "Caminho Tarvilk: <path>".
std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& exe_folder,
                                        const std::filesystem::path& system_folder, Log& log);

// An entry found by F_CarregaTarvi: its value (still enciphered) and the section and key names
// exactly as they stand in the file.
struct TarviEntry {
  std::string value;
  std::string section;
  std::string key;
};

// Finds the first entry, in file order, whose key deciphers to `chave` (case-sensitive), in
// whatever section other than the plain "CONEXAO" it stands. Names that do not decipher are
// skipped.
[[nodiscard]] std::optional<TarviEntry> F_CarregaTarvi(const IniFile& ini, std::string_view chave,
                                                       const Cipher& cipher);

// Converts a plain "CONEXAO" section that has a "USUARIO" key into a new enciphered section and
// erases it; otherwise changes nothing. Throws std::system_error when the file cannot be written.
void P_Cryptografia_Conexao(IniFile& ini, const Cipher& cipher);

// Writes PORTA_SINCRONISMO=211 into SINCRONISMO and erases the legacy "CONEXAO_SYNC" section.
void P_Cryptografia_Porta(IniFile& ini);

// Writes the account enciphered: entries that exist are replaced where they stand, missing ones
// are added to the enciphered section that holds the others (or to a new one). A legacy plain
// section is converted first so that it cannot override the values later.
void WriteAccount(IniFile& ini, const Cipher& cipher, std::string_view user,
                  std::string_view password, std::string_view database);

}  // namespace infra
