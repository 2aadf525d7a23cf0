#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandSpec.h"
#include "cli/SimKeyListener.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/StateLock.h"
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
  WriteHexRecords(name, address, bytes);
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

// Firmware files as GNU objcopy makes them: from a binary it ends with a start address
// (type 03), from an ELF file with a 32-bit entry point with a type 05 record. Neither
// carries data, so both write and read back like any other file.
TEST_F(CliEndToEnd, FilesMadeByObjcopyWriteAndReadBackIdentical) {
  if (std::system("objcopy --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU objcopy (binutils) is not installed";
  const std::vector<uint8_t> code = Pattern(0x4A, 0x23);
  std::ofstream("code.bin", std::ios::binary).write(reinterpret_cast<const char*>(code.data()), 0x4A);
  ASSERT_EQ(std::system("objcopy -I binary -O ihex --change-addresses 0x2000 code.bin from-binary.hex"), 0);
  ASSERT_EQ(std::system("objcopy -I binary -O elf32-little --change-addresses 0x2000 --set-start 0x123456 "
                        "code.bin code.elf && objcopy -O ihex code.elf from-elf.hex"),
            0);
  ASSERT_NE(dir.Read("from-binary.hex").find(":0400000300002000D9"), std::string::npos) << dir.Read("from-binary.hex");
  ASSERT_NE(dir.Read("from-elf.hex").find(":04000005001254563B"), std::string::npos) << dir.Read("from-elf.hex");

  Ok(Simulated({"mode", "flasher"}));
  for (const char* name : {"from-binary.hex", "from-elf.hex"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Ok(Simulated({"flash", "erase"})), "Status: Erasing completed\n");
    EXPECT_EQ(Ok(Simulated({"firmware", "write", name})), "Status: File write completed\n");
    Ok(Simulated({"flash", "read", "back.hex", "x2000", "x204A"}));
    EXPECT_EQ(Ok({"compare", name, "back.hex", "--to", "x204A"}), "The two files are identical!\n");
  }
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
  // The same figures as the upload's, and what lies between them and the module's own.
  EXPECT_NE(Ok(Simulated({"info"}))
                .find("splash budget: 960 bytes (splash memory 1024, less 64 the module "
                      "keeps)\nsplash stored: " +
                      std::to_string(stored + 3) + " bytes (SplashSize " + std::to_string(stored) +
                      ": the image less its 2-byte length and end marker)\n"),
            std::string::npos);
  EXPECT_EQ(Ok(Simulated({"splash", "download", "back.hex"})).rfind("Splash downloaded!\n", 0), 0u);
  EXPECT_EQ(Ok({"compare", "sp.hex", "back.hex", "--to", "x400"}), "The two files are identical!\n");
  EXPECT_EQ(Ok({"splash", "show", "back.hex"}), described);

  // The header is the one an upload from the splash editor writes for these items.
  SplashEncoder editor;
  editor.EncodeSplash(items, kModuleBudget, true);
  std::filesystem::rename("SplashContent.h", "expected.h");
  EXPECT_EQ(Ok({"splash", "header", "back.hex"}),
            "Wrote SplashContent.h: SplashSize = " + std::to_string(stored) +
                ", 8 items, 13 records, built-in initialisation\n");
  EXPECT_EQ(dir.Read("SplashContent.h"), dir.Read("expected.h"));
  EXPECT_EQ(Ok({"splash", "header", "back.hex", "-o", "other.h"}).rfind("Wrote other.h: ", 0), 0u);
  EXPECT_EQ(dir.Read("other.h"), dir.Read("expected.h"));
}

TEST_F(CliEndToEnd, SplashScriptsCompileToTheImageAndComeBackAsText) {
  WriteSplashImage("sp.hex", SampleSplash());
  std::vector<uint8_t> image(kModuleBudget, 0xFF);
  ASSERT_TRUE(LoadHexImage(image.data(), kModuleBudget, "sp.hex"));
  const std::string bytes = std::to_string((image[0] | (image[1] << 8)) + 3);

  EXPECT_EQ(Ok({"splash", "decompile", "sp.hex", "-o", "boot.splash"}),
            "Wrote boot.splash: 8 items\n");
  EXPECT_EQ(Ok({"splash", "compile", "boot.splash"}),
            "Wrote boot.hex: Splash uses " + bytes +
                " from 960 bytes, 8 items, built-in initialisation\n");
  EXPECT_EQ(dir.Read("boot.hex"), dir.Read("sp.hex"));
  // "-" is standard output, which then holds the data alone.
  const CliRun toStdout = RunCli({"splash", "decompile", "sp.hex", "-o", "-"});
  EXPECT_EQ(toStdout.out, dir.Read("boot.splash"));
  EXPECT_EQ(toStdout.err, "Wrote standard output: 8 items\n");
  auto lines = [](std::string text) {  // the captured output comes without carriage returns
    std::erase(text, '\r');
    return text;
  };
  EXPECT_EQ(lines(RunCli({"splash", "compile", "boot.splash", "-o", "-"}).out),
            lines(dir.Read("sp.hex")));

  // The module takes the script as it takes the image, and gives it back as text.
  EXPECT_EQ(Ok(Simulated({"splash", "upload", "boot.splash"})),
            "Splash uploaded successfully!\nSplash uses " + bytes + " from 960 bytes\n");
  EXPECT_EQ(Ok(Simulated({"splash", "download", "back.splash", "--text"}))
                .rfind("Splash downloaded!\n", 0),
            0u);
  EXPECT_EQ(dir.Read("back.splash"), dir.Read("boot.splash"));

  // A mistake: its place and what was expected, and nothing written or sent.
  dir.Write("bad.splash", "backlight 10\n\ncontrast 300\n");
  dir.Write("bad.hex", "kept\n");
  const CliRun bad = RunCli({"splash", "compile", "bad.splash"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "bad.splash:3:10: contrast level 300 is outside 0–255\n");
  EXPECT_EQ(dir.Read("bad.hex"), "kept\n");
  const CliRun refused = RunCli(Simulated({"splash", "upload", "bad.splash"}));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, bad.err);
  EXPECT_EQ(Ok({"--simulate", "--sim-state", "module.state", "splash", "download", "still.splash",
                "--text"})
                .rfind("Splash downloaded!\n", 0),
            0u);
  EXPECT_EQ(dir.Read("still.splash"), dir.Read("boot.splash"));

  // Too long for the budget: the item from which on it does not fit.
  const CliRun tight =
      RunCli({"splash", "compile", "boot.splash", "--budget", "60", "-o", "tight.hex"});
  EXPECT_EQ(tight.status, 1);
  EXPECT_EQ(tight.err.rfind("boot.splash:", 0), 0u) << tight.err;
  EXPECT_NE(tight.err.find(": Splash data too long! The image needs " + bytes + " bytes"),
            std::string::npos)
      << tight.err;
  EXPECT_FALSE(std::filesystem::exists("tight.hex"));
}

TEST_F(CliEndToEnd, DisplayCommandsShowOnTheVirtualModule) {
  Ok(Simulated({"lcd", "text", "Hello\nworld \\0 \\\\ and a line longer than twenty"}));
  EXPECT_EQ(Ok(Simulated({"sim", "show"})),
            "mode: normal\n"
            "display: on\n"
            "row 0: |Hello               |\n"
            "row 1: |world \u24EA \u00A5 and a line|\n"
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
  EXPECT_EQ(Ok(info), "normal\tQDX-PANEL-20\t01.03\tvirtual:0:0\t1-1.1\n");
}

// The budget is one rule: an image must be smaller than it. 959 bytes are uploaded; 960
// are refused before the module is touched.
TEST_F(CliEndToEnd, ASplashImageMustBeSmallerThanTheBudget) {
  for (const int32_t size : {kModuleBudget - 1, kModuleBudget}) {
    SCOPED_TRACE(size);
    SplashEncoder encoder;
    SplashImage image =
        encoder.EncodeSplash(SplashItemVector(ItemsOfImageSize(size)), 0x10000, false);
    ASSERT_EQ(image.placed, size);
    SplashEncoder::WriteHeader(image);
    ASSERT_TRUE(
        WriteHexImage(32, "sized.hex", image.buffer.data(), static_cast<uint32_t>(image.placed)));
    const std::string usage = "Splash uses " + std::to_string(size) + " from 960 bytes\n";
    const CliRun run = RunCli(Simulated({"splash", "upload", "sized.hex"}));
    ManualClock clock;
    if (size < kModuleBudget) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "Splash uploaded successfully!\n" + usage);
      EXPECT_EQ(StoredModule(clock)->StoredSplashSize(), size - 3);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "Splash data too long!\nERROR: " + usage);
      EXPECT_EQ(StoredModule(clock)->StoredSplashSize(), kModuleBudget - 4)
          << "the earlier image stays";
    }
  }
}

