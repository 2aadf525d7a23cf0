#include "protocol/MemoryProgrammer.h"

#include <algorithm>
#include <cstdio>

#include "protocol/HIDGraphics.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/HexWritePlan.h"
#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"
#include "support/Trace.h"

int32_t MemoryProgrammer::EraseOne(const MemoryLayout& memory, uint32_t address) {
  int32_t status;
  if (!link.Exchange(memory.Erase(address), &status, nullptr)) return -1;
  return status;
}

int32_t MemoryProgrammer::EraseRange(bool quiet, uint32_t start, uint32_t end) {
  detail.clear();
  if (start >= end) return RESULT_BAD_INPUT;
  const MemoryLayout& flash = *MemoryLayout::For(MEMORY_FLASH);
  int32_t total = static_cast<int32_t>((end - start) / kEraseStep);
  for (uint64_t a = start; a < end; a += kEraseStep) {
    if (link.Aborted()) {
      if (a == start) return Stopped("nothing was erased.");
      char text[112];
      std::snprintf(text, sizeof text, "flash 0x%04X\u20130x%04X is erased, the rest of the range is as it was.", start,
                    static_cast<unsigned>(a - 1));
      return Stopped(text);
    }
    link.Raise(quiet, EVENT_ERASE_PROGRESS, total, static_cast<uint32_t>((a - start) / kEraseStep + 1));
    int32_t result = EraseOne(flash, static_cast<uint32_t>(a));
    if (result != 0) return result;
  }
  return 0;
}

HexWritePlan::Window MemoryProgrammer::WindowFor(const MemoryLayout& memory, uint32_t splashBudget) {
  switch (memory.Type()) {
    case MEMORY_FLASH: return {kFirmwareStart, kFirmwareEnd, "the firmware"};
    case MEMORY_INTERNAL_EEPROM: return {0, kEepromEnd, "the EEPROM"};
    case MEMORY_SPLASH: {
      // The window ends where the largest image that fits ends, by the budget's own rule.
      char name[64];
      std::snprintf(name, sizeof name, "a splash image below the budget of %u bytes", splashBudget);
      return {0, MemoryLayout::SplashRoom(static_cast<int32_t>(splashBudget)), name};
    }
    default: return {0, static_cast<uint32_t>(std::min<uint64_t>(memory.AddressSpace(), 0x10000)), "the memory"};
  }
}

int32_t MemoryProgrammer::Plan(const MemoryLayout& memory, const HexWritePlan::Window& window,
                               const std::string& fileName, uint32_t limit, HexWritePlan& plan, std::string* why) {
  if (plan.Load(fileName, window, limit)) return 0;
  // The module would refuse the first record below the firmware, and the recovery erase
  // after the refusal would wipe the working firmware's first block: refuse the file.
  const std::optional<uint64_t> low = plan.LowestOutside();
  if (memory.Type() == MEMORY_FLASH && plan.Refused() == HexWritePlan::Refusal::kOutside && low &&
      *low < kFirmwareStart) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The file holds data at 0x%04X, inside the boot loader's area; a firmware file starts at 0x%04X.",
                  static_cast<unsigned>(*low), kFirmwareStart);
    *why = text;
    Trace(0, "write: data at %x below the firmware\n", static_cast<unsigned>(*low));
    return RESULT_BOOT_LOADER_AREA;
  }
  *why = plan.Problem();
  // The easy mistake: the firmware image offered to another memory.
  if (memory.Type() != MEMORY_FLASH && low && *low >= kFirmwareStart && *plan.HighestOutside() < kFirmwareEnd) {
    *why += ": this looks like a firmware file";
  }
  return RESULT_BAD_INPUT;
}

