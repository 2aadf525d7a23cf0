#pragma once

#include <memory>

#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"

// The module's command interface (in flasher mode its only one), found as the main
// window finds it; null when the search fails.
inline std::unique_ptr<HIDDevice> OpenCommandChannel(HIDDevices& devices) {
  return devices.CreateChannel(
      devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, 0));
}
