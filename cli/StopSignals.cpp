#include "cli/StopSignals.h"

// SIGHUP keeps its usual meaning for a server: ended at once.
StopSignals::StopSignals() : watch([this] { Requested(); }, false) {}

void StopSignals::OnStop(std::function<void()> action) {
  std::lock_guard<std::mutex> guard(mutex);
  stop = std::move(action);
  if (requested && stop) stop();
}

void StopSignals::Requested() {
  std::lock_guard<std::mutex> guard(mutex);
  requested = true;
  if (stop) stop();
}
