/*
 * Builds the request reports for each memory type and matches replies to them. For hands out one
 * of four function-local layouts, built once. Header lays down the id and the little-endian
 * address, and Erase, Read and Write extend it with a count and data. ForRequest and Answers tie a
 * report back to the memory and request it belongs to.
 */
#include "protocol/MemoryLayout.h"

#include <algorithm>
#include <cstring>

const MemoryLayout* MemoryLayout::For(int32_t memoryType) {
  // Flash requests travel in the 37-byte reports of the boot loader, the others in 64 bytes.
  static const MemoryLayout flash(MEMORY_FLASH, XXXX_REPORT_READ_MEMORY, XXXX_REPORT_WRITE_MEMORY,
                                  XXXX_REPORT_ERASE_MEMORY, 0, 3, 32);
  static const MemoryLayout type1(MEMORY_TYPE_1, READ_MEMORY_TYPE_1, WRITE_MEMORY_TYPE_1, 0, IN_REPORT_EXT_EE_DATA, 2,
                                  60);
  static const MemoryLayout eeprom(MEMORY_INTERNAL_EEPROM, READ_MEMORY_TYPE_2, WRITE_MEMORY_TYPE_2, 0,
                                   IN_REPORT_INT_EE_DATA, 2, 60);
  static const MemoryLayout splash(MEMORY_SPLASH, READ_MEMORY_TYPE_3, WRITE_MEMORY_TYPE_3, ERASE_MEMORY_TYPE_3, 0, 2,
                                   60);
  switch (memoryType) {
    case MEMORY_FLASH: return &flash;
    case MEMORY_TYPE_1: return &type1;
    case MEMORY_INTERNAL_EEPROM: return &eeprom;
    case MEMORY_SPLASH: return &splash;
    default: return nullptr;
  }
}

HArray MemoryLayout::Header(uint8_t id, uint32_t address, uint32_t extra) const {
  HArray report;
  report.Build(id, addressBytes + extra, {});
  // With 3 address bytes, address 0x012345 fills bytes 1..3 with 45 23 01; extra reserves the room
  // after them.
  for (uint32_t i = 0; i < addressBytes; ++i) report.Data()[1 + i] = static_cast<uint8_t>(address >> (8 * i));
  return report;
}

HArray MemoryLayout::Erase(uint32_t address) const { return Header(eraseId, address, 0); }

HArray MemoryLayout::Read(uint32_t address, uint32_t count) const {
  HArray report = Header(readId, address, 1);
  report.Data()[1 + addressBytes] = static_cast<uint8_t>(count);
  return report;
}

HArray MemoryLayout::Write(uint32_t address, const uint8_t* data, uint32_t count) const {
  // More than 255 bytes are cut to 255, since the count travels in one byte after the address and
  // the data follows it.
  count = std::min<uint32_t>(count, 255);
  HArray report = Header(writeId, address, 1 + count);
  report.Data()[1 + addressBytes] = static_cast<uint8_t>(count);
  if (count > 0) std::memcpy(report.Data() + 2 + addressBytes, data, count);
  return report;
}

bool MemoryLayout::EchoMatches(const HArray& request, const HArray& reply, uint32_t count) const {
  if (type == MEMORY_FLASH) return request.EqualPrefix(reply, count + 4);
  return request.EqualPrefixAfterId(reply, count + 3);
}

const MemoryLayout* MemoryLayout::ForRequest(uint8_t requestId) {
  for (int32_t type : {MEMORY_FLASH, MEMORY_TYPE_1, MEMORY_INTERNAL_EEPROM, MEMORY_SPLASH}) {
    const MemoryLayout* memory = For(type);
    // An erase id of 0 means the memory has none, so it must not match a request id of 0.
    if (requestId == memory->readId || requestId == memory->writeId ||
        (memory->eraseId != 0 && requestId == memory->eraseId)) {
      return memory;
    }
  }
  return nullptr;
}

bool MemoryLayout::Answers(const HArray& request, const HArray& reply) const {
  const uint8_t id = request.ByteAt(0);
  const uint8_t replyId = reply.ByteAt(0);
  const bool erase = id == eraseId && eraseId != 0;
  // The reply must carry the request's id. A read or write may instead carry the memory's
  // dataReplyId when it has one, while an erase accepts only its own id.
  if (replyId != id && (erase || dataReplyId == 0 || replyId != dataReplyId)) return false;
  // Address, and the count after it except for an erase.
  const uint32_t repeated = 1 + addressBytes + (erase ? 0 : 1);
  // For a read on a memory with 2 address bytes, repeated is 4: the reply must be at least that
  // long and must repeat the address and count.
  return reply.Size() >= repeated && request.EqualPrefixAfterId(reply, repeated);
}
