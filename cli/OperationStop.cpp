#include "cli/OperationStop.h"

#include "protocol/HIDVorlix4x20.h"

OperationStop::OperationStop(const Console& console)
    : console(console), watch([this](InterruptWatch::Request request) { OnSignal(request); }) {}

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

void OperationStop::OnSignal(InterruptWatch::Request request) {
  std::lock_guard<std::mutex> guard(mutex);
  ++signals;
  // Before the operation and after it nothing is half done: the program ends on its own.
  if (!protocol) return;
  if (signals == 1) {
    // In the words of what asked: a kill or a closed terminal has no Ctrl-C to press.
    const char* knownState =
        "the operation under way is finished first, so that the module is left in a known state.";
    switch (request) {
      case InterruptWatch::Request::Interrupt:
        console.Err(std::string("Stopping: ") + knownState + " Press Ctrl-C again to abort it.");
        break;
      case InterruptWatch::Request::Terminate:
        console.Err(std::string("Stopping on SIGTERM: ") + knownState +
                    " A second SIGTERM aborts it.");
        break;
      case InterruptWatch::Request::Hangup:
        console.Err(std::string("Stopping, the terminal is gone: ") + knownState);
        break;
    }
  } else if (!abortAsked) {
    abortAsked = true;
    console.Err("Aborting at the next request.");
    protocol->AbortOperation();
  }
}
