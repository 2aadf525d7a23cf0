/*
 * Enumerates HID interfaces under a mutex, filters them by interface type, and picks single
 * modules by key. Find, FindExcept and InterfaceOf share one rule: no match, or two or more, gives
 * nullopt, so order never settles a tie. KeyOf prefers the port location and falls back to the
 * device path, and Names accepts either one.
 */
#include "session/ModuleBus.h"

#include "hid/ModuleIdentity.h"

std::vector<HidInterfaceInfo> ModuleBus::Interfaces(int interfaceType) {
  std::vector<HidInterfaceInfo> interfaces;
  {
    // The lock covers only the backend's enumeration; the filtering below runs unlocked on the
    // local copy.
    std::lock_guard<std::mutex> guard(mutex);
    interfaces = backend.Enumerate();
  }
  std::vector<HidInterfaceInfo> matching;
  for (HidInterfaceInfo &info : interfaces) {
    if (ModuleIdentity::Matches(info, interfaceType)) matching.push_back(std::move(info));
  }
  return matching;
}

std::vector<HidInterfaceInfo> ModuleBus::Modules() { return Interfaces(MODULE_COMMAND_INTERFACE); }

std::optional<HidInterfaceInfo> ModuleBus::Find(const std::string &key) {
  std::optional<HidInterfaceInfo> found;
  for (HidInterfaceInfo &module : Modules()) {
    if (KeyOf(module) != key) continue;
    // A second match ends the search with nothing at all.
    if (found) return std::nullopt;
    found = std::move(module);
  }
  return found;
}

std::optional<HidInterfaceInfo> ModuleBus::FindExcept(const std::set<std::string> &others) {
  std::optional<HidInterfaceInfo> found;
  for (HidInterfaceInfo &module : Modules()) {
    // Only paths are compared here, so this suits keys that are device paths.
    if (others.count(module.path) != 0) continue;
    if (found) return std::nullopt;
    found = std::move(module);
  }
  return found;
}

std::optional<HidInterfaceInfo> ModuleBus::InterfaceOf(const std::string &key, int interfaceType) {
  std::optional<HidInterfaceInfo> found;
  for (HidInterfaceInfo &info : Interfaces(interfaceType)) {
    // A flasher's one interface serves every type; it is not an input-only
    // interface.
    if (IsFlasher(info)) continue;
    // An interface with no port location passes the key test. Where the platform gives no ports,
    // the single non-flasher interface of that type is taken whatever the key.
    if (!info.portLocation.empty() && info.portLocation != key) continue;
    if (found) return std::nullopt;
    found = std::move(info);
  }
  return found;
}

bool ModuleBus::Names(const HidInterfaceInfo &module, const std::string &where) {
  return module.path == where || (!module.portLocation.empty() && module.portLocation == where);
}

std::string ModuleBus::KeyOf(const HidInterfaceInfo &module) {
  return module.portLocation.empty() ? module.path : module.portLocation;
}

bool ModuleBus::IsFlasher(const HidInterfaceInfo &module) { return ModuleIdentity::IsFlasher(module); }
