#pragma once

#include "splash_editor/LevelPopup.h"

// The contrast as the user sees it, 0..255 (the stored level is 255 - position).
class CPopupContrast : public LevelPopup {
  Q_OBJECT
 public:
  explicit CPopupContrast(QWidget* parent = nullptr);
};
