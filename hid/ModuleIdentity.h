#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "identity/ModuleIds.h"

struct HidInterfaceInfo;

// The test that tells the module's interfaces from everything else on the bus.
class ModuleIdentity {
 public:
  // What an interface shows for a string it does not have.
  static constexpr const char *kNotPresent = "- not present -";
  // A string of the platform's wide characters as the identity is compared: the low byte
  // of each unit up to the first whose low byte is 0, at most maxUnits; kNotPresent for
  // none.
  template <typename Unit>
  static std::string Narrow(const Unit *text, size_t maxUnits = 256) {
    if (!text || !text[0]) return kNotPresent;
    std::string narrow;
    for (size_t i = 0; i < maxUnits && (text[i] & 0xFF) != 0; ++i)
      narrow += static_cast<char>(text[i] & 0xFF);
    return narrow;
  }
  // Vendor, manufacturer, product id and the product string that goes with it;
  // the strings compare exactly.
  static bool IsModule(const HidInterfaceInfo &info, const char *manufacturer = MODULE_MANUFACTURER,
                       const char *product = MODULE_PRODUCT, const char *flasherProduct = MODULE_FLASHER_PRODUCT,
                       uint16_t vendorId = MODULE_VENDOR_ID);
  // Whether the report lengths are those of the interface type in that mode. A
  // flasher has one interface, which serves every type.
  static bool FitsInterfaceType(int interfaceType, uint16_t productId, int inputReportLength, int outputReportLength);
  // A module's interface of that type with readable capabilities.
  static bool Matches(const HidInterfaceInfo &info, int interfaceType);
  static bool IsFlasher(const HidInterfaceInfo &info);
};
