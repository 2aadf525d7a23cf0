#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "server/DisplayState.h"

// A frame as the screens draw it, before custom characters are given slots: each cell is a
// character of the display's own set, or a glyph that needs one of the eight custom slots
// together with the character to show when no slot is left.
class Canvas {
 public:
  // Who needs a custom slot most; lower ranks are served first.
  enum Rank : uint8_t { kRankHeartbeat = 0, kRankWidget = 1, kRankText = 2 };

  struct Cell {
    uint8_t code = ' ';
    bool custom = false;
    DisplayState::Glyph glyph{};
    uint8_t rank = kRankText;
  };

  int Width() const { return DisplayState::kWidth; }
  int Height() const { return DisplayState::kHeight; }
  void Clear();
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  // Cells outside are ignored, so widgets clip at the display's edge.
  void Put(int x, int y, uint8_t code);
  void PutGlyph(int x, int y, const DisplayState::Glyph& glyph, uint8_t fallback, uint8_t rank);
  void Put(int x, int y, const Cell& cell);
  // UTF-8 text from column x; returns the number of cells it took (clipped or not).
  int PutText(int x, int y, std::string_view utf8, int maxCells = 1 << 30);
  const Cell& At(int x, int y) const { return cells[static_cast<size_t>(y * DisplayState::kWidth + x)]; }

 private:
  std::array<Cell, DisplayState::kWidth * DisplayState::kHeight> cells{};
};
