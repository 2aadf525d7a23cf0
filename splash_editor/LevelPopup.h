#pragma once

#include "splash_editor/SliderPopup.h"

// One slider with its percentage: the backlight and contrast editors.
class LevelPopup : public SliderPopup {
  Q_OBJECT
 public:
  LevelPopup(QWidget* parent, const QString& title, int kind, int maximum);

  int32_t position = 0;
  std::string percentage;

  QSlider* slider = nullptr;
  QLineEdit* percentBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override { ExchangeGauges(dx); }
};
