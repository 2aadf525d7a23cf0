/*
 * Drives the module's memories over link. EraseRange erases flash blocks, and ReadRange reads a
 * span into a HEX file. Program plans a HEX file with HexWritePlan, erases the blocks it needs,
 * writes its records one request-sized piece at a time, and can read them back. For flash, Run
 * holds back the firmware's first block so that it is erased first and written last, while stage,
 * verifying and recordsWritten track how far a write got. When a write stops or the module leaves,
 * StoppedWrite and GoneDuringWrite put into detail what the memory holds at that point.
 */
#include "protocol/MemoryProgrammer.h"

#include <algorithm>
#include <cstdio>

#include "protocol/HIDGraphics.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/HexWritePlan.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryRange.h"
#include "protocol/Reports.h"
#include "support/Trace.h"

int32_t MemoryProgrammer::EraseOne(const MemoryLayout& memory, uint32_t address) {
  int32_t status;
  // -1 when the exchange itself fails, otherwise the status the module answered with.
  if (!link.Exchange(memory.Erase(address), &status, nullptr)) return -1;
  return status;
}

int32_t MemoryProgrammer::EraseRange(bool quiet, uint32_t start, uint32_t end) {
  detail.clear();
  const MemoryLayout& flash = *MemoryLayout::For(MEMORY_FLASH);
  const MemoryRange range(flash, MemoryRange::Use::kErase, start, end);
  if (!range.Valid()) {
    detail = range.Problem() + "\nNothing was sent to the module.";
    return RESULT_BAD_INPUT;
  }
  // Whole blocks: the module erases the block that holds the address it is given.
  const int32_t total = static_cast<int32_t>((range.End() - range.First()) / kEraseStep);
  for (uint32_t a = range.First(); a < range.End(); a += kEraseStep) {
    const bool first = a == range.First();
    // Checked before each request, so the message names exactly the bytes already erased, from
    // range.First() to the byte before a.
    if (link.Aborted()) {
      if (first) return Stopped("nothing was erased.");
      char text[112];
      std::snprintf(text, sizeof text,
                    "flash 0x%04X\u20130x%04X is erased, the rest of the range is as it was.",
                    range.First(), a - 1);
      return Stopped(text);
    }
    link.Raise(quiet, EVENT_ERASE_PROGRESS, total, (a - range.First()) / kEraseStep + 1);
    int32_t result = EraseOne(flash, a);
    if (result == 0) continue;
    // A failure with the module gone reports how much was erased. Any other failure returns the
    // module's status unchanged.
    if (link.Gone()) {
      char text[160];
      if (first) {
        std::snprintf(text, sizeof text, "The flash is as it was, unless that erase reached it.");
      } else {
        std::snprintf(text, sizeof text,
                      "Flash 0x%04X\u20130x%04X is erased, the rest of the range is as it was.",
                      range.First(), a - 1);
      }
      detail = text;
      return RESULT_MODULE_GONE;
    }
    return result;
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
      // With a budget of 1000 bytes SplashRoom is 999, so the window covers addresses 0..998.
      return {0, MemoryLayout::SplashRoom(static_cast<int32_t>(splashBudget)), name};
    }
    // Other memories take what their address field can name, at most 64 KiB: two address bytes
    // give 0x10000.
    default: return {0, static_cast<uint32_t>(std::min<uint64_t>(memory.AddressSpace(), 0x10000)), "the memory"};
  }
}

int32_t MemoryProgrammer::Plan(const MemoryLayout& memory, const HexWritePlan::Window& window,
                               const std::string& fileName, uint32_t limit, HexWritePlan& plan, std::string* why) {
  // Returns 0 when the plan loads. Otherwise it returns a result code and fills why from the
  // plan's problem, extended for the two cases recognised here.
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
    // On refusal, detail is rewritten to say whether anything reached the module.
    detail = RefusalDetail(refused, plan, detail);
    return refused;
  }
  // Resets the progress state that StoppedWrite and GoneDuringWrite read.
  recordsWritten = 0;
  verifying = false;
  stage = Stage::kNothing;
  int32_t result = Run(quiet, memory, plan, verify, requestSent);
  // An abort keeps RESULT_ABORTED as the result and only sets detail to what the memory now holds.
  if (result == RESULT_ABORTED) StoppedWrite(memory, plan, *requestSent);
  // Any other failure, once a request went out and the module is gone, becomes RESULT_MODULE_GONE,
  // described by how far the write got.
  if (result != 0 && result != RESULT_ABORTED && *requestSent && link.Gone())
    result = GoneDuringWrite(memory);
  return result;
}

