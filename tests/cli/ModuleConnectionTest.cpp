#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/DeviceCommands.h"
#include "cli/ModuleConnection.h"
#include "cli/ProgressBar.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

// The device commands in-process, against virtual modules on a manual clock: which module
// is chosen, what is said when none can be, and how the mode switch waits and retries.
namespace {

using Args = std::vector<std::string>;

class DeviceCommandsTest : public ::testing::Test {
 protected:
  int Run(const Args& arguments) {
    ArgumentParser::Result parsed = ArgumentParser::Parse(arguments);
    EXPECT_EQ(parsed.outcome, ArgumentParser::Outcome::Run) << parsed.message;
    ProgressBar progress(stderr, false);
    DeviceCommands commands(console.Get(), progress);
    ModuleConnection connection(backend, clock, parsed.request.path, &commands);
    return commands.Run(parsed.request, connection);
  }

  TempDir dir;
  ManualClock clock{std::chrono::milliseconds(50)};
  ModuleEmulator first{clock};
  ModuleEmulator second{clock, ModuleEmulator::Mode::Flasher};
  EmulatorBackend backend;
  CapturedConsole console;
};

TEST_F(DeviceCommandsTest, NoModuleIsReportedWithStatus3) {
  EXPECT_EQ(Run({"info"}), 3);
  EXPECT_EQ(console.Err(), "Device not found!\n");
  EXPECT_EQ(console.Out(), "");
}

TEST_F(DeviceCommandsTest, AModuleThatMayNotBeOpenedPointsAtTheUdevRule) {
  backend.Attach(first);
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EACCES);
  for (const char* command : {"info", "list"}) {
    EXPECT_EQ(Run({command}), 3) << command;
  }
  const std::string err = console.Err();
  EXPECT_EQ(err.rfind("Device not found!\nA module is attached, but this user may not open it", 0), 0u) << err;
  EXPECT_NE(err.find("packaging/70-vorlix4x20.rules"), std::string::npos);
}

TEST_F(DeviceCommandsTest, TwoModulesAreListedAndNeedAPathForEverythingElse) {
  backend.Attach(first);
  backend.Attach(second);
  EXPECT_EQ(Run({"list"}), 0);
  EXPECT_EQ(console.Out(),
            "normal\tQDX-PANEL-20\t01.03\tvirtual:0:0\n"
            "flasher\tQDX-PANEL-20 Flasher\t00.07\tvirtual:1:0\n");

  EXPECT_EQ(Run({"info"}), 3);
  EXPECT_EQ(console.Err(),
            "Several modules found; choose one with --path:\n"
            "  virtual:0:0  QDX-PANEL-20\n"
            "  virtual:1:0  QDX-PANEL-20 Flasher\n");

  EXPECT_EQ(Run({"--path", "virtual:1:0", "info"}), 0);
  EXPECT_NE(console.Out().find("mode: flasher\nfirmware: 00.07\npath: virtual:1:0\n"), std::string::npos);
  EXPECT_EQ(Run({"--path", "virtual:7:0", "info"}), 3);
  EXPECT_NE(console.Err().find("No module at virtual:7:0"), std::string::npos);
}

TEST(ModeSwitch, WaitsAndRetriesAsTheWindowDoes) {
  using std::chrono::milliseconds;
  struct Case {
    Clock::Duration restartDelay;
    int backOnTry;  // -1: never back
  };
  const Case cases[] = {{milliseconds(3000), 0}, {milliseconds(9000), 2}, {Clock::Duration::max(), -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backOnTry);
    TempDir dir;
    ManualClock clock(milliseconds(50));
    ModuleEmulator module(clock);
    module.SetRestartDelay(c.restartDelay);
    EmulatorBackend backend(module);
    CapturedConsole console;
    // The bar shows the reconnect steps; drawn into the captured error stream.
    ProgressBar progress(console.Get().ErrStream(), true);
    DeviceCommands commands(console.Get(), progress);
    ModuleConnection connection(backend, clock, "", &commands);

    const int status = commands.Run(ArgumentParser::Parse({"mode", "flasher"}).request, connection);

    std::vector<Clock::Duration> sleeps = {milliseconds(6000)};
    const int failedTries = c.backOnTry < 0 ? 5 : c.backOnTry;
    sleeps.insert(sleeps.end(), static_cast<size_t>(failedTries), milliseconds(2000));
    EXPECT_EQ(clock.Sleeps(), sleeps);
    const std::string err = console.Err();
    for (int i = 0; i < 5; ++i) {
      const bool shown = err.find("\rReconnecting " + std::to_string(i) + " ...") != std::string::npos;
      EXPECT_EQ(shown, c.backOnTry < 0 || i <= c.backOnTry) << i;
    }
    EXPECT_EQ(err.find("Reconnecting FINAL ...") != std::string::npos, c.backOnTry < 0);
    if (c.backOnTry >= 0) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(console.Out(), "flasher\n");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.find("Device not found!\nDevice could not be restarted! The program has to be restarted!\n"),
                std::string::npos);
    }
  }
}

}  // namespace
