#pragma once

#include <cstdint>

#include "server/Canvas.h"
#include "server/Screen.h"

// Draws a screen's widgets on a canvas for the given frame number (scrollers and frames
// move with it, eight frames a second).
class ScreenPainter {
 public:
  static void Paint(const Screen& screen, Canvas& canvas, int64_t frame);
  // A title row as the server draws titles: "== TEXT ====".
  static void Title(Canvas& canvas, int y, const std::string& text, int64_t frame);
};
