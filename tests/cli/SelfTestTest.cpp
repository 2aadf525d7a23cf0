#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/DeviceCommands.h"
#include "cli/ProgressBar.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "protocol/HexImage.h"
#include "session/ModuleSession.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

namespace {

using Args = std::vector<std::string>;
using Memory = ModuleEmulator::Memory;

// The program itself, on both virtual-module profiles, with every option: it passes, says
// so per check, writes its trace, and leaves the module's memories as they were.
TEST(SelfTestProgram, PassesOnBothProfilesAndRestoresWhatItWrote) {
  // The self-test's pauses for a person, and the strict module's latency.
  const FakeModuleClock fake;
  for (const char* profile : {"friendly", "strict"}) {
    SCOPED_TRACE(profile);
    TempDir dir;
    // A stored splash and EEPROM content of its own, so that restoring is seen.
    std::vector<uint8_t> splash;
    {
      ManualClock clock;
      ModuleEmulator module(clock);
      using namespace splash_test;
      SplashEncoder encoder;
      SplashImage image = encoder.EncodeSplash(
          SplashItemVector({Simple(Brightness, 10), TextItem(1, 2, "Hello"), Simple(Timer, 5)}), 960, false);
      SplashEncoder::WriteHeader(image);
      splash.assign(image.buffer.begin(), image.buffer.begin() + image.placed);
      module.WriteMemory(Memory::Splash, 0, splash);
      module.WriteMemory(Memory::Eeprom, 0x20, {1, 2, 3, 4});
      ASSERT_TRUE(module.SaveState("module.state"));
    }
    CliRun run = RunCli(Simulated({"--sim-profile", profile, "selftest", "--keys", "--write", "--yes", "--trace-file",
                                   "trace.txt"}));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The splash figures of info and splash upload: the budget and the image's bytes.
    const std::string stored = std::to_string(splash.size()) + " bytes";
    for (const std::string& line :
         {"ok      splash sizes: budget 960 bytes (splash memory 1024), stored " + stored + "\n",
          "ok      stored splash: " + stored + ", 3 items\n"}) {
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    for (const char* line :
         {"ok      interfaces: normal mode, QDX-PANEL-20, 3 interface(s)", "ok      version: 01.03",
          "ok      EEPROM: read twice", "ok      keys: key 1 pressed",
          "ok      EEPROM write: ", "ok      splash write: ", "selftest passed"}) {
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("skipped"), std::string::npos) << run.out;
    const std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find("TX[64]:B3"), std::string::npos) << "the splash read's requests are traced";
    EXPECT_NE(trace.find("RX["), std::string::npos);
    ManualClock clock;
    ModuleEmulator after(clock);
    ASSERT_TRUE(after.LoadState("module.state"));
    EXPECT_EQ(after.ReadMemory(Memory::Eeprom, 0x20, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(after.ReadMemory(Memory::Splash, 0, static_cast<uint32_t>(splash.size())), splash);
  }
}

// --write with no one to ask (standard input is no terminal) and without --yes: the write
// checks did not run, so the selftest does not pass, and says what it needs.
TEST(SelfTestProgram, WriteChecksWithoutAnyoneToAskDoNotPass) {
  const FakeModuleClock fake;  // the self-test's pauses for a person
  TempDir dir;
  CliRun run = RunCli(Simulated({"selftest", "--write"}));
  EXPECT_EQ(run.status, 4) << run.out << run.err;
  EXPECT_NE(run.out.find(
                "skipped write and restore: the write checks need --yes or a terminal to ask on"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nselftest incomplete: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(", 1 skipped; the write checks need --yes or a terminal to ask on\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("selftest passed"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("EEPROM write"), std::string::npos) << run.out;
}

// In-process, where a test decides what the person at the module does.
TEST(SelfTestChecks, FailedAndSkippedChecksSayWhy) {
  struct Case {
    Args args;
    const char* answer;  // to the write question
    int status;
    const char* line;
  };
  const Case cases[] = {
      {{"selftest", "--keys"}, "", 1, "FAILED  keys: no key report within 20 s"},
      {{"selftest", "--write"}, "n\n", 0, "skipped write and restore: not confirmed"},
      // Declined by the person asked: passed, with the skipped check counted apart.
      {{"selftest", "--write"}, "n\n", 0, " ok, 1 skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    ManualClock clock{std::chrono::milliseconds(50)};
    ModuleEmulator module(clock);
    EmulatorBackend backend(module);
    CapturedConsole console;
    ProgressBar progress(stderr, false);
    DeviceCommands commands(console.Get(), progress);
    FILE* answers = std::tmpfile();
    std::fputs(c.answer, answers);
    std::rewind(answers);
    commands.SetAnswers(answers);
    ArgumentParser::Result parsed = ArgumentParser::Parse(c.args);
    ASSERT_EQ(parsed.outcome, ArgumentParser::Outcome::Run) << parsed.message;
    int status;
    {
      ModuleSession connection(backend, clock, "", &commands);
      status = commands.Run(parsed.request, connection);
    }
    std::fclose(answers);
    EXPECT_EQ(status, c.status);
    const std::string out = console.Out();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

}  // namespace
