#pragma once

#include "splash_editor/SliderPopup.h"

// A fade from one slider level to another in a number of steps with a delay after each:
// the backlight and contrast fade editors.
class FadePopup : public SliderPopup {
  Q_OBJECT
 public:
  FadePopup(QWidget* parent, const QString& title, int kind, int maximum, int maxSteps);

  int32_t fromLevel = 0;
  int32_t toLevel = 0;
  std::string fromPercentage;
  std::string toPercentage;
  int32_t steps = 5;
  int32_t delay = 10;  // 100 ms units

  QSlider* fromSlider = nullptr;
  QSlider* toSlider = nullptr;
  QLineEdit* fromPercentBox = nullptr;
  QLineEdit* toPercentBox = nullptr;
  QLineEdit* stepsBox = nullptr;
  QLineEdit* delayBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  const int maxSteps;
};
