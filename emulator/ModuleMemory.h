#pragma once

#include <cstdint>
#include <vector>

// One memory of the module. A flash-like memory is erased in blocks to 0xFF and
// programming only clears bits, so data written over data without an erase reads back
// as the AND of both; an EEPROM-like memory (block size 0) takes each byte as written.
// An optional range at the start is read-only (the boot block).
class ModuleMemory {
 public:
  enum class Result { Ok, OutOfRange, ReadOnly };

  ModuleMemory(uint32_t size, uint32_t eraseBlock, uint32_t readOnlyEnd = 0);

  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  uint32_t EraseBlock() const { return eraseBlock; }
  bool Erasable() const { return eraseBlock != 0; }

  // Erases the block that holds address.
  Result Erase(uint32_t address);
  // Programs count bytes at address, as the module's write request does.
  Result Program(uint32_t address, const uint8_t* data, uint32_t count);
  Result Read(uint32_t address, uint32_t count, std::vector<uint8_t>& out) const;

  // Direct access for tests and the state file: no erase rules, no read-only block;
  // bytes beyond the end are dropped (Put) or not returned (Get).
  void Put(uint32_t address, const std::vector<uint8_t>& data);
  std::vector<uint8_t> Get(uint32_t address, uint32_t count) const;
  const std::vector<uint8_t>& Bytes() const { return bytes; }

 private:
  bool InRange(uint32_t address, uint32_t count) const;

  std::vector<uint8_t> bytes;
  uint32_t eraseBlock;
  uint32_t readOnlyEnd;
};
