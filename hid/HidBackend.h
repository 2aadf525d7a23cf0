#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hid/HidConnection.h"
#include "support/Trace.h"

// One HID interface as the platform enumerates it.
struct HidInterfaceInfo {
  std::string path;
  uint16_t vendorId = 0xFFFF;
  uint16_t productId = 0xFFFF;
  std::string manufacturer;  // "- not present -" when the device has none
  std::string product;       // likewise
  // Report lengths as the HID capabilities count them: the largest report of the
  // direction plus one byte for the report id; 0 when the direction has none.
  // -1 when the capabilities could not be read (such an interface never matches).
  int inputReportLength = -1;
  int outputReportLength = -1;
  // Where the module is plugged in, as the USB bus names the port ("1-1.4"): it stays the
  // same while the module re-enumerates under another path after a mode switch. Empty
  // when the platform cannot tell.
  std::string portLocation;
};

// What the tool needs of a platform's HID access. Implementations: hidapi (real modules on
// Linux), the Windows HID class services (real modules on Windows) and the virtual module.
class HidBackend {
 public:
  virtual ~HidBackend() = default;

  virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
  // Opens one interface for reading and writing. On failure returns null and sets *error
  // to an errno value (EACCES when permission is lacking).
  virtual std::unique_ptr<HidConnection> Open(const std::string& path, int* error) = 0;

  // The trace of an interface that a search could not open and skips.
  static void TraceOpenFailure(int error) {
    Trace(1, "   CreateFile failed with error: %d\n", error);
  }
};
