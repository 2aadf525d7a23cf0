#include "protocol/HexRecordWriter.h"

#include <algorithm>

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

HexRecordWriter::~HexRecordWriter() { Close(); }

bool HexRecordWriter::Create(const std::string& fileName) {
  Close();
  // Binary: the CR LF line ends are written as they are.
  file = std::fopen(fileName.c_str(), "wb");
  if (!file) return false;
  ok = true;
  upperAddress = 0;
  const uint8_t base[2] = {0, 0};
  WriteRecord(0x04, 0, base, 2);
  return ok;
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
    uint32_t room = 0x10000 - (address & 0xFFFF);
    uint32_t n = std::min(count, room);
    WriteRecord(0x00, static_cast<uint16_t>(address), bytes, n);
    address += n;
    bytes += n;
    count -= n;
  } while (count > 0);
}

void HexRecordWriter::WriteText(const std::string& text) {
  Put(text.data(), text.size());
  Put("\r\n", 2);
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
  put(static_cast<uint8_t>(-sum));
  text[pos++] = '\r';
  text[pos++] = '\n';
  Put(text, pos);
}

void HexRecordWriter::Put(const char* text, size_t length) {
  if (!file) return;
  if (std::fwrite(text, 1, length, file) != length) ok = false;
}

bool HexRecordWriter::Finish() {
  Put(":00000001FF", 11);
  return Close();
}

bool HexRecordWriter::Abandon() { return Close(); }

bool HexRecordWriter::Close() {
  if (!file) return false;
  if (std::fclose(file) != 0) ok = false;
  file = nullptr;
  return ok;
}
