#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "hid/HIDDescriptor.h"
#include "hid/HidBackend.h"
#include "hid/ReportSink.h"
#include "support/HArray.h"
#include "support/HLock.h"
#include "support/HThread.h"
#include "support/Signal.h"

// One opened HID interface of the module. Its reader thread hands each input report,
// zero-padded to the input report length, to the attached protocol object; it also
// notices when the module has gone and tells that object once. Where the connection
// delivers whole reports (hidraw, the virtual module) every read is one report; only a
// stream connection's reads are assembled into reports.
//
// The reader blocks in the backend's read, so a report reaches the sink as soon as the
// backend has it; the read's timeout only bounds how long a stop request may go unnoticed
// where the backend cannot interrupt a read.
//
// Never delete a channel on its own reader thread (from inside OnReport/OnDeviceLost).
class HIDDevice : public HThread {
 public:
  static constexpr int kReadTimeoutMs = 250;
  static constexpr int kRetryMs = 10;  // pause after a failed read

  // Takes the descriptor over and opens the channel.
  HIDDevice(std::unique_ptr<HIDDescriptor> descriptor, HidBackend& backend, Clock& clock = Clock::Real());
  ~HIDDevice() override;

  // Opens the interface and starts the reader. A channel whose interface could not be
  // opened still counts as open: its reads and writes fail until it is closed and opened
  // again. True when the reader runs. On an open channel it does nothing.
  bool Open();
  void Close();
  // Writes one output report, zero-padded to the output report length. A report longer
  // than that length is refused (false, nothing written).
  bool WriteReport(const HArray& report);
  // Attaches (or, with null, detaches) the protocol object. Once it returns, no delivery
  // to the previous sink runs or will start (unless called from inside that delivery).
  void SetReportSink(ReportSink* sink);

  bool IsOpen() const { return isOpen.load(std::memory_order_acquire); }
  const HIDDescriptor& Descriptor() const { return *descriptor; }

  void Run() override;

 private:
  std::shared_ptr<HidConnection> CurrentConnection();
  void DeliverReport(const uint8_t* data, size_t length);
  void DeliverDeviceLost();
  void PauseAfterFailure();

  std::unique_ptr<HIDDescriptor> descriptor;
  HidBackend& backend;
  std::shared_ptr<HidConnection> connection;  // shared with the reader and writers while they use it
  std::mutex connectionMutex;
  std::mutex lifecycleMutex;  // Open and Close from threads other than the reader
  ReportSink* reportSink = nullptr;
  std::atomic<bool> isOpen{false};
  std::atomic<bool> lossReported{false};
  Signal stopRequested;
  HLock deliveryLock;
};
