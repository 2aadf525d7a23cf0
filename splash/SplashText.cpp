/*
 * Builds the texts the splash editor shows for items. Describe picks a one-line text by item kind
 * and formats numbers through a small snprintf helper. For text and command items, the stored
 * length or count is clamped before the arrays are read. Escape and Unescape convert between raw
 * display codes and a typable form, and each reverses the other.
 */
#include "splash/SplashText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Both numbers go through one 64-byte buffer, so longer results are cut off; formats with one
// placeholder ignore b.
std::string Format(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Bits are tested from the highest down, so the highest set bit decides: 0x0C gives "display or
// cursor on/off", not "entry mode set", and both 0x00 and 0x01 give "clear".
const char* SplashText::InstructionName(uint8_t instruction) {
  if (instruction & 0x80) return "DDRAM";
  if (instruction & 0x40) return "CGRAM";
  if (instruction & 0x20) return "function set";
  if (instruction & 0x10) return "display or cursor shift";
  if (instruction & 0x08) return "display or cursor on/off";
  if (instruction & 0x04) return "entry mode set";
  if (instruction & 0x02) return "return";
  return "clear";
}

std::string SplashText::Describe(const SplashItem& item) {
  switch (item.kind) {
    case Brightness:
      // The level runs 0..20, so level 10 gives "Backlight: 50 %"; the percent sign goes in
      // through %c.
      return Format("Backlight: %d %c", item.level * 100 / 20, '%');
    case Contrast:
      // Contrast is inverted: level 0 shows 100 %, level 255 shows 0 %, and level 128 gives
      // 127*100/255 = 49 %.
      return Format("Contrast: %d %c", (255 - item.level) * 100 / 255, '%');
    case Text: {
      // A record from outside the editors may carry any length; never read past the array.
      const int length = std::clamp<int32_t>(item.length, 0, static_cast<int32_t>(sizeof item.text));
      // Row and column are stored from 0 but shown from 1.
      return Format("Text:[%d:%d] ", item.row + 1, item.column + 1) + Escape(item.text, static_cast<size_t>(length));
    }
    case Timer:
      // 0xFFFF is the endless wait; other delays count in 100 ms steps, so 5 reads "500 msec".
      if (item.delay == 0xFFFF) return "Timer: forever";
      return Format("Timer: %d msec", item.delay * 100);
    case Command: {
      std::string text = "Command: ";
      const int count = std::clamp<int32_t>(item.count, 0, 10);
      for (int k = 0; k < count; ++k) {
        if (k > 0) text += ", ";
        text += InstructionName(static_cast<uint8_t>(item.instructions[k]));
      }
      return text;
    }
    case Led: {
      std::string text;
      // Bit 0 comes first; a set bit shows X.
      for (int led = 0; led < 8; ++led) text += (item.mask >> led) & 1 ? " X" : " O";
      return text;
    }
    case Font:
      return Format("Font: %d", item.character);
    case CycleStart:
      return Format("Start block (repeat: %d)", item.repeatCount);
    case CycleStop:
      return "Stop block";
    default:
      return "Unknown";
  }
}

std::string SplashText::Escape(const uint8_t* bytes, size_t length) {
  std::string text;
  if (!bytes) return text;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t code = bytes[i];
    // Codes 0..7 are the custom characters and would not survive as typed text.
    if (code <= 7) {
      text += '\\';
      text += static_cast<char>('0' + code);
    } else if (code == '\\') {
      text += "\\\\";
    } else {
      text += static_cast<char>(code);
    }
  }
  return text;
}

std::vector<uint8_t> SplashText::Unescape(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash as the last character has no partner and is kept as it is.
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next >= '0' && next <= '7') {
        bytes.push_back(static_cast<uint8_t>(next - '0'));
        ++i;
        continue;
      }
      if (next == '\\') {
        bytes.push_back('\\');
        ++i;
        continue;
      }
    }
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}
