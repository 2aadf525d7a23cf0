#pragma once

#include "hid/ReportSink.h"
#include "support/HArray.h"

class HIDDevice;

// What a channel delivers to: the protocol object of one HID interface.
class HIDInterface : public ReportSink {
 public:
  explicit HIDInterface(HIDDevice* channel) : channel(channel) {}
  ~HIDInterface() override;
  HIDInterface(const HIDInterface&) = delete;
  HIDInterface& operator=(const HIDInterface&) = delete;

  // A complete input report arrived; called on the channel's reader thread.
  void OnReport(const HArray& report) override = 0;
  // The channel found the device gone.
  void OnDeviceLost() override = 0;

 protected:
  // The most derived constructor attaches once its members exist, and its destructor
  // detaches before they go, so no report reaches a half-built or half-destroyed object.
  void Attach();
  void Detach();

  HIDDevice* channel;
};
