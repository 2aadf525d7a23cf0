#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashText.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

// The real program against the virtual module kept in a state file: every call is a
// fresh process that sees the module the previous call left.
namespace {

using Args = std::vector<std::string>;
using namespace splash_test;

// The module's splash budget: it reports a maximum of 1024 bytes.
constexpr int32_t kModuleBudget = 960;

void WriteHex(const std::string& name, uint32_t address, const std::vector<uint8_t>& bytes) {
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create(name));
  for (size_t offset = 0; offset < bytes.size(); offset += 32) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(32, bytes.size() - offset));
    writer.WriteData(address + static_cast<uint32_t>(offset), bytes.data() + offset, count);
  }
  ASSERT_TRUE(writer.Finish());
}

std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

SplashItemVector SampleSplash() {
  return SplashItemVector({Simple(Brightness, 10), Simple(Led, 0x81), TextItem(1, 2, "Hello"), Simple(Timer, 5),
                           FontItem(2, {1, 2, 4, 8, 16, 8, 4, 2}), Simple(CycleStart, 3), Simple(Contrast, 200),
                           Simple(CycleStop)});
}

// Writes the sample splash as the splash editor's upload would, into name.
void WriteSplashImage(const std::string& name, const SplashItemList& items) {
  SplashEncoder encoder;
  SplashImage image = encoder.EncodeSplash(items, kModuleBudget, false);
  ASSERT_TRUE(image.fits);
  SplashEncoder::WriteHeader(image);
  ASSERT_TRUE(WriteHexImage(32, name, image.buffer.data(), static_cast<uint32_t>(image.placed)));
}

// A module in the state file, read back in this process.
std::unique_ptr<ModuleEmulator> StoredModule(ManualClock& clock) {
  auto module = std::make_unique<ModuleEmulator>(clock);
  EXPECT_TRUE(module->LoadState("module.state"));
  return module;
}

class CliEndToEnd : public ::testing::Test {
 protected:
  // Runs a command that must succeed; returns its standard output.
  std::string Ok(const Args& arguments) {
    CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(arguments) << "\n" << run.err;
    // Standard error is a pipe here: no progress bar may land in it.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    return run.out;
  }

  TempDir dir;
};

