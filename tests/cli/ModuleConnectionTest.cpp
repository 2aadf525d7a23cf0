#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/DeviceCommands.h"
#include "cli/ProgressBar.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/ModeSwitchTiming.h"
#include "emulator/ModuleEmulator.h"
#include "hid/AccessAdvice.h"
#include "hid/EmulatorBackend.h"
#include "session/ModuleSession.h"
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
    ModuleSession connection(backend, clock, parsed.request.path, &commands);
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
  // What to do in the system's own words (the udev rule on Linux: AccessAdviceTestPosix).
  EXPECT_EQ(err.rfind(std::string("Device not found!\n") + AccessAdvice::Steps(), 0), 0u) << err;
}

TEST_F(DeviceCommandsTest, TwoModulesAreListedAndNeedAPathOrAPortForEverythingElse) {
  backend.Attach(first);
  backend.Attach(second);
  EXPECT_EQ(Run({"list"}), 0);
  EXPECT_EQ(console.Out(),
            "normal\tQDX-PANEL-20\t01.03\tvirtual:0:0\t1-1.1\n"
            "flasher\tQDX-PANEL-20 Flasher\t00.07\tvirtual:1:0\t1-1.2\n");

  EXPECT_EQ(Run({"info"}), 3);
  EXPECT_EQ(console.Err(),
            "Several modules found; choose one with --path:\n"
            "  1-1.1  virtual:0:0  QDX-PANEL-20\n"
            "  1-1.2  virtual:1:0  QDX-PANEL-20 Flasher\n");

  struct Case {
    const char* where;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"virtual:1:0", 0, "mode: flasher\nfirmware: 00.07\npath: virtual:1:0\n"},
      {"1-1.2", 0, "mode: flasher\nfirmware: 00.07\npath: virtual:1:0\n"},
      {"1-1.1", 0, "mode: normal\nfirmware: 01.03\npath: virtual:0:0\n"},
      {"virtual:7:0", 3, "No module at virtual:7:0"},
      {"1-1.9", 3, "No module at 1-1.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(Run({"--path", c.where, "info"}), c.status);
    EXPECT_NE((c.status == 0 ? console.Out() : console.Err()).find(c.said), std::string::npos);
  }
}

TEST_F(DeviceCommandsTest, FirmwareUpdateFollowsItsModuleBesideAnotherAndRefusesABadFileBeforeSwitching) {
  backend.Attach(first);
  backend.Attach(second);
  const std::vector<uint8_t> firmware(96, 0x5A);
  for (const auto& [name, address] : {std::pair{"boot.hex", 0x1F00u}, std::pair{"fw.hex", 0x2000u}}) {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create(name));
    writer.WriteData(address, firmware.data(), static_cast<uint32_t>(firmware.size()));
    ASSERT_TRUE(writer.Finish());
  }

  EXPECT_EQ(Run({"--path", "1-1.1", "firmware", "update", "boot.hex"}), 1);
  EXPECT_NE(console.Err().find("inside the boot loader's area"), std::string::npos) << console.Err();
  EXPECT_TRUE(first.ReceivedReports().empty()) << "refused before the module was touched";

  EXPECT_EQ(Run({"--path", "1-1.1", "firmware", "update", "fw.hex"}), 0) << console.Err();
  EXPECT_EQ(console.Out(),
            "before: normal mode, firmware 01.03\nStatus: File write completed\nafter: normal mode, firmware 01.03\n");
  EXPECT_EQ(first.CurrentMode(), ModuleEmulator::Mode::Normal);
  EXPECT_EQ(first.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 96), firmware);
  EXPECT_EQ(second.CurrentMode(), ModuleEmulator::Mode::Flasher);
  EXPECT_TRUE(second.ReceivedReports().empty()) << "the module beside was left alone";
}

TEST(ModeSwitch, TakesTheModuleAsSoonAsItIsBackAndGivesUpOnTheOldSchedule) {
  using std::chrono::milliseconds;
  struct Case {
    Clock::Duration restartDelay;
    int triesShown;  // "Reconnecting N ..." steps passed before it was back; 6: never back
  };
  const Case cases[] = {{milliseconds(300), 0}, {milliseconds(1500), 0}, {milliseconds(9000), 2},
                        {Clock::Duration::max(), 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restartDelay.count());
    TempDir dir;
    // A reply that is merely slow in real time (a loaded machine, the sanitizers) must not
    // count as missing: only a wait that runs out jumps the clock, and none should here.
    ManualClock clock(milliseconds(1000));
    ModuleEmulator module(clock);
    module.SetRestartDelay(c.restartDelay);
    EmulatorBackend backend(module);
    CapturedConsole console;
    // The bar shows the switch; drawn into the captured error stream.
    ProgressBar progress(console.Get().ErrStream(), true);
    DeviceCommands commands(console.Get(), progress);
    ModuleSession connection(backend, clock, "", &commands);

    const Clock::Duration start = clock.Now();
    const int status = commands.Run(ArgumentParser::Parse({"mode", "flasher"}).request, connection);
    const Clock::Duration took = clock.Now() - start;

    // The bus is looked at every 100 ms at most, never slept on for longer.
    for (Clock::Duration sleep : clock.Sleeps()) EXPECT_LE(sleep, ModeSwitchTiming::kBusLook);
    const std::string err = console.Err();
    // Until the schedule's steps, the bar says where the module goes, as the window does.
    EXPECT_NE(err.find("Switching to the boot loader (flasher mode) ..."), std::string::npos) << err;
    for (int i = 0; i < 5; ++i) {
      const bool shown = err.find("Reconnecting " + std::to_string(i) + " ... [") != std::string::npos;
      EXPECT_EQ(shown, i < c.triesShown) << i;
    }
    EXPECT_EQ(err.find("Reconnecting FINAL ...") != std::string::npos, c.triesShown == 6);
    if (c.triesShown < 6) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(console.Out(), "flasher\n");
      EXPECT_GE(took, c.restartDelay);
      EXPECT_LE(took, c.restartDelay + milliseconds(250));
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(took, ModeSwitchTiming::kGiveUp);
      EXPECT_NE(err.find("Device not found!\nDevice could not be restarted! The program has to be restarted!\n"),
                std::string::npos);
    }
  }
}

}  // namespace
