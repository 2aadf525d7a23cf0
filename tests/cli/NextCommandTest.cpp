/*
 * Tests the next-command hint that NextCommand builds from a parsed request: it carries only the
 * options that pick a module and drops the rest. It also tests the quoting of each argument for a
 * shell. Finally, it runs the program end to end to show that the printed hint, pasted as it
 * stands, reaches the same stored virtual module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/NextCommand.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

namespace {

// Flags a parse that does not end in Run, but still returns the request, so a case fails with the
// parser's message.
CliRequest Parsed(const std::vector<std::string>& arguments) {
  ArgumentParser::Result result = ArgumentParser::Parse(arguments);
  EXPECT_EQ(result.outcome, ArgumentParser::Outcome::Run) << result.message;
  return result.request;
}

TEST(NextCommand, CarriesTheOptionsThatChoseTheModuleAndNoOthers) {
  struct Case {
    std::vector<std::string> arguments;
    std::string hint;
  };
  const Case cases[] = {
      {{"info"}, "vorlix4x20-cli mode normal"},
      {{"--path", "1-1.4", "-q", "--trace", "2", "info"},
       "vorlix4x20-cli --path 1-1.4 mode normal"},
      {{"--simulate", "--sim-state", "m.state", "--no-verify", "info"},
       "vorlix4x20-cli --simulate --sim-state m.state mode normal"},
      {{"--simulate", "--sim-profile", "strict", "--sim-mode", "flasher", "--sim-modules", "3",
        "--sim-fault", "2:unplug", "--path", "1-1.2", "info"},
       "vorlix4x20-cli --simulate --sim-profile strict --sim-mode flasher --sim-modules 3 --path "
       "1-1.2 mode normal"},
      {{"--simulate", "--sim-state", "my module's $HOME.state", "info"},
       "vorlix4x20-cli --simulate --sim-state \"my module's \\$HOME.state\" mode normal"},
  };
  for (const Case& c : cases) {
    // Options such as -q, --trace 2 and --no-verify are absent from the expected hints, while
    // --path, --simulate and every --sim-* option stay in their given order.
    EXPECT_EQ(NextCommand::For(Parsed(c.arguments), "mode normal"), c.hint)
        << testing::PrintToString(c.arguments);
  }
  // With Path::Drop, --path and its value are left out but --simulate is kept.
  EXPECT_EQ(NextCommand::For(Parsed({"--simulate", "--path", "1-1.2", "info"}), "list",
                             NextCommand::Path::Drop),
            "vorlix4x20-cli --simulate list");
}

TEST(NextCommand, QuotesOnlyWhatAShellWouldSplitOrExpand) {
  const std::pair<std::string, std::string> cases[] = {
      {"files/panel-2.hex", "files/panel-2.hex"},
      {"a b", "\"a b\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"`x`\\", "\"\\`x\\`\\\\\""},
      {"*.hex", "\"*.hex\""},
  };
  for (const auto& [argument, quoted] : cases)
    EXPECT_EQ(NextCommand::Quoted(argument), quoted) << argument;
}

// The hint after a run on a virtual module kept in a file names that file, and pasted as
// it stands it reaches the same module.
TEST(NextCommand, ModeHintOfTheProgramReachesTheSameModule) {
  const FakeModuleClock fake;  // the strict module's restarts and latency
  TempDir dir;
  const std::vector<std::string> module = {"--simulate", "--sim-state", "my module.state",
                                           "--sim-profile", "strict"};
  // Prefixes the same simulate options to every run, so all three runs share one state file.
  auto with = [&module](std::vector<std::string> command) {
    command.insert(command.begin(), module.begin(), module.end());
    return command;
  };
  // Flasher mode makes the following lcd text command refuse and print the hint.
  ASSERT_EQ(RunCli(with({"mode", "flasher"})).status, 0);
  CliRun refused = RunCli(with({"lcd", "text", "hi"}));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(
      refused.err.find("Switch it with: vorlix4x20-cli --simulate --sim-state \"my module.state\" "
                       "--sim-profile strict mode normal"),
      std::string::npos)
      << refused.err;
  // Runs exactly the hinted command and expects the module to switch back to normal mode.
  CliRun switched = RunCli(with({"mode", "normal"}));
  EXPECT_EQ(switched.status, 0) << switched.err;
  EXPECT_EQ(switched.out, "normal\n");
}

}  // namespace
