#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/HexWritePlan.h"
#include "support/HArray.h"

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
    // Whether the user asked the operation to stop; checked before every request.
    virtual bool Aborted() const { return false; }
    // Whether the module has left the bus: a request that went unanswered then never will be.
    virtual bool Gone() const { return false; }
  };

  // Firmware begins here; below lies the boot loader, which no firmware file may touch.
  static constexpr uint32_t kFirmwareStart = 0x2000;
  static constexpr uint32_t kFirmwareEnd = 0x6000;
  // The flash's end as far as the tool knows it (32 KiB); a module with less flash refuses
  // what lies beyond its own end.
  static constexpr uint32_t kFlashEnd = 0x8000;
  static constexpr uint32_t kEepromEnd = 0x100;
  static constexpr uint32_t kEraseStep = 64;

  explicit MemoryProgrammer(Link& link) : link(link) {}

  int32_t EraseRange(bool quiet, uint32_t start, uint32_t end);
  // requestSent tells whether anything reached the module (then a failure needs the
  // recovery erase). verify: read the written bytes back and compare them with the file.
  // Nothing is sent unless the whole file lies in window and gives each address one byte.
  // A flash write erases the firmware's first block (kFirmwareStart) first and writes it
  // last, after every other block was written and read back: whenever it stops before,
  // the boot loader finds no firmware to start. A file that leaves that block alone has
  // the block's old bytes read first and written back last.
  int32_t Program(bool quiet, const MemoryLayout& memory, const HexWritePlan::Window& window,
                  const std::string& fileName, uint32_t limit, bool verify, bool* requestSent);
  // Reads and checks the whole file for memory before anything is sent: 0 and the plan
  // when it can be written as it is; RESULT_BAD_INPUT or RESULT_BOOT_LOADER_AREA, and in
  // *why the lines and the reason, when it cannot.
  static int32_t Plan(const MemoryLayout& memory, const HexWritePlan::Window& window, const std::string& fileName,
                      uint32_t limit, HexWritePlan& plan, std::string* why);
  // What is said of a file Plan refused: why, and that nothing was sent where the file
  // could be read.
  static std::string RefusalDetail(int32_t refused, const HexWritePlan& plan,
                                   const std::string& why);
  // Where a file may put data in each memory: the firmware's window of the flash, the
  // EEPROM's 256 bytes, the splash memory as far as the largest image its budget takes.
  static HexWritePlan::Window WindowFor(const MemoryLayout& memory, uint32_t splashBudget);
  int32_t ReadRange(bool quiet, const MemoryLayout& memory, const std::string& fileName, uint32_t start,
                    uint32_t end);

  // For the user, beside a failure's result code: where and why ("line 7: record type 06
  // is not supported", the first address that differs, ...). Empty when there is nothing
  // to add.
  const std::string& Detail() const { return detail; }

 private:
  // Bytes for consecutive addresses, written (with the write progress value of the record
  // they come from) or read back.
  struct Span {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    int32_t progress = 0;
  };
  // How far a write got, for what it leaves behind when it ends early.
  enum class Stage { kNothing, kGuardErased, kGuardWriting, kGuardVerifying };

  // The parts of spans that fall in [from, to), and the parts outside, in the spans' order.
  static void Partition(const std::vector<Span>& spans, uint32_t from, uint32_t to,
                        std::vector<Span>* outside, std::vector<Span>* inside);
  int32_t EraseOne(const MemoryLayout& memory, uint32_t address);
  int32_t EraseBlocks(bool quiet, const MemoryLayout& memory, const std::vector<uint32_t>& blocks,
                      bool* requestSent);
  // backwards: the spans as given, but each one's requests from its end to its start.
  int32_t WriteSpans(bool quiet, const MemoryLayout& memory, const std::vector<Span>& spans,
                     int32_t total, bool* requestSent, bool backwards = false);
  int32_t Verify(bool quiet, const MemoryLayout& memory, const std::vector<Span>& runs,
                 int32_t total, int32_t* current);
  // Reads n bytes (at most a block) into *out; the result code of the exchange.
  int32_t ReadBlock(const MemoryLayout& memory, uint32_t address, uint32_t n,
                    std::vector<uint8_t>* out);
  // The write steps in their order, once the plan stands.
  int32_t Run(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan, bool verify,
              bool* requestSent);
  // RESULT_MODULE_GONE, with what the memory holds now, for a request the module left
  // unanswered by leaving the bus.
  int32_t GoneDuringWrite(const MemoryLayout& memory);
  // RESULT_MODULE_GONE for a module that had left before the first request went out.
  int32_t GoneBeforeWrite();
  // RESULT_ABORTED, with what the memory now holds in Detail().
  int32_t Stopped(std::string holds);
  void StoppedWrite(const MemoryLayout& memory, const HexWritePlan& plan, bool requestSent);

  Link& link;
  std::string detail;
  // How far a write got, for what a stopped write leaves behind.
  int32_t recordsWritten = 0;
  bool verifying = false;
  Stage stage = Stage::kNothing;
};
