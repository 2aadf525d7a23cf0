/*
 * Runs Clock on real steady time scaled by factor: a wait lasts factor times the requested
 * duration, and Now divides the real elapsed time by factor, so both views agree.
 */
#include "support/ScaledClock.h"

#include <thread>

#include "support/Signal.h"

ScaledClock::ScaledClock(double factor) : factor(factor), start(std::chrono::steady_clock::now()) {}

std::chrono::microseconds ScaledClock::Scaled(Duration d) const {
  // d.count() is taken as milliseconds and turned into microseconds. With factor 0.01, a count of
  // 1000 gives 10000 µs, which is 10 ms of real waiting.
  return std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(d.count()) * 1000.0 * factor));
}

Clock::Duration ScaledClock::Now() const {
  auto real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  return Duration(static_cast<int64_t>(real.count() / factor));
}

void ScaledClock::Sleep(Duration d) { std::this_thread::sleep_for(Scaled(d)); }

bool ScaledClock::WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) {
  std::unique_lock<std::mutex> lock(signal.mutex);
  // The wait holds the signal's own mutex, so a Publish cannot fall between the check of ready and
  // the sleep.
  return signal.condition.wait_for(lock, Scaled(timeout), ready);
}
