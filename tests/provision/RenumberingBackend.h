#pragma once

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/HidBackend.h"

// The virtual bus with the device paths of Linux: every time a module comes onto the bus
// (plugged in, back from a mode switch) its interfaces get new "/dev/hidrawN" paths, and
// old ones lead nowhere. Paths below it are the emulator backend's "virtual:<m>:<i>".
class RenumberingBackend : public HidBackend {
 public:
  RenumberingBackend(HidBackend& inner, const std::vector<std::unique_ptr<ModuleEmulator>>& modules)
      : inner(inner), modules(modules) {}

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> list = inner.Enumerate();
    std::lock_guard<std::mutex> guard(mutex);
    for (HidInterfaceInfo& info : list) {
      const Key key{info.path, GenerationOf(info.path)};
      auto found = numbers.find(key);
      if (found == numbers.end()) found = numbers.emplace(key, next++).first;
      info.path = "/dev/hidraw" + std::to_string(found->second);
    }
    return list;
  }

  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override {
    std::string virtualPath;
    {
      std::lock_guard<std::mutex> guard(mutex);
      for (const auto& [key, number] : numbers) {
        if ("/dev/hidraw" + std::to_string(number) == path && key.second == GenerationOf(key.first)) {
          virtualPath = key.first;
        }
      }
    }
    if (virtualPath.empty()) {
      if (error) *error = ENOENT;
      return nullptr;
    }
    return inner.Open(virtualPath, error);
  }

 private:
  using Key = std::pair<std::string, uint64_t>;

  uint64_t GenerationOf(const std::string& virtualPath) const {
    int module = -1;
    int interface = -1;
    if (std::sscanf(virtualPath.c_str(), "virtual:%d:%d", &module, &interface) != 2) return 0;
    return modules[static_cast<size_t>(module)]->Generation();
  }

  HidBackend& inner;
  const std::vector<std::unique_ptr<ModuleEmulator>>& modules;
  std::mutex mutex;
  std::map<Key, int> numbers;
  int next = 0;
};
