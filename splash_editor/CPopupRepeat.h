#pragma once

#include "splash_editor/PopupDialog.h"

class QLineEdit;

// The repeat count of a repeat block.
class CPopupRepeat : public PopupDialog {
  Q_OBJECT
 public:
  explicit CPopupRepeat(QWidget* parent = nullptr);

  int32_t count = 0;  // 0..65535

  QLineEdit* countBox = nullptr;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};
