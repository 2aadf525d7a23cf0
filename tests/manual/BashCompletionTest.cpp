#include "manual/BashCompletion.h"

#include <gtest/gtest.h>

#include "tests/common/TempDir.h"
#include "tests/manual/ShellRun.h"

namespace {

struct CompletionCase {
  const char* line;      // what is typed after the program's name; the last word is completed
  const char* expected;  // the offers, sorted, one space between them
};

// Completes `line` as bash would when Tab is pressed at its end.
std::string Complete(const std::string& line) {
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
  const std::string script = "source completion; COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(count) +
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

TEST(BashCompletionTest, FirstWordOffersEveryCommandGroup) {
  TempDir dir;
  dir.Write("completion", BashCompletion::Cli());
  const std::string offers = " " + Complete("") + " ";
  for (const char* group : {"help", "list", "info", "mode", "firmware", "flash", "eeprom", "splash", "lcd", "compare"}) {
    EXPECT_NE(offers.find(std::string(" ") + group + " "), std::string::npos) << group;
  }
}

}  // namespace
