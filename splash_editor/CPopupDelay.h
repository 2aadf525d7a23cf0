/*
 * Declares the delay popup, whose delay member starts at 1, one 100 ms step, and is exchanged with
 * delayBox.
 */
#pragma once

#include "splash_editor/PopupDialog.h"

class QLineEdit;
class QPushButton;

// A wait in 100 ms steps; "Forever" is 65535.
class CPopupDelay : public PopupDialog {
  Q_OBJECT
 public:
  explicit CPopupDelay(QWidget* parent = nullptr);

  int32_t delay = 1;

  QLineEdit* delayBox = nullptr;
  QPushButton* foreverButton = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};
