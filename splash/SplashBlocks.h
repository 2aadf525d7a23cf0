#pragma once

#include <functional>
#include <vector>

#include "splash/SplashItemList.h"
#include "support/Prompter.h"

// The rules that keep repeat blocks paired and at most MaxCycleNesting deep while the user
// wraps, deletes and moves items. Each action works on the list's selected run (rows F to
// F + N - 1), is checked on the list as it would be afterwards, and either changes the list
// or explains in a message box why it leaves the list as it was.
//
// Pairing is bracket matching: a stop closes the latest block still open. An action keeps
// every start with the stop it had; it may only add a pair (a new block) or remove one as a
// whole. A list that already breaks the rules (a download, say) may be edited as long as
// the edit makes it no worse: no pair is broken and no block is nested deeper beyond the
// limit.
class SplashBlocks {
 public:
  static constexpr int MaxCycleNesting = 16;

  // askRepeatCount edits a CycleStart record (count 0 on entry); false when cancelled.
  SplashBlocks(SplashItemList& list, Prompter& prompter, std::function<bool(SplashItem&)> askRepeatCount);
  virtual ~SplashBlocks() = default;

  // True when no stop comes without an open block and no point is nested deeper than 16.
  bool CheckNesting() const;
  void AddCycle();
  void DeleteItems();
  void MoveUp();
  void MoveDown();

 private:
  int RunEnd(int first, int count) const;
  // The run first .. end - 1 closes every block it opens and none that it did not open.
  bool Balanced(int first, int end) const;
  int FindStopPartner(int start) const;
  int FindStartPartner(int stop) const;
  // Moves row `from` to `to` (the index it has afterwards) when the rules allow it.
  void MoveRow(int from, int to);
  std::vector<int> Kinds() const;
  void NestingMessage(const char* format);

  SplashItemList& list;
  Prompter& prompter;
  std::function<bool(SplashItem&)> askRepeatCount;
};
