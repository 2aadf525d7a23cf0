/*
 * Counts time with steady_clock from the moment the clock is made. It sleeps and waits for real.
 */
#include "support/RealClock.h"

#include <thread>

#include "support/Signal.h"

RealClock::RealClock() : start(std::chrono::steady_clock::now()) {}

Clock::Duration RealClock::Now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
}

void RealClock::Sleep(Duration d) { std::this_thread::sleep_for(d); }

bool RealClock::WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) {
  std::unique_lock<std::mutex> lock(signal.mutex);
  return signal.condition.wait_for(lock, timeout, ready);
}

// There is one RealClock, made on the first call, so Now() counts from that call.
Clock& Clock::Real() {
  static RealClock clock;
  return clock;
}
