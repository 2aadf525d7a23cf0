#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/ModuleProfile.h"

// The HID report descriptors of the virtual module's interfaces and the size each input
// report has on the wire. Every interface but the small third one numbers its reports,
// the report id being the command or answer id.
class ModuleDescriptors {
 public:
  // The report descriptor of interface `index` (0 command, 1 the 3/2 interface, 2
  // input-only; flasher mode has only 0).
  static std::vector<uint8_t> Descriptor(bool flasher, int index, const ModuleProfile& profile);
  // Bytes an input report with this id takes on the wire, the id included: its declared
  // size under short reports, the interface's input report length otherwise and for ids
  // the interface does not declare.
  static size_t WireSize(bool flasher, int index, uint8_t id, const ModuleProfile& profile);
};
