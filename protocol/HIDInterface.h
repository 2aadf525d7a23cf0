#pragma once

#include "support/HArray.h"

class HIDDevice;

// What a channel delivers to: the protocol object of one HID interface.
class HIDInterface {
 public:
  explicit HIDInterface(HIDDevice* channel) : channel(channel) {}
  virtual ~HIDInterface();
  HIDInterface(const HIDInterface&) = delete;
  HIDInterface& operator=(const HIDInterface&) = delete;

  // A complete input report arrived; called on the channel's reader thread.
  virtual void OnReport(const HArray& report) = 0;
  // The channel found the device gone.
  virtual void OnDeviceLost() = 0;

 protected:
  // The most derived constructor attaches once its members exist, and its destructor
  // detaches before they go, so no report reaches a half-built or half-destroyed object.
  void Attach();
  void Detach();

  HIDDevice* channel;
};
