/*
 * Wraps one HidInterfaceInfo, copied in at construction, behind read-only accessors. A
 * default-constructed descriptor holds a default HidInterfaceInfo, and nothing here changes it
 * afterwards.
 */
#pragma once

#include <cstdint>
#include <string>

#include "hid/HidBackend.h"

// One enumerated HID interface of the module: path, ids, strings and report lengths.
class HIDDescriptor {
 public:
  HIDDescriptor() = default;
  explicit HIDDescriptor(const HidInterfaceInfo& info) : info(info) {}
  // The virtual destructor lets subclasses be destroyed through a HIDDescriptor pointer.
  virtual ~HIDDescriptor() = default;

  const std::string& DevicePath() const { return info.path; }
  const std::string& Manufacturer() const { return info.manufacturer; }
  const std::string& Product() const { return info.product; }
  uint16_t VendorId() const { return info.vendorId; }
  uint16_t ProductId() const { return info.productId; }
  int InputReportLength() const { return info.inputReportLength; }
  int OutputReportLength() const { return info.outputReportLength; }
  const std::string& PortLocation() const { return info.portLocation; }
  const HidInterfaceInfo& Info() const { return info; }

 private:
  HidInterfaceInfo info;
};
