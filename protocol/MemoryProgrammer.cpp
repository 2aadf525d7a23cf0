#include "protocol/MemoryProgrammer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "protocol/HIDGraphics.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/HexWritePlan.h"
#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"
#include "support/FileAccess.h"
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
    link.Raise(quiet, EVENT_ERASE_PROGRESS, total, static_cast<uint32_t>((a - start) / kEraseStep + 1));
    int32_t result = EraseOne(flash, static_cast<uint32_t>(a));
    if (result != 0) return result;
  }
  return 0;
}

int32_t MemoryProgrammer::Check(const MemoryLayout& memory, const std::string& fileName, uint32_t limit,
                                HexWritePlan& plan, std::string* detail) {
  if (!plan.Load(fileName, memory.AddressSpace(), limit)) {
    *detail = plan.Problem();
    return RESULT_BAD_INPUT;
  }
  // The module would refuse the first such record, and the recovery erase after the
  // refusal would wipe the working firmware's first block: refuse the file instead.
  if (memory.Type() == MEMORY_FLASH) {
    if (std::optional<uint32_t> boot = plan.LowestAddressBelow(kFirmwareStart)) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "The file holds data at 0x%04X, inside the boot loader's area; a firmware file starts at "
                    "0x%04X. Nothing was sent to the module.",
                    *boot, kFirmwareStart);
      *detail = text;
      Trace(0, "write: data at %x below the firmware\n", *boot);
      return RESULT_BOOT_LOADER_AREA;
    }
  }
  return 0;
}

int32_t MemoryProgrammer::Program(bool quiet, const MemoryLayout& memory, const std::string& fileName,
                                  uint32_t limit, bool verify, bool* requestSent) {
  detail.clear();
  HexWritePlan plan;
  if (int32_t refused = Check(memory, fileName, limit, plan, &detail); refused != 0) return refused;
  if (memory.Erasable()) {
    if (int32_t erased = EraseBlocks(quiet, memory, plan, requestSent); erased != 0) return erased;
  }
  if (int32_t written = WriteRecords(quiet, memory, plan, requestSent); written != 0) return written;
  return verify ? Verify(quiet, memory, plan) : 0;
}

int32_t MemoryProgrammer::EraseBlocks(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan,
                                      bool* requestSent) {
  // Exactly the blocks that receive data, each once: programming only clears bits, so a
  // block left out would mix old bytes with new, and a block erased beyond the file
  // destroys what lies there.
  const std::vector<uint32_t> blocks = plan.BlocksToErase(kEraseStep);
  const int32_t total = static_cast<int32_t>(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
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
    detail = FileAccess::Describe("create", fileName, errno);
    return -1;
  }
  for (uint64_t addr = start; addr < end; addr += block) {
    link.Raise(quiet, EVENT_READ_PROGRESS, total, static_cast<uint32_t>((addr - start) / block + 1));
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - addr, block));
    int32_t status;
    HArray reply;
    if (!link.Exchange(memory.Read(static_cast<uint32_t>(addr), n), &status, &reply)) {
      file.WriteText("ERROR: timeout");
      file.Abandon();
      return -2;
    }
    if (status != 0) {
      char line[48];
      std::snprintf(line, sizeof line, "ERROR: device responded with %x", static_cast<unsigned>(status));
      file.WriteText(line);
      file.Abandon();
      return status;
    }
    uint32_t countAt = memory.ReplyCountOffset();
    uint32_t m = reply.ByteAt(countAt);
    uint8_t data[255];
    for (uint32_t i = 0; i < m; ++i) data[i] = reply.ByteAt(countAt + 1 + i);
    file.WriteData(static_cast<uint32_t>(addr), data, m);
  }
  return file.Finish() ? 0 : -1;
}
