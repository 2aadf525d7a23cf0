#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

// Turns Ctrl-C (SIGINT), SIGTERM and SIGHUP into a call on a thread of its own, for a
// command that must end its work in order instead of being killed in the middle of it.
// While it lives, the signals are blocked in the thread that made it and in every thread started after;
// make it before starting any.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::function<void()> onInterrupt);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  sigset_t watched;
  sigset_t previous;
  std::atomic<bool> ending{false};
  std::function<void()> onInterrupt;
  std::thread watcher;
};
