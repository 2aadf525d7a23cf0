#pragma once

#include <cstdint>
#include <string>

// What the splash transfers need of the module: programming and reading its splash memory
// through HEX files, and the sizes it reports.
class SplashMemory {
 public:
  virtual ~SplashMemory() = default;

  // True on success; limit 0xFFFFFFFF writes the whole file.
  virtual bool WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) = 0;
  // Reads start up to, not including, end into a HEX file. True on success.
  virtual bool ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                             uint32_t end) = 0;
  // Asks the module for its sizes again and waits for the answer.
  virtual void RequestMaxStxSize() = 0;
  // M, the largest splash the module holds; 0 before it has told or when not connected.
  virtual uint16_t MaxStxSize() const = 0;
  // S, the content length of the splash stored in the module.
  virtual uint16_t StxSize() const = 0;
};
