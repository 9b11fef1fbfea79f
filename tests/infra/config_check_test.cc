/*
 * Checks CheckConfiguration and PermissionWarning. CheckConfiguration returns one error for a
 * value out of range and warnings for keys that start-up would otherwise ignore. PermissionWarning
 * flags a configuration file other users can read. Each case writes a fresh file into its own
 * temporary folder and reads it through IniFile.
 */
#include "infra/config_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace infra {
namespace {

using ::testing::HasSubstr;
using testing_util::TempDir;

// What start-up would take silently: a mistyped key, and a key of SERVIDOR written where it is
// not read (after [CONTAS] it becomes an account). Names compare without regard to case.
TEST(ConfigCheckTest, FindsUnknownKeysKeysInTheWrongSectionAndBadValues) {
  struct Case {
    std::string file;
    std::string error;
    std::vector<std::string> warnings;
  };
  // The first case is clean despite lower-case metricas and an account under [CONTAS]. The second
  // has a zero in place of the letter O, and the last gives an error but no warning.
  const Case cases[] = {
      {"[SERVIDOR]\nTHREADS_TRABALHO=4\nmetricas=0\n[CONTAS]\nana=x\n", "", {}},
      {"[SERVIDOR]\nTHREADS_TRABALH0=4\n", "", {"section SERVIDOR: unknown key THREADS_TRABALH0"}},
      {"[SERVIDOR]\n[CONTAS]\nana=x\nAUTENTICACAO=SIM\n",
       "",
       {"section CONTAS: key AUTENTICACAO belongs in section SERVIDOR and is not read here"}},
      {"[SERVIDOR]\nTHREADS_TRABALHO=0\n",
       "THREADS_TRABALHO: '0' is not a whole number from 1 to 1024",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    testing_util::WriteFile(dir.path() / "Tarvilk32.dll", c.file);
    ConfigCheck check = CheckConfiguration(IniFile(dir.path() / "Tarvilk32.dll"));
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(check.warnings, c.warnings);
  }
}

TEST(ConfigCheckTest, WarnsOfAFileOtherUsersMayRead) {
  TempDir dir;
  std::filesystem::path file = dir.path() / "Tarvilk32.dll";
  testing_util::WriteFile(file, "[SINCRONISMO]\nPORTA_SINCRONISMO=211\n");
  // Owner read/write plus group read draws no warning; the others_read added below does.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  EXPECT_EQ(PermissionWarning(file), "");
  std::filesystem::permissions(file, std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  EXPECT_THAT(PermissionWarning(file), HasSubstr("other users may read it"));
}

}  // namespace
}  // namespace infra
