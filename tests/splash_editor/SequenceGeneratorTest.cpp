/*
 * Checks what SequenceGenerator builds: fades as level items each followed by a timer, scrolling
 * text as 20-character rows each followed by a timer, and typed text fitted to the rest of its
 * row. The helpers Levels and TextOf turn generated items back into numbers and strings, so each
 * table case compares in one line.
 */
#include <gtest/gtest.h>

#include "splash/SequenceGenerator.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

// Reads items in pairs, level item then timer, and checks both; an empty sequence gives no levels,
// which is what the from = to case expects.
std::vector<int> Levels(const std::vector<SplashItem>& items, SplashItemKind kind, int delay) {
  std::vector<int> levels;
  for (size_t i = 0; i < items.size(); i += 2) {
    EXPECT_EQ(items[i].kind, kind);
    levels.push_back(items[i].level);
    EXPECT_EQ(items[i + 1], MakeTimer(delay)) << "after level item " << i / 2;
  }
  return levels;
}

std::string TextOf(const SplashItem& item) {
  // Uses the stored length, not a terminator, so a NUL byte inside the text stays in the compared
  // string.
  return std::string(reinterpret_cast<const char*>(item.text), static_cast<size_t>(item.length));
}

TEST(SequenceGeneratorTest, FadesKeepTheRunningLevelInSinglePrecision) {
  struct Case {
    int from, to, steps;
    std::vector<int> levels;
  };
  const std::vector<Case> cases = {
      {0, 20, 5, {0, 4, 8, 12, 16, 20}},          // lands on the end: steps + 1 items
      {0, 20, 7, {0, 2, 5, 8, 11, 14, 17, 20}},   // overshoots: the target is added at the end
      {20, 0, 3, {20, 13, 6, 0}},
      {20, 0, 7, {20, 17, 14, 11, 8, 5, 2, 0}},
      {20, 1, 3, {20, 13, 7, 1}},
      {255, 0, 5, {255, 204, 153, 102, 51, 0}},   // contrast fade with the editor's start values
      {3, 4, 1, {3, 4}},
      {7, 7, 5, {}},                               // from = to: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " in " << c.steps);
    // The running level is cut toward zero: 0 -> 20 in 7 steps gives 2.857 -> 2 and 5.714 -> 5,
    // and 20 -> 1 in 3 steps gives 13.67 -> 13 and 7.33 -> 7 before the target 1.
    auto items = SequenceGenerator::Fade(Brightness, c.from, c.to, c.steps, 10);
    EXPECT_EQ(Levels(items, Brightness, 10), c.levels);
  }
}

// Another kind and another delay show that both reach every item instead of staying at Brightness
// and 10.
TEST(SequenceGeneratorTest, FadeCarriesItsKindAndDelay) {
  auto items = SequenceGenerator::Fade(Contrast, 0, 10, 2, 33);
  EXPECT_EQ(Levels(items, Contrast, 33), (std::vector<int>{0, 5, 10}));
}

TEST(SequenceGeneratorTest, ScrollingTextShiftsOnePlacePerItem) {
  struct Case {
    std::string text;
    int times;
    bool left;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"HELLO", 3, true,
       {"HELLO               ", "ELLO                ", "LLO                 "}},
      {"HELLO", 2, false, {"HELLO               ", " HELLO              "}},
      // Longer than a row: cut to 20, and the cut part never comes back.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, true, {"ABCDEFGHIJKLMNOPQRST", "BCDEFGHIJKLMNOPQRST "}},
      // Taken literally: a backslash and a digit stay two characters.
      {"\\1", 1, true, {"\\1                  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 2 passed here comes back as row 1 and the 7 as each timer's delay.
    auto items = SequenceGenerator::ScrollingText(c.text, c.times, 7, 2, c.left);
    ASSERT_EQ(items.size(), c.rows.size() * 2);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const SplashItem& text = items[2 * i];
      EXPECT_EQ(text.kind, Text);
      EXPECT_EQ(text.row, 1);
      EXPECT_EQ(text.column, 0);
      EXPECT_EQ(text.length, 20);
      EXPECT_EQ(TextOf(text), c.rows[i]);
      EXPECT_EQ(items[2 * i + 1], MakeTimer(7));
    }
  }
}

TEST(SequenceGeneratorTest, TypedTextIsFittedToTheRestOfTheRow) {
  struct Case {
    int row, column;
    std::string typed;
    std::string stored;
  };
  // The stored width is 21 - column: column 15 leaves 6, so "ABCDEFGH" is cut and "AB" is padded.
  // Unlike scrolling text, a backslash and 0 become one NUL byte, and two backslashes become one
  // backslash.
  const std::vector<Case> cases = {
      {2, 15, "ABCDEFGH", "ABCDEF"},
      {2, 15, "AB", "AB    "},
      {1, 1, "\\0x", std::string("\0x", 2) + std::string(18, ' ')},
      {4, 19, "\\\\", "\\ "},
      {1, 1, "", std::string(20, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SplashItem item = SequenceGenerator::TypedText(c.row, c.column, c.typed);
    EXPECT_EQ(item.kind, Text);
    EXPECT_EQ(item.row, c.row - 1);
    EXPECT_EQ(item.column, c.column - 1);
    EXPECT_EQ(item.length, static_cast<int>(c.stored.size()));
    EXPECT_EQ(TextOf(item), c.stored);
    EXPECT_EQ(item.text[item.length], 0);
    // These wait and flag values are the same in every case, whatever the position or text.
    EXPECT_EQ(item.instrWait, 100);
    EXPECT_EQ(item.instrFlags, 0);
    EXPECT_EQ(item.dataWait, 64);
    EXPECT_EQ(item.dataFlags, 1);
  }
}

}  // namespace
