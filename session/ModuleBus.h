#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hid/HidBackend.h"

// The modules on the USB bus: one entry per module, its command interface.
// Listing opens nothing, so the bus can be watched while a module restarts.
// Enumeration is serialised: one bus may serve several sessions at once.
//
// A module is known by its port location: its device path changes when it
// re-enumerates after a mode switch, its port does not. A module whose port the
// platform cannot tell is known by its path alone.
class ModuleBus {
 public:
  explicit ModuleBus(HidBackend &backend) : backend(backend) {}

  // The command interface of every module attached now, in either mode.
  // Interfaces that cannot be opened are listed too: opening them is where the
  // reason is found out.
  std::vector<HidInterfaceInfo> Modules();
  // The module at that key, if it is attached now (exactly one; two modules
  // claiming the same key are not told apart and give none).
  std::optional<HidInterfaceInfo> Find(const std::string &key);
  // The one module at a key that is a device path, not a port, after a
  // re-enumeration that may have changed its path: the only module whose path
  // is none of `others`.
  std::optional<HidInterfaceInfo> FindExcept(const std::set<std::string> &others);
  // The interface of the given type of the module at that key (the input-only
  // interface of a module in normal mode, say); with a key that is a device
  // path, the only such one.
  std::optional<HidInterfaceInfo> InterfaceOf(const std::string &key, int interfaceType);

  // Whether `where` (a port location such as "1-1.4", or a device path) names
  // the module.
  static bool Names(const HidInterfaceInfo &module, const std::string &where);
  static std::string KeyOf(const HidInterfaceInfo &module);
  static bool IsFlasher(const HidInterfaceInfo &module);
  HidBackend &Backend() { return backend; }

 private:
  std::vector<HidInterfaceInfo> Interfaces(int interfaceType);

  HidBackend &backend;
  std::mutex mutex;
};
