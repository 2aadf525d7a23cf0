/*
 * Keeps the fake time and the sleep log under one mutex. Sleep moves the time and logs it, and
 * WaitFor waits for real on the signal's condition before jumping ahead.
 */
#include "support/ManualClock.h"

#include <algorithm>

#include "support/Signal.h"

ManualClock::ManualClock(std::chrono::milliseconds realGrace) : realGrace(realGrace) {}

Clock::Duration ManualClock::Now() const {
  std::lock_guard<std::mutex> guard(mutex);
  return now;
}

void ManualClock::Sleep(Duration d) {
  std::lock_guard<std::mutex> guard(mutex);
  now += d;
  sleeps.push_back(d);
}

bool ManualClock::WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) {
  // The deadline is fixed before the real wait, so time others add meanwhile does not push it
  // later: now 100 and timeout 15000 give 15100.
  Duration deadline = Now() + timeout;
  std::chrono::milliseconds grace;
  {
    std::lock_guard<std::mutex> guard(mutex);
    grace = realGrace;
  }
  std::unique_lock<std::mutex> lock(signal.mutex);
  if (signal.condition.wait_for(lock, grace, ready)) return true;
  // MoveTo never moves back, so a clock already past the deadline stays where it is. ready is
  // asked once more in case it came true as the grace ran out.
  MoveTo(deadline);
  return ready();
}

void ManualClock::Advance(Duration d) {
  std::lock_guard<std::mutex> guard(mutex);
  now += d;
}

void ManualClock::MoveTo(Duration t) {
  std::lock_guard<std::mutex> guard(mutex);
  now = std::max(now, t);
}

std::vector<Clock::Duration> ManualClock::Sleeps() const {
  std::lock_guard<std::mutex> guard(mutex);
  return sleeps;
}

void ManualClock::ClearSleeps() {
  std::lock_guard<std::mutex> guard(mutex);
  sleeps.clear();
}

void ManualClock::SetRealGrace(std::chrono::milliseconds grace) {
  std::lock_guard<std::mutex> guard(mutex);
  realGrace = grace;
}
