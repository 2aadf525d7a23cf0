#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/HidBackend.h"

// Passes everything on to another backend and runs actions around chosen output reports:
// the virtual bus's way of staging a fault at a given point of an operation, such as a
// module unplugged during its firmware write or an EEPROM write that does not stick.
// Counting survives reconnects, so "the 4th flash write" means the module's 4th, whichever
// connection sends it.
class ReportTriggerBackend : public HidBackend {
 public:
  using Action = std::function<void(const uint8_t* report, size_t length)>;

  explicit ReportTriggerBackend(HidBackend& inner);
  ~ReportTriggerBackend() override;

  // Around the occurrence-th report (from 1) whose first byte is reportId, written through
  // any connection whose path starts with pathPrefix: before runs before it is passed on,
  // after once it has been (either may be empty).
  void AddTrigger(std::string pathPrefix, uint8_t reportId, int occurrence, Action before, Action after = {});

  // Faults of a virtual module (which must outlive the backend's connections):
  // it leaves the bus as the report arrives, so the report is never taken;
  void UnplugAt(std::string pathPrefix, uint8_t reportId, int occurrence, ModuleEmulator& module);
  // it takes the EEPROM write and answers it as usual, but its cells keep what they held.
  void KeepEepromAt(std::string pathPrefix, int occurrence, ModuleEmulator& module);

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

 private:
  class Connection;
  struct Trigger {
    std::string pathPrefix;
    uint8_t reportId;
    int occurrence;
    Action before;
    Action after;
    int seen = 0;
  };
  // The triggers that fire for this report, counted.
  std::vector<Trigger> Due(const std::string& path, const uint8_t* data, size_t length);

  HidBackend& inner;
  std::mutex mutex;
  std::vector<Trigger> triggers;
};
