/*
 * Checks the readable side of splash items: the one-line list texts DescribeItem gives for each
 * kind, the names SplashText::InstructionName gives to instruction bytes, and the EscapeText and
 * UnescapeText pair that shows text bytes with backslash escapes. The escape tests require that
 * unescaping the escaped form gives back every byte and that escapes UnescapeText does not take
 * pass through as typed.
 */
#include <gtest/gtest.h>

#include <random>

#include "splash/SplashText.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// Backlight levels show as level × 5 percent (7 gives 35 %); contrast runs the other way, 0 is 100
// % and 255 is 0 %, with 128 at 49 %; rows and columns show 1-based; timers show their hundreds
// times 100 msec, and 65535 as forever; LEDs show X for on and O for off, so 0x81 lights both
// ends.
TEST(SplashTextTest, Descriptions) {
  const struct {
    SplashItem item;
    std::string text;
  } cases[] = {
      {Simple(Brightness, 20), "Backlight: 100 %"},
      {Simple(Brightness, 7), "Backlight: 35 %"},
      {Simple(Brightness, 0), "Backlight: 0 %"},
      {Simple(Contrast, 0), "Contrast: 100 %"},
      {Simple(Contrast, 255), "Contrast: 0 %"},
      {Simple(Contrast, 128), "Contrast: 49 %"},
      {TextItem(0, 4, std::string("A\0\\", 3)), "Text:[1:5] A\\0\\\\"},
      {TextItem(3, 19, ""), "Text:[4:20] "},
      {Simple(Timer, 10), "Timer: 1000 msec"},
      {Simple(Timer, 65534), "Timer: 6553400 msec"},
      {Simple(Timer, 65535), "Timer: forever"},
      {CommandItem({{10000, 0x01}, {100, 0x0C}, {100, 0x18}}),
       "Command: clear, display or cursor on/off, display or cursor shift"},
      {CommandItem({}), "Command: "},
      {Simple(Led, 0x81), " X O O O O O O X"},
      {Simple(Led, 0), " O O O O O O O O"},
      {FontItem(6, {}), "Font: 6"},
      {Simple(CycleStart, 3), "Start block (repeat: 3)"},
      {Simple(CycleStop), "Stop block"},
      {Simple(NoKind), "Unknown"},
      {Simple(BrightnessAutofade), "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeItem(c.item), c.text);
}

// Every byte from 0 to 255 is checked: the name depends only on the highest set bit, and 0 and 1
// share "clear".
TEST(SplashTextTest, InstructionNamesByHighestBit) {
  const struct {
    int from, to;
    const char* name;
  } classes[] = {{0x00, 0x01, "clear"},
                 {0x02, 0x03, "return"},
                 {0x04, 0x07, "entry mode set"},
                 {0x08, 0x0F, "display or cursor on/off"},
                 {0x10, 0x1F, "display or cursor shift"},
                 {0x20, 0x3F, "function set"},
                 {0x40, 0x7F, "CGRAM"},
                 {0x80, 0xFF, "DDRAM"}};
  for (const auto& c : classes)
    for (int i = c.from; i <= c.to; ++i) EXPECT_STREQ(SplashText::InstructionName(static_cast<uint8_t>(i)), c.name) << i;
}

// length 500 runs far past the text; the expected size is the prefix, the three letters and 18
// two-character entries, so the description stays bounded however large length is.
TEST(SplashTextTest, DescriptionOfAnOverlongTextStaysWithinTheRecord) {
  SplashItem item = TextItem(0, 0, "abc");
  item.length = 500;
  EXPECT_EQ(DescribeItem(item).size(), std::string("Text:[1:1] ").size() + 3 + 18 * 2);
}

// A backslash followed by anything other than 0–7 or another backslash, or at the end of the text,
// stays as typed; bytes that are not UTF-8 pass through unchanged.
TEST(SplashTextTest, Unescaping) {
  const struct {
    std::string typed;
    std::string bytes;
  } cases[] = {
      {"a\\9", "a\\9"},
      {"a\\", "a\\"},
      {"\\\\\\0", std::string("\\\0", 2)},
      {"\\7x\\8", "\x07x\\8"},
      {"\\\\0", "\\0"},
      {"", ""},
      {"\xE4\xFF", "\xE4\xFF"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = UnescapeText(c.typed);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.typed;
  }
}

// Random bytes come mostly from 0–7 and the backslash, the bytes escaping changes, under a fixed
// seed; a null pointer with a nonzero size escapes to an empty string.
TEST(SplashTextTest, EscapingRoundTripsEveryByte) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(UnescapeText(EscapeText(all.data(), all.size())), all);
  std::mt19937 rng(7);
  for (int run = 0; run < 1000; ++run) {
    std::vector<uint8_t> bytes(rng() % 24);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() % 12 < 6 ? rng() % 8 : (rng() % 3 ? '\\' : rng()));
    ASSERT_EQ(UnescapeText(EscapeText(bytes.data(), bytes.size())), bytes) << Hex(bytes);
  }
  EXPECT_EQ(EscapeText(nullptr, 5), "");
}

}  // namespace
