/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the constructing thread, whose mask the watcher thread
 * inherits, and sigwaits for them, calling onInterrupt once per signal; the destructor restores
 * the previous mask.
 */
#include "cli/InterruptWatch.h"

#include <pthread.h>

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : onInterrupt(std::move(onInterrupt)) {
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &watched, &previous);
  watcher = std::thread([this] {
    for (;;) {
      int signal = 0;
      if (sigwait(&watched, &signal) != 0) continue;
      // The destructor sets ending before its SIGTERM, so that wake-up ends the loop without
      // calling onInterrupt.
      if (ending.load(std::memory_order_acquire)) return;
      this->onInterrupt();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  ending.store(true, std::memory_order_release);
  // The watcher is the only thread waiting for the signal: this one wakes it.
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
