/*
 * Maps attached emulated modules onto the HID backend interface. Attach records a module pointer
 * under the mutex, and Enumerate lists one entry per interface of each module, with its virtual
 * path and port location. Open parses such a path back to a module and opens a port on it.
 * SetOpenError plants an errno that Open returns for one exact path before any parsing, so tests
 * can make an existing interface fail.
 */
#include "hid/EmulatorBackend.h"

#include <cerrno>
#include <cstdio>

#include "hid/EmulatorConnection.h"

EmulatorBackend::EmulatorBackend(ModuleEmulator& module) { Attach(module); }

// Null pointers in the list are skipped, so later modules take lower numbers: for {a, null, b}, b
// gets the paths "virtual:1:<interface>".
EmulatorBackend::EmulatorBackend(const std::vector<ModuleEmulator*>& list) {
  for (ModuleEmulator* module : list) {
    if (module) Attach(*module);
  }
}

void EmulatorBackend::Attach(ModuleEmulator& module) {
  std::lock_guard<std::mutex> guard(mutex);
  modules.push_back(&module);
}

void EmulatorBackend::SetOpenError(const std::string& path, int error) {
  std::lock_guard<std::mutex> guard(mutex);
  if (error == 0) {
    openErrors.erase(path);
  } else {
    openErrors[path] = error;
  }
}

std::string EmulatorBackend::PathOf(int module, int interfaceIndex) {
  return "virtual:" + std::to_string(module) + ":" + std::to_string(interfaceIndex);
}

// Module 0 sits at "1-1.1".
std::string EmulatorBackend::PortLocationOf(int module) { return "1-1." + std::to_string(module + 1); }

std::vector<HidInterfaceInfo> EmulatorBackend::Enumerate() {
  std::lock_guard<std::mutex> guard(mutex);
  std::vector<HidInterfaceInfo> result;
  for (size_t m = 0; m < modules.size(); ++m) {
    ModuleEmulator& module = *modules[m];
    for (const ModuleEmulator::Interface& interface : module.Interfaces()) {
      HidInterfaceInfo info;
      info.path = PathOf(static_cast<int>(m), interface.index);
      info.vendorId = module.VendorId();
      info.productId = module.ProductId();
      info.manufacturer = module.Manufacturer();
      info.product = module.Product();
      info.inputReportLength = interface.inputReportLength;
      info.outputReportLength = interface.outputReportLength;
      info.portLocation = PortLocationOf(static_cast<int>(m));
      result.push_back(std::move(info));
    }
  }
  return result;
}

std::unique_ptr<HidConnection> EmulatorBackend::Open(const std::string& path, int* error) {
  int dummy = 0;
  // With a null error pointer, results are written to a local instead.
  int& err = error ? *error : dummy;
  ModuleEmulator* module = nullptr;
  int interfaceIndex = -1;
  {
    std::lock_guard<std::mutex> guard(mutex);
    auto planned = openErrors.find(path);
    if (planned != openErrors.end()) {
      err = planned->second;
      return nullptr;
    }
    int m = -1;
    int consumed = 0;
    // %n records how many characters were parsed, so trailing text is refused. "virtual:0:1x"
    // reads two numbers but consumes 11 of 12 characters, giving ENOENT. The interface index is
    // not range-checked here.
    if (std::sscanf(path.c_str(), "virtual:%d:%d%n", &m, &interfaceIndex, &consumed) != 2 ||
        consumed != static_cast<int>(path.size()) || m < 0 || m >= static_cast<int>(modules.size())) {
      err = ENOENT;
      return nullptr;
    }
    module = modules[m];
  }
  // The port is opened outside the lock. Port 0 counts as failure, and err is left as OpenPort set
  // it.
  int port = module->OpenPort(interfaceIndex, &err);
  if (port == 0) return nullptr;
  return std::make_unique<EmulatorConnection>(*module, port);
}
