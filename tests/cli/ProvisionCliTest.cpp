#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

// The provision command as a production line runs it: several virtual modules, faults
// among them, the log, Ctrl-C, and the mistakes refused before any module is touched.
namespace {

using Args = std::vector<std::string>;

class ProvisionCli : public ::testing::Test {
 protected:
  ProvisionCli() {
    HexRecordWriter firmware;
    const std::vector<uint8_t> code(64, 0x5A);
    EXPECT_TRUE(firmware.Create("firmware.hex"));
    firmware.WriteData(0x2000, code.data(), 32);
    firmware.WriteData(0x2020, code.data(), 32);
    EXPECT_TRUE(firmware.Finish());
    HexRecordWriter eeprom;
    EXPECT_TRUE(eeprom.Create("eeprom.hex"));
    eeprom.WriteData(0x00, code.data(), 16);
    EXPECT_TRUE(eeprom.Finish());
    SplashEncoder encoder;
    SplashImage image = encoder.EncodeSplash(SplashItemVector(), 960, false);
    SplashEncoder::WriteHeader(image);
    EXPECT_TRUE(WriteHexImage(32, "splash.hex", image.buffer.data(), static_cast<uint32_t>(image.placed)));
    dir.Write("plan.ini", "[provision]\nfirmware = firmware.hex\neeprom = eeprom.hex\nsplash = splash.hex\n");
  }

