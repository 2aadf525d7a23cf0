/*
 * Declares the backlight-level popup, a LevelPopup fixed to brightness items.
 */
#pragma once

#include "splash_editor/LevelPopup.h"

// The backlight level, 0..20.
class CPopupBrightness : public LevelPopup {
  Q_OBJECT
 public:
  // Title, kind and range are fixed in the definition.
  explicit CPopupBrightness(QWidget* parent = nullptr);
};
