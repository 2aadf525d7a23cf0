#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "hid/HIDDescriptor.h"
#include "hid/HidBackend.h"
#include "support/HArray.h"
#include "support/HLock.h"
#include "support/HThread.h"

#include "hid/ReportSink.h"

// One opened HID interface of the module. Its reader thread assembles complete input
// reports and hands each to the attached protocol object; it also notices when the module
// has gone and tells that object once.
class HIDDevice : public HThread {
 public:
  // Takes the descriptor over and opens the channel.
  HIDDevice(std::unique_ptr<HIDDescriptor> descriptor, HidBackend& backend, Clock& clock = Clock::Real());
  ~HIDDevice() override;

  bool Open();
  void Close();
  // Writes one output report, zero-padded to the output report length. A report longer
  // than that length is refused (false, nothing written).
  bool WriteReport(const HArray& report);
  // Attaches (or, with null, detaches) the protocol object. Once it returns, no delivery
  // to the previous sink runs or will start.
  void SetReportSink(ReportSink* sink);

  bool IsOpen() const { return isOpen.load(std::memory_order_acquire); }
  const HIDDescriptor& Descriptor() const { return *descriptor; }

  void Run() override;

 private:
  void DeliverReport(const HArray& report);
  void DeliverDeviceLost();

  std::unique_ptr<HIDDescriptor> descriptor;
  HidBackend& backend;
  std::shared_ptr<HidConnection> connection;  // shared with the reader while it reads
  std::mutex connectionMutex;
  ReportSink* reportSink = nullptr;
  std::atomic<bool> isOpen{false};
  HLock deliveryLock;
};
