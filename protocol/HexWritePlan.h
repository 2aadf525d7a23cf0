#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What programming a memory from a HEX file will do, worked out before the first request:
// the records it writes (cut at the limit as the write phase cuts them), the blocks it has
// to erase for them, and the bytes the memory must read back afterwards.
class HexWritePlan {
 public:
  // One data record as it will be written.
  struct Record {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    int32_t progress = 0;  // EVENT_WRITE_PROGRESS's current value: lines consumed + 1
  };
  // Consecutive addresses and the bytes they must hold.
  struct Run {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
  };

  // Reads and checks the whole file. addressSpace: the first address a request cannot
  // name; limit: where writing stops (0xFFFFFFFF for none). False when the file cannot be
  // used; Problem() then says where and why.
  bool Load(const std::string& fileName, uint64_t addressSpace, uint32_t limit);

  const std::vector<Record>& Records() const { return records; }
  int32_t LineCount() const { return lineCount; }
  const std::string& Problem() const { return problem; }

  // The block-aligned addresses of every block of blockSize bytes that receives at least
  // one byte, each once, in the order the file first reaches them.
  std::vector<uint32_t> BlocksToErase(uint32_t blockSize) const;
  // What the memory holds afterwards where the file has data, in address order; where
  // records overlap, the later one in the file wins.
  std::vector<Run> Image() const;
  // The lowest address with data below `bound`, if there is one.
  std::optional<uint32_t> LowestAddressBelow(uint32_t bound) const;

 private:
  std::vector<Record> records;
  int32_t lineCount = 0;
  std::string problem;
};