TEST_F(CliEndToEnd, FirmwareWrittenInFlasherModeReadsBackIdentical) {
  WriteHex("fw.hex", 0x2000, Pattern(0x80, 0x11));
  EXPECT_EQ(Ok(Simulated({"mode", "flasher"})), "flasher\n");
  EXPECT_EQ(Ok(Simulated({"firmware", "write", "fw.hex"})), "Status: File write completed\n");
  EXPECT_EQ(Ok(Simulated({"flash", "read", "back.hex", "x2000", "x2080"})), "Status: Memory read completed\n");
  EXPECT_EQ(Ok({"compare", "fw.hex", "back.hex", "--to", "x2080"}), "The two files are identical!\n");

  EXPECT_EQ(Ok(Simulated({"flash", "erase", "x2000", "x2080"})), "Status: Erasing completed\n");
  Ok(Simulated({"flash", "read", "erased.hex", "x2000", "x2080"}));
  CliRun differ = RunCli({"compare", "fw.hex", "erased.hex", "--to", "x2080", "--dump"});
  EXPECT_EQ(differ.status, 1);
  EXPECT_EQ(differ.out.rfind("[00002000] 11 != FF\n[00002001] 18 != FF\n", 0), 0u) << differ.out;
  EXPECT_NE(differ.out.find("More than 15 differences found\nComparing stopped!\n"), std::string::npos);
  EXPECT_EQ(dir.Read("f1.txt").rfind("fw.hex\r\n\r\n00000000: FFFF", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists("f2.txt"));
}

TEST_F(CliEndToEnd, EepromWrittenInNormalModeReadsBackIdentical) {
  WriteHex("ee.hex", 0x10, Pattern(0x40, 0x80));
  EXPECT_EQ(Ok(Simulated({"eeprom", "write", "ee.hex"})), "Status: File write completed\n");
  Ok(Simulated({"eeprom", "read", "back.hex", "0", "0x50"}));
  EXPECT_EQ(Ok({"compare", "ee.hex", "back.hex", "--to", "80"}), "The two files are identical!\n");
  // The default range ends below 0x100: the last byte is not read.
  Ok(Simulated({"eeprom", "read", "all.hex"}));
  std::vector<uint8_t> all(0x100);
  ASSERT_TRUE(LoadHexImage(all.data(), 0x100, "all.hex"));
  EXPECT_EQ(all[0x10], 0x80);
}

TEST_F(CliEndToEnd, SplashImageShowsUploadsDownloadsAndExportsItsHeader) {
  SplashItemVector items = SampleSplash();
  WriteSplashImage("sp.hex", items);

  std::string described;
  for (int i = 0; i < items.Count(); ++i) described += DescribeItem(items.ItemAt(i)) + "\n";
  EXPECT_EQ(Ok({"splash", "show", "sp.hex"}), described);

  std::vector<uint8_t> image(kModuleBudget, 0xFF);
  ASSERT_TRUE(LoadHexImage(image.data(), kModuleBudget, "sp.hex"));
  const int stored = image[0] | (image[1] << 8);

  EXPECT_EQ(Ok(Simulated({"splash", "upload", "sp.hex"})),
            "Splash uploaded successfully!\nSplash uses " + std::to_string(stored + 3) + " from 960 bytes\n");
  EXPECT_NE(Ok(Simulated({"info"})).find("splash maximum: 1024\nsplash stored: " + std::to_string(stored) + "\n"),
            std::string::npos);
  EXPECT_EQ(Ok(Simulated({"splash", "download", "back.hex"})).rfind("Splash downloaded!\n", 0), 0u);
  EXPECT_EQ(Ok({"compare", "sp.hex", "back.hex", "--to", "x400"}), "The two files are identical!\n");
  EXPECT_EQ(Ok({"splash", "show", "back.hex"}), described);

  // The header is the one an upload from the splash editor writes for these items.
  SplashEncoder editor;
  editor.EncodeSplash(items, kModuleBudget, true);
  std::filesystem::rename("SplashContent.h", "expected.h");
  EXPECT_EQ(Ok({"splash", "header", "back.hex"}).rfind("Wrote SplashContent.h", 0), 0u);
  EXPECT_EQ(dir.Read("SplashContent.h"), dir.Read("expected.h"));
}

TEST_F(CliEndToEnd, DisplayCommandsShowOnTheVirtualModule) {
  Ok(Simulated({"lcd", "text", "Hello\nworld \\0 \\\\ and a line longer than twenty"}));
  EXPECT_EQ(Ok(Simulated({"sim", "show"})),
            "mode: normal\n"
            "display: on\n"
            "row 0: |Hello               |\n"
            "row 1: |world \\0 \\\\ and a line|\n"
            "row 2: | longer than twenty |\n"
            "row 3: |                    |\n"
            "leds: 0x00\n"
            "backlight: 20\n"
            "contrast: 255\n");

  // Each call connects anew, and connecting initialises the display; so each setting is
  // checked on its own.
  struct Case {
    Args command;
    const char* shown;
  };
  const Case cases[] = {
      {{"lcd", "leds", "0x81"}, "leds: 0x81\n"},
      {{"lcd", "backlight", "7"}, "backlight: 7\n"},
      {{"lcd", "contrast", "x10"}, "contrast: 16\n"},
  };
  for (const Case& c : cases) {
    Ok(Simulated(c.command));
    EXPECT_NE(Ok(Simulated({"sim", "show"})).find(c.shown), std::string::npos) << c.shown;
  }

  Ok(Simulated({"lcd", "char", "5", "31", "17", "17", "17", "17", "17", "31", "0"}));
  ManualClock clock;
  auto module = StoredModule(clock);
  EXPECT_EQ(module->Glyphs()[5], (std::array<uint8_t, 8>{31, 17, 17, 17, 17, 17, 31, 0}));
}

TEST_F(CliEndToEnd, ModeSwitchesAndAFreshModuleStartsInTheGivenMode) {
  Args flasher = {"--simulate", "--sim-mode", "flasher", "--sim-state", "module.state"};
  Args info = flasher;
  info.push_back("info");
  EXPECT_NE(Ok(info).find("product: QDX-PANEL-20 Flasher\nmode: flasher\nfirmware: 00.07\n"), std::string::npos);
  EXPECT_EQ(Ok(Simulated({"mode", "flasher"})), "flasher\n");  // already there
  EXPECT_EQ(Ok(Simulated({"mode", "normal"})), "normal\n");
  EXPECT_EQ(Ok(Simulated({"sim", "show"})).rfind("mode: normal\n", 0), 0u);
  // The state file now decides, not --sim-mode.
  info.back() = "list";
  EXPECT_EQ(Ok(info), "normal\tQDX-PANEL-20\t01.03\tvirtual:0:0\n");
}

TEST_F(CliEndToEnd, ExitStatusAndMessages) {
  WriteHex("fw.hex", 0x2000, Pattern(0x40, 1));
  WriteHex("data.hex", 0, Pattern(0x40, 1));
  dir.Write("broken.hex", ":020000040000FA\r\n:10200000ZZ\r\n:00000001FF");
  dir.Write("garbage.state", "not a module\n");
  struct Case {
    Args arguments;
    int status;
    const char* out;  // start of standard output
    const char* err;  // found in standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vorlix4x20-cli [OPTIONS] COMMAND [ARGS]\n", ""},
      {{"--version"}, 0, "vorlix4x20-cli 1.0\n", ""},
      {{"flash", "read"}, 2, "", "usage: vorlix4x20-cli flash read FILE [FROM TO]\nTry 'vorlix4x20-cli flash read --help'."},
      {{"lcd", "backlight", "30"}, 2, "", "LEVEL must be 0..20"},
      {{"--simulate", "flash", "erase"}, 3, "", "The module is in normal mode; 'flash erase' needs flasher mode."},
      {{"--simulate", "--sim-mode", "flasher", "lcd", "text", "x"}, 3, "", "needs normal mode"},
      {{"--simulate", "--sim-mode", "flasher", "firmware", "write", "broken.hex"}, 1, "",
       "ERROR: File write - Invalid hexfile"},
      {{"--simulate", "--sim-mode", "flasher", "firmware", "write", "missing.hex"}, 1, "", "Cannot open missing.hex"},
      {{"--simulate", "splash", "upload", "data.hex"}, 1, "", "Hex file seems to be invalid!"},
      {{"--simulate", "splash", "upload", "fw.hex"}, 1, "", "Splash data too long!\nERROR: Splash uses 8256 from 960 bytes"},
      {{"--simulate", "--sim-state", "garbage.state", "info"}, 1, "", "Cannot read the virtual module's state"},
      {{"compare", "fw.hex", "missing.hex"}, 1, "", "Cannot load file 2"},
      {{"splash", "show", "fw.hex"}, 1, "", "Hex file seems to be invalid!"},
  };
  for (const Case& c : cases) {
    CliRun run = RunCli(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST_F(CliEndToEnd, RefusedFilesLeaveTheModuleAsItWas) {
  Ok(Simulated({"mode", "flasher"}));
  Ok(Simulated({"flash", "read", "before.hex"}));
  dir.Write("broken.hex", ":020000040000FA\r\n:0220000011\r\n:00000001FF");
  EXPECT_EQ(RunCli(Simulated({"firmware", "write", "broken.hex"})).status, 1);
  Ok(Simulated({"flash", "read", "after.hex"}));
  EXPECT_EQ(Ok({"compare", "before.hex", "after.hex"}), "The two files are identical!\n");

  Ok(Simulated({"mode", "normal"}));
  WriteSplashImage("sp.hex", SampleSplash());
  Ok(Simulated({"splash", "upload", "sp.hex"}));
  WriteHex("notsplash.hex", 0, Pattern(0x40, 3));
  EXPECT_EQ(RunCli(Simulated({"splash", "upload", "notsplash.hex"})).status, 1);
  Ok(Simulated({"splash", "download", "back.hex"}));
  EXPECT_EQ(Ok({"compare", "sp.hex", "back.hex", "--to", "x400"}), "The two files are identical!\n");
}

}  // namespace
