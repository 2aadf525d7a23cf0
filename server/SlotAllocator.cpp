/*
 * Maps the custom glyphs a canvas asks for onto eight slots that persist between frames, then
 * writes each cell's character code and the slot glyphs into a DisplayState. Assign gathers
 * distinct custom glyphs by rank, then reading order, and leaves a glyph already in a slot where
 * it is. It puts the rest into unkept slots from the lowest index and rewrites every cell. Reset
 * empties the slots.
 */
#include "server/SlotAllocator.h"

#include <vector>

void SlotAllocator::Reset() { slots.fill(std::nullopt); }

void SlotAllocator::Assign(const Canvas& canvas, DisplayState& state) {
  // The distinct glyphs wanted, best rank first, then reading order.
  std::vector<DisplayState::Glyph> wanted;
  for (uint8_t rank = Canvas::kRankHeartbeat; rank <= Canvas::kRankText; ++rank) {
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        const Canvas::Cell& cell = canvas.At(x, y);
        if (!cell.custom || cell.rank != rank) continue;
        bool seen = false;
        for (const auto& glyph : wanted) seen = seen || glyph == cell.glyph;
        if (!seen) wanted.push_back(cell.glyph);
      }
    }
  }
  // Only the first eight glyphs in that order get a slot; custom cells of any later glyph keep
  // cell.code.
  if (wanted.size() > 8) wanted.resize(8);

  std::array<bool, 8> keep{};
  std::vector<DisplayState::Glyph> newcomers;
  for (const auto& glyph : wanted) {
    bool placed = false;
    for (size_t s = 0; s < 8 && !placed; ++s) {
      if (slots[s] && *slots[s] == glyph) {
        keep[s] = true;
        placed = true;
      }
    }
    if (!placed) newcomers.push_back(glyph);
  }
  size_t next = 0;
  for (const auto& glyph : newcomers) {
    while (keep[next]) ++next;  // wanted has at most 8 entries, so a slot is always left
    slots[next] = glyph;
    keep[next] = true;
  }

  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Canvas::Cell& cell = canvas.At(x, y);
      uint8_t code = cell.code;
      if (cell.custom) {
        for (size_t s = 0; s < 8; ++s) {
          // A custom cell whose glyph holds no kept slot is written with its own cell.code.
          if (keep[s] && *slots[s] == cell.glyph) code = static_cast<uint8_t>(s);
        }
      }
      state.At(x, y) = code;
    }
  }
  for (size_t s = 0; s < 8; ++s) {
    if (slots[s]) state.glyphs[s] = *slots[s];
  }
}
