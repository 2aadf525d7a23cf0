#include "manual/BashCompletion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/TempDir.h"
#include "tests/manual/ShellRun.h"

namespace {

struct CompletionCase {
  const char* line;      // what is typed after the program's name; the last word is completed
  const char* expected;  // the offers, sorted, one space between them
};

// Completes `line` as bash would when Tab is pressed at its end.
// `prelude` runs before, e.g. to point the completion at a test's own sysfs.
std::string Complete(const std::string& line, const std::string& prelude = "") {
  std::string words = "vorlix4x20-cli";
  int count = 1;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      words += " " + ShellRun::Quote(word);
      ++count;
      word.clear();
    } else {
      word += c;
    }
  }
  words += " " + ShellRun::Quote(word);
  const std::string script = "source completion; " + prelude + "COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(count) +
                             "; _vorlix4x20_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '";
  ShellRun run = ShellRun::Of("bash -c " + ShellRun::Quote(script));
  EXPECT_EQ(run.status, 0) << line;
  if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
  return run.out;
}

TEST(BashCompletionTest, OffersCommandsArgumentsAndOptionValues) {
  TempDir dir;
  dir.Write("completion", BashCompletion::Cli());
  dir.Write("firmware.hex", "");
  dir.Write("fonts.txt", "");
  const CompletionCase cases[] = {
      {"fl", "flash"},
      {"flash ", "erase read"},
      {"flash r", "read"},
      {"flash read f", "firmware.hex fonts.txt"},
      {"flash read firmware.hex ", ""},  // FROM: a number, nothing to offer
      {"mode ", "flasher normal"},
      {"mode normal ", ""},
      {"compare firmware.hex fi", "firmware.hex"},
      {"compare firmware.hex firmware.hex --d", "--dump"},
      {"lcd --d", ""},  // --dump belongs to compare
      {"--sim-mode ", "flasher normal"},
      {"--trace ", "0 1 2 3"},
      {"--sim-state f", "firmware.hex fonts.txt"},
      {"--simulate --sim-state lcd l", "lcd list"},  // "lcd" was the state file, not a command
      {"--simulate --sim-state s.st lcd b", "backlight"},
      {"help sp", "splash"},
      {"sim ", "key show"},
      {"-q --ver", "--version"},
      // files wherever a command or option takes one
      {"provision f", "firmware.hex fonts.txt"},
      {"provision firmware.hex --log f", "firmware.hex fonts.txt"},
      {"provision firmware.hex --w", "--watch"},
      {"splash header firmware.hex -o f", "firmware.hex fonts.txt"},
      {"splash header firmware.hex --output f", "firmware.hex fonts.txt"},
      {"selftest --trace-file f", "firmware.hex fonts.txt"},
      {"selftest --trace-file firmware.hex --y", "--yes"},
      {"compare firmware.hex firmware.hex --to ", ""},  // END: a number
      {"serve --po", "--port"},
      {"serve --keys 1=Up --li", "--listen"},
  };
  for (const CompletionCase& c : cases) EXPECT_EQ(Complete(c.line), c.expected) << "'" << c.line << "'";
}

// --path takes a device node or a USB port: the ports of the modules attached, in either
// mode, found without opening them; other HID devices' ports are not offered.
TEST(BashCompletionTest, PathOffersTheModulesPorts) {
  TempDir dir;
  dir.Write("completion", BashCompletion::Cli());
  const std::filesystem::path usb = dir.Path() / "devices/usb1/1-1";
  const struct {
    const char* node;
    const char* device;
  } nodes[] = {
      {"hidraw0", "1-1.4/1-1.4:1.0/0003:04D8:C001.0005"},
      {"hidraw1", "1-1.4/1-1.4:1.2/0003:04D8:C001.0007"},  // the same module's other interface
      {"hidraw2", "1-1.2/1-1.2:1.0/0003:04D8:F001.0009"},  // a module in flasher mode
      {"hidraw3", "1-1.3/1-1.3:1.0/0003:046D:C52B.000A"},  // a mouse
  };
  for (const auto& n : nodes) {
    std::filesystem::create_directories(usb / n.device);
    std::filesystem::create_directories(dir.Path() / "class" / n.node);
    std::filesystem::create_symlink(usb / n.device, dir.Path() / "class" / n.node / "device");
  }
  const std::string sysfs = "_vorlix4x20_cli_sysfs=" + ShellRun::Quote((dir.Path() / "class").string()) + "; ";
  EXPECT_EQ(Complete("--path 1-", sysfs), "1-1.2 1-1.4");
  EXPECT_EQ(Complete("--path 1-1.4", sysfs), "1-1.4");
  EXPECT_EQ(Complete("--path " + dir.Path().string() + "/comp", sysfs), dir.Path().string() + "/completion");
}

TEST(BashCompletionTest, FirstWordOffersEveryCommandGroup) {
  TempDir dir;
  dir.Write("completion", BashCompletion::Cli());
  const std::string offers = " " + Complete("") + " ";
  for (const char* group : {"help", "list", "info", "mode", "firmware", "flash", "eeprom", "splash", "lcd", "compare"}) {
    EXPECT_NE(offers.find(std::string(" ") + group + " "), std::string::npos) << group;
  }
}

}  // namespace
