#pragma once

#include <QFont>

// The system's fixed-pitch font, for text that has to line up in columns. Where its family
// is missing (no Courier New under Wine, a font folder of a few faces) the font matcher
// hands out a proportional face, so an installed fixed-pitch family stands in for it.
class FixedPitchFont {
 public:
  static QFont System();
};
