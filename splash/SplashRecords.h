#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "splash/SplashItem.h"

// One splash record: length byte N, opcode, body. The name is the one the C header export
// gives it.
struct SplashRecord {
  const char* name;
  std::vector<uint8_t> bytes;
};

// The byte form of splash items: each item is one or two records, every 16-bit value high
// byte first.
class SplashRecords {
 public:
  // Script opcodes that only occur inside splash records.
  static constexpr uint8_t kOpWait = 0x71;
  static constexpr uint8_t kOpCycleStart = 0x72;
  static constexpr uint8_t kOpCycleStop = 0x73;
  // The most bytes a length byte may announce: a decoder (and the module) takes a larger
  // one, or 0, for the end of the image.
  static constexpr size_t kMaxLength = 64;

  // What one record means to the image decoder.
  enum Meaning {
    kItem,            // item holds the decoded item
    kAddressCommand,  // a one-instruction address setting: held for the next data record
    kIgnored,         // a data record with no address command before it
    kUnknown,         // not an opcode of the splash
  };

  // Bytes of all the item's records, length bytes included; 0 for kinds that have none.
  static int32_t EncodedSize(const SplashItem& item);
  // The item's records in image order; none for kinds outside the splash.
  static std::vector<SplashRecord> Encode(const SplashItem& item);

  // record holds the N + 1 bytes of one record with N >= 1. A body byte that the record does
  // not carry reads as 0 (so a glyph given fewer than 8 rows has the missing rows blank).
  // heldAddress is the address command held for data records, or null.
  static Meaning Decode(const uint8_t* record, size_t size, const SplashItem* heldAddress, SplashItem& item);

  // The display address of a text position: rows 0..3 start at 0x00, 0x40, 0x14, 0x54.
  static int32_t TextAddress(int32_t row, int32_t column);
  // The parts of the item that go into its records, kept within their arrays.
  static int32_t TextLength(const SplashItem& item);
  static int32_t CommandCount(const SplashItem& item);
};
