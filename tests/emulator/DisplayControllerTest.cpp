#include <gtest/gtest.h>

#include "emulator/DisplayController.h"

namespace {

void Text(DisplayController& lcd, const std::string& text) {
  for (char c : text) lcd.Data(static_cast<uint8_t>(c));
}

std::string Spaces(size_t n) { return std::string(n, ' '); }

std::string Pad(const std::string& text) { return text + Spaces(20 - text.size()); }

TEST(DisplayController, EachRowStartsAtItsAddress) {
  const struct {
    uint8_t instruction;
    int row;
  } cases[] = {{0x80, 0}, {0xC0, 1}, {0x94, 2}, {0xD4, 3}};
  for (const auto& c : cases) {
    DisplayController lcd;
    lcd.Instruction(c.instruction);
    Text(lcd, "abc");
    auto rows = lcd.Rows();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[r], r == c.row ? Pad("abc") : Spaces(20)) << "row " << r;
  }
}

TEST(DisplayController, TextRunsOnAsTheControllerCountsAddresses) {
  const struct {
    uint8_t start;
    std::array<std::string, 4> rows;
  } cases[] = {
      // Row 0 continues in row 2 (the same controller line), row 1 in row 3.
      {0x80 | 0x0F, {Spaces(15) + "ABCDE", Spaces(20), "FG" + Spaces(18), Spaces(20)}},
      {0x80 | 0x4F, {Spaces(20), Spaces(15) + "ABCDE", Spaces(20), "FG" + Spaces(18)}},
      // The end of the first line leads into the second, the end of the second to the start.
      {0x80 | 0x25, {Spaces(20), "DEFG" + Spaces(16), Spaces(17) + "ABC", Spaces(20)}},
      {0x80 | 0x65, {"DEFG" + Spaces(16), Spaces(20), Spaces(20), Spaces(17) + "ABC"}},
  };
  for (const auto& c : cases) {
    DisplayController lcd;
    lcd.Instruction(c.start);
    Text(lcd, "ABCDEFG");
    EXPECT_EQ(lcd.Rows(), c.rows) << "start " << std::hex << int{c.start};
  }
}

TEST(DisplayController, ClearHomeAndEntryMode) {
  DisplayController lcd;
  lcd.Instruction(0x04);  // decrement, no shift
  lcd.Instruction(0x85);
  Text(lcd, "AB");
  EXPECT_EQ(lcd.Rows()[0], Spaces(4) + "BA" + Spaces(14));
  EXPECT_EQ(lcd.CursorAddress(), 3);
  lcd.Instruction(0x01);  // clear: blank, address 0, increment again
  EXPECT_EQ(lcd.Rows()[0], Spaces(20));
  EXPECT_EQ(lcd.CursorAddress(), 0);
  Text(lcd, "xy");
  EXPECT_EQ(lcd.Rows()[0], Pad("xy"));
  lcd.Instruction(0x02);  // home keeps the text
  EXPECT_EQ(lcd.CursorAddress(), 0);
  EXPECT_EQ(lcd.Rows()[0], Pad("xy"));
}

TEST(DisplayController, CursorAndDisplayShifts) {
  DisplayController lcd;
  lcd.Instruction(0x80);
  Text(lcd, "0123456789");
  lcd.Instruction(0x10);  // cursor left
  EXPECT_EQ(lcd.CursorAddress(), 9);
  lcd.Instruction(0x14);  // cursor right
  EXPECT_EQ(lcd.CursorAddress(), 10);

  lcd.Instruction(0x18);  // display left: everything moves one place left
  EXPECT_EQ(lcd.Rows()[0], "123456789" + Spaces(11));
  lcd.Instruction(0x1C);  // and back
  lcd.Instruction(0x1C);  // display right
  EXPECT_EQ(lcd.Rows()[0], " 0123456789" + Spaces(9));
  // Row 2 shows the other half of the same line, shifted alike: its last column shows
  // what left row 0.
  lcd.Instruction(0x02);
  lcd.Instruction(0x18);
  EXPECT_EQ(lcd.Rows()[2][19], '0');
}

TEST(DisplayController, EntryModeWithShiftMovesTheDisplay) {
  DisplayController lcd;
  lcd.Instruction(0x07);  // increment and shift
  lcd.Instruction(0x80 | 0x14);
  Text(lcd, "ab");
  // Two writes shift the display two places left; row 0 now shows 0x02..0x15.
  EXPECT_EQ(lcd.Rows()[0], Spaces(18) + "ab");
}

TEST(DisplayController, DisplayControlFlags) {
  DisplayController lcd;
  lcd.Instruction(0x0F);
  EXPECT_TRUE(lcd.DisplayOn());
  EXPECT_TRUE(lcd.CursorOn());
  EXPECT_TRUE(lcd.BlinkOn());
  lcd.Instruction(0x0A);
  EXPECT_FALSE(lcd.DisplayOn());
  EXPECT_TRUE(lcd.CursorOn());
  EXPECT_FALSE(lcd.BlinkOn());
}

TEST(DisplayController, CustomCharactersLiveInCgram) {
  DisplayController lcd;
  lcd.Instruction(0x40 + 8 * 3);
  for (uint8_t row : {0x1F, 0x11, 0xFF, 0x00, 0x0A, 0x04, 0x1B, 0x15}) lcd.Data(row);
  // Data keeps going to CGRAM (wrapping past its end) until a display address is set.
  for (int i = 0; i < 40; ++i) lcd.Data(0x01);
  auto glyphs = lcd.Glyphs();
  EXPECT_EQ(glyphs[3], (DisplayController::Glyph{0x1F, 0x11, 0x1F, 0x00, 0x0A, 0x04, 0x1B, 0x15}));
  EXPECT_EQ(glyphs[7][7], 0x01);
  EXPECT_EQ(glyphs[0][0], 0x01);
  EXPECT_EQ(glyphs[2][7], 0x00);
  EXPECT_EQ(lcd.Rows()[0], Spaces(20));
  lcd.Instruction(0x80);
  lcd.Data(3);
  EXPECT_EQ(lcd.Rows()[0][0], '\x03');
}

TEST(DisplayController, OneLineModeRunsThroughEightyAddresses) {
  DisplayController lcd;
  lcd.Instruction(0x30);
  lcd.Instruction(0x80 | 0x4F);
  Text(lcd, "AB");
  EXPECT_EQ(lcd.CursorAddress(), 1);
  EXPECT_EQ(lcd.Rows()[0][0], 'B');
}

}  // namespace
