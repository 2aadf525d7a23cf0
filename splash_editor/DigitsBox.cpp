/*
 * Builds a centred line edit of fixed width whose validator accepts only strings of digits,
 * including the empty one.
 */
#include "splash_editor/DigitsBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

QLineEdit* DigitsBox::Make(QWidget* parent, int width) {
  auto* box = new QLineEdit(parent);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
  box->setAlignment(Qt::AlignCenter);
  box->setFixedWidth(width);
  return box;
}
