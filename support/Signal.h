#pragma once

#include <condition_variable>
#include <mutex>

// What a waiting thread sleeps on: the publisher changes the awaited state inside Publish
// (or at least calls Notify afterwards), and every waiter re-checks its condition.
class Signal {
 public:
  template <typename F>
  void Publish(F&& change) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      change();
    }
    condition.notify_all();
  }

  void Notify() { Publish([] {}); }

 private:
  friend class RealClock;
  friend class ScaledClock;
  friend class ManualClock;
  std::mutex mutex;
  std::condition_variable condition;
};