TEST_F(CliEndToEnd, ExitStatusAndMessages) {
  WriteHex("fw.hex", 0x2000, Pattern(0x40, 1));
  WriteHex("data.hex", 0, Pattern(0x40, 1));
  WriteHex("combined.hex", 0x1FE0, Pattern(0x40, 1));
  dir.Write("broken.hex", ":020000040000FA\r\n:10200000ZZ\r\n:00000001FF");
  dir.Write("garbage.state", "not a module\n");
  {
    // A real splash image, too long for the module.
    std::vector<SplashItem> rows(60, TextItem(1, 0, "twenty characters..."));
    SplashEncoder encoder;
    SplashImage image = encoder.EncodeSplash(SplashItemVector(rows), 0x10000, false);
    SplashEncoder::WriteHeader(image);
    ASSERT_TRUE(WriteHexImage(32, "long.hex", image.buffer.data(), static_cast<uint32_t>(image.placed)));
  }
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
       "ERROR: File write - Invalid hexfile\nline 2: byte count 10 needs 43 characters, the line has 11\n"},
      {{"--simulate", "--sim-mode", "flasher", "firmware", "write", "combined.hex"}, 1, "",
       "ERROR: File write - Not a firmware file\nThe file holds data at 0x1FE0, inside the boot loader's area; "
       "a firmware file starts at 0x2000. Nothing was sent to the module.\n"},
      {{"--simulate", "--sim-mode", "flasher", "firmware", "write", "missing.hex"}, 1, "",
       "ERROR: File write - Invalid hexfile\ncannot open missing.hex: No such file or directory"},
      {{"--simulate", "--sim-mode", "flasher", "flash", "read", "/nonexistent/dir/x.hex"}, 1, "",
       "ERROR: Memory read - File not written\ncannot create /nonexistent/dir/x.hex: No such file or directory"},
      {{"splash", "show", "nope.hex"}, 1, "", "Hex file seems to be invalid!\ncannot open nope.hex: No such file or directory"},
      {{"compare", ".", "fw.hex"}, 1, "", "Cannot load file 1\ncannot open .: Is a directory"},
      // Files that are no splash image say why, before any size is weighed.
      {{"--simulate", "splash", "upload", "data.hex"}, 1, "",
       "Hex file seems to be invalid!\ndata.hex is not a splash image: its first two bytes give 2049 bytes of "
       "records, the file holds 61 bytes after them"},
      {{"--simulate", "splash", "upload", "fw.hex"}, 1, "",
       "Hex file seems to be invalid!\nfw.hex holds data at 0x2000\u20130x203F, not a splash image"},
      {{"--simulate", "splash", "upload", "long.hex"}, 1, "", "Splash data too long!\nERROR: Splash uses "},
      {{"--simulate", "--sim-state", "garbage.state", "info"}, 1, "", "Cannot read the virtual module's state"},
      {{"compare", "fw.hex", "missing.hex"}, 1, "", "Cannot load file 2\ncannot open missing.hex: No such file or directory"},
      {{"splash", "show", "fw.hex"}, 1, "",
       "Hex file seems to be invalid!\nfw.hex holds data at 0x2000\u20130x203F, not a splash image"},
      {{"splash", "header", "data.hex"}, 1, "", "Hex file seems to be invalid!\ndata.hex is not a splash image"},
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
  WriteHex("combined.hex", 0x1000, Pattern(0x1040, 2));  // boot loader and firmware
  EXPECT_EQ(RunCli(Simulated({"firmware", "write", "combined.hex"})).status, 1);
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

