/*
 * Edits a running-LED pattern: eight toggles from LedToggles, the direction row from ScrollPopup,
 * a delay and a step count. StepPattern is meant to be called once per step. Each call reads the
 * controls if shown, writes the current pattern into the record, then rotates leds so the next
 * call writes the following step.
 */
#include "splash_editor/CPopupLedAutoscroll.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "splash_editor/DigitsBox.h"
#include "splash_editor/LedToggles.h"

CPopupLedAutoscroll::CPopupLedAutoscroll(QWidget* parent)
    : ScrollPopup(parent, "LED Autoscroll", false),
      toggles(std::make_unique<LedToggles>(this, Picture(Led, this))) {
  ledButtons = toggles->buttons;
  delayBox = DigitsBox::Make(this, 48);
  stepsBox = DigitsBox::Make(this, 48);

  auto* grid = new QGridLayout;
  grid->addWidget(Buddy("&Delay:", delayBox), 0, 0);
  grid->addWidget(delayBox, 0, 1);
  grid->addWidget(new QLabel("x 100 ms", this), 0, 2);
  grid->addWidget(Buddy("&Steps:", stepsBox), 1, 0);
  grid->addWidget(stepsBox, 1, 1);
  grid->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toggles->Layout());
  layout->addSpacing(6);
  layout->addLayout(DirectionRow());
  layout->addLayout(grid);
  layout->addWidget(MakeButtons());
}

CPopupLedAutoscroll::~CPopupLedAutoscroll() = default;

void CPopupLedAutoscroll::DoDataExchange(DataExchange& dx) {
  for (int i = 0; i < 8; ++i) dx.Check(ledButtons[i], leds[i]);
  ExchangeDirection(dx);
  dx.Number(delayBox, delay, 1, 1000);
  dx.Number(stepsBox, steps, 1, 8);
}

void CPopupLedAutoscroll::StepPattern(SplashItem& item) {
  if (WindowShown()) UpdateData(true);
  // The mask is taken before the rotation, so the first call writes the pattern exactly as the
  // user set it.
  int32_t mask = LedToggles::Mask(leds);
  // Going left, leds 1,0,0,0,0,0,0,0 becomes 0,0,0,0,0,0,0,1; going right, it becomes
  // 0,1,0,0,0,0,0,0.
  if (left)
    std::rotate(leds.begin(), leds.begin() + 1, leds.end());  // LED k takes LED k + 1
  else
    std::rotate(leds.rbegin(), leds.rbegin() + 1, leds.rend());  // LED k takes LED k - 1
  item.mask = mask;
}
