/*
 * Builds the delay popup. It has a digits box for the wait in 100 ms steps and a Forever button
 * that puts the largest value in the box. DoDataExchange moves delay to and from the box, held to
 * 1..65535.
 */
#include "splash_editor/CPopupDelay.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "splash/SplashItem.h"
#include "splash_editor/DigitsBox.h"

CPopupDelay::CPopupDelay(QWidget* parent) : PopupDialog(parent, "Delay") {
  delayBox = DigitsBox::Make(this, 64);
  foreverButton = new QPushButton("&Forever", this);
  // The button is not auto-default, so Enter in the dialog is not taken by Forever, which would
  // overwrite the typed delay.
  foreverButton->setAutoDefault(false);
  // Shows 65535 without reading the box first: whatever was typed is replaced.
  connect(foreverButton, &QPushButton::clicked, this, [this] {
    delay = 65535;
    UpdateData(false);
  });

  auto* line = new QHBoxLayout;
  line->addWidget(delayBox);
  line->addWidget(new QLabel("x 100 ms", this));
  line->addSpacing(12);
  line->addWidget(foreverButton);
  line->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Buddy("&Delay (in 100 ms steps)", delayBox));
  right->addLayout(line);
  Arrange(Timer, right);
}

// The range is 1..65535, so the Forever value 65535 is also one a user can type.
void CPopupDelay::DoDataExchange(DataExchange& dx) { dx.Number(delayBox, delay, 1, 65535); }
