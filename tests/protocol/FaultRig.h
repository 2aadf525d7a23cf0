#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevice.h"
#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/ManualClock.h"
#include "tests/protocol/RecordingSink.h"

// A fake clock that lets a reply take its time until the faulted request has gone out, and
// from then on gives up at once: the replies still to come are the ones the fault took away.
class FaultClock : public ManualClock {
 public:
  static constexpr std::chrono::milliseconds kPatient{3000};
  static constexpr std::chrono::milliseconds kShort{15};

  // Plans the fault for the n-th request from now (1 = the next one) and gives up on
  // replies from that request on.
  void PlanOn(ModuleEmulator& module, ModuleEmulator::Fault fault, int n) {
    fromReport = module.ReportsReceived() + n;
    module.PlanFault(fault, fromReport);
    faulted = &module;
  }

  // Lets replies take their time again, for what a test does after the fault.
  void BePatient() { faulted = nullptr; }

  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override {
    const bool past = faulted && faulted->ReportsReceived() >= fromReport;
    SetRealGrace(past ? kShort : kPatient);
    return ManualClock::WaitFor(signal, ready, timeout);
  }

 private:
  const ModuleEmulator* faulted = nullptr;
  int fromReport = 0;
};

// One strict virtual module with a channel and a protocol object on its command interface,
// made afresh for every case of a fault table. The channel runs on the real clock (stopping its
// reader is real work); the protocol object and the module on the fault clock.
class FaultRig {
 public:
  using Fault = ModuleEmulator::Fault;

  explicit FaultRig(ModuleEmulator::Mode mode)
      : module(clock, mode, ModuleProfile::Strict()), backend(module), devices(backend) {
    channel = devices.CreateChannel(
        devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, 0));
    if (!channel) return;
    protocol = std::make_unique<HIDVorlix4x20>(0, channel.get(), 5000, clock);
    protocol->SetEventSink(&sink);
    // Construction's version replies raise events whenever they arrive.
    sink.Ignore(EVENT_VERSION);
  }
  ~FaultRig() {
    protocol.reset();
    channel.reset();
  }
  FaultRig(const FaultRig&) = delete;
  FaultRig& operator=(const FaultRig&) = delete;

  // Plans the fault for the n-th request from now (1 = the next one).
  void Plan(Fault fault, int n) { clock.PlanOn(module, fault, n); }

  // The outcome event of the memory operation, or a code-0 event when there was none.
  RecordingSink::Event Outcome() const {
    for (const RecordingSink::Event& e : sink.Events()) {
      if (e.code == EVENT_OPERATION_DONE || e.code == EVENT_OPERATION_FAILED) return e;
    }
    return {};
  }
  int Outcomes() const {
    return static_cast<int>(sink.OfCode(EVENT_OPERATION_DONE).size() + sink.OfCode(EVENT_OPERATION_FAILED).size());
  }

  // The ids of the requests the module received since `since` reports.
  std::vector<uint8_t> RequestIds(int since) const {
    std::vector<uint8_t> ids;
    const auto received = module.ReceivedReports();
    for (size_t i = static_cast<size_t>(since); i < received.size(); ++i) ids.push_back(received[i].second.at(0));
    return ids;
  }

  FaultClock clock;
  ModuleEmulator module;
  EmulatorBackend backend;
  HIDDevices devices;
  RecordingSink sink;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
};

// The four ways a module lets a request down, with a name for the case's trace.
struct FaultKind {
  ModuleEmulator::Fault fault;
  const char* name;
};
inline const FaultKind kRequestFaults[] = {
    {ModuleEmulator::Fault::UnplugAfter, "unplugged at"},
    {ModuleEmulator::Fault::SwallowReply, "no reply to"},
    {ModuleEmulator::Fault::MalformedReply, "malformed reply to"},
    {ModuleEmulator::Fault::UnexpectedReply, "unexpected reply to"},
};
