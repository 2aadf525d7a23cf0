#pragma once

#include "support/Prompter.h"

// Shows the wait cursor for one scope.
class WaitCursor {
 public:
  explicit WaitCursor(Prompter& prompter) : prompter(prompter) { prompter.SetWaitCursor(true); }
  ~WaitCursor() { prompter.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Prompter& prompter;
};
