#pragma once

#include <array>
#include <memory>

#include "splash/SplashItem.h"
#include "splash_editor/ScrollPopup.h"

class LedToggles;
class QLineEdit;
class QPushButton;

// Running LEDs: a pattern rotated one place per step.
class CPopupLedAutoscroll : public ScrollPopup {
  Q_OBJECT
 public:
  explicit CPopupLedAutoscroll(QWidget* parent = nullptr);
  ~CPopupLedAutoscroll() override;

  // Writes the current pattern into the record's mask, then rotates the pattern one place
  // in the chosen direction for the next step.
  void StepPattern(SplashItem& item);

  std::array<int32_t, 8> leds{};
  int32_t delay = 3;  // 1..1000, 100 ms units
  int32_t steps = 8;  // 1..8

  std::array<QPushButton*, 8> ledButtons{};
  QLineEdit* delayBox = nullptr;
  QLineEdit* stepsBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  std::unique_ptr<LedToggles> toggles;
};