  static size_t LinesIn(const std::string& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  TempDir dir;
};

TEST_F(ProvisionCli, ProvisionsEveryVirtualModuleAndReportsTheOneThatFailed) {
  const FakeModuleClock fake;  // four strict modules' latency
  const CliRun run = RunCli({"--simulate", "--sim-modules", "4", "--sim-profile", "strict", "--sim-fault", "2:eeprom",
                             "--sim-fault", "4:flasher", "provision", "plan.ini", "--log", "run.log"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("1-1.2 FAILED eeprom: verify failed at x0000"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1-1.4 found at virtual:3:0 (flasher mode)"), std::string::npos) << run.out;
  for (const char* port : {"1-1.1", "1-1.3", "1-1.4"}) {
    EXPECT_NE(run.out.find(std::string(port) + " done, firmware 01.03"), std::string::npos) << port << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("4 modules: 3 done, 1 failed\n"), std::string::npos) << run.out;
  EXPECT_EQ(LinesIn("run.log"), 4u);

  // Appended, not replaced.
  EXPECT_EQ(RunCli({"--simulate", "provision", "plan.ini", "--log", "run.log"}).status, 0);
  EXPECT_EQ(LinesIn("run.log"), 5u);
}

// A plan as a Windows editor saves it: CRLF line ends, a comment, a blank line. A carriage
// return left on a value would name a file that does not exist.
TEST_F(ProvisionCli, APlanWithCrlfLineEndsProvisionsLikeAnyOther) {
  dir.Write("crlf.ini",
            "; the line's plan\r\n[provision]\r\nfirmware = firmware.hex\r\n\r\n"
            "eeprom = eeprom.hex\r\nsplash = splash.hex\r\n");
  const CliRun run = RunCli({"--simulate", "--sim-modules", "2", "provision", "crlf.ini"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("2 modules: 2 done\n"), std::string::npos) << run.out;
}

// Modules that answer as slowly and sparingly as real ones may: latency, a late version
// answer, an unanswered mode exit each.
TEST_F(ProvisionCli, ProvisionsEveryStrictVirtualModule) {
  const FakeModuleClock fake;  // four strict modules' latency
  const auto started = std::chrono::steady_clock::now();
  const CliRun run = RunCli({"--simulate", "--sim-modules", "4", "--sim-profile", "strict", "provision", "plan.ini",
                             "--log", "run.log"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("4 modules: 4 done\n"), std::string::npos) << run.out;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
      << "the module's 15 s waits pass on its clock";
  std::ifstream log("run.log");
  size_t lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    EXPECT_NE(line.find("\"outcome\":\"done\""), std::string::npos) << line;
    for (const char* step : {"firmware", "eeprom", "splash"}) {
      EXPECT_NE(line.find("{\"step\":\"" + std::string(step) + "\",\"result\":\"ok\""), std::string::npos)
          << step << ": " << line;
    }
    EXPECT_NE(line.find("\"version_after\":\"01.03\""), std::string::npos) << line;
    // The figures of info and splash upload: the budget, and the 36 bytes of the image.
    EXPECT_NE(line.find("\"splash_budget\":960,\"splash_stored\":36,"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 4u);
}

// The budget is one rule: an image must be smaller than it. 959 bytes are written; 960
// are refused at the module's splash step, before its splash memory is touched.
TEST_F(ProvisionCli, ASplashImageMustBeSmallerThanTheBudget) {
  dir.Write("sized.ini", "[provision]\nsplash = sized.hex\n");
  for (const int32_t size : {959, 960}) {
    SCOPED_TRACE(size);
    SplashEncoder encoder;
    SplashImage image =
        encoder.EncodeSplash(SplashItemVector(splash_test::ItemsOfImageSize(size)), 0x10000, false);
    ASSERT_EQ(image.placed, size);
    SplashEncoder::WriteHeader(image);
    ASSERT_TRUE(
        WriteHexImage(32, "sized.hex", image.buffer.data(), static_cast<uint32_t>(image.placed)));
    const CliRun run = RunCli({"--simulate", "provision", "sized.ini"});
    if (size < 960) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_NE(run.out.find("1-1.1 done"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.status, 1) << run.out << run.err;
      EXPECT_NE(
          run.out.find(
              "Splash data too long! The image has 960 bytes; this module takes fewer than 960"),
          std::string::npos)
          << run.out;
    }
  }
}

// Data past the firmware (x6000 on) is refused with the plan, before any module is touched,
// whether the modules' flash ends there (strict) or goes on (friendly).
TEST_F(ProvisionCli, FirmwareBeyondItsWindowIsRefusedBeforeAnyModule) {
  HexRecordWriter firmware;
  const std::vector<uint8_t> code(32, 0x5A);
  ASSERT_TRUE(firmware.Create("high.hex"));
  firmware.WriteData(0x6000, code.data(), 32);
  ASSERT_TRUE(firmware.Finish());
  dir.Write("high.ini", "[provision]\nfirmware = high.hex\n");
  for (const char* profile : {"friendly", "strict"}) {
    const CliRun run = RunCli({"--simulate", "--sim-modules", "3", "--sim-profile", profile, "provision", "high.ini"});
    EXPECT_EQ(run.status, 1) << profile << "\n" << run.out << run.err;
    EXPECT_EQ(run.out, "") << profile;
    EXPECT_EQ(run.err, "high.hex: line 2: data at 0x6000\u20130x601F lies outside the firmware (0x2000\u20130x5FFF)\n")
        << profile;
  }
}

TEST_F(ProvisionCli, CtrlCEndsAWatchInOrder) {
  const FakeModuleClock fake;  // strict modules' latency
  const auto cli =
      StartCli({"--simulate", "--sim-modules", "2", "--sim-profile", "strict", "--sim-fault",
                "2:late", "provision", "plan.ini", "--watch", "--log", "run.log"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (LinesIn("run.log") < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  cli->Interrupt();
  const CliRun run = FinishCli(*cli);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Stopping: the steps under way finish first"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 modules: 2 done\n"), std::string::npos) << run.out;
}

// A plan refused before any module was touched says why as the single commands do, and
// leaves one line with that reason in the log.
TEST_F(ProvisionCli, ARefusedPlanGivesTheReasonAndLogsIt) {
  dir.Write("broken.hex", ":020000040000FA\n:10000000766F726C697834783230206578616D7004\n:00000001FF\n");
  dir.Write("broken.ini", "[provision]\neeprom = broken.hex\n");
  const std::string reason = "broken.hex is not a valid Intel HEX file: line 2: checksum is 04, expected 03";
  const CliRun run = RunCli({"--simulate", "--sim-modules", "2", "provision", "broken.ini", "--log", "run.log"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, reason + "\n");
  EXPECT_EQ(LinesIn("run.log"), 1u);
  std::string line = dir.Read("run.log");
  // A text file: on Windows its line ends with CR LF.
  line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  EXPECT_EQ(line.rfind("{\"time\":\"", 0), 0u) << line;
  EXPECT_NE(line.find("\"plan\":\"broken.ini\",\"outcome\":\"refused\",\"message\":\"" + reason + "\"}\n"),
            std::string::npos)
      << line;
}

TEST_F(ProvisionCli, MistakesAreRefusedBeforeAnyModuleIsTouched) {
  dir.Write("typo.ini", "[provision]\nfirmwre = firmware.hex\n");
  const struct {
    Args args;
    int status;
    const char* err;
  } cases[] = {
      {{"--simulate", "provision", "typo.ini"},
       1,
       "typo.ini: line 2: unknown key 'firmwre' (known: firmware, firmware-version, eeprom, "
       "splash)\n"},
      {{"--simulate", "provision", "plan.ini", "--log", "/nonexistent/run.log"},
       1,
       "Cannot open the log /nonexistent/run.log: No such file or directory\n"},
      {{"--simulate", "provision", "plan.ini", "--path", "9-9"},
       3,
       "Device not found!\nNo module at 9-9"},
      {{"--simulate", "info", "--watch"}, 2, "--watch belongs to splash start and provision"},
      {{"--simulate", "info", "--log", "x"}, 2, "--watch and --log belong to provision"},
      {{"--sim-modules", "2", "provision", "plan.ini"}, 2, "need --simulate"},
      // One range, whichever side is crossed.
      {{"--simulate", "--sim-modules", "0", "provision", "plan.ini"},
       2,
       "--sim-modules must be 1..16, not 0"},
      {{"--simulate", "--sim-modules", "20", "provision", "plan.ini"},
       2,
       "--sim-modules must be 1..16, not 20"},
      {{"--simulate", "--sim-modules", "2", "--sim-state", "m.state", "list"},
       2,
       "--sim-state keeps one virtual module, not --sim-modules 2"},
      {{"--simulate", "--sim-modules", "2", "--sim-fault", "3:late", "list"},
       2,
       "--sim-fault takes MODULE:KIND"},
      {{"--simulate", "--sim-fault", "1:explode", "list"}, 2, "not '1:explode'"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << "\n" << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
