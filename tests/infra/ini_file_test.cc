/*
 * Tests IniFile against Windows profile rules. Names match without regard to case, the first match
 * wins, values are trimmed and unquoted, and comments and lines before any section are ignored.
 * Writes reach disk at once and keep the rest of the file and its line ends. A missing file is
 * created, readable by its owner only, on the first write.
 */
#include "infra/ini_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace infra {
namespace {

using testing_util::ReadFile;
using testing_util::TempDir;
using testing_util::WriteFile;

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    std::filesystem::path path = dir_.path() / "Tarvilk32.dll";
    WriteFile(path, text);
    return path;
  }
  TempDir dir_;
};

TEST_F(IniFileTest, LooksUpWithWindowsProfileRules) {
  IniFile ini(
      Write("orphan=before any section\r\n"
            "[Sincronismo]\r\n"
            "; a comment=not a key\r\n"
            "  Porta_Sincronismo =  211  \r\n"
            "PORTA_SINCRONISMO=999\r\n"
            "QUOTED=\"  spaced  \"\r\n"
            "EMPTY=\r\n"
            "[SINCRONISMO]\r\n"
            "PORTA_SINCRONISMO=888\r\n"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // A line before any section is unreachable even with an empty section name, and a ';' line is no
  // key; "-" is the default that marks a miss.
  const Case cases[] = {
      {"SINCRONISMO", "PORTA_SINCRONISMO", "211"},  // names ignore case, first match wins
      {"sincronismo", "porta_sincronismo", "211"},
      {"SINCRONISMO", "QUOTED", "  spaced  "},  // one pair of quotes is dropped
      {"SINCRONISMO", "EMPTY", ""},
      {"SINCRONISMO", "; a comment", "-"},
      {"SINCRONISMO", "MISSING", "-"},
      {"OTHER", "PORTA_SINCRONISMO", "-"},
      {"", "orphan", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;
  }
  // An empty value still counts as present.
  EXPECT_TRUE(ini.ValueExists("SINCRONISMO", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("SINCRONISMO", "MISSING"));
  // Both spellings of the section are listed, but lookups and ReadSection use only the first.
  // ReadSection keeps each key's spelling and duplicates, and skips the comment line.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Sincronismo", "SINCRONISMO"}));
  EXPECT_EQ(
      ini.ReadSection("SINCRONISMO"),
      (std::vector<std::string>{"Porta_Sincronismo", "PORTA_SINCRONISMO", "QUOTED", "EMPTY"}));
}

TEST_F(IniFileTest, WritesGoToDiskAtOnceKeepingEverythingElse) {
  std::filesystem::path path = Write(
      "; header comment\r\n"
      "[A]\r\n"
      "one=1\r\n"
      "two=2\r\n"
      "\r\n"
      "[B]\r\n"
      "x=y\r\n");
  IniFile ini(path);
  ini.WriteString("a", "ONE", "uno");   // replaced in place, the name keeps its spelling
  ini.WriteString("A", "three", "3");   // appended to the section, before the blank line
  ini.WriteString("C", "new", "novo");  // a new section at the end
  // The file is read back right after the writes, with no flush or close, so each write is already
  // on disk.
  EXPECT_EQ(ReadFile(path),
            "; header comment\r\n"
            "[A]\r\n"
            "one=uno\r\n"
            "two=2\r\n"
            "three=3\r\n"
            "\r\n"
            "[B]\r\n"
            "x=y\r\n"
            "[C]\r\n"
            "new=novo\r\n");
  // Erasing matches names without regard to case, and erasing a missing section does nothing.
  ini.EraseSection("b");
  ini.EraseSection("missing");
  IniFile reread(path);
  EXPECT_FALSE(reread.SectionExists("B"));
  EXPECT_EQ(reread.ReadString("A", "three"), "3");
  EXPECT_EQ(reread.ReadString("C", "new"), "novo");
}

TEST_F(IniFileTest, KeepsLineFeedEndsOfAnExistingFile) {
  std::filesystem::path path = Write("[A]\nk=v\n");
  IniFile ini(path);
  ini.WriteString("A", "k", "w");
  EXPECT_EQ(ReadFile(path), "[A]\nk=w\n");
}

TEST_F(IniFileTest, CreatesAMissingFileReadableByItsOwnerOnly) {
  std::filesystem::path path = dir_.path() / "new.ini";
  // Opening a missing file is no error; it reads as empty until the first write creates it with CR
  // LF ends.
  IniFile ini(path);
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteString("SINCRONISMO", "PORTA_SINCRONISMO", "211");
  EXPECT_EQ(ReadFile(path), "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
  auto perms = std::filesystem::status(path).permissions();
  // Masking with perms::all drops the special bits and compares only read, write and execute for
  // owner, group and others.
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileTest, AFailedWriteThrows) {
  // The constructor accepts a path in a missing folder; only the write throws.
  IniFile ini(dir_.path() / "missing-folder" / "x.ini");
  EXPECT_THROW(ini.WriteString("A", "k", "v"), std::system_error);
}

}  // namespace
}  // namespace infra
