/*
 * Builds the single-gauge editor: the picture, slider and percentage box in one row, over OK and
 * Cancel.
 */
#include "splash_editor/LevelPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <QDialogButtonBox>

LevelPopup::LevelPopup(QWidget* parent, const QString& title, int kind, int maximum)
    : SliderPopup(parent, title, maximum) {
  Gauge& gauge = AddGauge(position, percentage);
  slider = gauge.slider;
  percentBox = gauge.percentBox;
  auto* row = new QHBoxLayout;
  row->addWidget(Picture(kind, this));
  row->addWidget(slider, 1);
  row->addWidget(percentBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MakeButtons());
  // It comes after AddGauge because it only puts tooltips on gauges that already exist.
  ExplainScale(kind);
}
