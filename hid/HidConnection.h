#pragma once

#include <cstddef>
#include <cstdint>

// One open HID interface.
class HidConnection {
 public:
  static constexpr int kError = -1;  // any failure other than the ones below
  static constexpr int kGone = -2;   // the device is no longer connected

  virtual ~HidConnection() = default;

  // Reads one input report into buffer; blocks at most timeoutMs. Returns the byte count,
  // 0 on timeout (or after Interrupt), kGone or kError.
  virtual int Read(uint8_t* buffer, size_t capacity, int timeoutMs) = 0;
  // Writes one output report. Returns the byte count, kGone or kError.
  virtual int Write(const uint8_t* data, size_t length) = 0;
  // Makes a Read blocked on another thread return soon. May be a no-op where the
  // platform cannot do it; Read's timeout then bounds the delay.
  virtual void Interrupt() {}
};
