#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliHarness.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TempDir.h"

namespace {

using Args = std::vector<std::string>;

Args On(const std::string& state, Args command) {
  command.insert(command.begin(), {"--simulate", "--sim-state", state});
  return command;
}

// A state file that is not there: a command that only looks names it as missing and makes
// none; one that changes the module makes it.
TEST(SimState, MissingFileIsNamedAndMadeOnlyByACommandThatChangesTheModule) {
  TempDir dir;
  const std::string missing =
      "The virtual module's state file nonexist.state does not exist: this run uses a fresh module "
      "and does not "
      "create the file (a command that changes the module does).\n";
  for (const Args& command :
       {Args{"sim", "show"}, Args{"info"}, Args{"eeprom", "read", "ee.hex"}}) {
    CliRun run = RunCli(On("nonexist.state", command));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, missing) << command[0];
    EXPECT_FALSE(std::filesystem::exists("nonexist.state")) << command[0];
  }
  CliRun run = RunCli(On("nonexist.state", {"lcd", "text", "hi"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::filesystem::exists("nonexist.state"));
  run = RunCli(On("nonexist.state", {"sim", "show"}));
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("row 0: |hi "), std::string::npos) << run.out;
}

// A state file that cannot be read or saved is named with the reason.
TEST(SimState, FileErrorsGiveTheReason) {
  TempDir dir;
  dir.Write("bad.state", "hello\n");
  CliRun run = RunCli(On("bad.state", {"info"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "Cannot read the virtual module's state from bad.state\n"
      "bad.state, line 1: not a virtual module's state (\"vorlix4x20-module-state 1\" expected)\n");

  ASSERT_EQ(RunCli(On("m.state", {"lcd", "text", "hi"})).status, 0);
  FileSizeLimit full(200);  // the state file holds more than that
  if (!full.Active()) GTEST_SKIP() << "no file size limit on this system";
  run = RunCli(On("m.state", {"lcd", "text", "again"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "Cannot save the virtual module's state to m.state\ncannot write m.state: File too large\n");
}

}  // namespace
