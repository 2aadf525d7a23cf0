#pragma once

#include "splash_editor/FadePopup.h"

// Contrast fade in the user's terms (slider positions 0..255), up to 256 steps.
class CPopupContrastAutofade : public FadePopup {
  Q_OBJECT
 public:
  explicit CPopupContrastAutofade(QWidget* parent = nullptr);
};
