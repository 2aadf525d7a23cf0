#pragma once

#include "support/Clock.h"

// Real time running faster: every duration is multiplied by factor before it is waited.
// Tests use it where real threads must meet within a scaled-down timeout.
class ScaledClock : public Clock {
 public:
  explicit ScaledClock(double factor);

  Duration Now() const override;
  void Sleep(Duration d) override;
  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override;

 private:
  std::chrono::microseconds Scaled(Duration d) const;
  double factor;
  std::chrono::steady_clock::time_point start;
};