std::string MemoryProgrammer::RefusalDetail(int32_t refused, const HexWritePlan& plan,
                                            const std::string& why) {
  // Every refusal except an unreadable file adds that nothing reached the module: on the same line
  // for the boot loader case, on a new line for the others.
  if (refused == RESULT_BOOT_LOADER_AREA) return why + " Nothing was sent to the module.";
  if (plan.Refused() != HexWritePlan::Refusal::kUnreadable)
    return why + "\nNothing was sent to the module.";
  return why;
}

// Splits each span at [from, to). A span at 0x0F00 of 0x300 bytes with [0x1000, 0x1400) puts
// 0x0F00..0x0FFF outside and 0x1000..0x11FF inside. Every piece keeps the span's progress, and a
// span that misses the range goes outside whole.
void MemoryProgrammer::Partition(const std::vector<Span>& spans, uint32_t from, uint32_t to,
                                 std::vector<Span>* outside, std::vector<Span>* inside) {
  for (const Span& span : spans) {
    const uint64_t end = uint64_t{span.address} + span.bytes.size();
    const uint64_t a = std::max<uint64_t>(span.address, from);
    const uint64_t b = std::min<uint64_t>(end, to);
    if (a >= b) {
      outside->push_back(span);
      continue;
    }
    auto part = [&](uint64_t first, uint64_t last, std::vector<Span>* into) {
      if (first >= last) return;
      const auto begin = span.bytes.begin() + static_cast<std::ptrdiff_t>(first - span.address);
      into->push_back({static_cast<uint32_t>(first),
                       {begin, begin + static_cast<std::ptrdiff_t>(last - first)},
                       span.progress});
    };
    part(span.address, a, outside);
    part(a, b, inside);
    part(b, end, outside);
  }
}

