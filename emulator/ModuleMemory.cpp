/*
 * Implements the module's memory model: a byte vector that starts erased at 0xFF. When an erase
 * block size is set, the memory has block erase and bit-clearing programming; otherwise it takes
 * plain byte writes. A read-only prefix is refused by Erase and Program. Erase, Program and Read
 * check bounds first, while Put and Get clip silently instead.
 */
#include "emulator/ModuleMemory.h"

#include <algorithm>

ModuleMemory::ModuleMemory(uint32_t size, uint32_t eraseBlock, uint32_t readOnlyEnd)
    : bytes(size, 0xFF), eraseBlock(eraseBlock), readOnlyEnd(readOnlyEnd) {}

bool ModuleMemory::InRange(uint32_t address, uint32_t count) const {
  // Compares count with the bytes left rather than adding, so the sum cannot wrap. The address
  // must be below Size even when count is 0.
  return address < Size() && count <= Size() - address;
}

ModuleMemory::Result ModuleMemory::Erase(uint32_t address) {
  if (!InRange(address, 1)) return Result::OutOfRange;
  // With a block size of 0 (EEPROM-like), erase clears the single addressed byte.
  uint32_t block = eraseBlock ? eraseBlock : 1;
  uint32_t start = address / block * block;
  // The block start decides read-only: with a 0x2000 boot block and 64-byte blocks, any address
  // below 0x2000 is refused.
  if (start < readOnlyEnd) return Result::ReadOnly;
  std::fill_n(bytes.begin() + start, std::min(block, Size() - start), 0xFF);
  return Result::Ok;
}

ModuleMemory::Result ModuleMemory::Program(uint32_t address, const uint8_t* data, uint32_t count) {
  if (!InRange(address, count)) return Result::OutOfRange;
  if (address < readOnlyEnd) return Result::ReadOnly;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t& cell = bytes[address + i];
    // Erasable memory can only clear bits: 0xF0 written over 0x3C stores 0x30.
    cell = Erasable() ? static_cast<uint8_t>(cell & data[i]) : data[i];
  }
  return Result::Ok;
}

ModuleMemory::Result ModuleMemory::Read(uint32_t address, uint32_t count, std::vector<uint8_t>& out) const {
  if (!InRange(address, count)) return Result::OutOfRange;
  out.assign(bytes.begin() + address, bytes.begin() + address + count);
  return Result::Ok;
}

void ModuleMemory::Put(uint32_t address, const std::vector<uint8_t>& data) {
  if (address >= Size()) return;
  size_t n = std::min<size_t>(data.size(), Size() - address);
  std::copy_n(data.begin(), n, bytes.begin() + address);
}

std::vector<uint8_t> ModuleMemory::Get(uint32_t address, uint32_t count) const {
  if (address >= Size()) return {};
  uint32_t n = std::min(count, Size() - address);
  return std::vector<uint8_t>(bytes.begin() + address, bytes.begin() + address + n);
}
