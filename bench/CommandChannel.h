#pragma once

#include <memory>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "support/Clock.h"

// A virtual module on the real clock and its command interface (in flasher mode its only
// one), found as the main window finds it. `channel` is null when the search fails.
struct CommandChannel {
  explicit CommandChannel(ModuleEmulator::Mode mode, Clock::Duration latency = Clock::Duration(0))
      : module(Clock::Real(), mode), backend(module), devices(backend) {
    module.SetLatency(latency);
    channel = devices.CreateChannel(devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT,
                                                       MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, 0));
  }

  ModuleEmulator module;
  EmulatorBackend backend;
  HIDDevices devices;
  std::unique_ptr<HIDDevice> channel;
};
