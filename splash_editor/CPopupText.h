#pragma once

#include <string>

#include "splash_editor/PopupDialog.h"

class QLineEdit;

// Text at a row and column; "\0".."\7" in the text stand for the custom characters.
class CPopupText : public PopupDialog {
  Q_OBJECT
 public:
  explicit CPopupText(QWidget* parent = nullptr);

  int32_t row = 0;     // 1..4
  int32_t column = 0;  // 1..19
  std::string text;    // one byte per character

  QLineEdit* rowBox = nullptr;
  QLineEdit* columnBox = nullptr;
  QLineEdit* textBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};
