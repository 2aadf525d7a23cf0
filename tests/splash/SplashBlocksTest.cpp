#include <gtest/gtest.h>

#include <functional>

#include "splash/SplashBlocks.h"
#include "splash/SplashItemVector.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// Lists are written one character per item: 'A'..'Z' a repeat start whose count is the
// letter's place in the alphabet (so starts can be told apart), ')' a stop, and a
// lower-case letter a timer of that value.
SplashItemVector ParseList(const std::string& text) {
  SplashItemVector list;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') list.Append(Simple(CycleStart, c - 'A' + 1));
    else if (c == ')') list.Append(Simple(CycleStop));
    else list.Append(Simple(Timer, c));
  }
  return list;
}

std::string Show(const SplashItemList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const SplashItem& item = list.ItemAt(i);
    if (item.kind == CycleStart) text += static_cast<char>('A' + item.repeatCount - 1);
    else if (item.kind == CycleStop) text += ')';
    else text += static_cast<char>(item.delay);
  }
  return text;
}

const std::string kIntercalate = "Cannot intercalate (mix) repeat blocks!";
const std::string kAddNesting = "Cannot add more than 16 nested repeat blocks!";
const std::string kMoveNesting = "Cannot have more than 16 nested repeat blocks!";
const std::string kDeleteMixed = "Cannot delete different amount of repeat start blocks and end blocks!";
const std::string kNoEnd = "ERROR: repeat block cannot be deleted (end of block not found)!";
const std::string kNoStart = "ERROR: repeat block cannot be deleted (start of block not found)!";

enum class Action { AddCycle, Delete, MoveUp, MoveDown };

struct BlockCase {
  const char* what;
  std::string list;
  int first, count;  // selection; first -1 for none
  Action action;
  std::string expected;
  std::vector<std::string> messages;
  std::string selectedAfter;  // the selected rows afterwards, "" to skip the check
};

std::string Selected(const SplashItemVector& list) {
  std::string text;
  const std::string all = Show(list);
  for (int i = 0; i < list.Count(); ++i)
    if (list.IsSelected(i)) text += all[static_cast<size_t>(i)];
  return text;
}

const std::string k16 = std::string(16, 'P');
const std::string k16Stops = std::string(16, ')');

class SplashBlocksTest : public testing::Test {
 protected:
  void Run(const BlockCase& c) {
    SCOPED_TRACE(c.what);
    SplashItemVector list = ParseList(c.list);
    if (c.first >= 0) list.SetSelection(c.first, c.count);
    ScriptedPrompter prompter;
    int asked = 0;
    SplashBlocks blocks(list, prompter, [&asked](SplashItem& start) {
      ++asked;
      EXPECT_EQ(start.kind, CycleStart);
      EXPECT_EQ(start.repeatCount, 0);
      start.repeatCount = 'W' - 'A' + 1;
      return true;
    });
    switch (c.action) {
      case Action::AddCycle: blocks.AddCycle(); break;
      case Action::Delete: blocks.DeleteItems(); break;
      case Action::MoveUp: blocks.MoveUp(true); break;
      case Action::MoveDown: blocks.MoveDown(true); break;
    }
    EXPECT_EQ(Show(list), c.expected);
    EXPECT_EQ(prompter.messages, c.messages);
    if (!c.selectedAfter.empty()) {
      EXPECT_EQ(Selected(list), c.selectedAfter);
    }
  }
};

