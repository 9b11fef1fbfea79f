/*
 * Tests WriteConfiguration, which creates or updates Tarvilk32.dll in a folder from a user,
 * password, database and optional port, answering an empty string on success or an error message.
 * Stored reads an entry back through F_CarregaTarvi and deciphers it with Crypt("D", ...) under a
 * given Cipher, so checks work under whatever key the file names. The tests cover overwriting an
 * account, keeping an earlier port when none is given, honouring a key already in the file, and
 * refusing bad input before any file is written.
 */
#include "service/command_line.h"

#include <gtest/gtest.h>

#include "infra/config_file.h"
#include "support/temp_dir.h"

namespace service {
namespace {

using testing_util::ReadFile;
using testing_util::TempDir;
using testing_util::WriteFile;

std::string Stored(const std::filesystem::path& folder, std::string_view key,
                   const infra::Cipher& cipher = infra::Cipher()) {
  infra::IniFile ini(folder / "Tarvilk32.dll");
  auto entry = infra::F_CarregaTarvi(ini, key, cipher);
  // "<missing>" marks an entry that F_CarregaTarvi cannot load under this cipher, as when the file
  // was enciphered with another key.
  return entry ? cipher.Crypt("D", entry->value) : "<missing>";
}

TEST(WriteConfigurationTest, WritesAndUpdatesTheEncipheredAccount) {
  TempDir dir;
  std::filesystem::path folder = dir.path() / "new";
  ASSERT_EQ(WriteConfiguration({folder, "vendas", "s3gredo", "ERP", "8"}), "");
  // The second write replaces user, password and database; its empty port leaves the earlier "8"
  // in place.
  ASSERT_EQ(WriteConfiguration({folder, "vendas2", "outra", "sqlite:/x.db", std::nullopt}), "");
  EXPECT_EQ(Stored(folder, "USUARIO"), "vendas2");
  EXPECT_EQ(Stored(folder, "PASS"), "outra");
  EXPECT_EQ(Stored(folder, "SERVER"), "sqlite:/x.db");
  infra::IniFile ini(folder / "Tarvilk32.dll");
  EXPECT_EQ(ini.ReadString("SINCRONISMO", "PORTA_SINCRONISMO"), "8");  // kept without --port
  // Two writes still yield exactly two sections, so an update rewrites entries rather than adding
  // sections.
  EXPECT_EQ(ini.ReadSections().size(), 2u);
  // The plain password never appears in the file.
  EXPECT_EQ(ReadFile(folder / "Tarvilk32.dll").find("outra"), std::string::npos);
}

TEST(WriteConfigurationTest, UsesTheKeyTheFileNames) {
  TempDir dir;
  // The file already names a CHAVE_CIFRA, and WriteConfiguration enciphers with that key, so only
  // that key deciphers the password.
  WriteFile(dir.path() / "Tarvilk32.dll", "[SERVIDOR]\r\nCHAVE_CIFRA=MINHACHAVE7\r\n");
  ASSERT_EQ(WriteConfiguration({dir.path(), "u", "p", "d", std::nullopt}), "");
  EXPECT_EQ(Stored(dir.path(), "PASS", infra::Cipher("MINHACHAVE7")), "p");
  EXPECT_EQ(Stored(dir.path(), "PASS"), "<missing>");
}

TEST(WriteConfigurationTest, RefusesWhatStartUpCouldNotUse) {
  TempDir dir;
  // A port value of "http" is refused, and no file is created.
  EXPECT_NE(WriteConfiguration({dir.path(), "u", "p", "d", "http"}), "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tarvilk32.dll"));
  // A key containing a space is refused as well.
  WriteFile(dir.path() / "Tarvilk32.dll", "[SERVIDOR]\r\nCHAVE_CIFRA=com espaço\r\n");
  EXPECT_NE(WriteConfiguration({dir.path(), "u", "p", "d", std::nullopt}), "");
}

// The cipher carries codes 1 to 254 only: anything else would decipher into another text, and
// start-up would fail later with a wrong account.
TEST(WriteConfigurationTest, RefusesTextsTheCipherCannotCarry) {
  struct Case {
    const char* option;
    ConfigurationUpdate update;
  };
  TempDir dir;
  const Case cases[] = {
      {"--password", {dir.path(), "vendas", "senha€", "ERP", std::nullopt}},          // U+20AC
      {"--user", {dir.path(), "Łukasz", "senha", "ERP", std::nullopt}},               // U+0141
      {"--database", {dir.path(), "vendas", "senha", "ERP\xC3\xBF", std::nullopt}},   // U+00FF
      {"--password", {dir.path(), "vendas", "senha\xF0\x9F\x94\x91", "ERP", "211"}},  // emoji
      {"--password", {dir.path(), "vendas", "senha\xE9", "ERP", std::nullopt}},       // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update.user + "/" + c.update.password + "/" + c.update.database);
    std::string error = WriteConfiguration(c.update);
    // The error starts with the option name, telling the operator which argument held the
    // character.
    EXPECT_TRUE(error.starts_with(std::string(c.option) + ": holds a character")) << error;
    // Each refusal happens before any file is written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tarvilk32.dll"));
  }
  // Latin-1 letters come back exactly.
  ASSERT_EQ(WriteConfiguration({dir.path(), "joão", "açaí-ñ", "ERP", std::nullopt}), "");
  EXPECT_EQ(Stored(dir.path(), "PASS"), "açaí-ñ");
}

}  // namespace
}  // namespace service