namespace {

// Starts the program, waits until it says it serves, ends it with SIGTERM.
CliRun ServeUntilTerminated(const Args& arguments) {
  const auto cli = StartCli(arguments);
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream out(".cli-out");
    if (std::string(std::istreambuf_iterator<char>(out), {}).find("Serving") != std::string::npos) break;
  }
  cli->Terminate();
  return FinishCli(*cli);
}

// Every command's exit status when it succeeds, when it fails and when it is called wrongly,
// with the module it needs given and not given. Each run is a fresh virtual module unless
// it names a state file.
TEST_F(CliEndToEnd, EveryCommandsExitStatusForSuccessFailureAndUsage) {
  const FakeModuleClock fake;  // dozens of runs, self-tests and mode switches among them
  WriteHex("fw.hex", 0x2000, Pattern(0x40, 1));
  WriteHex("ee.hex", 0, Pattern(0x20, 2));
  WriteHex("other.hex", 0, Pattern(0x20, 3));
  WriteSplashImage("sp.hex", SampleSplash());
  dir.Write("garbage.state", "not a module\n");
  std::filesystem::create_directory("folder");
  Ok(Simulated({"splash", "upload", "sp.hex"}));  // module.state holds a splash
  Ok({"splash", "decompile", "sp.hex", "-o", "sp.splash"});
  dir.Write("plan.ini", "[provision]\neeprom = ee.hex\n");

  const Args sim = {"--simulate"};
  const Args flasher = {"--simulate", "--sim-mode", "flasher"};
  const Args broken = {"--simulate", "--sim-state", "garbage.state"};
  const Args stored = {"--simulate", "--sim-state", "module.state"};
  // A virtual module that this test holds, as serve would, for `sim key`.
  const Args held = {"--simulate", "--sim-state", "held.state"};
  ManualClock heldClock;
  ModuleEmulator heldModule(heldClock);
  StateLock heldLock;
  ASSERT_TRUE(heldLock.Acquire("held.state", Clock::Real())) << heldLock.Problem();
  SimKeyListener heldDoor(heldModule);
  std::string doorProblem;
  ASSERT_TRUE(heldDoor.Open("held.state", &doorProblem)) << doorProblem;
  auto with = [](Args options, const Args& command) {
    options.insert(options.end(), command.begin(), command.end());
    return options;
  };
  struct Case {
    const char* command;
    Args success;
    Args failure;
    int failed;  // the failure's status: 1 failed, 3 no module or the wrong mode
    Args usage;
  };
  const std::string longText(100, 'x');
  const Case cases[] = {
      {"list", with(sim, {"list"}), with(broken, {"list"}), 1, with(sim, {"list", "all"})},
      {"info", with(sim, {"info"}), with(broken, {"info"}), 1, with(sim, {"info", "now"})},
      {"mode", with(sim, {"mode", "flasher"}), with(broken, {"mode", "normal"}), 1,
       with(sim, {"mode", "sideways"})},
      {"firmware write", with(flasher, {"firmware", "write", "fw.hex"}),
       with(flasher, {"firmware", "write", "missing.hex"}), 1,
       with(flasher, {"firmware", "write"})},
      {"firmware update", with(sim, {"firmware", "update", "fw.hex"}),
       with(sim, {"firmware", "update", "missing.hex"}), 1, with(sim, {"firmware", "update"})},
      {"flash erase", with(flasher, {"flash", "erase"}), with(sim, {"flash", "erase"}), 3,
       with(flasher, {"flash", "erase", "x3000", "x2000"})},
      {"flash read", with(flasher, {"flash", "read", "out.hex", "x2000", "x2040"}),
       with(flasher, {"flash", "read", "missing/out.hex"}), 1,
       with(flasher, {"flash", "read", "out.hex", "x2000"})},
      {"eeprom write", with(sim, {"eeprom", "write", "ee.hex"}),
       with(sim, {"eeprom", "write", "folder"}), 1,
       with(sim, {"eeprom", "write", "ee.hex", "x10"})},
      {"eeprom read", with(sim, {"eeprom", "read", "out.hex"}),
       with(sim, {"eeprom", "read", "folder"}), 1,
       with(sim, {"eeprom", "read", "out.hex", "x10", "x0"})},
      {"splash upload", with(sim, {"splash", "upload", "sp.hex"}),
       with(sim, {"splash", "upload", "ee.hex"}), 1, with(sim, {"splash", "upload"})},
      {"splash download", with(stored, {"splash", "download", "back.hex"}),
       with(stored, {"splash", "download", "missing/back.hex"}), 1,
       with(sim, {"splash", "download"})},
      {"splash start", with(sim, {"splash", "start"}), with(flasher, {"splash", "start"}), 3,
       with(sim, {"splash", "start", "now"})},
      {"splash show", {"splash", "show", "sp.hex"}, {"splash", "show", "missing.hex"}, 1, {"splash", "show"}},
      {"splash header", {"splash", "header", "sp.hex", "-o", "out.h"},
       {"splash", "header", "sp.hex", "-o", "missing/out.h"}, 1, {"splash", "header", "sp.hex", "-o"}},
      {"splash compile", {"splash", "compile", "sp.splash", "-o", "out.hex"}, {"splash", "compile", "missing.splash"},
       1, {"splash", "compile", "sp.splash", "--budget", "0"}},
      {"splash decompile", {"splash", "decompile", "sp.hex", "-o", "out.splash"},
       {"splash", "decompile", "ee.hex", "-o", "out.splash"}, 1, {"splash", "decompile"}},
      {"lcd text", with(sim, {"lcd", "text", "hi"}), with(sim, {"lcd", "text", longText}), 1, with(sim, {"lcd", "text"})},
      {"lcd leds", with(sim, {"lcd", "leds", "3"}), with(flasher, {"lcd", "leds", "3"}), 3,
       with(sim, {"lcd", "leds", "300"})},
      {"lcd backlight", with(sim, {"lcd", "backlight", "3"}),
       with(flasher, {"lcd", "backlight", "3"}), 3, with(sim, {"lcd", "backlight", "21"})},
      {"lcd contrast", with(sim, {"lcd", "contrast", "3"}), with(flasher, {"lcd", "contrast", "3"}),
       3, with(sim, {"lcd", "contrast", "-1"})},
      {"lcd char", with(sim, {"lcd", "char", "1", "1", "2", "3", "4", "5", "6", "7", "8"}),
       with(flasher, {"lcd", "char", "1", "1", "2", "3", "4", "5", "6", "7", "8"}), 3,
       with(sim, {"lcd", "char", "8", "1", "2", "3", "4", "5", "6", "7", "8"})},
      {"compare",
       {"compare", "ee.hex", "ee.hex"},
       {"compare", "ee.hex", "other.hex"},
       1,
       {"compare", "ee.hex"}},
      {"sim show", with(sim, {"sim", "show"}), with(broken, {"sim", "show"}), 1, {"sim", "show"}},
      {"sim key", with(held, {"sim", "key", "1"}), with(stored, {"sim", "key", "1"}), 1,
       with(stored, {"sim", "key", "0"})},
      {"selftest", with(sim, {"selftest"}), with(broken, {"selftest"}), 1,
       with(sim, {"selftest", "now"})},
      {"provision", with(sim, {"provision", "plan.ini"}), with(sim, {"provision", "missing.ini"}),
       1, with(sim, {"provision"})},
      // Serving runs until a signal: its success is the status after SIGTERM, below.
      {"serve",
       {},
       with(sim, {"serve", "--listen", "192.0.2.1", "--port", "0"}),
       1,
       with(sim, {"serve", "--port", "70000"})},
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    covered.insert(c.command);
    CliRun success = c.success.empty() ? ServeUntilTerminated(with(sim, {"serve", "--port", "0"})) : RunCli(c.success);
    EXPECT_EQ(success.status, 0) << success.err;
    CliRun failure = RunCli(c.failure);
    EXPECT_EQ(failure.status, c.failed) << failure.err;
    EXPECT_FALSE(failure.err.empty() && failure.out.empty());  // a failure is never silent
    CliRun usage = RunCli(c.usage);
    EXPECT_EQ(usage.status, 2) << usage.err;
    EXPECT_NE(usage.err.find("Try 'vorlix4x20-cli"), std::string::npos) << usage.err;
    // Each command's help lists its own exit statuses.
    std::vector<std::string> words;
    std::istringstream split(c.command);
    for (std::string word; split >> word;) words.push_back(word);
    words.push_back("--help");
    const std::string text = RunCli(words).out;
    EXPECT_NE(text.find("Exit status:\n  0  done\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  2  usage error\n"), std::string::npos) << text;
  }
  for (const CommandSpec& spec : CommandCatalog::All()) EXPECT_EQ(covered.count(spec.words), 1u) << spec.words;
}

}  // namespace

