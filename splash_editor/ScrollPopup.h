#pragma once

#include "splash_editor/PopupDialog.h"

class QCheckBox;
class QLayout;

// The "Scroll:" direction of the scrolling editors: "Left" and "Right" exclude each other.
class ScrollPopup : public PopupDialog {
  Q_OBJECT
 public:
  ScrollPopup(QWidget* parent, const QString& title, bool startLeft);

  int32_t left = 0;
  int32_t right = 0;

  QCheckBox* leftBox = nullptr;
  QCheckBox* rightBox = nullptr;

 protected:
  void ExchangeDirection(DataExchange& dx);
  // "Scroll:" with the two boxes, for the subclass's layout.
  QLayout* DirectionRow();

 private:
  void OnDirection(bool toLeft);
};