int32_t MemoryProgrammer::Program(bool quiet, const MemoryLayout& memory, const HexWritePlan::Window& window,
                                  const std::string& fileName, uint32_t limit, bool verify, bool* requestSent) {
  detail.clear();
  HexWritePlan plan;
  if (int32_t refused = Plan(memory, window, fileName, limit, plan, &detail); refused != 0) {
    if (refused == RESULT_BOOT_LOADER_AREA) {
      detail += " Nothing was sent to the module.";
    } else if (plan.Refused() != HexWritePlan::Refusal::kUnreadable) {
      detail += "\nNothing was sent to the module.";
    }
    return refused;
  }
  recordsWritten = 0;
  verifying = false;
  int32_t result = 0;
  if (memory.Erasable()) result = EraseBlocks(quiet, memory, plan, requestSent);
  if (result == 0) result = WriteRecords(quiet, memory, plan, requestSent);
  if (result == 0 && verify) {
    verifying = true;
    result = Verify(quiet, memory, plan);
  }
  if (result == RESULT_ABORTED) StoppedWrite(memory, plan, *requestSent);
  return result;
}

void MemoryProgrammer::StoppedWrite(const MemoryLayout& memory, const HexWritePlan& plan, bool requestSent) {
  // What the memory holds now: the recovery erase of a failed write follows for the
  // memories that have one.
  char text[224];
  if (!requestSent) {
    std::snprintf(text, sizeof text, "nothing was sent to the module; it is as it was.");
  } else if (memory.Type() == MEMORY_FLASH) {
    std::snprintf(text, sizeof text,
                  "the firmware is incomplete, so its first block (0x%04X) is erased: the module stays in flasher "
                  "mode until a firmware is written.",
                  kFirmwareStart);
  } else if (memory.Type() == MEMORY_SPLASH) {
    std::snprintf(text, sizeof text,
                  "the splash image is incomplete, so the splash memory's first block is erased: the module shows no "
                  "splash until one is uploaded.");
  } else if (verifying) {
    std::snprintf(text, sizeof text, "the memory holds the whole file; it was not all read back.");
  } else {
    std::snprintf(text, sizeof text, "the memory holds the first %d of the file's %d records, and its old bytes elsewhere.",
                  recordsWritten, static_cast<int>(plan.Records().size()));
  }
  Stopped(text);
}

int32_t MemoryProgrammer::Stopped(std::string holds) {
  detail = "Stopped by the user: " + holds;
  Trace(0, "operation stopped by the user\n");
  return RESULT_ABORTED;
}

int32_t MemoryProgrammer::EraseBlocks(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan,
                                      bool* requestSent) {
  // Exactly the blocks that receive data, each once: programming only clears bits, so a
  // block left out would mix old bytes with new, and a block erased beyond the file
  // destroys what lies there.
  const std::vector<uint32_t> blocks = plan.BlocksToErase(kEraseStep);
  const int32_t total = static_cast<int32_t>(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (link.Aborted()) return RESULT_ABORTED;
    link.Raise(quiet, EVENT_ERASE_PROGRESS, total, static_cast<uint32_t>(i + 1));
    *requestSent = true;
    if (int32_t result = EraseOne(memory, blocks[i]); result != 0) return result;
    Trace(1, "erase: addr: %x\n", blocks[i]);
  }
  return 0;
}

int32_t MemoryProgrammer::WriteRecords(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan,
                                       bool* requestSent) {
  for (const HexWritePlan::Record& record : plan.Records()) {
    if (link.Aborted()) return RESULT_ABORTED;
    link.Raise(quiet, EVENT_WRITE_PROGRESS, plan.LineCount(), static_cast<uint32_t>(record.progress));
    const uint32_t n = static_cast<uint32_t>(record.bytes.size());
    // A record longer than a request carries goes out in consecutive pieces.
    for (uint32_t offset = 0; offset < n; offset += memory.Block()) {
      uint32_t count = std::min(n - offset, memory.Block());
      HArray request = memory.Write(record.address + offset, record.bytes.data() + offset, count);
      Trace(1, "write: addr: %x (%d)\n", record.address + offset, count);
      *requestSent = true;
      int32_t status;
      HArray reply;
      if (!link.Exchange(request, &status, &reply)) return -14;
      if (status != 0) return status;
      if (!memory.EchoMatches(request, reply, count)) return -3;
    }
    ++recordsWritten;
  }
  return 0;
}

