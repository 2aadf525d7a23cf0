/*
 * Backlight and contrast fade editor. It adds a row for steps and delay and two level gauges to
 * the slider popup. The base class arranges the layout for the kind and exchanges the gauges.
 * DoDataExchange then adds the range checks for steps and delay.
 */
#include "splash_editor/FadePopup.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "splash_editor/DigitsBox.h"

FadePopup::FadePopup(QWidget* parent, const QString& title, int kind, int maximum, int maxSteps)
    : SliderPopup(parent, title, maximum), toLevel(maximum), maxSteps(maxSteps) {
  stepsBox = DigitsBox::Make(this, 48);
  delayBox = DigitsBox::Make(this, 64);
  auto* line = new QHBoxLayout;
  line->addWidget(Buddy("&In", stepsBox));
  line->addWidget(stepsBox);
  line->addWidget(Buddy("steps ; &Delay ", delayBox));
  line->addWidget(delayBox);
  line->addWidget(new QLabel("x 100 ms", this));
  line->addStretch();

  Gauge& from = AddGauge(fromLevel, fromPercentage);
  Gauge& to = AddGauge(toLevel, toPercentage);
  fromSlider = from.slider;
  fromPercentBox = from.percentBox;
  toSlider = to.slider;
  toPercentBox = to.percentBox;
  auto* grid = new QGridLayout;
  grid->addWidget(Buddy("&From:", fromSlider), 0, 0);
  grid->addWidget(fromSlider, 0, 1);
  grid->addWidget(fromPercentBox, 0, 2);
  grid->addWidget(Buddy("&To:", toSlider), 1, 0);
  grid->addWidget(toSlider, 1, 1);
  grid->addWidget(toPercentBox, 1, 2);

  auto* right = new QVBoxLayout;
  right->addLayout(line);
  right->addLayout(grid);
  Arrange(kind, right);
  ExplainScale(kind);
}

void FadePopup::DoDataExchange(DataExchange& dx) {
  ExchangeGauges(dx);
  // The steps are checked before the delay, so refused steps leave the delay unchecked. The delay
  // is counted in units of 100 ms, from 1 to 65535.
  dx.Number(stepsBox, steps, 1, maxSteps);
  dx.Number(delayBox, delay, 1, 65535);
}