// Turns the plan into spans, then erases, writes and optionally verifies, and only after that
// writes and verifies the held-back spans. Any nonzero result ends the work at that step.
int32_t MemoryProgrammer::Run(bool quiet, const MemoryLayout& memory, const HexWritePlan& plan,
                              bool verify, bool* requestSent) {
  std::vector<Span> writes, image, lastWrites, lastImage;
  for (const HexWritePlan::Record& r : plan.Records())
    writes.push_back({r.address, r.bytes, r.progress});
  for (const HexWritePlan::Run& run : plan.Image()) image.push_back({run.address, run.bytes, 0});
  std::vector<uint32_t> blocks;
  if (memory.Erasable()) blocks = plan.BlocksToErase(kEraseStep);
  if (memory.Type() == MEMORY_FLASH) {
    // The boot loader starts a firmware when its first block is not blank: that block is
    // erased first and written last, so that the firmware is startable only once whole.
    constexpr uint32_t guardEnd = kFirmwareStart + kEraseStep;
    std::vector<Span> rest;
    // Everything that falls in the firmware's first erase block moves to lastWrites and lastImage.
    Partition(writes, kFirmwareStart, guardEnd, &rest, &lastWrites);
    writes = std::move(rest);
    rest.clear();
    Partition(image, kFirmwareStart, guardEnd, &rest, &lastImage);
    image = std::move(rest);
    if (const auto guard = std::find(blocks.begin(), blocks.end(), kFirmwareStart);
        guard != blocks.end()) {
      // Moves the guard block to the front and keeps the others in their order: [a, G, b] becomes
      // [G, a, b].
      std::rotate(blocks.begin(), guard, guard + 1);
    } else {
      // The file leaves the first block alone: what it holds is written back last.
      std::vector<uint8_t> held;
      // Reads what the first block holds now, one read block at a time, so that it can be restored
      // after the erase.
      for (uint32_t offset = 0; offset < kEraseStep; offset += memory.Block()) {
        std::vector<uint8_t> part;
        if (int32_t result = ReadBlock(memory, kFirmwareStart + offset, memory.Block(), &part);
            result != 0) {
          return result;
        }
        held.insert(held.end(), part.begin(), part.end());
      }
      // Only a block with some programmed byte needs erasing and restoring. Its record takes the
      // last progress value, plan.LineCount().
      if (std::any_of(held.begin(), held.end(), [](uint8_t b) { return b != 0xFF; })) {
        blocks.insert(blocks.begin(), kFirmwareStart);
        lastWrites.push_back({kFirmwareStart, held, plan.LineCount()});
        lastImage.push_back({kFirmwareStart, held, 0});
      } else {
        stage = Stage::kGuardErased;  // blank already: no firmware starts until one is written
      }
    }
    // Within the first block its start goes last (WriteSpans goes backwards there): a boot
    // loader that looks only at the firmware's first bytes, its entry, still finds them
    // blank if the write stops between the block's requests.
    std::reverse(lastWrites.begin(), lastWrites.end());
    // The progress goes on climbing though the first block's records come last.
    std::vector<int32_t> progress;
    // Writes with progress 5 and 9, plus lastWrites reversed to 4 and 3, collect 3, 4, 5, 9 once
    // sorted. Writes then get 3 and 4 and lastWrites get 5 and 9, so the bar rises in sending
    // order.
    for (const std::vector<Span>* list : {&writes, &lastWrites}) {
      for (const Span& span : *list) progress.push_back(span.progress);
    }
    std::sort(progress.begin(), progress.end());
    size_t next = 0;
    for (std::vector<Span>* list : {&writes, &lastWrites}) {
      for (Span& span : *list) span.progress = progress[next++];
    }
  }
  // Reads needed for verifying, rounded up per run: a 70-byte run with 32-byte blocks takes 3.
  int32_t readTotal = 0;
  for (const std::vector<Span>* list : {&image, &lastImage}) {
    for (const Span& run : *list) {
      readTotal += static_cast<int32_t>((run.bytes.size() + memory.Block() - 1) / memory.Block());
    }
  }
  int32_t read = 0;
  // Every erase, the guard block's first, comes before any write.
  if (int32_t result = EraseBlocks(quiet, memory, blocks, requestSent); result != 0) return result;
  if (int32_t result = WriteSpans(quiet, memory, writes, plan.LineCount(), requestSent);
      result != 0)
    return result;
  if (verify) {
    // Tells GoneDuringWrite and StoppedWrite that the main part of the file is already written.
    verifying = true;
    if (int32_t result = Verify(quiet, memory, image, readTotal, &read); result != 0) return result;
  }
  // Memories other than flash never get held-back spans, so they end here.
  if (lastWrites.empty()) return 0;
  stage = Stage::kGuardWriting;
  if (int32_t result =
          WriteSpans(quiet, memory, lastWrites, plan.LineCount(), requestSent, /*backwards=*/true);
      result != 0) {
    return result;
  }
  stage = Stage::kGuardVerifying;
  // Verify goes on with the same read counter, so progress runs on toward readTotal.
  return verify ? Verify(quiet, memory, lastImage, readTotal, &read) : 0;
}

int32_t MemoryProgrammer::GoneBeforeWrite() {
  Trace(0, "write: the module had left the bus before anything was sent\n");
  detail = "Nothing was sent to the module; it is as it was.";
  return RESULT_MODULE_GONE;
}

