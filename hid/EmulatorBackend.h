#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/HidBackend.h"

// The HID access of the virtual module: every attached module (not owned) shows its
// interfaces under paths "virtual:<module>:<interface>", module numbers counting from 0
// in the order of attaching, and sits at USB port location "1-1.<module + 1>", as if on
// the ports of one hub. The modules must outlive every connection opened on them.
class EmulatorBackend : public HidBackend {
 public:
  EmulatorBackend() = default;
  explicit EmulatorBackend(ModuleEmulator& module);
  explicit EmulatorBackend(const std::vector<ModuleEmulator*>& modules);

  void Attach(ModuleEmulator& module);
  // Tests: opening the path fails with this errno value (EBUSY: another program holds it,
  // EACCES: no permission); 0 makes it openable again.
  void SetOpenError(const std::string& path, int error);
  static std::string PathOf(int module, int interfaceIndex);
  static std::string PortLocationOf(int module);

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

 private:
  std::mutex mutex;
  std::vector<ModuleEmulator*> modules;
  std::map<std::string, int> openErrors;
};
