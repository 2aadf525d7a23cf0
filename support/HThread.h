#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "support/Clock.h"
#include "support/Signal.h"

// Base of a class that runs Run() on a thread of its own. Run loops must end soon after
// Running() turns false.
//
// Linux has no safe forcible termination: a thread that does not end within Stop's timeout
// is detached and abandoned, and the object counts as stopped. Such a Run must touch
// nothing owned by the object once Running() is false.
class HThread {
 public:
  explicit HThread(Clock& clock = Clock::Real());
  virtual ~HThread();
  HThread(const HThread&) = delete;
  HThread& operator=(const HThread&) = delete;

  // Starts the thread unless one runs already (then true, nothing new is started).
  virtual bool Start();
  // Asks the thread to end and waits up to timeoutMs (0xFFFFFFFF: without limit).
  virtual bool Stop(uint32_t timeoutMs);
  virtual void Run() {}

  bool Running() const { return state->running.load(std::memory_order_acquire); }
  bool Stopped() const { return state->stopped.load(std::memory_order_acquire); }
  // True when called on this object's own thread.
  bool OnOwnThread() const;

 protected:
  Clock& clock;

 private:
  // Shared with the thread, so that an abandoned thread can still record its end.
  struct State {
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{true};
    Signal ended;
  };
  std::shared_ptr<State> state;
  std::thread thread;
};
