/*
 * Tests the edits SplashBlocks makes to a splash item list: wrapping the selected run in a new
 * repeat block, deleting it, moving it up or down, and checking how deep the blocks nest. Lists
 * are written and compared as one character per item. Table-driven cases go through Run, which
 * builds the list, sets the selection, performs one action with a scripted prompter, then checks
 * the resulting list, every message shown and the rows left selected. A property test then applies
 * random edits to random well-nested lists of tagged items and checks that every block stays
 * paired with its own stop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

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
  // Each character becomes one item: 'A' a start with count 1, 'P' count 16, 'W' count 23; every
  // other character becomes a timer whose delay is that character's code, for example 'a' gives
  // delay 97.
  SplashItemVector list;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') list.Append(Simple(CycleStart, c - 'A' + 1));
    else if (c == ')') list.Append(Simple(CycleStop));
    else list.Append(Simple(Timer, c));
  }
  return list;
}

// Reverses ParseList; any item that is neither a start nor a stop is shown as its delay cast to a
// character.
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

// Run compares the whole list of messages, so these texts have to match the prompter's messages
// exactly.
const std::string kIntercalate = "Cannot intercalate (mix) repeat blocks!";
const std::string kAddNesting = "Cannot add more than 16 nested repeat blocks!";
const std::string kMoveNesting = "Cannot have more than 16 nested repeat blocks!";
const std::string kDeleteMixed = "Cannot delete different amount of repeat start blocks and end blocks!";
const std::string kNoEnd = "ERROR: repeat block cannot be deleted (end of block not found)!";
const std::string kNoStart = "ERROR: repeat block cannot be deleted (start of block not found)!";

enum class Action { AddCycle, Delete, MoveUp, MoveDown };

// One table row: the list in ParseList notation, the selection, the action to perform, and the
// list, messages and selected rows expected afterwards.
struct BlockCase {
  const char* what;
  std::string list;
  int first, count;  // selection; first -1 for none
  Action action;
  std::string expected;
  std::vector<std::string> messages;
  std::string selectedAfter;  // the selected rows afterwards, "" to skip the check
};

// Indexes Show's string by row, which works only because every item is exactly one character.
std::string Selected(const SplashItemVector& list) {
  std::string text;
  const std::string all = Show(list);
  for (int i = 0; i < list.Count(); ++i)
    if (list.IsSelected(i)) text += all[static_cast<size_t>(i)];
  return text;
}

// Sixteen 'P' starts reach the nesting limit; k16Stops closes all of them.
const std::string k16 = std::string(16, 'P');
const std::string k16Stops = std::string(16, ')');

class SplashBlocksTest : public testing::Test {
 protected:
  void Run(const BlockCase& c) {
    SCOPED_TRACE(c.what);
    SplashItemVector list = ParseList(c.list);
    // When first is -1, SetSelection is not called, so the list has no selection.
    if (c.first >= 0) list.SetSelection(c.first, c.count);
    ScriptedPrompter prompter;
    int asked = 0;
    // Stands in for asking the user for a new block's count: the start must arrive with count 0,
    // and it is given 23 so that new starts appear as 'W' in the expected lists.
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
      case Action::MoveUp: blocks.MoveUp(); break;
      case Action::MoveDown: blocks.MoveDown(); break;
    }
    EXPECT_EQ(Show(list), c.expected);
    EXPECT_EQ(prompter.messages, c.messages);
    // Cases with an empty selectedAfter do not check the selection at all, including whether
    // anything is still selected.
    if (!c.selectedAfter.empty()) {
      EXPECT_EQ(Selected(list), c.selectedAfter);
    }
  }
};

TEST_F(SplashBlocksTest, AddCycle) {
  // A new start goes just before the run and its stop just after it, so "abc" with row 1 selected
  // becomes "aWb)c". With 15 'P's a new start makes 16 levels and is allowed; with k16 it would
  // make 17 and is refused.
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
      // Two starts and two stops, yet the run closes the first block and opens the last:
      // wrapping it would pair the blocks differently.
      {"run closing one block and opening another", "ABx))Cy)", 1, 5, Action::AddCycle, "ABx))Cy)", {kIntercalate},
       "Bx))C"},
      {"whole blocks side by side", "A)B)x", 0, 4, Action::AddCycle, "WA)B))x", {}, "A)B)"},
      {"a list already too deep may still wrap shallow items", "x" + k16 + "P" + k16Stops + ")", 0, 1,
       Action::AddCycle, "Wx)" + k16 + "P" + k16Stops + ")", {}, "x"},
  };
  // Each case gets a fresh list, prompter and SplashBlocks.
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, AddCycleCancelledChangesNothing) {
  SplashItemVector list = ParseList("ab");
  list.SetSelection(0, 1);
  ScriptedPrompter prompter;
  // A count callback that returns false cancels the new block, and no message is shown.
  SplashBlocks blocks(list, prompter, [](SplashItem&) { return false; });
  blocks.AddCycle();
  EXPECT_EQ(Show(list), "ab");
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(SplashBlocksTest, DeleteItems) {
  // Deleting a start also removes the stop that closes it but keeps the items in between. In
  // "BaC)b)c)" the start at row 0 pairs with the stop at row 5, past the inner block "C)".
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
      // Deleting it would move y into the first block.
      {"run closing one block and opening another", "ABx))Cy)", 1, 5, Action::Delete, "ABx))Cy)", {kDeleteMixed},
       "Bx))C"},
      {"whole blocks side by side", "xA)B)y", 1, 4, Action::Delete, "xy", {}, ""},
      {"no selection", "abc", -1, 0, Action::Delete, "abc", {}, ""},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, DeleteAsksFirst) {
  SplashItemVector list = ParseList("abc");
  list.SetSelection(0, 2);
  ScriptedPrompter prompter;
  // The prompter declines the first question, so the delete must not happen.
  prompter.answers = {false};
  SplashBlocks blocks(list, prompter, nullptr);
  blocks.DeleteItems();
  EXPECT_EQ(Show(list), "abc");
  EXPECT_EQ(prompter.questions, std::vector<std::string>{"Are you sure?"});
  // With the selection cleared, DeleteItems must return without asking anything.
  list.SetSelection(-1, 0);
  blocks.DeleteItems();
  EXPECT_EQ(prompter.questions.size(), 1u) << "no question without a selection";
}

TEST_F(SplashBlocksTest, MoveUp) {
  // A run moves up by one row, and the row it passes ends up below it, so rows 2-3 of "abcd" give
  // "acdb". Single items may leave or enter a block freely; a run that holds only part of a block
  // is refused.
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
      // The run's first marker is a start and it ends at depth 0, but it dips below 0 inside.
      {"a run closing one block and opening another breaks the list", "AB))C", 1, 4, Action::MoveUp, "AB))C",
       {kIntercalate}, "B))C"},
      {"a run closing one block and opening another re-pairs the list", "AB)C))Da)", 3, 4, Action::MoveUp,
       "AB)C))Da)", {kIntercalate}, "C))D"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, MoveDown) {
  // Mirrors MoveUp: the row below the run ends up above it, so rows 0-1 of "abcd" give "cabd".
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
      // Mirror of the run that passes the count from above: its last marker is a stop and it
      // ends at depth 0 seen from below.
      {"a run closing one block and opening another re-pairs the list", "Aa)BC)D))", 2, 4, Action::MoveDown,
       "Aa)BC)D))", {kIntercalate}, ")BC)"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, MoveTooDeepIsRefused) {
  // The start below the block climbs above it and nests the block one deeper: 17.
  const std::string list = std::string(15, 'P') + "Bx)Q)" + std::string(15, ')');
  Run({"move down", list, 15, 3, Action::MoveDown, list, {kMoveNesting}, "Bx)"});
}

// A list that already fails the nesting check (a download, say) can be edited as long as
// the edit makes it no worse.
TEST_F(SplashBlocksTest, MovesInAListThatIsAlreadyBroken) {
  // Seventeen open starts already exceed the limit that CheckNesting allows.
  const std::string k17 = k16 + "P";
  const BlockCase cases[] = {
      {"an item past a stray stop", "x)", 0, 1, Action::MoveDown, ")x", {}, "x"},
      {"an item up past a stray stop", ")x", 1, 1, Action::MoveUp, "x)", {}, "x"},
      {"a stray stop taking a start", ")A)", 2, 1, Action::MoveUp, ")A)", {kIntercalate}, ")"},
      {"a stray stop closing an open block", ")A", 0, 1, Action::MoveDown, "A)", {}, ")"},
      {"an item within a block too deep", k17 + "xy" + k16Stops + ")", 17, 1, Action::MoveDown,
       k17 + "yx" + k16Stops + ")", {}, "x"},
      {"a block one deeper still", k17 + ")Bx)" + k16Stops, 18, 3, Action::MoveUp, k17 + ")Bx)" + k16Stops,
       {kMoveNesting}, "Bx)"},
  };
  for (const BlockCase& c : cases) Run(c);
}

TEST_F(SplashBlocksTest, RunIsTakenFromTheFirstSelectedRowWithGaps) {
  // Rows 1, 4 and 7 are selected with gaps; the edits act on three rows starting at row 1, the
  // first selected row, so "bcd" is deleted or moved.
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
  // After the move, rows 0, 4 and 7 are the selected ones.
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

// Every item carries a tag of its own in a field its kind does not use (a timer's delay is
// its tag), so that a test can follow the items through the edits.
class SplashBlocksPropertyTest : public testing::Test {
 protected:
  // Tags count up from 1, so every tag is unique, and a delay of 0 marks an item that was never
  // tagged.
  SplashItem Tagged(SplashItemKind kind) {
    SplashItem item;
    item.kind = kind;
    item.delay = ++lastTag;
    return item;
  }

  // A list that passes the nesting check: now and then blocks 16 deep, blocks left open at
  // the end.
  SplashItemVector RandomList() {
    SplashItemVector list;
    const int length = Pick(0, 30);
    // Chooses between a 25% and a 60% chance of a start per item, so that some lists get nested
    // deep.
    const int startChance = Pick(1, 2) == 1 ? 25 : 60;
    int depth = 0;
    for (int i = 0; i < length; ++i) {
      const int roll = Pick(0, 99);
      // Starts stop at MaxCycleNesting and stops are added only while a block is open, so the list
      // never has a stray stop or too deep a nesting. With startChance 25, rolls 0-24 add a start,
      // 25-49 a stop and 50-99 a timer.
      if (roll < startChance && depth < SplashBlocks::MaxCycleNesting) {
        list.Append(Tagged(CycleStart));
        ++depth;
      } else if (roll < startChance + 25 && depth > 0) {
        list.Append(Tagged(CycleStop));
        --depth;
      } else {
        list.Append(Tagged(Timer));
      }
    }
    return list;
  }

  static std::vector<int> TagsOf(const SplashItemList& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.Count(); ++i) tags.push_back(list.ItemAt(i).delay);
    return tags;
  }

  // Start tag -> the tag of the stop that closes it (0 while open).
  static std::map<int, int> Pairs(const SplashItemList& list) {
    std::map<int, int> pairs;
    std::vector<int> open;
    for (int i = 0; i < list.Count(); ++i) {
      const SplashItem& item = list.ItemAt(i);
      if (item.kind == CycleStart) {
        open.push_back(item.delay);
        pairs[item.delay] = 0;
      } else if (item.kind == CycleStop && !open.empty()) {
        pairs[open.back()] = item.delay;
        open.pop_back();
      }
    }
    return pairs;
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // A fixed seed makes every run repeatable, so the run and step named in a failure can be
  // reproduced.
  std::mt19937 rng{20261214};
  int lastTag = 0;
};

TEST_F(SplashBlocksPropertyTest, EditsKeepEveryBlockPaired) {
  const char* const names[] = {"add cycle", "delete", "move up", "move down"};
  for (int run = 0; run < 400; ++run) {
    SplashItemVector list = RandomList();
    ScriptedPrompter prompter;
    // Tags each new start like Tagged does, and cancels one count in ten, when Pick gives 0.
    SplashBlocks blocks(list, prompter, [this](SplashItem& start) {
      start.delay = ++lastTag;
      return Pick(0, 9) > 0;  // now and then the count is cancelled
    });
    for (int step = 0; step < 25 && !list.Empty(); ++step) {
      const int first = Pick(0, list.Count() - 1);
      // A quarter of the time one row is selected, otherwise 1 up to the rest of the list, so
      // first + count never goes past the end.
      const int count = Pick(0, 3) == 0 ? 1 : Pick(1, list.Count() - first);
      list.SetSelection(first, count);
      const int action = Pick(0, 3);
      const std::vector<int> tagsBefore = TagsOf(list);
      const std::map<int, int> before = Pairs(list);
      const size_t messages = prompter.messages.size();
      switch (action) {
        case 0: blocks.AddCycle(); break;
        case 1: blocks.DeleteItems(); break;
        case 2: blocks.MoveUp(); break;
        case 3: blocks.MoveDown(); break;
      }
      // The stop of a new block comes untagged.
      for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i).delay == 0) list.ItemAt(i).delay = ++lastTag;

      SCOPED_TRACE(testing::Message() << "run " << run << " step " << step << ": " << names[action] << " on rows "
                                      << first << ".." << first + count - 1 << " of " << tagsBefore.size());
      // The list starts out passing the check, so every edit, whether done or refused, must leave
      // it still passing.
      ASSERT_TRUE(blocks.CheckNesting());
      // A refusal shows a new message and must leave the same items in the same order.
      if (prompter.messages.size() > messages) {
        ASSERT_EQ(TagsOf(list), tagsBefore) << prompter.messages.back();
      }
      const std::map<int, int> after = Pairs(list);
      // Each block from before must either be gone with its stop, or still be closed by the same
      // stop; a start that was open keeps 0. After the re-tagging no item has tag 0, so the count
      // check also holds for open starts.
      for (const auto& [start, stop] : before) {
        const auto kept = after.find(start);
        if (kept == after.end()) {
          // The block went as a whole: its stop went with its start.
          const std::vector<int> tags = TagsOf(list);
          ASSERT_EQ(std::count(tags.begin(), tags.end(), stop), 0) << "start " << start << " went, its stop stayed";
        } else {
          ASSERT_EQ(kept->second, stop) << "start " << start;
        }
      }
      for (const auto& [start, stop] : after) {
        if (before.count(start) == 0) {
          // Only AddCycle may bring a new start, and its block must be closed.
          ASSERT_EQ(action, 0) << "only a new cycle brings a new block";
          ASSERT_NE(stop, 0) << "and it is closed";
        }
      }
    }
  }
}

}  // namespace
