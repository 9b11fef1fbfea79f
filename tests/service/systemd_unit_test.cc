/*
 * Tests the systemd helpers. InstallUnit writes SyncServiceQZ.service into a given folder and
 * UninstallUnit removes it, each reporting through UnitOutcome's ok flag and message.
 * RaiseDescriptorLimit lifts the soft open-file limit to the hard limit.
 */
#include "service/systemd_unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "service/server_run.h"
#include "support/temp_dir.h"

namespace service {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_util::ReadFile;
using testing_util::TempDir;

TEST(SystemdUnitTest, InstallWritesAnAutomaticallyStartedUnitAndUninstallRemovesIt) {
  TempDir units;
  // The program path holds a space and an argument holds a percent sign, so ExecStart quoting and
  // escaping are both exercised.
  UnitOutcome installed =
      InstallUnit(units.path(), {"/opt/sync server/syncserver", "--dir", "/srv/sync%1"});
  ASSERT_TRUE(installed.ok) << installed.message;
  std::filesystem::path unit = units.path() / "SyncServiceQZ.service";
  std::string text = ReadFile(unit);
  EXPECT_THAT(text, HasSubstr("Description=SYNC - ORVA Mobile - QZ\n"));
  EXPECT_THAT(text, HasSubstr("Type=notify\nNotifyAccess=main\nWatchdogSec=30\n"));
  EXPECT_THAT(text, Not(HasSubstr("User=")));
  EXPECT_THAT(text, HasSubstr("LimitNOFILE=65536\n"));
  EXPECT_THAT(text, HasSubstr("WantedBy=multi-user.target\n"));
  // The spaced path is quoted and % is doubled to %%, since systemd expands % specifiers in
  // ExecStart.
  EXPECT_THAT(text, HasSubstr("ExecStart=\"/opt/sync server/syncserver\" --dir /srv/sync%%1\n"));
  EXPECT_THAT(installed.message, Not(HasSubstr("enabled")));  // not the system's folder

  UnitOutcome removed = UninstallUnit(units.path());
  EXPECT_TRUE(removed.ok) << removed.message;
  EXPECT_FALSE(std::filesystem::exists(unit));

  // A second uninstall finds no unit file, so it must fail rather than report success.
  UnitOutcome again = UninstallUnit(units.path());
  EXPECT_FALSE(again.ok);
  EXPECT_THAT(again.message, HasSubstr("not installed"));
}

TEST(SystemdUnitTest, MissingUnitFolderIsAnError) {
  TempDir dir;
  UnitOutcome outcome = InstallUnit(dir.path() / "missing", {"/usr/bin/syncserver"});
  EXPECT_FALSE(outcome.ok);
}

TEST(DescriptorLimitTest, StartUpRaisesTheSoftLimitToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  // The soft limit has to be lowered below the hard limit first for a raise to be visible, so low
  // hard limits are skipped.
  if (before.rlim_max <= 256) GTEST_SKIP() << "hard limit too low to lower the soft one";
  rlimit lowered = before;
  lowered.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  RaiseDescriptorLimit();
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  // Put the original limits back so later tests in this process run with them.
  setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
}  // namespace service
