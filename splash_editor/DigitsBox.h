#pragma once

class QLineEdit;
class QWidget;

// Number boxes that refuse anything but digit keys, text centred.
class DigitsBox {
 public:
  static QLineEdit* Make(QWidget* parent, int width);
};
