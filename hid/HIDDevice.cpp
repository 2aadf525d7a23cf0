#include "hid/HIDDevice.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Trace.h"

namespace {
// Reads of this size or more are not reports of this module and are dropped.
constexpr int kMaxRead = 100;
// Where the interface has no input reports, reads still run to notice the device going.
constexpr size_t kScratchSize = 64;

std::string TrafficLine(const char* tag, const uint8_t* data, size_t n) {
  std::string line = std::string(tag) + "[" + std::to_string(n) + "]:";
  line.reserve(line.size() + 3 * n + 1);
  char hex[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", data[i]);
    line += hex;
  }
  line += '\n';
  return line;
}
}  // namespace

HIDDevice::HIDDevice(std::unique_ptr<HIDDescriptor> d, HidBackend& backend, Clock& clock)
    : HThread(clock), descriptor(d ? std::move(d) : std::make_unique<HIDDescriptor>()), backend(backend) {
  Open();
}

HIDDevice::~HIDDevice() { Close(); }

std::shared_ptr<HidConnection> HIDDevice::CurrentConnection() {
  std::lock_guard<std::mutex> guard(connectionMutex);
  return connection;
}

bool HIDDevice::Open() {
  std::unique_lock<std::mutex> lifecycle(lifecycleMutex, std::defer_lock);
  if (!OnOwnThread()) {
    lifecycle.lock();
    if (IsOpen()) return !Stopped();
    // Collect a reader that is still finishing after the channel closed itself.
    Stop(5000);
  }
  const char* path = descriptor->DevicePath().c_str();
  int error = 0;
  std::shared_ptr<HidConnection> opened(backend.Open(descriptor->DevicePath(), &error));
  if (opened) {
    // One handle serves both directions here.
    Trace(1, "WRITE: Port %s opened\r\n", path);
    Trace(1, "READO: Port %s opened\r\n", path);
  } else {
    Trace(kTraceFaults, "WRITE: Cannot open port %s error=%d\r\n", path, error);
    Trace(0, "READO: Cannot open port %s error=%d\r\n", path, error);
  }
  {
    std::lock_guard<std::mutex> guard(connectionMutex);
    connection = std::move(opened);
  }
  lossReported.store(false, std::memory_order_release);
  isOpen.store(true, std::memory_order_release);
  return Start();
}

void HIDDevice::Close() {
  isOpen.store(false, std::memory_order_release);
  std::shared_ptr<HidConnection> closing;
  {
    std::lock_guard<std::mutex> guard(connectionMutex);
    closing = std::move(connection);
  }
  if (closing) closing->Interrupt();
  stopRequested.Notify();
  if (OnOwnThread()) {
    // The reader's loop ends as soon as this returns; it does not wait for itself.
    return;
  }
  std::lock_guard<std::mutex> lifecycle(lifecycleMutex);
  Stop(5000);
  // The connection is released here, or by the last writer still using it.
}

void HIDDevice::SetReportSink(ReportSink* sink) {
  std::lock_guard<HLock> guard(deliveryLock);
  reportSink = sink;
}

void HIDDevice::DeliverReport(const uint8_t* data, size_t length) {
  HArray report;
  report.Assign(data, static_cast<int64_t>(length));
  std::lock_guard<HLock> guard(deliveryLock);
  if (reportSink) reportSink->OnReport(report);
}

void HIDDevice::DeliverDeviceLost() {
  if (lossReported.exchange(true, std::memory_order_acq_rel)) return;
  std::lock_guard<HLock> guard(deliveryLock);
  if (reportSink) reportSink->OnDeviceLost();
}

void HIDDevice::PauseAfterFailure() {
  clock.WaitFor(stopRequested, [this] { return !IsOpen() || !Running(); }, Clock::Duration(kRetryMs));
}

bool HIDDevice::WriteReport(const HArray& report) {
  int length = descriptor->OutputReportLength();
  if (length <= 0 || report.Size() > static_cast<uint32_t>(length)) {
    Trace(1, "TX refused: %u bytes, output report length %d\n", report.Size(), length);
    return false;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
  if (report.Size() > 0) std::copy_n(report.Data(), report.Size(), buffer.begin());
  bool tracing = GetTraceLevel() != 0;
  if (tracing) Trace(1, "%s", TrafficLine("TX", buffer.data(), buffer.size()).c_str());

  std::shared_ptr<HidConnection> current = CurrentConnection();
  int result = current && IsOpen() ? current->Write(buffer.data(), buffer.size()) : HidConnection::kError;
  if (result == length) {
    if (tracing) Trace(1, "TXOK[%d]\n", result);
    return true;
  }
  if (tracing) Trace(1, "TXNOK[ERR=%d(%d)]:", result, length);
  if (result == HidConnection::kGone && IsOpen()) {
    DeliverDeviceLost();
    Close();
  }
  return false;
}

void HIDDevice::Run() {
  const int reportLength = descriptor->InputReportLength();
  const size_t capacity = reportLength > 0 ? static_cast<size_t>(reportLength) : kScratchSize;
  std::vector<uint8_t> buffer(capacity);
  std::vector<uint8_t> assembly(reportLength > 0 ? static_cast<size_t>(reportLength) : 0);
  size_t filled = 0;

  while (IsOpen() && Running()) {
    std::shared_ptr<HidConnection> current = CurrentConnection();
    if (!current) {
      PauseAfterFailure();
      continue;
    }
    int count = current->Read(buffer.data(), capacity, kReadTimeoutMs);
    if (count == HidConnection::kGone) {
      if (IsOpen()) {
        DeliverDeviceLost();
        Close();
      }
      continue;  // ends the loop, unless the sink opened the channel again
    }
    if (count == HidConnection::kError) {
      PauseAfterFailure();
      continue;
    }
    if (count <= 0 || count >= kMaxRead || !IsOpen()) continue;
    if (GetTraceLevel() >= 1) Trace(1, "%s", TrafficLine("RX", buffer.data(), static_cast<size_t>(count)).c_str());
    if (assembly.empty()) continue;
    if (current->ReadFraming() == HidConnection::Framing::WholeReports) {
      // One read is one report: a short one (keys, infrared, an error) is complete as it is
      // and goes out at once, zero-padded, never glued to the next.
      size_t n = std::min(static_cast<size_t>(count), assembly.size());
      std::fill(std::copy_n(buffer.begin(), n, assembly.begin()), assembly.end(), 0);
      DeliverReport(assembly.data(), assembly.size());
      continue;
    }
    // A read of a whole report length is a whole report: the bytes of a short one before it
    // can never be completed, and taking them as the start of this one would shift every
    // later report by as much.
    if (filled > 0 && count == reportLength) {
      Trace(1, "RX: %u bytes of an incomplete report dropped\n", static_cast<unsigned>(filled));
      filled = 0;
    }
    for (int i = 0; i < count; ++i) {
      assembly[filled++] = buffer[i];
      if (filled == assembly.size()) {
        DeliverReport(assembly.data(), assembly.size());
        filled = 0;
      }
    }
  }
}
