/*
 * Stands in for a HID device in tests. A responder turns each written report into the input
 * reports queued in an inbox that reads drain. Every connection and the backend share one
 * mutex-guarded State, so reopens see the same inbox, write log and open count. Vanish makes opens
 * fail and reads and writes return kGone; Interrupt wakes a blocked read without data.
 */
#include "tests/protocol/ScriptedBackend.h"

#include <algorithm>
#include <cstring>

#include "hid/ModuleIdentity.h"

// Shared by the backend and every connection it opens, so state outlives a connection closed for a
// reopen.
struct ScriptedBackend::State {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Bytes> inbox;
  std::vector<Bytes> writes;
  Responder responder;
  bool writesFail = false;
  bool gone = false;
  int opens = 0;
  // Counts Interrupt calls; a read compares it with the value it saw on entry to notice a new one.
  uint64_t interrupts = 0;
};

namespace {

class ScriptedConnection : public HidConnection {
 public:
  explicit ScriptedConnection(std::shared_ptr<ScriptedBackend::State> state) : state(std::move(state)) {}

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override {
    std::unique_lock<std::mutex> lock(state->mutex);
    // Only interrupts made after this read began end its wait; older ones are already counted.
    uint64_t interrupts = state->interrupts;
    state->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      return !state->inbox.empty() || state->gone || state->interrupts != interrupts;
    });
    // Checked before the inbox, so reports queued after Vanish are never delivered.
    if (state->gone) return kGone;
    // Timeout and interrupt both end here with 0 bytes.
    if (state->inbox.empty()) return 0;
    ScriptedBackend::Bytes report = std::move(state->inbox.front());
    state->inbox.pop_front();
    // A read yields a whole input report, zero-padded as the module sends it.
    size_t n = std::min(capacity, report.size());
    std::memcpy(buffer, report.data(), n);
    std::memset(buffer + n, 0, capacity - n);
    // Always the full capacity: a 5-byte report read into 64 bytes copies 5 and zeros 59, and a
    // longer report is cut to capacity.
    return static_cast<int>(capacity);
  }

  // Failing writes are not logged and produce no replies. Logged writes include the report as
  // sent.
  int Write(const uint8_t* data, size_t length) override {
    ScriptedBackend::Responder responder;
    ScriptedBackend::Bytes written(data, data + length);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->gone) return kGone;
      if (state->writesFail) return kError;
      state->writes.push_back(written);
      // Copied under the lock and called outside it, so a responder may call back into the
      // backend, as Vanish does, without deadlocking on the same mutex.
      responder = state->responder;
    }
    if (responder) {
      std::vector<ScriptedBackend::Bytes> replies = responder(written);
      std::lock_guard<std::mutex> lock(state->mutex);
      for (auto& reply : replies) state->inbox.push_back(std::move(reply));
    }
    state->arrived.notify_all();
    return static_cast<int>(length);
  }

  void Interrupt() override {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      ++state->interrupts;
    }
    state->arrived.notify_all();
  }

 private:
  std::shared_ptr<ScriptedBackend::State> state;
};

}  // namespace

HidInterfaceInfo ScriptedBackend::NormalInterface() {
  HidInterfaceInfo info;
  info.path = "scripted-normal";
  info.vendorId = MODULE_VENDOR_ID;
  info.productId = MODULE_PRODUCT_ID_NORMAL;
  info.manufacturer = MODULE_MANUFACTURER;
  info.product = MODULE_PRODUCT;
  info.inputReportLength = 64;
  info.outputReportLength = 64;
  return info;
}

HidInterfaceInfo ScriptedBackend::FlasherInterface() {
  HidInterfaceInfo info = NormalInterface();
  info.path = "scripted-flasher";
  info.productId = MODULE_PRODUCT_ID_FLASHER;
  info.product = MODULE_FLASHER_PRODUCT;
  info.inputReportLength = 37;
  info.outputReportLength = 37;
  return info;
}

ScriptedBackend::ScriptedBackend(HidInterfaceInfo info) : info(std::move(info)), state(std::make_shared<State>()) {}

// Opens are counted even when the device is gone, so failed reopens show in Opens.
std::unique_ptr<HidConnection> ScriptedBackend::Open(const std::string&, int* error) {
  std::lock_guard<std::mutex> lock(state->mutex);
  ++state->opens;
  if (state->gone) {
    if (error) *error = 19;  // ENODEV
    return nullptr;
  }
  return std::make_unique<ScriptedConnection>(state);
}

void ScriptedBackend::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(state->mutex);
  state->responder = std::move(responder);
}

// Queues a report as if the module had sent it unasked and wakes any waiting read.
void ScriptedBackend::Inject(Bytes report) {
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->inbox.push_back(std::move(report));
  }
  state->arrived.notify_all();
}

void ScriptedBackend::SetWritesFail(bool fail) {
  std::lock_guard<std::mutex> lock(state->mutex);
  state->writesFail = fail;
}

void ScriptedBackend::Vanish() {
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->gone = true;
  }
  state->arrived.notify_all();
}

std::vector<ScriptedBackend::Bytes> ScriptedBackend::Writes() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->writes;
}

void ScriptedBackend::ClearWrites() {
  std::lock_guard<std::mutex> lock(state->mutex);
  state->writes.clear();
}

int ScriptedBackend::Opens() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->opens;
}