int32_t MemoryProgrammer::GoneDuringWrite(const MemoryLayout& memory) {
  Trace(0, "write: the module left the bus\n");
  const char* holds = nullptr;
  if (memory.Type() != MEMORY_FLASH) {
    if (verifying) {
      holds = "The memory holds the whole file; it was not all read back.";
    } else {
      // The splash memory was erased first; the EEPROM changes only with a record.
      if (memory.Type() == MEMORY_SPLASH)
        holds = "The splash memory holds part of the image.";
      else if (recordsWritten == 0)
        holds = "It left before the first record was written: the memory holds its old bytes, unless that "
                "record reached it.";
      else
        holds = "The memory holds part of the file.";
    }
  } else {
    // For flash the stage decides the message: kNothing before the guard erase, kGuardErased until
    // its write begins, then kGuardWriting and kGuardVerifying.
    switch (stage) {
      case Stage::kNothing:
        holds =
            "It left before the firmware's first block was erased: it holds its old firmware, "
            "unless that "
            "erase reached it.";
        break;
      case Stage::kGuardErased:
        holds =
            "The firmware write did not finish: the module stays in flasher mode until a firmware "
            "is written.";
        break;
      case Stage::kGuardWriting:
        holds =
            "It left while the firmware's first block was written: write the firmware again before "
            "switching "
            "to normal mode.";
        break;
      case Stage::kGuardVerifying:
        holds = "The firmware is written whole; its first block was not read back.";
        break;
    }
  }
  detail = holds;
  return RESULT_MODULE_GONE;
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
    // Memories with no recovery erase land here, so the count of records written says what
    // changed.
    std::snprintf(text, sizeof text, "the memory holds the first %d of the file's %d records, and its old bytes elsewhere.",
                  recordsWritten, static_cast<int>(plan.Records().size()));
  }
  Stopped(text);
}

int32_t MemoryProgrammer::Stopped(std::string holds) {
  // Always returns RESULT_ABORTED, so callers can return its result directly.
  detail = "Stopped by the user: " + holds;
  Trace(0, "operation stopped by the user\n");
  return RESULT_ABORTED;
}

int32_t MemoryProgrammer::EraseBlocks(bool quiet, const MemoryLayout& memory,
                                      const std::vector<uint32_t>& blocks, bool* requestSent) {
  // Exactly the blocks that receive data, each once: programming only clears bits, so a
  // block left out would mix old bytes with new, and a block erased beyond the file
  // destroys what lies there.
  const int32_t total = static_cast<int32_t>(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (link.Aborted()) return RESULT_ABORTED;
    link.Raise(quiet, EVENT_ERASE_PROGRESS, total, static_cast<uint32_t>(i + 1));
    // The module's presence is checked only before the first request. Once one has gone out, a
    // loss is reported through the caller's result instead.
    if (!*requestSent && link.Gone()) return GoneBeforeWrite();
    *requestSent = true;
    if (int32_t result = EraseOne(memory, blocks[i]); result != 0) return result;
    Trace(1, "erase: addr: %x\n", blocks[i]);
    // From the guard block's erase on, no firmware starts until the write completes.
    if (memory.Type() == MEMORY_FLASH && blocks[i] == kFirmwareStart) stage = Stage::kGuardErased;
  }
  return 0;
}

int32_t MemoryProgrammer::WriteSpans(bool quiet, const MemoryLayout& memory,
                                     const std::vector<Span>& spans, int32_t total,
                                     bool* requestSent, bool backwards) {
  for (const Span& span : spans) {
    if (link.Aborted()) return RESULT_ABORTED;
    // Progress is raised once per span, not once per piece.
    link.Raise(quiet, EVENT_WRITE_PROGRESS, total, static_cast<uint32_t>(span.progress));
    const uint32_t n = static_cast<uint32_t>(span.bytes.size());
    // A record longer than a request carries goes out in consecutive pieces (backwards: the
    // last piece first).
    const uint32_t pieces = n == 0 ? 0 : (n + memory.Block() - 1) / memory.Block();
    for (uint32_t i = 0; i < pieces; ++i) {
      const uint32_t offset = (backwards ? pieces - 1 - i : i) * memory.Block();
      uint32_t count = std::min(n - offset, memory.Block());
      HArray request = memory.Write(span.address + offset, span.bytes.data() + offset, count);
      Trace(1, "write: addr: %x (%d)\n", span.address + offset, count);
      if (!*requestSent && link.Gone()) return GoneBeforeWrite();
      *requestSent = true;
      int32_t status;
      HArray reply;
      if (!link.Exchange(request, &status, &reply)) return -14;
      if (status != 0) return status;
      // A reply that does not repeat the request counts as a failed write.
      if (!memory.EchoMatches(request, reply, count)) return -3;
    }
    // Counted only once all of a span's pieces are written.
    ++recordsWritten;
  }
  return 0;
}

