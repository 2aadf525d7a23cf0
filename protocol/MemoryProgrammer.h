#pragma once

#include <cstdint>
#include <string>

#include "support/HArray.h"

class HexWritePlan;
class MemoryLayout;

// The steps of the memory operations: erase a range, program a memory from a HEX file
// (erase, write, read back and compare), read a range into a HEX file. Each returns the
// operation's result code; the protocol object around it takes the lock, raises the
// outcome and sends the recovery erase.
class MemoryProgrammer {
 public:
  // What the steps need of the protocol object.
  class Link {
   public:
    virtual ~Link() = default;
    // Sends the request and waits for its own reply. False on timeout.
    virtual bool Exchange(const HArray& request, int32_t* status, HArray* reply) = 0;
    virtual void Raise(bool quiet, int32_t code, int32_t param1, uint32_t param2) = 0;
  };

  // Firmware begins here; below lies the boot loader, which no firmware file may touch.
  static constexpr uint32_t kFirmwareStart = 0x2000;
  static constexpr uint32_t kEraseStep = 64;

  explicit MemoryProgrammer(Link& link) : link(link) {}

  int32_t EraseRange(bool quiet, uint32_t start, uint32_t end);
  // Reads and checks the file for the memory as Program does before its first request:
  // 0, or the result code Program would give with the reason in *detail.
  static int32_t Check(const MemoryLayout& memory, const std::string& fileName, uint32_t limit, HexWritePlan& plan,
                       std::string* detail);
  // requestSent tells whether anything reached the module (then a failure needs the
  // recovery erase). verify: read the written bytes back and compare them with the file.
  int32_t Program(bool quiet, const MemoryLayout& memory, const std::string& fileName, uint32_t limit,
                  bool verify, bool* requestSent);
  int32_t ReadRange(bool quiet, const MemoryLayout& memory, const std::string& fileName, uint32_t start,
                    uint32_t end);

  // For the user, beside a failure's result code: where and why ("line 7: record type 06
  // is not supported", the first address that differs, ...). Empty when there is nothing
  // to add.
  const std::string& Detail() const { return detail; }

 private:
  int32_t EraseOne(const MemoryLayout& memory, uint32_t address);
  int32_t EraseBlocks(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan, bool* requestSent);
  int32_t WriteRecords(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan, bool* requestSent);
  int32_t Verify(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan);

  Link& link;
  std::string detail;
};
