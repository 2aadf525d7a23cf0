#pragma once

#include <signal.h>

// SIGINT and SIGTERM as a readable descriptor instead of the end of the process, so a
// server can stop in order and save its state. Made before any thread starts (threads
// inherit the blocked signals); restores the signal mask when it goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  int Fd() const { return fd; }

 private:
  sigset_t mask;
  sigset_t previous;
  int fd = -1;
};
