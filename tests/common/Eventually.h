#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Waits in real time, polling every millisecond, until condition holds; false when timeout
// passes first. For what another thread does at its own pace.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
