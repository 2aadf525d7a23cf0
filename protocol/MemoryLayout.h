#pragma once

#include <cstdint>

#include "protocol/Reports.h"
#include "support/HArray.h"

// How requests to one of the module's memories look: ids, address width, block sizes.
class MemoryLayout {
 public:
  // Null for a type the module does not have.
  static const MemoryLayout* For(int32_t memoryType);
  // The memory a request id (read, write or erase) addresses; null for other ids.
  static const MemoryLayout* ForRequest(uint8_t requestId);
  // The splash budget B for a module that reports a maximum splash size of maxStxSize: 64
  // bytes less when it is above 64 (the module keeps them).
  static int32_t SplashBudget(int32_t maxStxSize) { return maxStxSize > 64 ? maxStxSize - 64 : maxStxSize; }
  // The budget's one rule, for the encoder, every upload and the write plan alike: an image
  // of imageBytes fits when it is smaller than B.
  static bool SplashFits(int64_t imageBytes, int32_t budget) { return imageBytes < budget; }
  // The largest image that fits, in bytes (0 when none does): where a splash write must end.
  static uint32_t SplashRoom(int32_t budget) {
    return budget > 1 ? static_cast<uint32_t>(budget - 1) : 0;
  }
  // An image's bytes around its content: the content length (2 bytes, little-endian) in
  // front, the end marker 0xFF behind. The module reports its stored splash by the content
  // length; the image it holds is that many bytes and these.
  static constexpr uint32_t kSplashFrame = 3;
  static uint32_t SplashImageBytes(uint32_t contentLength) { return contentLength + kSplashFrame; }

  int32_t Type() const { return type; }
  bool NeedsFlasherMode() const { return type == MEMORY_FLASH; }
  bool Erasable() const { return eraseId != 0; }
  // Bytes of a read block, and the most data bytes one write request carries.
  uint32_t Block() const { return block; }
  // Highest address plus one that a request's address field can name.
  uint64_t AddressSpace() const { return uint64_t{1} << (8 * addressBytes); }

  HArray Erase(uint32_t address) const;
  HArray Read(uint32_t address, uint32_t count) const;
  HArray Write(uint32_t address, const uint8_t* data, uint32_t count) const;
  // Offset of the byte count in a read reply; the data follows it.
  uint32_t ReplyCountOffset() const { return 1 + addressBytes; }
  // The reply repeats the request's header and data; the final data byte is not compared,
  // and on the normal-mode memories neither is the id.
  bool EchoMatches(const HArray& request, const HArray& reply, uint32_t count) const;
  // Whether the report is the reply to this memory's request: an id that answers it, and
  // the request's address (and, for reads and writes, its count) repeated.
  bool Answers(const HArray& request, const HArray& reply) const;

 private:
  constexpr MemoryLayout(int32_t type, uint8_t readId, uint8_t writeId, uint8_t eraseId, uint8_t dataReplyId,
                         uint32_t addressBytes, uint32_t block)
      : type(type), readId(readId), writeId(writeId), eraseId(eraseId), dataReplyId(dataReplyId),
        addressBytes(addressBytes), block(block) {}
  // Id, then the address, little-endian, in addressBytes bytes.
  HArray Header(uint8_t id, uint32_t address, uint32_t extra) const;

  int32_t type;
  uint8_t readId, writeId, eraseId;
  // The id the EEPROMs answer reads and writes with (0 where replies repeat the request's).
  uint8_t dataReplyId;
  uint32_t addressBytes;
  uint32_t block;
};
