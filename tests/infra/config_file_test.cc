/*
 * Tests the layer over IniFile that keeps the database account in enciphered sections. It covers
 * lookup with F_CarregaTarvi, conversion of a plain [CONEXAO] by P_Cryptografia_Conexao, port
 * repair by P_Cryptografia_Porta, WriteAccount and the search by CaminhoArquivoIni. The fixture
 * writes raw text, runs the call and often rereads the file through a second IniFile to see what
 * reached disk. Values are checked by deciphering the found entry with the same Cipher.
 */
#include "infra/config_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace infra {
namespace {

using testing_util::ReadLines;
using testing_util::TempDir;
using testing_util::WriteFile;

class ConfigFileTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_.path() / "Tarvilk32.dll"; }
  // A section of enciphered entries as the original server wrote them.
  std::string EncipheredSection(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Each call enciphers the header afresh, with its own offset, as the key and value lines are
    // too.
    std::string text = "[" + cipher_.Encipher("CONEXAO") + "]\r\n";
    for (const auto& [key, value] : entries) {
      text += cipher_.Encipher(key) + "=" + cipher_.Encipher(value) + "\r\n";
    }
    return text;
  }
  std::string Value(const IniFile& ini, std::string_view key) {
    auto entry = F_CarregaTarvi(ini, key, cipher_);
    // "<missing>" marks no entry; a found value is still enciphered and is deciphered here.
    return entry ? cipher_.Crypt("D", entry->value) : "<missing>";
  }
  TempDir dir_;
  Cipher cipher_;
};

TEST_F(ConfigFileTest, LookUpTakesTheFirstMatchInFileOrderAndSkipsPlainNames) {
  // In file order: a plain section, a section whose names are not hex, then two enciphered
  // sections that both hold PASS.
  WriteFile(path(),
            "[CONEXAO]\r\nPASS=plain\r\n"                 // the plain section is never searched
            "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n"  // names that do not decipher
                + EncipheredSection({{"USUARIO", "first"}, {"PASS", "senha1"}}) +
                EncipheredSection({{"PASS", "senha2"}, {"SERVER", "ORCL"}}));
  IniFile ini(path());
  EXPECT_EQ(Value(ini, "PASS"), "senha1");
  EXPECT_EQ(Value(ini, "SERVER"), "ORCL");
  EXPECT_EQ(Value(ini, "USUARIO"), "first");
  EXPECT_EQ(Value(ini, "usuario"), "<missing>");  // the deciphered name compares exactly
  EXPECT_EQ(Value(ini, "PORTA_SINCRONISMO"), "<missing>");
  auto entry = F_CarregaTarvi(ini, "SERVER", cipher_);
  ASSERT_TRUE(entry);
  // The entry keeps its section and key as stored, still enciphered, beside the value.
  EXPECT_EQ(cipher_.Decipher(entry->section), "CONEXAO");
  EXPECT_EQ(cipher_.Decipher(entry->key), "SERVER");
}

TEST_F(ConfigFileTest, PlainAccountIsEncipheredInPlace) {
  WriteFile(path(), "[CONEXAO]\r\nUSUARIO=vendas\r\nPASS=segredo\r\nSERVER=ERP\r\n");
  IniFile ini(path());
  P_Cryptografia_Conexao(ini, cipher_);
  IniFile reread(path());
  EXPECT_FALSE(reread.SectionExists("CONEXAO"));
  ASSERT_EQ(reread.ReadSections().size(), 1u);
  EXPECT_EQ(cipher_.Decipher(reread.ReadSections()[0]), "CONEXAO");
  EXPECT_EQ(Value(reread, "USUARIO"), "vendas");
  EXPECT_EQ(Value(reread, "PASS"), "segredo");
  EXPECT_EQ(Value(reread, "SERVER"), "ERP");
  // Once the section is enciphered, no line may hold the password as plain text.
  for (const std::string& line : ReadLines(path())) {
    EXPECT_EQ(line.find("segredo"), std::string::npos);
  }
}

