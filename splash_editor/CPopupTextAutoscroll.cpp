/*
 * Edits a scrolling text: the direction from ScrollPopup, how many times it scrolls, the delay per
 * step in 100 ms units, the row and the text. The settings sit in a column beside the Text
 * picture, and the text group is passed to Arrange on its own.
 */
#include "splash_editor/CPopupTextAutoscroll.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "splash/SplashItem.h"
#include "splash_editor/DigitsBox.h"

CPopupTextAutoscroll::CPopupTextAutoscroll(QWidget* parent) : ScrollPopup(parent, "Autoscroll text", true) {
  timesBox = DigitsBox::Make(this, 48);
  delayBox = DigitsBox::Make(this, 48);
  rowBox = DigitsBox::Make(this, 48);
  textBox = new QLineEdit(this);
  textBox->setMinimumWidth(220);

  auto* grid = new QGridLayout;
  grid->addWidget(Buddy("T&imes:", timesBox), 0, 0);
  grid->addWidget(timesBox, 0, 1);
  grid->addWidget(Buddy("&Delay:", delayBox), 1, 0);
  grid->addWidget(delayBox, 1, 1);
  grid->addWidget(new QLabel("x 100 ms", this), 1, 2);
  grid->addWidget(Buddy("&Row:", rowBox), 2, 0);
  grid->addWidget(rowBox, 2, 1);
  grid->setColumnStretch(3, 1);

  auto* right = new QVBoxLayout;
  right->addLayout(DirectionRow());
  right->addLayout(grid);
  Arrange(Text, right, TextGroup(textBox));
}

// Row allows only 1..2, narrower than the text popup's 1..4. Times is held to 1..20 and delay to
// 1..1000.
void CPopupTextAutoscroll::DoDataExchange(DataExchange& dx) {
  ExchangeDirection(dx);
  dx.Number(timesBox, times, 1, 20);
  dx.Number(delayBox, delay, 1, 1000);
  dx.Number(rowBox, row, 1, 2);
  dx.DisplayText(textBox, text);
}
