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

  // Exactly one matching interface, or null (none, or several: both are written to
  // standard error with the matches).
  std::unique_ptr<HIDDescriptor> FindDevice(const std::string& manufacturer, const std::string& product,
                                            const std::string& flasherProduct, uint16_t vendorId,
                                            int interfaceType);
  // A channel for the descriptor, open on return; null for a null descriptor.
  std::unique_ptr<HIDDevice> CreateChannel(std::unique_ptr<HIDDescriptor> descriptor);

  // True when the last search skipped an interface of the given vendor for lack of
  // permission (then the user needs the udev rule).
  bool LastSearchLackedPermission() const { return lackedPermission; }

  // Appends every matching interface to results; the caller owns what it appends.
  void Enumerate(int interfaceType, HList<HIDDescriptor>& results, const std::string& manufacturer,
                 const std::string& product, const std::string& flasherProduct, uint16_t vendorId);

  static bool CheckInterfaceType(int interfaceType, uint16_t productId, int inputReportLength,
                                 int outputReportLength);

 private:
  HidBackend& backend;
  Clock& clock;
  bool lackedPermission = false;
};
