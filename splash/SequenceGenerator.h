#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splash/SplashItem.h"

// The items the editors produce, without any window: text fitted to its row, fades,
// scrolling text.
class SequenceGenerator {
 public:
  static constexpr int RowLength = 20;

  // A Text item with the waits and flags every producer writes; the bytes (at most 20)
  // are the text and give its length.
  static SplashItem TextItem(int row, int column, const std::vector<uint8_t>& bytes);
  static SplashItem TimerItem(int delay);
  // Cut to `room` bytes or padded with spaces up to it.
  static std::vector<uint8_t> Fit(std::vector<uint8_t> bytes, int room);
  // The Text item for what was typed in the text editor: row and column 1-based, escapes
  // resolved, the text fitted to the rest of the row.
  static SplashItem TypedText(int row, int column, const std::string& typed);

  // Level items of `levelKind` (Brightness or Contrast) from `from` to `to`, each followed
  // by a Timer of `delay`. The running level is kept in single precision; when its steps
  // overshoot `to`, the level `to` is added at the end (0 -> 20 in 7 steps: 0, 2, 5, 8, 11,
  // 14, 17, 20).
  static std::vector<SplashItem> Fade(SplashItemKind levelKind, int from, int to, int steps,
                                      int delay);
  // `times` Text items on `row` (1-based), the text fitted to the whole row and shifted
  // one place per item, each followed by a Timer of `delay`. The text is taken literally.
  static std::vector<SplashItem> ScrollingText(const std::string& text, int times, int delay,
                                               int row, bool left);
  // `steps` Led items, the first showing `mask`, each turned one place after the one before
  // (left: LED k takes LED k + 1; right: LED k takes LED k - 1), each followed by a Timer.
  static std::vector<SplashItem> RunningLeds(int32_t mask, int steps, int delay, bool left);
};
