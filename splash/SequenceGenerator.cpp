/*
 * Builds splash items from editor input: single text rows, and sequences in which each level, text
 * or LED item is followed by a Timer item carrying the given delay. Callers pass 1-based rows and
 * columns, which become the 0-based ones stored in items. Text is cut or padded to the room left
 * in its 20-byte row.
 */
#include "splash/SequenceGenerator.h"

#include <algorithm>

#include "splash/SplashText.h"

SplashItem SequenceGenerator::TextItem(int row, int column, const std::vector<uint8_t>& bytes) {
  SplashItem item;
  item.kind = Text;
  item.instrWait = 100;
  item.instrFlags = 0;
  item.dataWait = 64;
  item.dataFlags = 1;
  item.row = row;
  item.column = column;
  // Bytes beyond the 20 a row holds are dropped. The copy is zero-terminated and its length stored
  // alongside.
  size_t length = std::min<size_t>(bytes.size(), RowLength);
  std::copy_n(bytes.begin(), length, item.text);
  item.text[length] = 0;
  item.length = static_cast<int32_t>(length);
  return item;
}

SplashItem SequenceGenerator::TimerItem(int delay) {
  SplashItem item;
  item.kind = Timer;
  item.delay = delay;
  return item;
}

std::vector<uint8_t> SequenceGenerator::Fit(std::vector<uint8_t> bytes, int room) {
  // A negative room, as for a column past the row's end, yields an empty vector.
  bytes.resize(static_cast<size_t>(std::max(room, 0)), ' ');
  return bytes;
}

SplashItem SequenceGenerator::TypedText(int row, int column, const std::string& typed) {
  // Column 5 leaves 20 - 4 = 16 bytes of room.
  int room = RowLength - (column - 1);
  return TextItem(row - 1, column - 1, Fit(UnescapeText(typed), room));
}

std::vector<SplashItem> SequenceGenerator::Fade(SplashItemKind levelKind, int from, int to,
                                                int steps, int delay) {
  std::vector<SplashItem> items;
  // Otherwise the loop below emits at least the starting level, so the check after it always finds
  // a level item.
  if (from == to || steps < 1) return items;
  auto emit = [&](float v) {
    SplashItem level;
    level.kind = levelKind;
    level.level = static_cast<int32_t>(v);  // truncated toward zero
    items.push_back(level);
    items.push_back(TimerItem(delay));
  };
  const float a = static_cast<float>(from);
  const float b = static_cast<float>(to);
  if (from < to) {
    const float s = (b - a) / static_cast<float>(steps);
    for (float v = a; v <= b; v = v + s) emit(v);
  } else {
    const float s = (a - b) / static_cast<float>(steps);
    for (float v = a; v >= b; v = v - s) emit(v);
  }
  // The single-precision steps may overshoot and stop short of the target: a fade ends
  // where the user asked all the same.
  if (items[items.size() - 2].level != to) emit(b);
  return items;
}

std::vector<SplashItem> SequenceGenerator::ScrollingText(const std::string& text, int times,
                                                         int delay, int row, bool left) {
  std::vector<uint8_t> line = Fit(std::vector<uint8_t>(text.begin(), text.end()), RowLength);
  std::vector<SplashItem> items;
  for (int i = 0; i < times; ++i) {
    items.push_back(TextItem(row - 1, 0, line));
    items.push_back(TimerItem(delay));
    if (left) {
      // "AB" padded to 20 bytes becomes "B" and 19 spaces. After 20 shifts the row is blank.
      line.erase(line.begin());
      line.push_back(' ');
    } else {
      line.pop_back();
      line.insert(line.begin(), ' ');
    }
  }
  return items;
}

std::vector<SplashItem> SequenceGenerator::RunningLeds(int32_t mask, int steps, int delay,
                                                       bool left) {
  std::vector<SplashItem> items;
  uint32_t pattern = static_cast<uint32_t>(mask) & 0xFF;
  for (int i = 0; i < steps; ++i) {
    SplashItem leds;
    leds.kind = Led;
    leds.mask = static_cast<int32_t>(pattern);
    items.push_back(leds);
    items.push_back(TimerItem(delay));
    // This is an 8-bit rotation by one. Moving left turns 0x01 into 0x80; moving right turns 0x80
    // into 0x01.
    pattern = left ? (pattern >> 1 | pattern << 7) & 0xFF : (pattern << 1 | pattern >> 7) & 0xFF;
  }
  return items;
}
