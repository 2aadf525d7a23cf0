#pragma once

#include <functional>
#include <mutex>

#include "cli/InterruptWatch.h"

// A server's stop requests (Ctrl-C and SIGTERM; on Windows the console's events): they stop
// it in order, so that it can save its state, instead of ending the program. Made before
// any thread starts (see InterruptWatch); a request that comes before there is a server to
// stop is kept for it.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // From now on a request calls stop (on the watch's thread), at once when one came
  // already. An empty function lets go of the last one: give it before what it stops goes.
  void OnStop(std::function<void()> stop);

 private:
  void Requested();

  std::mutex mutex;
  bool requested = false;
  std::function<void()> stop;
  InterruptWatch watch;  // last: its thread uses the fields above
};
