#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hid/HIDDescriptor.h"
#include "hid/HIDDevice.h"
#include "hid/HidBackend.h"
#include "support/HList.h"

// Finds the module among the machine's HID interfaces.
class HIDDevices {
 public:
  explicit HIDDevices(HidBackend& backend, Clock& clock = Clock::Real());
  virtual ~HIDDevices() = default;

  // Exactly one matching interface, or null (none, or several).
  std::unique_ptr<HIDDescriptor> FindDevice(const std::string& manufacturer, const std::string& product,
                                            const std::string& flasherProduct, uint16_t vendorId,
                                            int interfaceType);
  // A channel for the descriptor, open on return.
  std::unique_ptr<HIDDevice> CreateChannel(std::unique_ptr<HIDDescriptor> descriptor);

  // True when the last search skipped an interface of the given vendor for lack of
  // permission (then the user needs the udev rule).
  bool LastSearchLackedPermission() const { return lackedPermission; }

  static bool CheckInterfaceType(int interfaceType, uint16_t productId, int inputReportLength,
                                 int outputReportLength);

 private:
  void Enumerate(int interfaceType, HList<HIDDescriptor>& results, const std::string& manufacturer,
                 const std::string& product, const std::string& flasherProduct, uint16_t vendorId);

  HidBackend& backend;
  Clock& clock;
  bool lackedPermission = false;
};
