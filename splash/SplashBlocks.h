#pragma once

#include <functional>

#include "splash/SplashItemList.h"
#include "support/Prompter.h"

// The rules that keep repeat blocks paired and at most MaxCycleNesting deep while the user
// wraps, deletes and moves items. Each action works on the list's selected run (rows F to
// F + N - 1) and explains a refusal in a message box.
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
  // undoAllowed: a move that breaks the nesting is taken back by the opposite move.
  void MoveUp(bool undoAllowed = true);
  void MoveDown(bool undoAllowed = true);

 private:
  struct MarkerCount {
    int starts = 0;
    int stops = 0;
  };
  MarkerCount CountRunMarkers(int first, int count) const;
  int RunEnd(int first, int count) const;
  bool IsMarker(int index) const;
  int FindStopPartner(int start) const;
  int FindStartPartner(int stop) const;
  void NestingMessage(const char* format);

  SplashItemList& list;
  Prompter& prompter;
  std::function<bool(SplashItem&)> askRepeatCount;
};