TEST_F(SplashBlocksTest, AddCycle) {
  const BlockCase cases[] = {
      {"wraps one item", "abc", 1, 1, Action::AddCycle, "aWb)c", {}, "b"},
      {"wraps a run", "abc", 0, 3, Action::AddCycle, "Wabc)", {}, "abc"},
      {"wraps a whole block", "A)b", 0, 2, Action::AddCycle, "WA))b", {}, "A)"},
      {"no selection", "abc", -1, 0, Action::AddCycle, "abc", {}, ""},
      {"run beginning with a stop", "Aa)b", 2, 2, Action::AddCycle, "Aa)b", {kIntercalate}, ")b"},
      {"run opening a block", "Aa)b", 0, 2, Action::AddCycle, "Aa)b", {kIntercalate}, "Aa"},
      {"run closing a block it did not open", "Aab)", 1, 3, Action::AddCycle, "Aab)", {kIntercalate}, "ab)"},
      {"sixteen deep is fine", std::string(15, 'P') + "x" + std::string(15, ')'), 15, 1, Action::AddCycle,
       std::string(15, 'P') + "Wx)" + std::string(15, ')'), {}, "x"},
      {"seventeen deep is refused", k16 + "x" + k16Stops, 16, 1, Action::AddCycle, k16 + "x" + k16Stops,
       {kAddNesting}, "x"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, AddCycleCancelledChangesNothing) {
  SplashItemVector list = ParseList("ab");
  list.SetSelection(0, 1);
  ScriptedPrompter prompter;
  SplashBlocks blocks(list, prompter, [](SplashItem&) { return false; });
  blocks.AddCycle();
  EXPECT_EQ(Show(list), "ab");
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(SplashBlocksTest, DeleteItems) {
  const BlockCase cases[] = {
      {"one item", "abc", 1, 1, Action::Delete, "ac", {}, ""},
      {"a start takes its stop along and keeps the items", "aBbc)d", 1, 1, Action::Delete, "abcd", {}, ""},
      {"a start finds its own stop past inner blocks", "BaC)b)c)", 0, 1, Action::Delete, "aC)bc)", {}, ""},
      {"a stop takes its start along", "aBbC)c)d", 6, 1, Action::Delete, "abC)cd", {}, ""},
      {"a start without a stop", "aBb", 1, 1, Action::Delete, "aBb", {kNoEnd}, "B"},
      {"a stop without a start", "a)b", 1, 1, Action::Delete, "a)b", {kNoStart}, ")"},
      {"start, item and stop together", "xBb)y", 1, 3, Action::Delete, "xy", {}, ""},
      {"start and item only", "xBb)y", 1, 2, Action::Delete, "xBb)y", {kDeleteMixed}, "Bb"},
      {"item and stop", "xBb)y", 2, 2, Action::Delete, "xBb)y", {kDeleteMixed}, "b)"},
      {"stop then start counts the stop only", "Ba)Cb)", 2, 2, Action::Delete, "Ba)Cb)", {kDeleteMixed}, ""},
      {"no selection", "abc", -1, 0, Action::Delete, "abc", {}, ""},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, DeleteAsksFirst) {
  SplashItemVector list = ParseList("abc");
  list.SetSelection(0, 2);
  ScriptedPrompter prompter;
  prompter.answers = {false};
  SplashBlocks blocks(list, prompter, nullptr);
  blocks.DeleteItems();
  EXPECT_EQ(Show(list), "abc");
  EXPECT_EQ(prompter.questions, std::vector<std::string>{"Are you sure?"});
  list.SetSelection(-1, 0);
  blocks.DeleteItems();
  EXPECT_EQ(prompter.questions.size(), 1u) << "no question without a selection";
}

TEST_F(SplashBlocksTest, MoveUp) {
  const BlockCase cases[] = {
      {"an item", "abc", 1, 1, Action::MoveUp, "bac", {}, "b"},
      {"a run", "abcd", 2, 2, Action::MoveUp, "acdb", {}, "cd"},
      {"the first row", "abc", 0, 1, Action::MoveUp, "abc", {}, "a"},
      {"no selection", "abc", -1, 0, Action::MoveUp, "abc", {}, ""},
      {"an item leaves its block", "Ax)", 1, 1, Action::MoveUp, "xA)", {}, "x"},
      {"an item enters a block", "A)x", 2, 1, Action::MoveUp, "Ax)", {}, "x"},
      {"a run opening a block it does not close", "ABx))", 1, 2, Action::MoveUp, "ABx))", {kIntercalate}, "Bx"},
      {"a whole block", "ABx))", 1, 3, Action::MoveUp, "Bx)A)", {}, "Bx)"},
      {"a run beginning with a stop", "AB))y", 3, 2, Action::MoveUp, "AB))y", {kIntercalate}, ")y"},
      {"a whole block into a full nesting", k16 + ")Bx)" + std::string(15, ')'), 17, 3, Action::MoveUp,
       k16 + ")Bx)" + std::string(15, ')'), {kMoveNesting}, "Bx)"},
      {"a stop above an opening run", "Bx)Cy)", 3, 2, Action::MoveUp, "Bx)Cy)", {kIntercalate}, "Cy"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, MoveDown) {
  const BlockCase cases[] = {
      {"an item", "abc", 1, 1, Action::MoveDown, "acb", {}, "b"},
      {"a run", "abcd", 0, 2, Action::MoveDown, "cabd", {}, "ab"},
      {"the last row", "abc", 2, 1, Action::MoveDown, "abc", {}, "c"},
      {"no selection", "abc", -1, 0, Action::MoveDown, "abc", {}, ""},
      {"an item leaves its block", "Ax)", 1, 1, Action::MoveDown, "A)x", {}, "x"},
      {"an item enters a block", "xA)", 0, 1, Action::MoveDown, "Ax)", {}, "x"},
      {"a run ending with a start", "xA)", 0, 2, Action::MoveDown, "xA)", {kIntercalate}, "xA"},
      {"a run closing a block it did not open", "ABx))", 2, 2, Action::MoveDown, "ABx))", {kIntercalate}, "x)"},
      {"a whole block", "ABx))", 1, 3, Action::MoveDown, "A)Bx)", {}, "Bx)"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, MoveThatBreaksTheNestingIsUndone) {
  // The start below the block climbs above it and nests the block one deeper: 17.
  const std::string list = std::string(15, 'P') + "Bx)Q)" + std::string(15, ')');
  Run({"move down", list, 15, 3, Action::MoveDown, list, {kMoveNesting}, "Bx)"});
  // A list that already fails keeps failing: the undoing move and the move both complain.
  Run({"already broken", "x)", 0, 1, Action::MoveDown, "x)", {kMoveNesting, kMoveNesting}, "x"});
  Run({"already broken, up", ")x", 1, 1, Action::MoveUp, ")x", {kMoveNesting, kMoveNesting}, "x"});
}

TEST_F(SplashBlocksTest, UndoRefusedByItsOwnCheckKeepsTheMove) {
  // The run closes the block above it and opens another: moving the start above it down is
  // allowed, moving it back up is not.
  Run({"closes and opens", "AB))C", 1, 4, Action::MoveUp, "B))CA", {kIntercalate, kMoveNesting}, "B))C"});
}

TEST_F(SplashBlocksTest, RunIsTakenFromTheFirstSelectedRowWithGaps) {
  SplashItemVector list = ParseList("abcdefgh");
  for (int row : {1, 4, 7}) list.Select(row, true);
  ScriptedPrompter prompter;
  SplashBlocks blocks(list, prompter, nullptr);
  blocks.DeleteItems();
  EXPECT_EQ(Show(list), "aefgh");
  list = ParseList("abcdefgh");
  for (int row : {1, 4, 7}) list.Select(row, true);
  blocks.MoveUp();
  EXPECT_EQ(Show(list), "bcdaefgh");
  EXPECT_EQ(Selected(list), "beh");
}

TEST_F(SplashBlocksTest, CheckNesting) {
  const struct {
    std::string list;
    bool ok;
  } cases[] = {{"", true},         {"A)", true},       {"A", true},        {")", false},
               {"A))", false},     {"A)B)", true},     {k16 + k16Stops, true},
               {k16 + "P", false}, {k16 + ")P", true}, {"x)A", false}};
  for (const auto& c : cases) {
    SplashItemVector list = ParseList(c.list);
    ScriptedPrompter prompter;
    EXPECT_EQ(SplashBlocks(list, prompter, nullptr).CheckNesting(), c.ok) << c.list;
  }
}

}  // namespace