namespace {

// Text the display cannot show as given is shown all the same, said once, and exits 1.
TEST_F(CliEndToEnd, DisplayTextThatChangesIsSaid) {
  struct Case {
    std::string text;
    const char* row0;  // as sim show prints it
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"\u00fcn\u00ef \u00ef\u00ef", "|\u00fcn\u2588 \u2588\u2588              |",
       {"Not on the display, shown as \u2588: \u00ef\n"}},
      {std::string(100, 'z'), "|zzzzzzzzzzzzzzzzzzzz|",
       {"The text does not fit the display's four rows of 20 characters: the rest is cut.\n"}},
      {std::string(79, 'a') + "\u20ac\u20ac", "|aaaaaaaaaaaaaaaaaaaa|",
       {"Not on the display, shown as \u2588: \u20ac\n",
        "The text does not fit the display's four rows of 20 characters: the rest is cut.\n"}},
      // The degree sign's code draws the small circle of the katakana set, and is shown as that.
      {"20\u00b0C \u03c0\u2192\u221e", "|20\uff9fC \u03c0\u2192\u221e            |", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CliRun run = RunCli(Simulated({"lcd", "text", c.text}));
    EXPECT_EQ(run.status, c.said.empty() ? 0 : 1);
    std::string said;
    for (const std::string& line : c.said) said += line;
    EXPECT_EQ(run.err, said);
    EXPECT_NE(Ok(Simulated({"sim", "show"})).find(std::string("row 0: ") + c.row0), std::string::npos);
  }
}

TEST_F(CliEndToEnd, CompareOfTheWholeAddressSpaceAndItsDumps) {
  WriteHex("a.hex", 0x2000, Pattern(0x4000, 1));
  std::vector<uint8_t> other = Pattern(0x4000, 1);
  other[0x10] ^= 0xFF;
  WriteHex("b.hex", 0x2000, other);
  CliRun run = RunCli({"compare", "a.hex", "b.hex", "--to", "xFFFFFFFF"});
  EXPECT_EQ(run.status, 1);
  char line[48];
  std::snprintf(line, sizeof line, "[00002010] %02X != %02X\n", Pattern(0x4000, 1)[0x10], other[0x10]);
  EXPECT_EQ(run.out, line);

  // A dump that cannot be written is said, the compare stands, and the status says so.
  std::filesystem::create_directories("f2.txt/x");
  run = RunCli({"compare", "a.hex", "a.hex", "--to", "x6000", "--dump"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "The two files are identical!\n");
  EXPECT_EQ(run.err, "cannot create f2.txt: Is a directory\n");
  EXPECT_EQ(dir.Read("f1.txt").rfind("a.hex\r\n\r\n00000000: FFFF", 0), 0u);
}

// A splash image offered to the EEPROM is written only with --yes; without, nothing is
// sent and the message says where the file belongs.
TEST_F(CliEndToEnd, EepromWriteOfASplashImageNeedsYes) {
  WriteSplashImage("sp.hex", SampleSplash());
  Ok(Simulated({"eeprom", "read", "before.hex"}));
  CliRun run = RunCli(Simulated({"eeprom", "write", "sp.hex"}));
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err,
            "sp.hex looks like a splash image: its first two bytes give the length of the splash records that "
            "follow. The splash memory takes it with 'vorlix4x20-cli --simulate --sim-state module.state splash "
            "upload sp.hex'; to write it into the EEPROM all the same: vorlix4x20-cli --simulate --sim-state "
            "module.state eeprom write sp.hex --yes\n");
  Ok(Simulated({"eeprom", "read", "after.hex"}));
  EXPECT_EQ(dir.Read("after.hex"), dir.Read("before.hex"));
  Ok(Simulated({"eeprom", "write", "sp.hex", "--yes"}));
}

// Two one-byte files that differ at x9000: without --to every address they hold is
// compared; with one that stops short, what lies beyond is said and they are not
// "identical".
TEST_F(CliEndToEnd, CompareSaysWhatItCompared) {
  WriteHex("a.hex", 0x9000, {0x11});
  WriteHex("b.hex", 0x9000, {0x22});
  struct Case {
    Args arguments;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"compare", "a.hex", "b.hex"}, 1, "[00009000] 11 != 22\n"},
      {{"compare", "a.hex", "b.hex", "--to", "x8000"},
       1,
       "Not compared: data at 0x9000 lies outside the compared range x0000\u2013x8000\n"},
      {{"compare", "a.hex", "a.hex", "--to", "x8000"},
       1,
       "Not compared: data at 0x9000 lies outside the compared range x0000\u2013x8000\n"},
      {{"compare", "a.hex", "a.hex"}, 0, "The two files are identical!\n"},
  };
  for (const Case& c : cases) {
    CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.arguments);
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.arguments);
  }
}

}  // namespace

