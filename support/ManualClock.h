#pragma once

#include <mutex>
#include <vector>

#include "support/Clock.h"

// A fake clock for tests. Its time moves only when someone sleeps on it (the sleep returns
// at once and is logged), when a test calls Advance, or when a wait runs out: a waiter
// whose condition does not come true within a short real grace period (the other threads
// have had their chance) jumps the clock to its deadline and times out. So a 15 s timeout
// costs the grace period, not 15 s.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::chrono::milliseconds realGrace = std::chrono::milliseconds(250));

  Duration Now() const override;
  void Sleep(Duration d) override;
  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override;

  void Advance(Duration d);
  // Every Sleep so far, in order.
  std::vector<Duration> Sleeps() const;
  void ClearSleeps();
  void SetRealGrace(std::chrono::milliseconds grace);

 private:
  void MoveTo(Duration t);
  mutable std::mutex mutex;
  Duration now{0};
  std::vector<Duration> sleeps;
  std::chrono::milliseconds realGrace;
};
