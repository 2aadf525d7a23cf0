#pragma once

#include <cstddef>
#include <cstdint>

// One open HID interface.
class HidConnection {
 public:
  static constexpr int kError = -1;  // any failure other than the ones below
  static constexpr int kGone = -2;   // the device is no longer connected

  // How a read divides the input stream. hidraw (through hidapi) and the virtual module
  // hand over exactly one report per read, at that report's own size, which may be shorter
  // than the input report length (a key report is three bytes). A stream backend may
  // split a report across reads; none of this tool's backends does, but a transport that
  // forwards a byte stream (a serial or network bridge) would.
  enum class Framing { WholeReports, Stream };

  virtual ~HidConnection() = default;

  virtual Framing ReadFraming() const { return Framing::WholeReports; }

  // Reads one input report into buffer; blocks at most timeoutMs. Returns the byte count,
  // 0 on timeout (or after Interrupt), kGone or kError.
  virtual int Read(uint8_t* buffer, size_t capacity, int timeoutMs) = 0;
  // Writes one output report. Returns the byte count, kGone or kError.
  virtual int Write(const uint8_t* data, size_t length) = 0;
  // Makes a Read blocked on another thread return soon. May be a no-op where the
  // platform cannot do it; Read's timeout then bounds the delay.
  virtual void Interrupt() {}
};
