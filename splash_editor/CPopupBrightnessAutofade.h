#pragma once

#include "splash_editor/FadePopup.h"

// Backlight fade: levels 0..20, up to 20 steps.
class CPopupBrightnessAutofade : public FadePopup {
  Q_OBJECT
 public:
  explicit CPopupBrightnessAutofade(QWidget* parent = nullptr);
};
