#pragma once

#include <cstdint>
#include <string>

class HIDVorlix4x20;

// Reads back what a HEX file put into a memory and compares it byte for byte with the
// file's records: the module's echo of a write tells what it received, not what it stored.
class ReadBack {
 public:
  // scratchFile receives the read (and is removed). False with the first differing
  // address, or why the read failed.
  static bool Verify(HIDVorlix4x20& protocol, int32_t memoryType, const std::string& fileName,
                     const std::string& scratchFile, std::string* why);
};
