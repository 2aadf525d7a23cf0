#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandSpec.h"
#include "protocol/HexImage.h"
#include "protocol/LcdCharset.h"
#include "provision/ProvisionPlan.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashImageFile.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceWriter.h"
#include "splash/SplashText.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

// The files in examples/ are made here, by the code that makes such files in the tool, so
// that they stay what the tool would make. After a change of the encoder or of the items
// below, write them anew:  VORLIX_WRITE_EXAMPLES=1 build/bin/tests_cli --gtest_filter='Examples*'
namespace {

const std::filesystem::path kExamples = std::filesystem::path(VORLIX_SOURCE_DIR) / "examples";

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}


// 16 KiB for the firmware area x2000..x5FFF: a text line that says what it is, once per
// 64 bytes, so that no one takes it for code.
std::vector<uint8_t> FirmwareImage() {
  std::vector<uint8_t> bytes;
  char line[65] = {};  // the bytes after the text and its end are zeros, not what the stack held
  for (uint32_t address = 0x2000; address < 0x6000; address += 64) {
    std::snprintf(line, sizeof line, "vorlix4x20 example image, not a firmware; block %04X ------\r\n",
                  static_cast<unsigned>(address));
    bytes.insert(bytes.end(), line, line + 64);
  }
  return bytes;
}

// 256 bytes for the internal EEPROM: a name, then the addresses counting up.
std::vector<uint8_t> EepromImage() {
  const std::string name = "vorlix4x20 example EEPROM";
  std::vector<uint8_t> bytes(name.begin(), name.end());
  while (bytes.size() < 256) bytes.push_back(static_cast<uint8_t>(bytes.size()));
  return bytes;
}

SplashItem Item(SplashItemKind kind) {
  SplashItem item;
  item.kind = kind;
  return item;
}

SplashItem Level(SplashItemKind kind, int32_t level) {
  SplashItem item = Item(kind);
  item.level = level;
  return item;
}

SplashItem Wait(int32_t steps) {
  SplashItem item = Item(Timer);
  item.delay = steps;
  return item;
}

SplashItem Leds(int32_t mask) {
  SplashItem item = Item(Led);
  item.mask = mask;
  return item;
}

// Text as the text item editor takes it: typed UTF-8 with \0..\7, mapped to the display.
SplashItem Words(int32_t row, int32_t column, const std::string& typed) {
  SplashItem item = Item(Text);
  item.row = row;
  item.column = column;
  std::string codes = LcdCharset::FromUtf8(typed).codes;
  std::vector<uint8_t> bytes = SplashText::Unescape(codes);
  item.length = static_cast<int32_t>(std::min<size_t>(bytes.size(), 20 - static_cast<size_t>(column)));
  std::copy(bytes.begin(), bytes.begin() + item.length, item.text);
  return item;
}

SplashItem Glyph(int32_t character, std::array<uint8_t, 8> rows) {
  SplashItem item = Item(Font);
  item.character = character;
  std::copy(rows.begin(), rows.end(), item.glyph);
  return item;
}

SplashItem Clear() {
  SplashItem item = Item(Command);
  item.count = 1;
  item.waits[0] = 2000;
  item.instructions[0] = 0x01;
  return item;
}

SplashItem Repeat(int32_t count) {
  SplashItem item = Item(CycleStart);
  item.repeatCount = count;
  return item;
}

// A splash with one item of every kind: dark, clear, two custom characters, text, light
// up, then the LEDs run to and fro three times.
SplashItemVector SplashItems() {
  return SplashItemVector({
      Level(Brightness, 0),
      Level(Contrast, 230),
      Clear(),
      Glyph(0, {0b00000, 0b01010, 0b11111, 0b11111, 0b01110, 0b00100, 0b00000, 0b00000}),
      Glyph(1, {0b00000, 0b01010, 0b00000, 0b10001, 0b01110, 0b00000, 0b00000, 0b00000}),
      Words(0, 2, "\\0 vorlix4x20 \\1"),
      Words(1, 1, "example splash"),
      Words(3, 0, "\u00e4\u00f6\u00fc 20\u00b0C \u03c0\u2192\u221e"),
      Level(Brightness, 20),
      Wait(10),
      Repeat(3),
      Leds(0x81),
      Wait(2),
      Leds(0x42),
      Wait(2),
      Leds(0x24),
      Wait(2),
      Leds(0x18),
      Wait(2),
      Item(CycleStop),
      Leds(0x00),
  });
}

void WriteSplash(const std::string& name) {
  SplashEncoder encoder;
  // Built without lcd.ini, as in a fresh folder: the image holds the built-in initialisation.
  encoder.SetFileNames("no-lcd.ini", "SplashContent.h");
  // The virtual module's budget: 1024 bytes of splash memory less the 64 it keeps.
  SplashImage image = encoder.EncodeSplash(SplashItems(), 960, false);
  ASSERT_TRUE(image.fits);
  SplashEncoder::WriteHeader(image);
  ASSERT_TRUE(WriteHexImage(32, name, image.buffer.data(), static_cast<uint32_t>(image.placed)));
}

