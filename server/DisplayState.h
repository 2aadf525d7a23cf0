#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Everything the server wants the module to show: the character codes of the four rows
// (codes 0..7 are the custom characters), the eight custom glyphs, LEDs, backlight and the
// cursor. The report planner turns the difference of two states into reports.
struct DisplayState {
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 4;
  using Glyph = std::array<uint8_t, 8>;  // row 0 first, bit 4 the leftmost pixel
  enum class Cursor : uint8_t { Off, Under, Block };

  std::array<uint8_t, kWidth * kHeight> cells;
  std::array<Glyph, 8> glyphs{};
  uint8_t leds = 0;
  uint8_t backlight = 20;  // 0..20
  Cursor cursor = Cursor::Off;
  uint8_t cursorX = 0;  // 0-based
  uint8_t cursorY = 0;

  DisplayState() { cells.fill(' '); }
  uint8_t& At(int x, int y) { return cells[static_cast<size_t>(y * kWidth + x)]; }
  uint8_t At(int x, int y) const { return cells[static_cast<size_t>(y * kWidth + x)]; }
  bool operator==(const DisplayState&) const = default;
};
