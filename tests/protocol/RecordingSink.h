#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "protocol/HIDGraphics.h"

// Keeps every event it is given, from any thread.
class RecordingSink : public HIDGraphics {
 public:
  struct Event {
    bool quiet;
    int32_t code;
    int32_t param1;
    uint32_t param2;
    bool operator==(const Event&) const = default;
  };

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (code == ignored) return;
    events.push_back({quiet, code, param1, param2});
  }

  // Events of this code are dropped (for replies that arrive at a time of their own).
  void Ignore(int32_t code) {
    std::lock_guard<std::mutex> lock(mutex);
    ignored = code;
  }

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  std::vector<Event> OfCode(int32_t code) const {
    std::vector<Event> result;
    for (const Event& e : Events()) {
      if (e.code == code) result.push_back(e);
    }
    return result;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
  }

 private:
  mutable std::mutex mutex;
  std::vector<Event> events;
  int32_t ignored = -1;
};
