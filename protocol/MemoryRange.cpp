/*
 * Checks an erase or read range against what the tool knows of the memory before any request goes
 * out, and keeps only the first reason it fails in problem. The constructor checks in this order:
 * an empty range, an erase of a memory that has no erase, a flash erase below kFirmwareStart, then
 * the memory's end. A valid erase is then widened to whole kEraseStep blocks. Refusal and Note
 * turn the outcome into text for the user.
 */
#include "protocol/MemoryRange.h"

#include <cstdio>

#include "protocol/DeviceEventText.h"
#include "protocol/HIDGraphics.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryProgrammer.h"
#include "protocol/Reports.h"
#include "support/ParseNumber.h"

namespace {

struct Extent {
  uint64_t end = 0;  // exclusive
  const char* name = "";
};

// The addresses of the memory, from 0, as far as the tool knows them.
Extent ExtentOf(const MemoryLayout& memory) {
  switch (memory.Type()) {
    case MEMORY_FLASH:
      return {MemoryProgrammer::kFlashEnd, "the flash"};
    case MEMORY_INTERNAL_EEPROM:
      return {MemoryProgrammer::kEepromEnd, "the EEPROM"};
    default:
      return {memory.AddressSpace(), "the memory"};
  }
}

// Formats an inclusive address range as hex of at least four digits joined by an en dash, so
// Span(0, 0x1FFF) gives "0x0000–0x1FFF".
std::string Span(uint64_t first, uint64_t last) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%04llX\u20130x%04llX", static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(last));
  return text;
}

}  // namespace

MemoryRange::MemoryRange(const MemoryLayout& memory, Use use, uint32_t start, uint32_t end)
    : use(use), start(start), first(start), end(end) {
  // An empty or inverted range is refused first, so last = end - 1 below can never wrap around.
  if (start >= end) {
    problem = RangeProblem(start, end);
    return;
  }
  last = end - 1;
  if (use == Use::kErase && !memory.Erasable()) {
    problem = "this memory has no erase";
    return;
  }
  const Extent extent = ExtentOf(memory);
  // Checked before the extent, so a flash erase that starts below 0x2000 is reported as touching
  // the boot loader even when it also runs past the flash.
  if (memory.Type() == MEMORY_FLASH && use == Use::kErase &&
      start < MemoryProgrammer::kFirmwareStart) {
    problem = "the range " + Span(start, last) + " reaches into the boot loader's area (" +
              Span(0, MemoryProgrammer::kFirmwareStart - 1) + "), which is never erased";
    return;
  }
  if (end > extent.end) {
    problem = "the range " + Span(start, last) + " reaches beyond " + extent.name + " (" +
              Span(0, extent.end - 1) + ")";
    return;
  }
  if (use == Use::kErase) {
    const uint32_t step = MemoryProgrammer::kEraseStep;
    // Rounds start down and end up to whole blocks: start 0x2001 and end 0x2002 give first 0x2000
    // and end 0x2040. The sum is done in 64 bits so it cannot wrap.
    first = start / step * step;
    this->end = static_cast<uint32_t>((uint64_t{end} + step - 1) / step * step);
  }
}

std::string MemoryRange::Refusal() const {
  const int32_t operation = use == Use::kErase ? OP_ERASE : OP_READ;
  return DeviceEventText::Failure(operation, static_cast<uint32_t>(RESULT_BAD_INPUT)) + "\n" +
         problem + "\nNothing was sent to the module.";
}

std::string MemoryRange::Note() const {
  // Stays silent for an invalid range, for a read, and for an erase that already lies on block
  // boundaries.
  if (!Valid() || use != Use::kErase || (first == start && end == last + 1)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%u", MemoryProgrammer::kEraseStep);
  return "The range " + Span(start, last) + " erases " + Span(first, end - 1) +
         ": flash is erased in " + text + "-byte blocks.";
}