namespace {

// Waits (real time, bounded) until the running program's standard error holds text.
bool ErrorOutputShows(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream err(".cli-err");
    if (std::string(std::istreambuf_iterator<char>(err), {}).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<uint8_t> StoredFlash(uint32_t address, uint32_t length) {
  ManualClock clock;
  return StoredModule(clock)->ReadMemory(ModuleEmulator::Memory::Flash, address, length);
}

// A real Ctrl-C in the middle of a firmware write on the slow strict module (every write
// takes 20 ms of real time): the first lets the write finish, the second (here SIGTERM,
// which counts the same) aborts it, erases the firmware's first block and exits 130.
TEST_F(CliEndToEnd, CtrlCDuringAFirmwareWriteFinishesItOrAbortsItInAKnownState) {
  // The slow module's writes keep their real 20 ms; its latency and restarts need not.
  const FakeModuleClock fake;
  const std::vector<uint8_t> firmware = Pattern(0x800, 0x21);
  WriteHex("fw.hex", 0x2000, firmware);
  const std::string finishing =
      "Stopping: the operation under way is finished first, so that the module is left in a known state. Press "
      "Ctrl-C again to abort it.\n";
  const struct {
    std::vector<void (CliProcess::*)()> signals;
    int status;
  } cases[] = {{{&CliProcess::Interrupt}, 0},
               {{&CliProcess::Interrupt, &CliProcess::Terminate}, 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signals.size());
    std::filesystem::remove("module.state");
    Ok(Simulated({"--sim-profile", "slow", "--sim-mode", "flasher", "flash", "erase"}));
    const auto cli = StartCli(
        Simulated({"--sim-profile", "slow", "--trace", "1", "firmware", "write", "fw.hex"}));
    // The first write: the firmware's first block (0x2000) is written last.
    ASSERT_TRUE(ErrorOutputShows("write: addr: 2040"));
    ((*cli).*c.signals[0])();
    if (c.signals.size() > 1) {
      ASSERT_TRUE(ErrorOutputShows(finishing));
      ((*cli).*c.signals[1])();
    }
    const CliRun run = FinishCli(*cli);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(finishing), std::string::npos) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, "Status: File write completed\n");
      EXPECT_EQ(StoredFlash(0x2000, 0x800), firmware);
    } else {
      EXPECT_NE(run.err.find("Aborting at the next request.\n"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("ERROR: File write - Aborted\nStopped by the user: the firmware is incomplete, so its "
                             "first block (0x2000) is erased: the module stays in flasher mode until a firmware "
                             "is written.\n"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(StoredFlash(0x2000, 64), std::vector<uint8_t>(64, 0xFF));
      EXPECT_NE(StoredFlash(0x2000, 0x800), firmware) << "stopped before the end";
    }
  }
}

// A file that does not fit the memory it is offered to, or that gives an address two
// different bytes, is refused before the first request: the memory stays as it was.
TEST_F(CliEndToEnd, FilesThatDoNotFitTheirMemoryAreRefusedWhole) {
  Ok(Simulated({"eeprom", "write", std::string(VORLIX_SOURCE_DIR) + "/examples/eeprom.hex"}));
  Ok(Simulated({"eeprom", "read", "before.hex"}));
  // A record at 0 and one crossing the EEPROM's end.
  {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create("straddle.hex"));
    const std::vector<uint8_t> head = Pattern(16, 1), tail = Pattern(16, 2);
    writer.WriteData(0x0000, head.data(), 16);
    writer.WriteData(0x00F8, tail.data(), 16);
    ASSERT_TRUE(writer.Finish());
  }
  const struct {
    std::string file;
    std::string detail;
  } cases[] = {
      {"straddle.hex", "line 3: data at 0x0100\u20130x0107 lies outside the EEPROM (0x0000\u20130x00FF)"},
      {std::string(VORLIX_SOURCE_DIR) + "/examples/firmware.hex",
       "lines 2\u20131025: data at 0x2000\u20130x5FFF lies outside the EEPROM (0x0000\u20130x00FF): this looks like "
       "a firmware file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CliRun run = RunCli(Simulated({"eeprom", "write", c.file}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR: File write - Invalid hexfile\n" + c.detail + "\nNothing was sent to the module.\n");
    Ok(Simulated({"eeprom", "read", "after.hex"}));
    EXPECT_EQ(dir.Read("after.hex"), dir.Read("before.hex"));
  }

  // Two records that give 0x2008 different bytes: refused, the firmware stays.
  Ok(Simulated({"mode", "flasher"}));
  Ok(Simulated({"firmware", "write", std::string(VORLIX_SOURCE_DIR) + "/examples/firmware.hex"}));
  Ok(Simulated({"flash", "read", "fw-before.hex"}));
  {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create("overlap.hex"));
    const std::vector<uint8_t> first(16, 0x11), second(16, 0x22);
    writer.WriteData(0x2000, first.data(), 16);
    writer.WriteData(0x2008, second.data(), 16);
    ASSERT_TRUE(writer.Finish());
  }
  const CliRun overlap = RunCli(Simulated({"firmware", "write", "overlap.hex"}));
  EXPECT_EQ(overlap.status, 1);
  EXPECT_EQ(overlap.err,
            "ERROR: File write - Invalid hexfile\nlines 2 and 3 both write 0x2008: 11 and 22\nNothing was sent to "
            "the module.\n");
  Ok(Simulated({"flash", "read", "fw-after.hex"}));
  EXPECT_EQ(dir.Read("fw-after.hex"), dir.Read("fw-before.hex"));
}

// A read whose file cannot be written says so, names the file and the reason, and leaves
// the file that was there; a read the module fails leaves it too.
TEST_F(CliEndToEnd, ReadsThatCannotBeWrittenLeaveThePreviousFile) {
  const FakeModuleClock fake;  // the strict module's latency
  Ok(Simulated({"mode", "flasher"}));
  dir.Write("w.hex", "previous\n");
  // Past the end of the strict module's flash, which only the module knows.
  const CliRun module =
      RunCli({"--simulate", "--sim-profile", "strict", "--sim-state", "module.state", "flash", "read", "w.hex", "x2000",
              "x7000"});
  EXPECT_EQ(module.status, 1);
  EXPECT_NE(module.err.find("ERROR: Memory read "), std::string::npos) << module.err;
  EXPECT_NE(module.err.find("\nw.hex was left as it was.\n"), std::string::npos) << module.err;
  EXPECT_EQ(dir.Read("w.hex"), "previous\n");

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
  const CliRun full = RunCli(Simulated({"flash", "read", "/dev/full", "x2000", "x2100"}));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ERROR: Memory read - File not written\ncannot write /dev/full: No space left on device\n");
  // Nothing was left beside the device.
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    EXPECT_EQ(entry.path().filename().string().rfind("full.part", 0), std::string::npos) << entry.path();
  }
}