TEST_F(ConfigFileTest, PlainSectionWithoutUserIsLeftAlone) {
  const std::string text = "[CONEXAO]\r\nPASS=segredo\r\nSERVER=ERP\r\n";
  WriteFile(path(), text);
  IniFile ini(path());
  P_Cryptografia_Conexao(ini, cipher_);
  EXPECT_EQ(testing_util::ReadFile(path()), text);
  // With the section left plain, PASS is not found, since plain sections are never searched.
  EXPECT_EQ(Value(ini, "PASS"), "<missing>");
}

TEST_F(ConfigFileTest, PortRepairWritesTheDefaultAndDropsTheLegacySection) {
  WriteFile(path(), "[CONEXAO_SYNC]\r\nPORTA=300\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=\r\n");
  IniFile ini(path());
  // The old PORTA=300 is not carried over: the empty port becomes the default 211.
  P_Cryptografia_Porta(ini);
  IniFile reread(path());
  EXPECT_EQ(reread.ReadString("SINCRONISMO", "PORTA_SINCRONISMO"), "211");
  EXPECT_FALSE(reread.SectionExists("CONEXAO_SYNC"));
}

TEST_F(ConfigFileTest, WriteAccountUpdatesInPlaceAndAddsWhatIsMissing) {
  WriteFile(path(),
            EncipheredSection({{"USUARIO", "old"}}) + "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
  IniFile ini(path());
  WriteAccount(ini, cipher_, "novo", "senha", "sqlite:/x/erp.db");
  WriteAccount(ini, cipher_, "novo2", "senha2", "ORCL");  // a second run updates, never adds
  IniFile reread(path());
  // Two sections, the account and SINCRONISMO, and three account entries: USUARIO updated, PASS
  // and SERVER added.
  ASSERT_EQ(reread.ReadSections().size(), 2u);
  EXPECT_EQ(reread.ReadSection(reread.ReadSections()[0]).size(), 3u);
  EXPECT_EQ(Value(reread, "USUARIO"), "novo2");
  EXPECT_EQ(Value(reread, "PASS"), "senha2");
  EXPECT_EQ(Value(reread, "SERVER"), "ORCL");
}

TEST_F(ConfigFileTest, WriteAccountConvertsALegacyPlainSectionFirst) {
  WriteFile(path(), "[CONEXAO]\r\nUSUARIO=velho\r\nPASS=x\r\nSERVER=y\r\n");
  IniFile ini(path());
  WriteAccount(ini, cipher_, "novo", "senha", "ORCL");
  IniFile reread(path());
  EXPECT_FALSE(reread.SectionExists("CONEXAO"));
  EXPECT_EQ(reread.ReadSections().size(), 1u);
  EXPECT_EQ(Value(reread, "USUARIO"), "novo");
}

TEST_F(ConfigFileTest, FileIsLookedForBesideTheExecutableThenInTheSystemFolder) {
  std::filesystem::path exe = dir_.path() / "bin";
  std::filesystem::path system = dir_.path() / "etc";
  std::filesystem::create_directories(exe);
  std::filesystem::create_directories(system);
  Log log(dir_.path());
  // Neither folder holds the file yet, so the result is an empty path.
  EXPECT_EQ(CaminhoArquivoIni(exe, system, log), "");
  WriteFile(system / "Tarvilk32.dll", "");
  EXPECT_EQ(CaminhoArquivoIni(exe, system, log), system / "Tarvilk32.dll");
  WriteFile(exe / "Tarvilk32.dll", "");
  EXPECT_EQ(CaminhoArquivoIni(exe, system, log), exe / "Tarvilk32.dll");
  // Each CaminhoArquivoIni call logs the path it chose, empty on the first call, so three calls
  // make three lines in the month's one file.
  std::filesystem::path log_file = *std::filesystem::directory_iterator(dir_.path() / "LOG");
  std::vector<std::string> lines = ReadLines(log_file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with(" - Caminho Tarvilk: "));
  EXPECT_TRUE(lines[2].ends_with(" - Caminho Tarvilk: " + (exe / "Tarvilk32.dll").string()));
}

}  // namespace
}  // namespace infra
