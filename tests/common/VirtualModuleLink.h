#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/Clock.h"

// A protocol object on one interface of the virtual module, as the main window opens it.
// Holds the backend, search, channel and protocol object, and releases them in the window's
// order (protocol object first, so it detaches from its channel).
class VirtualModuleLink {
 public:
  ~VirtualModuleLink() { Release(); }

  // Opens the interface of the given type; false when the module does not offer it. In
  // normal mode on the command interface it also waits (briefly, in real time) for the size
  // reply: the construction's wait ends at the first reply, which may be the version's.
  bool Connect(ModuleEmulator& module, Clock& clock, int interfaceType = 0) {
    if (!backend) backend = std::make_unique<EmulatorBackend>(module);
    if (!devices) devices = std::make_unique<HIDDevices>(*backend, clock);
    channel = devices->CreateChannel(devices->FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT,
                                                         MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID,
                                                         interfaceType));
    if (!channel) return false;
    protocol = std::make_unique<HIDVorlix4x20>(interfaceType, channel.get(), 5000, clock);
    if (interfaceType == 0 && !protocol->IsFlasherMode()) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (protocol->MaxStxSize() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void Release() {
    protocol.reset();
    channel.reset();
  }

  std::unique_ptr<EmulatorBackend> backend;
  std::unique_ptr<HIDDevices> devices;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
};