TEST(Examples, ShippedFilesAreWhatTheToolMakes) {
  TempDir dir;
  WriteHexRecords("firmware.hex", 0x2000, FirmwareImage(), 16);
  WriteHexRecords("eeprom.hex", 0, EepromImage(), 16);
  WriteSplash("splash.hex");
  dir.Write("splash.splash", SplashSourceWriter::Write(SplashItems()));
  const bool rewrite = std::getenv("VORLIX_WRITE_EXAMPLES") != nullptr;
  for (const char* name : {"firmware.hex", "eeprom.hex", "splash.hex", "splash.splash"}) {
    SCOPED_TRACE(name);
    if (rewrite) std::filesystem::copy_file(name, kExamples / name, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Slurp(kExamples / name), dir.Read(name)) << "examples/" << name << " is out of date";
  }
}

// The splash example as text makes the example image, byte for byte.
TEST(Examples, SplashScriptCompilesToTheSplashImage) {
  SplashEncoder encoder;
  encoder.SetFileNames("no-lcd.ini", "SplashContent.h");
  const SplashCompiler::Output compiled = SplashCompiler::CompileFile(
      (kExamples / "splash.splash").string(), SplashCompiler::kDefaultBudget, encoder);
  ASSERT_TRUE(compiled.ok) << compiled.problem;
  SplashImageFile image;
  ASSERT_TRUE(image.Load((kExamples / "splash.hex").string())) << image.Problem();
  EXPECT_EQ(compiled.image, image.Bytes());
}

// The README's command-line examples, run as written from a copy of examples/: the block
// after the line "<!-- examples -->" up to the end of its code block.
TEST(Examples, ReadmeExamplesRunAsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "the README's commands as a Linux shell runs them; under Wine "
                  "tests/windows/cli_examples.sh runs them as a Windows user would";
#endif
  const std::string readme = Slurp(std::filesystem::path(VORLIX_SOURCE_DIR) / "README.md");
  const size_t marker = readme.find("<!-- examples -->");
  ASSERT_NE(marker, std::string::npos);
  const size_t open = readme.find("```sh\n", marker);
  const size_t close = readme.find("```\n", open + 6);
  ASSERT_NE(close, std::string::npos);
  const std::string script = readme.substr(open + 6, close - open - 6);

  TempDir dir;
  // A fresh clone's layout: the examples folder beside build/bin.
  std::filesystem::create_directories("build");
  std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe").parent_path(), "build/bin");
  std::filesystem::copy(kExamples, "examples");
  dir.Write("examples.sh", "set -eu\n" + script);
  const std::string command = "bash examples.sh >examples.out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << dir.Read("examples.out");
}

// The plans shown to users, read exactly as written: the README's INI block and the one in
// the provision command's help, notes after the values included.
TEST(Examples, PlansShownToUsersReadAsWritten) {
  const std::string readme = Slurp(std::filesystem::path(VORLIX_SOURCE_DIR) / "README.md");
  const size_t open = readme.find("```ini\n");
  ASSERT_NE(open, std::string::npos);
  const size_t close = readme.find("```\n", open + 7);
  ASSERT_NE(close, std::string::npos);

  std::string help;
  for (const CommandSpec& command : CommandCatalog::All()) {
    if (command.id == CommandId::Provision) help = command.details;
  }
  const size_t from = help.find("  [provision]");
  const size_t to = help.find("Every key");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << help;

  const struct {
    const char* where;
    std::string plan;
    std::vector<std::string> files;  // firmware, eeprom, splash
  } cases[] = {
      {"README.md", readme.substr(open + 7, close - open - 7), {"firmware.hex", "panel-settings.hex", "splash_write.hex"}},
      {"provision --help", help.substr(from, to - from), {"firmware.hex", "settings.hex", "splash_write.hex"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ProvisionPlan plan;
    std::string error;
    ASSERT_TRUE(plan.Parse(c.plan, "/plans", &error)) << error;
    // As the system writes paths: with backslashes on Windows.
    auto planned = [](const std::string& file) {
      return ("/plans" / std::filesystem::path(file)).make_preferred().string();
    };
    EXPECT_EQ(plan.Firmware(), planned(c.files[0]));
    EXPECT_EQ(plan.FirmwareVersion(), (ProvisionPlan::Version{1, 3}));
    EXPECT_EQ(plan.Eeprom(), planned(c.files[1]));
    EXPECT_EQ(plan.Splash(), planned(c.files[2]));
  }
}

}  // namespace
