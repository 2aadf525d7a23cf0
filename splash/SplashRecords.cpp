/*
 * Translates between splash items and the records of a splash image: a length byte, an opcode,
 * then the body. Encode gives one record per item, or two for Text and Font (an address command,
 * then a data record). Decode reads one record at a time; the caller keeps the address command it
 * reports and passes it back with the next data record. EncodedSize must equal the bytes Encode
 * produces, since the encoder decides fit by one and writes the other.
 */
#include "splash/SplashRecords.h"

#include <algorithm>

#include "protocol/Reports.h"

namespace {

uint8_t Lo(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
// Waits, delays and repeat counts go high byte first, unlike the little-endian image header.
uint8_t Hi(int32_t value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

// The one-instruction command that points the display controller at an address.
SplashRecord AddressRecord(const char* name, const SplashItem& item, uint8_t instruction) {
  // Length 6 with one instruction is the form Decode recognises as an address command.
  return {name, {6, OUT_REPORT_LCD_COMMAND, Lo(item.instrFlags), 1, Hi(item.instrWait), Lo(item.instrWait), instruction}};
}

SplashRecord DataRecord(const char* name, const SplashItem& item, const uint8_t* data, int32_t count) {
  SplashRecord record{name, {Lo(count + 5), OUT_REPORT_LCD_DATA, Lo(item.dataFlags), Hi(item.dataWait),
                             Lo(item.dataWait), Lo(count)}};
  for (int32_t k = 0; k < count; ++k) record.bytes.push_back(data[k]);
  return record;
}

// Body bytes of a record, zero where the record ends early.
class Body {
 public:
  Body(const uint8_t* record, size_t size) : record(record), size(size) {}
  // k counts from the first body byte, after the length and opcode; bytes past the record read as
  // 0, so a short record decodes with zeros.
  uint8_t operator[](size_t k) const { return k + 2 < size ? record[k + 2] : 0; }
  int32_t Word(size_t k) const { return (*this)[k] * 256 + (*this)[k + 1]; }

 private:
  const uint8_t* record;
  size_t size;
};

}  // namespace

// For row 3, column 5: 1 * 64 + 1 * 20 + 5 = 89; Decode maps 89 back to row 1 + 2 * 1 = 3, column
// 25 % 20 = 5.
int32_t SplashRecords::TextAddress(int32_t row, int32_t column) { return (row % 2) * 64 + (row / 2) * 20 + column; }

int32_t SplashRecords::TextLength(const SplashItem& item) { return std::clamp<int32_t>(item.length, 0, 20); }

int32_t SplashRecords::CommandCount(const SplashItem& item) { return std::clamp<int32_t>(item.count, 0, 10); }

// A Command with 2 instructions takes 4 + 3 * 2 = 10 bytes; a Text of 5 characters takes the
// 7-byte address record plus 6 + 5 data bytes, 18 in all.
int32_t SplashRecords::EncodedSize(const SplashItem& item) {
  switch (item.kind) {
    case Brightness:
    case Contrast:
    case Led:
      return 3;
    case Timer:
    case CycleStart:
      return 4;
    case CycleStop:
      return 2;
    case Command:
      return 3 * CommandCount(item) + 4;
    case Text:
      return 13 + TextLength(item);
    case Font:
      return 21;
    default:
      return 0;
  }
}

std::vector<SplashRecord> SplashRecords::Encode(const SplashItem& item) {
  switch (item.kind) {
    case Brightness:
      return {{"Brightness", {2, OUT_REPORT_BACKLIGHT, Lo(item.level)}}};
    case Contrast:
      return {{"Contrast", {2, OUT_REPORT_CONTRAST, Lo(item.level)}}};
    case Timer:
      return {{"Timer", {3, kOpWait, Hi(item.delay), Lo(item.delay)}}};
    case Led:
      return {{"LedStatus", {2, OUT_REPORT_LED_STATE, Lo(item.mask)}}};
    case CycleStart:
      return {{"CycleStart", {3, kOpCycleStart, Hi(item.repeatCount), Lo(item.repeatCount)}}};
    case CycleStop:
      return {{"CycleStop", {1, kOpCycleStop}}};
    case Command: {
      const int32_t n = CommandCount(item);
      SplashRecord record{"Command", {Lo(3 * n + 3), OUT_REPORT_LCD_COMMAND, Lo(item.flags), Lo(n)}};
      for (int32_t k = 0; k < n; ++k) {
        record.bytes.push_back(Hi(item.waits[k]));
        record.bytes.push_back(Lo(item.waits[k]));
        record.bytes.push_back(Lo(item.instructions[k]));
      }
      return {record};
    }
    case Text:
      return {AddressRecord("TextCommand", item, Lo(0x80 | TextAddress(item.row, item.column))),
              DataRecord("TextData", item, item.text, TextLength(item))};
    case Font:
      return {AddressRecord("FontCommand", item, Lo(0x40 + 8 * item.character)),
              DataRecord("FontData", item, item.glyph, 8)};
    default:
      return {};
  }
}

SplashRecords::Meaning SplashRecords::Decode(const uint8_t* record, size_t size, const SplashItem* heldAddress,
                                             SplashItem& item) {
  // Without an opcode byte the record has no meaning.
  if (size < 2) return kUnknown;
  const Body b(record, size);
  // The item is reset so that fields the kind does not set keep their defaults.
  item = SplashItem{};
  switch (record[1]) {
    case kOpWait:
      item.kind = Timer;
      item.delay = b.Word(0);
      return kItem;
    case kOpCycleStart:
      item.kind = CycleStart;
      item.repeatCount = b.Word(0);
      return kItem;
    case kOpCycleStop:
      item.kind = CycleStop;
      return kItem;
    case OUT_REPORT_LED_STATE:
      item.kind = Led;
      item.mask = b[0];
      return kItem;
    case OUT_REPORT_BACKLIGHT:
      item.kind = Brightness;
      item.level = b[0];
      return kItem;
    case OUT_REPORT_CONTRAST:
      item.kind = Contrast;
      item.level = b[0];
      return kItem;
    case OUT_REPORT_LCD_COMMAND: {
      item.kind = Command;
      item.flags = b[0];
      item.count = std::min<int32_t>(b[1], 10);
      for (int32_t k = 0; k < item.count; ++k) {
        item.waits[k] = b.Word(2 + 3 * static_cast<size_t>(k));
        item.instructions[k] = b[4 + 3 * static_cast<size_t>(k)];
      }
      // A single instruction with either top bit set is taken as an address and returned for
      // holding, not as an item.
      const bool setsAddress = b[1] == 1 && (item.instructions[0] & 0xC0) != 0;
      return setsAddress ? kAddressCommand : kItem;
    }
    case OUT_REPORT_LCD_DATA: {
      // A data record with no address command before it gives no item.
      if (!heldAddress || heldAddress->count < 1) return kIgnored;
      const int32_t instruction = heldAddress->instructions[0];
      item.instrWait = heldAddress->waits[0];
      item.instrFlags = heldAddress->flags;
      item.dataFlags = b[0];
      item.dataWait = b.Word(1);
      const int32_t count = b[3];
      // Bit 7 of the held instruction chooses Text; otherwise the data is a Font glyph.
      if (instruction & 0x80) {
        item.kind = Text;
        item.length = std::min<int32_t>(count, 20);
        for (int32_t k = 0; k < item.length; ++k) item.text[k] = b[4 + static_cast<size_t>(k)];
        const int32_t address = instruction & 0x7F;
        item.row = address / 64 + 2 * ((address % 64) / 20);
        item.column = (address % 64) % 20;
      } else {
        item.kind = Font;
        // This inverts the encoder's 0x40 + 8 * character: instruction 0x48 gives (72 - 64) / 8 =
        // 1.
        item.character = ((instruction & 0x7F) - 64) / 8;
        for (int32_t k = 0; k < std::min<int32_t>(count, 8); ++k) item.glyph[k] = b[4 + static_cast<size_t>(k)];
      }
      return kItem;
    }
    default:
      return kUnknown;
  }
}
