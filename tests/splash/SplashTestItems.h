#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "splash/SplashItem.h"
#include "splash/SplashText.h"

// Items as the editors make them, for the splash tests.
namespace splash_test {

inline SplashItem Simple(SplashItemKind kind, int32_t value = 0) {
  SplashItem item;
  item.kind = kind;
  switch (kind) {
    case Brightness:
    case Contrast:
      item.level = value;
      break;
    case Timer:
      item.delay = value;
      break;
    case Led:
      item.mask = value;
      break;
    case CycleStart:
      item.repeatCount = value;
      break;
    default:
      break;
  }
  return item;
}

inline SplashItem TextItem(int32_t row, int32_t column, const std::string& text) {
  SplashItem item;
  item.kind = Text;
  item.row = row;
  item.column = column;
  item.length = static_cast<int32_t>(text.size());
  std::memcpy(item.text, text.data(), text.size());
  return item;
}

inline SplashItem FontItem(int32_t character, std::initializer_list<uint8_t> rows) {
  SplashItem item;
  item.kind = Font;
  item.character = character;
  int k = 0;
  for (uint8_t row : rows) item.glyph[k++] = row;
  return item;
}

// Items whose image, with the built-in initialisation (no "lcd.ini"), has exactly `bytes`
// bytes (45 or more): after the 36 bytes of an empty list's image, LED settings of 3 bytes
// and timers of 4.
inline std::vector<SplashItem> ItemsOfImageSize(int32_t bytes) {
  std::vector<SplashItem> items;
  int32_t rest = bytes - 36;
  for (; rest % 4 != 0; rest -= 3) items.push_back(Simple(Led, 1));
  items.insert(items.end(), static_cast<size_t>(rest / 4), Simple(Timer, 1));
  return items;
}

// waits and instructions in pairs.
inline SplashItem CommandItem(std::initializer_list<std::pair<int32_t, int32_t>> steps) {
  SplashItem item;
  item.kind = Command;
  for (auto [wait, instruction] : steps) {
    item.waits[item.count] = wait;
    item.instructions[item.count] = instruction;
    ++item.count;
  }
  return item;
}

// Any item the editors can produce, with every field in its range. A command with a single
// address-setting instruction is left out: in an image it reads as the address of the data
// that follows, not as an item of its own.
inline SplashItem RandomItem(std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  SplashItem item;
  item.kind = static_cast<SplashItemKind>(pick(0, 8));
  switch (item.kind) {
    case Brightness:
      item.level = pick(0, 20);
      break;
    case Contrast:
      item.level = pick(0, 255);
      break;
    case Text:
      item.row = pick(0, 3);
      item.column = pick(0, 19);
      item.length = pick(0, 20);
      for (int k = 0; k < item.length; ++k) item.text[k] = static_cast<uint8_t>(pick(0, 255));
      break;
    case Timer:
      item.delay = pick(0, 65535);
      break;
    case Command:
      item.count = pick(0, 10);
      for (int k = 0; k < item.count; ++k) {
        item.waits[k] = pick(0, 65535);
        item.instructions[k] = pick(0, item.count == 1 ? 0x3F : 0xFF);
      }
      break;
    case Led:
      item.mask = pick(0, 255);
      break;
    case Font:
      item.character = pick(0, 7);
      for (uint8_t& row : item.glyph) row = static_cast<uint8_t>(pick(0, 31));
      break;
    case CycleStart:
      item.repeatCount = pick(0, 65535);
      break;
    default:
      break;
  }
  return item;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char digits[4];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace splash_test

// Failure messages show the item as the list would.
inline void PrintTo(const SplashItem& item, std::ostream* os) {
  *os << "{kind " << item.kind << ": " << DescribeItem(item) << "}";
}

namespace splash_test {

// "02 91 14" -> {0x02, 0x91, 0x14}
inline std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t pos = 0; pos < hex.size();) {
    if (hex[pos] == ' ') {
      ++pos;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(pos, 2), nullptr, 16)));
    pos += 2;
  }
  return bytes;
}

}  // namespace splash_test
