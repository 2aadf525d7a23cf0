#pragma once

#include <mutex>

#include "cli/Console.h"
#include "cli/InterruptWatch.h"

class HIDVorlix4x20;

// Ctrl-C (SIGINT), SIGTERM and SIGHUP around a memory operation. The first signal does not
// end the program in the middle of a write: the operation is finished so that the module
// is left in a known state. The second stops it at its next request; the operation then
// runs the recovery a failed write runs and says what the module holds. A signal before the
// operation began means it is not begun at all. Make it before any thread starts.
class OperationStop {
 public:
  explicit OperationStop(const Console& console);
  OperationStop(const OperationStop&) = delete;
  OperationStop& operator=(const OperationStop&) = delete;

  // The operation starts on protocol. False when a signal came first: then do not start it.
  bool Begin(HIDVorlix4x20& protocol);
  void End();
  // Whether a second signal asked the operation to stop.
  bool AbortAsked() const;

 private:
  void OnSignal(InterruptWatch::Request request);

  Console console;
  mutable std::mutex mutex;
  HIDVorlix4x20* protocol = nullptr;
  int signals = 0;
  bool abortAsked = false;
  InterruptWatch watch;  // last: its thread uses the fields above
};