int32_t MemoryProgrammer::ReadBlock(const MemoryLayout& memory, uint32_t address, uint32_t n,
                                    std::vector<uint8_t>* out) {
  int32_t status;
  HArray reply;
  if (!link.Exchange(memory.Read(address, n), &status, &reply)) return -2;
  if (status != 0) return status;
  // Data starts after the reply's count byte.
  const uint32_t data = memory.ReplyCountOffset() + 1;
  out->resize(n);
  for (uint32_t i = 0; i < n; ++i)
    (*out)[i] = i < reply.ByteAt(data - 1) ? reply.ByteAt(data + i) : 0xFF;
  return 0;
}

int32_t MemoryProgrammer::Verify(bool quiet, const MemoryLayout& memory,
                                 const std::vector<Span>& runs, int32_t total, int32_t* current) {
  // The echo only repeats the request; what the memory holds shows only when it is read.
  const uint32_t block = memory.Block();
  for (const Span& run : runs) {
    const uint32_t length = static_cast<uint32_t>(run.bytes.size());
    for (uint32_t offset = 0; offset < length; offset += block) {
      if (link.Aborted()) return RESULT_ABORTED;
      // current is shared across Verify calls, so the guard block's reads carry on the count.
      link.Raise(quiet, EVENT_READ_PROGRESS, total, static_cast<uint32_t>(++*current));
      const uint32_t address = run.address + offset;
      const uint32_t n = std::min(length - offset, block);
      std::vector<uint8_t> held;
      if (int32_t result = ReadBlock(memory, address, n, &held); result != 0) return result;
      // Stops at the first byte that differs and names its address.
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t wanted = run.bytes[offset + i];
        if (held[i] == wanted) continue;
        char text[112];
        std::snprintf(text, sizeof text, "The memory holds %02X at 0x%04X where the file has %02X.",
                      held[i], address + i, wanted);
        detail = text;
        Trace(0, "verify: %x holds %02x, written %02x\n", address + i, held[i], wanted);
        return RESULT_VERIFY_FAILED;
      }
    }
  }
  return 0;
}

int32_t MemoryProgrammer::ReadRange(bool quiet, const MemoryLayout& memory, const std::string& fileName,
                                    uint32_t start, uint32_t end) {
  detail.clear();
  // Checked before the file is created, so a bad range leaves any file untouched.
  if (const MemoryRange range(memory, MemoryRange::Use::kRead, start, end); !range.Valid()) {
    detail =
        range.Problem() + "\nNothing was sent to the module; " + fileName + " was left as it was.";
    return RESULT_BAD_INPUT;
  }
  uint32_t block = memory.Block();
  // Reads needed, rounded up: start 0 and end 100 with 60-byte blocks gives 2, the second for 40
  // bytes.
  int32_t total = static_cast<int32_t>((uint64_t{end} - start + block - 1) / block);
  HexRecordWriter file;
  if (!file.Create(fileName)) {
    detail = file.Problem();
    return RESULT_FILE_NOT_WRITTEN;
  }
  // A failed read leaves the file of that name as it was: no half image under its name.
  auto left = [&] { detail = fileName + " was left as it was."; };
  // addr is 64-bit, so adding a block near the top of the 32-bit range cannot wrap.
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
      // A missing reply with the module gone is reported as its departure.
      return link.Gone() ? RESULT_MODULE_GONE : -2;
    }
    if (status != 0) {
      Trace(0, "read: device responded with %x\n", static_cast<unsigned>(status));
      file.Abandon();
      left();
      return status;
    }
    uint32_t countAt = memory.ReplyCountOffset();
    // The reply's own count byte decides how many bytes reach the file; being one byte, it never
    // exceeds data's 255.
    uint32_t m = reply.ByteAt(countAt);
    uint8_t data[255];
    for (uint32_t i = 0; i < m; ++i) data[i] = reply.ByteAt(countAt + 1 + i);
    // WriteData adds an address record whenever addr moves into a new 64 KiB.
    file.WriteData(static_cast<uint32_t>(addr), data, m);
  }
  // Only Finish puts the file in place, and its failure leaves the old file.
  if (!file.Finish()) {
    detail = file.Problem();
    return RESULT_FILE_NOT_WRITTEN;
  }
  return 0;
}
