/*
 * Builds slider gauges bound by pointer to the subclass's members and keeps each percentage box in
 * step with its slider. At init, and whenever a slider comes to rest, the controls are saved, the
 * percentage is recomputed from the position and the controls are loaded again.
 */
#include "splash_editor/SliderPopup.h"

#include <QLineEdit>
#include <QSlider>

#include "splash/SplashItem.h"
#include "widgets/PercentText.h"

SliderPopup::SliderPopup(QWidget* parent, const QString& title, int maximum)
    : PopupDialog(parent, title), maximum(maximum) {}

SliderPopup::Gauge& SliderPopup::AddGauge(int32_t& position, std::string& percentage) {
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setRange(0, maximum);
  // A scale longer than 20 moves 16 per page; a short one moves 2.
  slider->setPageStep(maximum > 20 ? 16 : 2);
  slider->setMinimumWidth(180);
  auto* box = new QLineEdit(this);
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignCenter);
  box->setFixedWidth(56);
  box->setFocusPolicy(Qt::NoFocus);
  gauges.push_back(Gauge{slider, box, &position, &percentage});
  // Handlers capture the index, and the deque keeps earlier gauges in place when more are added.
  size_t index = gauges.size() - 1;
  connect(slider, &QSlider::sliderReleased, this, [this, index] { OnSliderReleased(gauges[index]); });
  // Clicks beside the handle and keys move the slider without a drag.
  connect(slider, &QSlider::valueChanged, this, [this, index] {
    // Skipped during a drag, which sliderReleased handles, and while loading, when the change
    // comes from UpdateData itself.
    if (!Loading() && !gauges[index].slider->isSliderDown()) OnSliderReleased(gauges[index]);
  });
  return gauges.back();
}

void SliderPopup::ExchangeGauges(DataExchange& dx) {
  for (Gauge& g : gauges) {
    dx.SliderPosition(g.slider, *g.position);
    dx.Text(g.percentBox, *g.percentage);
  }
}

void SliderPopup::ExplainScale(int kind) {
  // Contrast is stored the other way round (0 is the strongest); the percentages are not.
  const QString tip =
      kind == Contrast
          ? QStringLiteral("Right is stronger: 100 % is the strongest contrast, 0 % the weakest")
          : QStringLiteral("Right is brighter: 100 % is the full backlight, 0 % is off");
  for (Gauge& g : gauges) {
    g.slider->setToolTip(tip);
    g.percentBox->setToolTip(tip);
  }
}

void SliderPopup::OnInitDialog() {
  // The percentage boxes get their text from the positions before the first push.
  for (Gauge& g : gauges) *g.percentage = PercentText(*g.position, maximum);
  UpdateData(false);
}

void SliderPopup::OnSliderReleased(const Gauge& gauge) {
  UpdateData(true);
  *gauge.percentage = PercentText(*gauge.position, maximum);
  UpdateData(false);
}
