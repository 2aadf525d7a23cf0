#pragma once

#include <cstdint>
#include <string>

class MemoryLayout;

// An erase or read range checked against what the tool knows of the memory before a
// request goes out, as a write's file is: the addresses the memory has (the flash below
// MemoryProgrammer::kFlashEnd, the EEPROM's 256 bytes), and for an erase the part that can
// be erased (not the boot loader's area). What only the module knows (a flash that ends
// earlier) stays the module's to say. An erase covers whole blocks; the range says which.
class MemoryRange {
 public:
  enum class Use { kErase, kRead };

  // start..end, end exclusive.
  MemoryRange(const MemoryLayout& memory, Use use, uint32_t start, uint32_t end);

  bool Valid() const { return problem.empty(); }
  // Why the range cannot be used: "the range 0x2000–0x8FFF reaches beyond the flash
  // (0x0000–0x7FFF)". Empty when it can.
  const std::string& Problem() const { return problem; }
  // The refusal as the command line and the window show it: the failure, the problem and
  // that nothing was sent.
  std::string Refusal() const;
  // What the operation covers, end exclusive: for an erase the whole blocks that hold the
  // range, for a read the range itself.
  uint32_t First() const { return first; }
  uint32_t End() const { return end; }
  // Said before an erase whose range does not fall on block boundaries: "The range
  // 0x2001–0x2001 erases 0x2000–0x203F: flash is erased in 64-byte blocks." Empty
  // otherwise.
  std::string Note() const;

 private:
  Use use;
  uint32_t start = 0;
  uint32_t last = 0;  // the last address asked for
  uint32_t first = 0;
  uint32_t end = 0;
  std::string problem;
};
