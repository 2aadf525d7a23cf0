/*
 * Runs the real command line against a virtual module kept in "module.state" and checks three
 * refusals: a firmware file whose records are run together or carry extra characters, a firmware
 * write cut short by an unplugged strict module, and erase or read ranges outside what the flash
 * and EEPROM allow. Each test records the stored flash first, runs the commands, and then checks
 * that the bytes were left unchanged or changed only where the command was meant to change them.
 * StoredFlash reads the state file with an emulator of its own, so the check never goes through
 * the program under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/BytePattern.h"
#include "tests/common/TempDir.h"

// What the command line does with a firmware file that is not one record a line, with a
// firmware write the module leaves in the middle, and with erase and read ranges: each is
// refused or finished before the module holds something it should not.

namespace {

using Args = std::vector<std::string>;

// Splits on "\n" and drops a trailing "\r", so a file with CRLF line ends yields bare records; a
// last line without a break is kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A fresh emulator on a manual clock loads the state the command line left behind; if the load
// fails, the expectation fails but the read still runs.
std::vector<uint8_t> StoredFlash(uint32_t address, uint32_t length) {
  ManualClock clock;
  ModuleEmulator module(clock);
  EXPECT_TRUE(module.LoadState("module.state"));
  return module.ReadMemory(ModuleEmulator::Memory::Flash, address, length);
}

TEST(CliFirmwareSafety, ARecordRunIntoTheNextLineIsRefusedBeforeTheModuleIsTouched) {
  TempDir dir;
  std::ifstream example(std::filesystem::path(VORLIX_SOURCE_DIR) / "examples" / "firmware.hex",
                        std::ios::binary);
  std::vector<std::string> lines = Lines(std::string(std::istreambuf_iterator<char>(example), {}));
  ASSERT_GT(lines.size(), 4u);
  // Lines 3 and 4 (":10201000…8E" and ":10202000…CD") lost the line break between them.
  std::string merged;
  for (size_t i = 0; i < lines.size(); ++i) merged += lines[i] + (i == 2 ? "" : "\r\n");
  dir.Write("merged.hex", merged);
  std::string garbage;
  for (size_t i = 0; i < lines.size(); ++i) garbage += lines[i] + (i == 5 ? "ZZ\r\n" : "\r\n");
  dir.Write("garbage.hex", garbage);

  // Makes the state file and puts the module into flasher mode, so the snapshot below can be
  // loaded.
  EXPECT_EQ(RunCli(Simulated({"mode", "flasher"})).status, 0);
  // Flash 0x2000–0x5FFF, where the example firmware would land.
  const std::vector<uint8_t> before = StoredFlash(0x2000, 0x4000);
  struct Case {
    Args command;
    const char* says;
  };
  const Case cases[] = {
      {{"firmware", "write", "merged.hex"},
       "ERROR: File write - Invalid hexfile\nline 3: 43 characters after the record's checksum: "
       "two records on one "
       "line?\n"},
      {{"firmware", "update", "merged.hex"},
       "ERROR: File write - Invalid hexfile\nline 3: 43 characters after the record's checksum: "
       "two records on one "
       "line?\n"},
      {{"firmware", "write", "garbage.hex"},
       "ERROR: File write - Invalid hexfile\nline 6: 2 characters after the record's checksum\n"},
      {{"compare", "merged.hex", "garbage.hex"},
       "line 3: 43 characters after the record's checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.command));
    // Only "compare" runs without the simulation arguments.
    const CliRun run = RunCli(c.command[0] == "compare" ? c.command : Simulated(c.command));
    EXPECT_NE(run.status, 0);
    // For compare, only the text is pinned, not which stream carries it.
    if (c.command[0] == "compare") {
      EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    } else {
      // A write or update must produce this exact error and nothing on standard output.
      EXPECT_EQ(run.err, c.says);
      EXPECT_EQ(run.out, "");
    }
  }
  // Unchanged flash shows the refusal came before any erase or write.
  EXPECT_EQ(StoredFlash(0x2000, 0x4000), before);
}

// The strict module pulled out during a firmware write, plugged in again and switched to
// normal mode: its boot loader stays, as the first block of the half-written firmware is
// still erased; the command line says so, and what to type next.
TEST(CliFirmwareSafety, AModulePulledOutDuringTheWriteStaysInItsBootLoader) {
  // Must outlive every run below; the started programs inherit the fake clock through the
  // environment.
  const FakeModuleClock fake;  // the strict module's restarts and latency
  TempDir dir;
  // 0x200 bytes at 0x2000, at the default 32 bytes a record, make 16 records.
  WriteHexRecords("fw.hex", 0x2000, BytePattern(0x200, 5));
  const Args strict = {"--simulate", "--sim-profile", "strict", "--sim-state", "module.state"};
  // Each run gets the strict profile's arguments first, then its own.
  auto with = [&](Args more) {
    Args args = strict;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const CliRun write = RunCli(
      with({"--sim-mode", "flasher", "--sim-fault", "1:unplug", "firmware", "write", "fw.hex"}));
  EXPECT_EQ(write.status, 1);
  EXPECT_EQ(
      write.err,
      "ERROR: File write - The module left the bus\n"
      "The firmware write did not finish: the module stays in flasher mode until a firmware is "
      "written.\n"
      "When the module is back, write the firmware again: vorlix4x20-cli --simulate --sim-state "
      "module.state --sim-profile strict --sim-mode flasher firmware write fw.hex\n");
  // The first 64 bytes at 0x2000 are still erased, so no firmware is there to start.
  EXPECT_EQ(StoredFlash(0x2000, 64), std::vector<uint8_t>(64, 0xFF));

  const CliRun normal = RunCli(with({"mode", "normal"}));
  EXPECT_EQ(normal.status, 1);
  EXPECT_NE(normal.err.find("The module came back in flasher mode because it holds no firmware"),
            std::string::npos)
      << normal.err;

  // A complete write is what lets the next switch to normal mode succeed.
  EXPECT_EQ(RunCli(with({"firmware", "write", "fw.hex"})).status, 0);
  const CliRun started = RunCli(with({"mode", "normal"}));
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.out, "normal\n");
}

TEST(CliFirmwareSafety, EraseAndReadRangesAreCheckedBeforeAnythingIsSent) {
  TempDir dir;
  EXPECT_EQ(RunCli(Simulated({"mode", "flasher"})).status, 0);
  // The whole 0x0000–0x7FFF flash, boot loader included.
  const std::vector<uint8_t> before = StoredFlash(0, 0x8000);
  struct Case {
    Args command;
    const char* err;
  };
  // End arguments are exclusive: 0x2040 is reported as 0x203F, and 0x101 as 0x0100.
  const Case cases[] = {
      {{"flash", "erase", "0x0000", "0x2040"},
       "ERROR: Erasing flash - Invalid range\nthe range 0x0000\u20130x203F reaches into the boot "
       "loader's area "
       "(0x0000\u20130x1FFF), which is never erased\nNothing was sent to the module.\n"},
      {{"flash", "read", "x.hex", "0x2000", "0x9000"},
       "ERROR: Memory read - Invalid range\nthe range 0x2000\u20130x8FFF reaches beyond the flash "
       "(0x0000\u20130x7FFF)\n"
       "Nothing was sent to the module.\n"},
      {{"eeprom", "read", "x.hex", "0", "0x101"},
       "ERROR: Memory read - Invalid range\nthe range 0x0000\u20130x0100 reaches beyond the EEPROM "
       "(0x0000\u20130x00FF)\n"
       "Nothing was sent to the module.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.command));
    const CliRun run = RunCli(Simulated(c.command));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // The refused reads create no output file.
    EXPECT_FALSE(std::filesystem::exists("x.hex"));
  }
  EXPECT_EQ(StoredFlash(0, 0x8000), before);

  // A one-byte range, 0x2001: rounding down to the 64-byte block gives 0x2000–0x203F.
  const CliRun erase = RunCli(Simulated({"flash", "erase", "0x2001", "0x2002"}));
  EXPECT_EQ(erase.status, 0) << erase.err;
  EXPECT_EQ(erase.out,
            "The range 0x2001\u20130x2001 erases 0x2000\u20130x203F: flash is erased in 64-byte blocks.\n"
            "Status: Erasing completed\n");
  EXPECT_EQ(StoredFlash(0x2000, 64), std::vector<uint8_t>(64, 0xFF));
  // The next 0x100 bytes equal the snapshot, so the erase stayed inside its one block.
  EXPECT_EQ(StoredFlash(0x2040, 0x100),
            std::vector<uint8_t>(before.begin() + 0x2040, before.begin() + 0x2140));
}

}  // namespace
