#pragma once

#include "support/Clock.h"

// Real time: what the product runs on.
class RealClock : public Clock {
 public:
  RealClock();

  Duration Now() const override;
  void Sleep(Duration d) override;
  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override;

 private:
  std::chrono::steady_clock::time_point start;
};
