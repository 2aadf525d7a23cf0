#include <gtest/gtest.h>

#include <string>

#include "cli/OfflineCommands.h"
#include "cli/ProgressBar.h"
#include "tests/cli/CliHarness.h"

namespace {

TEST(ProgressBar, BarStaysInItsFrameWhateverTheCounts) {
  struct Case {
    int64_t current;
    int64_t total;
    const char* line;
  };
  const Case cases[] = {
      {0, 10, "T [..............................] 0%"},
      {3, 4, "T [######################........] 75%"},
      {257, 256, "T [##############################] 100%"},  // a count one past its total
      {1, 0, "T [##############################] 100%"},    // a single step has total 0
      {-1, 10, "T [..............................] 0%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressBar::Line("T", c.current, c.total), c.line);
}

TEST(ProgressBar, RedrawsInPlaceAndLeavesAClearLine) {
  CapturedConsole console;
  {
    ProgressBar bar(console.Get().ErrStream(), true);
    bar.Update("Writing 1 from 2", 1, 2);
    bar.Status("Hi");
  }  // going out of scope clears what is left
  const std::string first = "\r" + ProgressBar::Line("Writing 1 from 2", 1, 2);
  const std::string second = "\rHi" + std::string(first.size() - 3, ' ');
  EXPECT_EQ(console.Err(), first + second + "\r  \r");

  ProgressBar off(console.Get().ErrStream(), false);
  off.Update("Writing 1 from 2", 1, 2);
  off.Clear();
  EXPECT_EQ(console.Err(), first + second + "\r  \r");
}

TEST(SimShow, RowsShowEachCodeAsTheCharacterItDraws) {
  struct Case {
    std::string row;
    const char* shown;
  };
  const Case cases[] = {
      // One column a cell: the custom characters as circled digits, 5C as the yen sign.
      {std::string("A\0B", 3), "A\u24eaB"},
      {"\x07~", "\u2466\u2192"},                        // 7E draws an arrow
      {"a\\b", "a\u00a5b"},                             // 5C draws the yen sign
      {"\x7F\xDF\x08\x0F", "\u2190\uff9f\u24ea\u2466"},  // 08..0F repeat the custom characters
      {"\xE1\xF5\x80", "\u00e4\u00fc\ufffd"},        // 80 draws nothing
  };
  for (const Case& c : cases) EXPECT_EQ(OfflineCommands::ShowRow(c.row), c.shown);
}

}  // namespace
