#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hid/HidBackend.h"

// The modules on the USB bus as a provisioning run sees them: one entry per module, its
// command interface. Shared by every worker of a run; enumeration is serialised.
//
// A module is known by its port location: its device path changes when it re-enumerates
// after a mode switch, its port does not. A module whose port the platform cannot tell
// is known by its path alone.
class ModuleBus {
 public:
  explicit ModuleBus(HidBackend& backend) : backend(backend) {}

  // The command interface of every module attached now, in either mode. Interfaces that
  // cannot be opened are listed too: opening them is where the reason is found out.
  std::vector<HidInterfaceInfo> Modules();
  // The module at that key, if it is attached now (exactly one; two modules claiming the
  // same key are not told apart and give none).
  std::optional<HidInterfaceInfo> Find(const std::string& key);

  static std::string KeyOf(const HidInterfaceInfo& module);
  static bool IsFlasher(const HidInterfaceInfo& module);
  HidBackend& Backend() { return backend; }

 private:
  HidBackend& backend;
  std::mutex mutex;
};
