#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What programming a memory from a HEX file will do, worked out whole before the first
// request: the records it writes (cut at the limit as the write phase cuts them), the
// blocks it has to erase for them, and the bytes the memory must read back afterwards.
// A file with data outside the memory's window, or one that gives an address two
// different bytes, is refused at the first such record. Planning reads the file in one
// pass (and the rest of it once more, to check it is a HEX file throughout) and keeps one
// byte and one line number per address of the window, whatever the file's size; an exact
// repeat of bytes already planned is no new record.
class HexWritePlan {
 public:
  // The addresses a memory accepts from a file: [start, end), and how to name it for the
  // user ("the EEPROM").
  struct Window {
    uint32_t start = 0;
    uint32_t end = 0;
    std::string name;
  };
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
  enum class Refusal { kNone, kUnreadable, kOutside, kConflict };

  // Reads and checks the whole file. limit: where writing stops (0xFFFFFFFF for none);
  // data from there on is left out, not refused. False when the file cannot be used;
  // Refused() says which way, Problem() where and why.
  bool Load(const std::string& fileName, const Window& window, uint32_t limit);

  const std::vector<Record>& Records() const { return records; }
  int32_t LineCount() const { return lineCount; }
  const std::string& Problem() const { return problem; }
  Refusal Refused() const { return refusal; }
  // The lowest and the highest address with data outside the window, after a kOutside
  // refusal.
  std::optional<uint64_t> LowestOutside() const { return outsideLow; }
  std::optional<uint64_t> HighestOutside() const { return outsideHigh; }

  // The block-aligned addresses of every block of blockSize bytes that receives at least
  // one byte, each once, in the order the file first reaches them.
  std::vector<uint32_t> BlocksToErase(uint32_t blockSize) const;
  // What the memory holds afterwards where the file has data, in address order.
  std::vector<Run> Image() const;

 private:
  // Places one record's bytes; false (and the problem) at the first address the file
  // already gave another byte.
  bool Place(uint32_t address, const uint8_t* bytes, uint32_t count, int32_t line, bool* added);
  void NoteOutside(uint64_t first, uint64_t last, int32_t line);
  void DescribeOutside(const Window& window);

  std::vector<Record> records;
  int32_t lineCount = 0;
  std::string problem;
  Refusal refusal = Refusal::kNone;
  uint32_t windowStart = 0;
  // Per address of the window: the byte the file gives it and the line that gave it
  // (0: none yet).
  std::vector<uint8_t> bytes;
  std::vector<int32_t> lines;
  std::optional<uint64_t> outsideLow, outsideHigh;
  int32_t outsideFirstLine = 0, outsideLastLine = 0;
};
