#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct HidInterfaceInfo;

// The module's identity: the one place that says what the module looks like on
// the bus. The virtual module presents itself with these values and every
// search matches them.
constexpr uint16_t MODULE_VENDOR_ID = 0x04D8;
constexpr uint16_t MODULE_PRODUCT_ID_NORMAL = 0xC001;
constexpr uint16_t MODULE_PRODUCT_ID_FLASHER = 0xF001;
constexpr const char *MODULE_MANUFACTURER = "KORVATH CO";
constexpr const char *MODULE_PRODUCT = "QDX-PANEL-20";
constexpr const char *MODULE_FLASHER_PRODUCT = "QDX-PANEL-20 Flasher";

// Interface types: the command interface (in flasher mode the only one), the
// 3/2 interface nothing opens, the input-only interface of the normal mode.
constexpr int MODULE_COMMAND_INTERFACE = 0;
constexpr int MODULE_SMALL_INTERFACE = 1;
constexpr int MODULE_INPUT_INTERFACE = 2;

// Report lengths as the HID capabilities count them (input / output).
constexpr int MODULE_NORMAL_REPORT_LENGTH = 64;
constexpr int MODULE_FLASHER_REPORT_LENGTH = 37;
constexpr int MODULE_SMALL_INPUT_LENGTH = 3;
constexpr int MODULE_SMALL_OUTPUT_LENGTH = 2;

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
