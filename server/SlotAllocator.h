#pragma once

#include <array>
#include <optional>

#include "server/Canvas.h"
#include "server/DisplayState.h"

// Gives the glyphs of a frame the module's eight custom slots, and who gets them:
// - a glyph already in a slot keeps it, so an unchanged picture costs no report;
// - the others take free slots in order of rank (heartbeat, then bars, big digits and
//   icons, then drawn text characters), and within a rank in reading order;
// - a glyph that finds no slot shows its fallback character from the controller's set.
class SlotAllocator {
 public:
  // Writes the cells and glyphs of the frame into state (the rest of state is left alone).
  void Assign(const Canvas& canvas, DisplayState& state);
  // Forget what the slots hold (the module was replaced or reset).
  void Reset();

 private:
  std::array<std::optional<DisplayState::Glyph>, 8> slots{};
};
