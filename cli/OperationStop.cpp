#include "cli/OperationStop.h"

#include "protocol/HIDVorlix4x20.h"

OperationStop::OperationStop(const Console& console) : console(console), watch([this] { OnSignal(); }) {}

bool OperationStop::Begin(HIDVorlix4x20& operating) {
  std::lock_guard<std::mutex> guard(mutex);
  if (signals > 0) return false;
  protocol = &operating;
  return true;
}

void OperationStop::End() {
  std::lock_guard<std::mutex> guard(mutex);
  protocol = nullptr;
}

bool OperationStop::AbortAsked() const {
  std::lock_guard<std::mutex> guard(mutex);
  return abortAsked;
}

void OperationStop::OnSignal() {
  std::lock_guard<std::mutex> guard(mutex);
  ++signals;
  // Before the operation and after it nothing is half done: the program ends on its own.
  if (!protocol) return;
  if (signals == 1) {
    console.Err(
        "Stopping: the operation under way is finished first, so that the module is left in a known state. "
        "Press Ctrl-C again to abort it.");
  } else if (!abortAsked) {
    abortAsked = true;
    console.Err("Aborting at the next request.");
    protocol->AbortOperation();
  }
}
