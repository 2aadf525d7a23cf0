/*
 * Keeps the two direction boxes exclusive. A click on either box saves the controls, sets left and
 * right so that exactly one is 1, and pushes them back.
 */
#include "splash_editor/ScrollPopup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

ScrollPopup::ScrollPopup(QWidget* parent, const QString& title, bool startLeft)
    : PopupDialog(parent, title), left(startLeft ? 1 : 0), right(startLeft ? 0 : 1) {
  leftBox = new QCheckBox("&Left", this);
  rightBox = new QCheckBox("Ri&ght", this);
  connect(leftBox, &QCheckBox::clicked, this, [this] { OnDirection(true); });
  connect(rightBox, &QCheckBox::clicked, this, [this] { OnDirection(false); });
}

void ScrollPopup::ExchangeDirection(DataExchange& dx) {
  dx.Check(leftBox, left);
  dx.Check(rightBox, right);
}

QLayout* ScrollPopup::DirectionRow() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Scroll:", this));
  row->addWidget(leftBox);
  row->addWidget(rightBox);
  row->addStretch();
  return row;
}

void ScrollPopup::OnDirection(bool toLeft) {
  // Saving first stops the reload from overwriting the subclass's other values that the user has
  // edited.
  UpdateData(true);
  left = toLeft ? 1 : 0;
  right = toLeft ? 0 : 1;
  UpdateData(false);
}
