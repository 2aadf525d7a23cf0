/*
 * Turns memory bytes into Intel HEX text through a SaveFile. Create opens the file and writes an
 * extended linear address record with base 0. WriteData emits data records, plus a new address
 * record whenever the upper 16 address bits change, and upperAddress carries that half between
 * calls. Finish adds the end record and commits the file.
 */
#include "protocol/HexRecordWriter.h"

#include <algorithm>

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

bool HexRecordWriter::Create(const std::string& fileName) {
  if (!file.Open(fileName)) return false;
  upperAddress = 0;
  const uint8_t base[2] = {0, 0};
  WriteRecord(0x04, 0, base, 2);
  return true;
}

void HexRecordWriter::WriteData(uint32_t address, const uint8_t* bytes, uint32_t count) {
  count = std::min<uint32_t>(count, 255);
  do {
    uint32_t upper = address >> 16;
    if (upper != upperAddress) {
      const uint8_t base[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
      WriteRecord(0x04, 0, base, 2);
      upperAddress = upper;
    }
    // Room before the next 64 KiB boundary: 32 bytes at 0xFFF0 go out as 16 bytes there, then an
    // address record with base 0x0001 and 16 bytes at 0x0000.
    uint32_t room = 0x10000 - (address & 0xFFFF);
    uint32_t n = std::min(count, room);
    WriteRecord(0x00, static_cast<uint16_t>(address), bytes, n);
    address += n;
    bytes += n;
    count -= n;
  } while (count > 0);
}

void HexRecordWriter::WriteRecord(uint8_t type, uint16_t address, const uint8_t* bytes,
                                  uint32_t count) {
  char text[1 + 2 * (4 + 255 + 1) + 2];
  size_t pos = 0;
  unsigned sum = 0;
  auto put = [&](uint8_t value) {
    text[pos++] = kDigits[value >> 4];
    text[pos++] = kDigits[value & 0x0F];
    sum += value;
  };
  text[pos++] = ':';
  put(static_cast<uint8_t>(count));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (uint32_t i = 0; i < count; ++i) put(bytes[i]);
  // The checksum makes all the record's bytes sum to zero modulo 256: the end record's single 01
  // gives FF.
  put(static_cast<uint8_t>(-sum));
  text[pos++] = '\r';
  text[pos++] = '\n';
  Put(text, pos);
}

void HexRecordWriter::Put(const char* text, size_t length) { file.Write(text, length); }

bool HexRecordWriter::Finish() {
  // A text file's last line ends like the others.
  Put(":00000001FF\r\n", 13);
  return file.Commit();
}

void HexRecordWriter::Abandon() { file.Discard(); }
