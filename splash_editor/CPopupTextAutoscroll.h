#pragma once

#include <string>

#include "splash_editor/ScrollPopup.h"

class QLineEdit;

// A text scrolled along one row a number of times. The text is taken as typed, without
// escapes.
class CPopupTextAutoscroll : public ScrollPopup {
  Q_OBJECT
 public:
  explicit CPopupTextAutoscroll(QWidget* parent = nullptr);

  int32_t times = 10;  // 1..20
  int32_t delay = 5;   // 1..1000, 100 ms units
  int32_t row = 1;     // 1..2
  std::string text;

  QLineEdit* timesBox = nullptr;
  QLineEdit* delayBox = nullptr;
  QLineEdit* rowBox = nullptr;
  QLineEdit* textBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};
