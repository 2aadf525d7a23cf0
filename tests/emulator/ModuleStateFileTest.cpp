/*
 * Checks that a module emulator's state file carries the whole module across a save and load:
 * display memory, glyphs, cursor and shift, LEDs, backlight, contrast, each memory area and the
 * mode. Malformed, unknown or mismatched files must be refused with a message naming the file,
 * line and reason, and must leave the running module as it was. Failures to open or create a file
 * report the system's error text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "emulator/ModuleEmulator.h"
#include "support/ManualClock.h"
#include "tests/common/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Memory = ModuleEmulator::Memory;

// Opens port 0 for one report, pads it with zeros to the 64-byte report size, writes it and closes
// the port; the open error is not examined, so a failed open only shows in later assertions.
void Send(ModuleEmulator& module, Bytes report) {
  int error = 0;
  int port = module.OpenPort(0, &error);
  report.resize(64, 0);
  module.PortWrite(port, report.data(), report.size());
  module.ClosePort(port);
}

class StateFile : public ::testing::Test {
 protected:
  // SaveState, LoadState and dir.Read/Write all use bare file names, so the tests rely on relative
  // names landing in this temporary directory.
  TempDir dir;
  ManualClock clock;
};

TEST_F(StateFile, RoundTripKeepsTheWholeModule) {
  ModuleEmulator module(clock);
  Send(module, {0x94, 0x00, 0x03, 0x00, 0x32, 0x0F, 0x00, 0x32, 0x18, 0x00, 0x32, 0xC2});  // cursor, shift, row 1
  Send(module, {0x95, 0x01, 0x00, 0x01, 0x03, 'a', 'b', 0x02});
  Send(module, {0x94, 0x00, 0x01, 0x00, 0x64, 0x50});
  Send(module, {0x95, 0x01, 0x00, 0x01, 0x08, 1, 2, 3, 4, 5, 6, 7, 8});
  Send(module, {0x81, 0xA5});
  Send(module, {0x91, 0x0C});
  Send(module, {0x92, 0x40});
  module.WriteMemory(Memory::Eeprom, 0x80, {9, 8, 7});
  module.WriteMemory(Memory::Splash, 0, {0x05, 0x00, 0x03, 0x72, 0x00, 0x00, 0xFF, 0xFF});
  module.WriteMemory(Memory::Flash, 0x7FFE, {0x12, 0x34});
  ASSERT_TRUE(module.SaveState("module.state"));

  // Built in flasher mode so that the normal mode checked below can only have come from the file.
  ModuleEmulator copy(clock, ModuleEmulator::Mode::Flasher);
  ASSERT_TRUE(copy.LoadState("module.state"));
  EXPECT_EQ(copy.CurrentMode(), ModuleEmulator::Mode::Normal);
  EXPECT_EQ(copy.DisplayRows(), module.DisplayRows());
  EXPECT_EQ(copy.Glyphs(), module.Glyphs());
  EXPECT_EQ(copy.CursorAddress(), module.CursorAddress());
  EXPECT_TRUE(copy.CursorOn());
  EXPECT_TRUE(copy.BlinkOn());
  EXPECT_EQ(copy.Leds(), 0xA5);
  EXPECT_EQ(copy.Backlight(), 12);
  EXPECT_EQ(copy.Contrast(), 0x40);
  // The first 0x8000 bytes of each memory cover the flash write at 0x7FFE..0x7FFF and the EEPROM
  // bytes at 0x80.
  for (Memory memory : {Memory::Flash, Memory::Eeprom, Memory::Splash})
    EXPECT_EQ(copy.ReadMemory(memory, 0, 0x8000), module.ReadMemory(memory, 0, 0x8000));
  // The splash written above starts with the size bytes 0x05, 0x00, low byte first, so the stored
  // size reads back as 5.
  EXPECT_EQ(copy.StoredSplashSize(), 5);

  // Writing after the load carries on where the saved module stopped (the shift and the
  // CGRAM address survive).
  Send(module, {0x95, 0x01, 0x00, 0x01, 0x01, 0x1F});
  Send(copy, {0x95, 0x01, 0x00, 0x01, 0x01, 0x1F});
  EXPECT_EQ(copy.Glyphs(), module.Glyphs());
}

TEST_F(StateFile, FlasherModeIsKept) {
  ModuleEmulator module(clock, ModuleEmulator::Mode::Flasher);
  ASSERT_TRUE(module.SaveState("flasher.state"));
  ModuleEmulator copy(clock);
  ASSERT_TRUE(copy.LoadState("flasher.state"));
  // The copy was built in normal mode, so the product id it reports can only reflect the mode
  // loaded from the file.
  EXPECT_EQ(copy.ProductId(), 0xF001);
}

TEST_F(StateFile, BadFilesChangeNothing) {
  ModuleEmulator module(clock);
  ASSERT_TRUE(module.SaveState("good.state"));
  std::string good = dir.Read("good.state");
  // Copies the good text and swaps the first occurrence of from; the text must occur, or find
  // returns npos and replace throws std::out_of_range.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each refusal says where and why.
  const std::string last = std::to_string(std::count(good.begin(), good.end(), '\n') + 1);
  const std::string notState =
      "bad.state, line 1: not a virtual module's state (\"vorlix4x20-module-state 1\" expected)";
  struct Case {
    const char* name;
    std::string content;
    std::string problem;
  };
  const Case cases[] = {
      {"empty", "", notState},
      {"another kind of file", "hello\n", notState},
      {"another version", replace("vorlix4x20-module-state 1", "vorlix4x20-module-state 2"),
       notState},
      {"unknown key", good + "colour blue\n", "bad.state, line " + last + ": unknown key 'colour'"},
      {"bad mode", replace("mode normal", "mode sleepy"),
       "bad.state, line 2: a bad value for 'mode'"},
      {"bad hex", replace("ddram 2020", "ddram 2G20"),
       "bad.state, line 11: a bad value for 'ddram'"},
      {"short ddram", replace("ddram 2020", "ddram 20"),
       "bad.state, line 11: a bad value for 'ddram'"},
      {"memory past its end", good + "memory eeprom 255 0102\n",
       "bad.state, line " + last + ": a bad value for 'memory'"},
      {"unknown memory", good + "memory rom 0 01\n",
       "bad.state, line " + last + ": a bad value for 'memory'"},
  };
  // Changes the LEDs after the save so that a load applying even part of a bad file would show as
  // a changed LED value.
  Send(module, {0x81, 0x3C});
  for (const Case& c : cases) {
    dir.Write("bad.state", c.content);
    std::string problem;
    EXPECT_FALSE(module.LoadState("bad.state", &problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(module.Leds(), 0x3C) << c.name;
  }
  std::string problem;
  EXPECT_FALSE(module.LoadState("missing.state", &problem));
  EXPECT_EQ(problem, "cannot open missing.state: No such file or directory");
  EXPECT_FALSE(module.SaveState("no-such-folder/x.state", &problem));
  EXPECT_EQ(problem, "cannot create no-such-folder/x.state: No such file or directory");
}

}  // namespace