// Two programs on one state file: the second waits for the first instead of losing its
// change when the first saves its own copy at the end.
TEST_F(CliEndToEnd, TwoProgramsOnOneStateFileKeepBothChanges) {
  WriteHex("ee.hex", 0x00, Pattern(0x20, 0x44));
  const auto server = StartCli(Simulated({"serve", "--port", "0"}));
  // The server holds the state; wait until it serves, then write the EEPROM meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream out(".cli-out");
    if (std::string(std::istreambuf_iterator<char>(out), {}).find("Serving") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::filesystem::rename(".cli-out", ".serve-out");
  std::filesystem::rename(".cli-err", ".serve-err");
  // Apart: the server's stop must not reach it (on Windows a Ctrl-C reaches every program of
  // the console).
  const auto writer = StartCli(Simulated({"eeprom", "write", "ee.hex"}), true);
  // The writer waits for the lock; the server stops and saves, then the writer goes on.
  // (Stopped at once, the server would only make the test weaker, never flaky.)
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server->Terminate();
  const CliRun written = FinishCli(*writer);
  EXPECT_EQ(written.status, 0) << written.err;
  server->Wait();
  ManualClock clock;
  EXPECT_EQ(StoredModule(clock)->ReadMemory(ModuleEmulator::Memory::Eeprom, 0, 0x20), Pattern(0x20, 0x44));
}

}  // namespace
