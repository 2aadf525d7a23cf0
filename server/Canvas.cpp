/*
 * Holds one frame as a row-major cell array; each Put writes a whole cell at y * Width() + x, only
 * when that position is on the display.
 */
#include "server/Canvas.h"

#include "server/DisplayCharset.h"

void Canvas::Clear() { cells.fill(Cell{}); }

void Canvas::Put(int x, int y, uint8_t code) {
  if (!Inside(x, y)) return;
  Cell cell;
  cell.code = code;
  cells[static_cast<size_t>(y * Width() + x)] = cell;
}

void Canvas::PutGlyph(int x, int y, const DisplayState::Glyph& glyph, uint8_t fallback, uint8_t rank) {
  Cell cell;
  cell.code = fallback;
  cell.custom = true;
  cell.glyph = glyph;
  cell.rank = rank;
  Put(x, y, cell);
}

void Canvas::Put(int x, int y, const Cell& cell) {
  if (Inside(x, y)) cells[static_cast<size_t>(y * Width() + x)] = cell;
}

// Every character counts, even one Put drops past the edge, so the result is the text's cell
// length, capped at maxCells.
int Canvas::PutText(int x, int y, std::string_view utf8, int maxCells) {
  int count = 0;
  size_t i = 0;
  while (i < utf8.size() && count < maxCells) {
    const Cell cell = DisplayCharset::Next(utf8, i);
    Put(x + count, y, cell);
    ++count;
  }
  return count;
}
