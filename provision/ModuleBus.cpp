/*
 * Enumerates HID interfaces under the mutex, because every worker of a run shares one bus. It
 * keeps those with the module's vendor and manufacturer, a product id and name pair for normal or
 * flasher mode, and report lengths that the command interface check accepts. Find matches by
 * KeyOf, the port location or else the path, and gives nothing for zero matches or for several.
 */
#include "provision/ModuleBus.h"

#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"

namespace {
constexpr int kCommandInterface = 0;
}  // namespace

std::vector<HidInterfaceInfo> ModuleBus::Modules() {
  std::vector<HidInterfaceInfo> interfaces;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Only the backend call is locked. Filtering works on the local copy outside the lock.
    interfaces = backend.Enumerate();
  }
  std::vector<HidInterfaceInfo> modules;
  for (HidInterfaceInfo& info : interfaces) {
    if (info.vendorId != MODULE_VENDOR_ID || info.manufacturer != MODULE_MANUFACTURER) continue;
    const bool identity = (info.productId == MODULE_PRODUCT_ID_NORMAL && info.product == MODULE_PRODUCT) ||
                          (info.productId == MODULE_PRODUCT_ID_FLASHER && info.product == MODULE_FLASHER_PRODUCT);
    // Negative report lengths are dropped before they reach the interface check.
    if (!identity || info.inputReportLength < 0 || info.outputReportLength < 0) continue;
    if (!HIDDevices::CheckInterfaceType(kCommandInterface, info.productId, info.inputReportLength,
                                        info.outputReportLength)) {
      continue;
    }
    modules.push_back(std::move(info));
  }
  return modules;
}

std::optional<HidInterfaceInfo> ModuleBus::Find(const std::string& key) {
  std::optional<HidInterfaceInfo> found;
  for (HidInterfaceInfo& module : Modules()) {
    if (KeyOf(module) != key) continue;
    // A second match returns at once.
    if (found) return std::nullopt;
    found = std::move(module);
  }
  return found;
}

std::string ModuleBus::KeyOf(const HidInterfaceInfo& module) {
  return module.portLocation.empty() ? module.path : module.portLocation;
}

bool ModuleBus::IsFlasher(const HidInterfaceInfo& module) { return module.productId == MODULE_PRODUCT_ID_FLASHER; }