int32_t MemoryProgrammer::Verify(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan) {
  // The echo only repeats the request; what the memory holds shows only when it is read.
  const std::vector<HexWritePlan::Run> image = plan.Image();
  const uint32_t block = memory.Block();
  int32_t total = 0;
  for (const HexWritePlan::Run& run : image) {
    total += static_cast<int32_t>((run.bytes.size() + block - 1) / block);
  }
  int32_t current = 0;
  for (const HexWritePlan::Run& run : image) {
    const uint32_t length = static_cast<uint32_t>(run.bytes.size());
    for (uint32_t offset = 0; offset < length; offset += block) {
      if (link.Aborted()) return RESULT_ABORTED;
      link.Raise(quiet, EVENT_READ_PROGRESS, total, static_cast<uint32_t>(++current));
      const uint32_t address = run.address + offset;
      const uint32_t n = std::min(length - offset, block);
      int32_t status;
      HArray reply;
      if (!link.Exchange(memory.Read(address, n), &status, &reply)) return -2;
      if (status != 0) return status;
      const uint32_t data = memory.ReplyCountOffset() + 1;
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t held = i < reply.ByteAt(data - 1) ? reply.ByteAt(data + i) : 0xFF;
        const uint8_t wanted = run.bytes[offset + i];
        if (held == wanted) continue;
        char text[112];
        std::snprintf(text, sizeof text, "The memory holds %02X at 0x%04X where the file has %02X.", held,
                      address + i, wanted);
        detail = text;
        Trace(0, "verify: %x holds %02x, written %02x\n", address + i, held, wanted);
        return RESULT_VERIFY_FAILED;
      }
    }
  }
  return 0;
}

int32_t MemoryProgrammer::ReadRange(bool quiet, const MemoryLayout& memory, const std::string& fileName,
                                    uint32_t start, uint32_t end) {
  detail.clear();
  if (end <= start) return RESULT_BAD_INPUT;
  uint32_t block = memory.Block();
  int32_t total = static_cast<int32_t>((uint64_t{end} - start + block - 1) / block);
  HexRecordWriter file;
  if (!file.Create(fileName)) {
    detail = file.Problem();
    return RESULT_FILE_NOT_WRITTEN;
  }
  // A failed read leaves the file of that name as it was: no half image under its name.
  auto left = [&] { detail = fileName + " was left as it was."; };
  for (uint64_t addr = start; addr < end; addr += block) {
    if (link.Aborted()) {
      file.Abandon();
      return Stopped(fileName + " was left as it was.");
    }
    link.Raise(quiet, EVENT_READ_PROGRESS, total, static_cast<uint32_t>((addr - start) / block + 1));
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - addr, block));
    int32_t status;
    HArray reply;
    if (!link.Exchange(memory.Read(static_cast<uint32_t>(addr), n), &status, &reply)) {
      Trace(0, "read: no reply at %x\n", static_cast<uint32_t>(addr));
      file.Abandon();
      left();
      return -2;
    }
    if (status != 0) {
      Trace(0, "read: device responded with %x\n", static_cast<unsigned>(status));
      file.Abandon();
      left();
      return status;
    }
    uint32_t countAt = memory.ReplyCountOffset();
    uint32_t m = reply.ByteAt(countAt);
    uint8_t data[255];
    for (uint32_t i = 0; i < m; ++i) data[i] = reply.ByteAt(countAt + 1 + i);
    file.WriteData(static_cast<uint32_t>(addr), data, m);
  }
  if (!file.Finish()) {
    detail = file.Problem();
    return RESULT_FILE_NOT_WRITTEN;
  }
  return 0;
}
