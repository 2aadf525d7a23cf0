#pragma once

#include <optional>
#include <string>

#include "server/Canvas.h"

// The drawings of bars, big digits, icons and the heartbeat, placed on a canvas as custom
// glyphs (with their fallbacks) or as the controller's own characters where it has them.
class GlyphLibrary {
 public:
  static constexpr uint8_t kFullBlock = 0xFF;

  // A horizontal bar `pixels` long (5 per cell) from (x, y), rightwards.
  static void HorizontalBar(Canvas& canvas, int x, int y, int pixels);
  // A vertical bar `pixels` high (8 per cell) standing on (x, y), upwards.
  static void VerticalBar(Canvas& canvas, int x, int y, int pixels);
  // A big digit 0..9 (3 cells wide) or, for 10, a colon (1 cell wide) over all four rows;
  // other numbers draw nothing.
  static void BigDigit(Canvas& canvas, int x, int digit);
  // False for an icon name this server does not know.
  static bool Icon(Canvas& canvas, int x, int y, const std::string& name);
  // The icon's name as the library spells it, for a name in any case; false when unknown.
  static bool IconName(const std::string& name, std::string& canonical);
  static void Heart(Canvas& canvas, int x, int y, bool filled);
};
