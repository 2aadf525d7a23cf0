#pragma once

#include "support/HArray.h"

// What a channel delivers complete input reports and device loss to. The protocol object
// implements it.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // A complete input report arrived; called on the channel's reader thread.
  virtual void OnReport(const HArray& report) = 0;
  // The channel found the device gone.
  virtual void OnDeviceLost() = 0;
};
