#pragma once

#include <chrono>
#include <functional>

class Signal;

// Every wait of the tool goes through a Clock, so that tests can run the real durations
// (15 s reply timeout, 6 s and 2 s reconnect sleeps, ...) scaled down or on a fake clock.
class Clock {
 public:
  using Duration = std::chrono::milliseconds;

  virtual ~Clock() = default;

  // Time since the clock was made.
  virtual Duration Now() const = 0;
  virtual void Sleep(Duration d) = 0;
  // Blocks until ready() holds or timeout has passed on this clock; ready() is evaluated
  // again whenever the signal is published. Returns ready().
  virtual bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) = 0;

  // The process's real clock.
  static Clock& Real();
};
