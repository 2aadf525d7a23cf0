#pragma once

#include <string>
#include <deque>

#include "splash_editor/PopupDialog.h"

class QLineEdit;
class QSlider;

// An editor with sliders, each beside a read-only box with its percentage. The percentage
// is rewritten when the slider is let go (end of a drag, a click or a key), not during a
// drag.
class SliderPopup : public PopupDialog {
  Q_OBJECT
 public:
  SliderPopup(QWidget* parent, const QString& title, int maximum);

 protected:
  struct Gauge {
    QSlider* slider;
    QLineEdit* percentBox;
    int32_t* position;
    std::string* percentage;
  };
  // Makes a slider and its percentage box bound to the given members.
  Gauge& AddGauge(int32_t& position, std::string& percentage);
  void ExchangeGauges(DataExchange& dx);
  // Says on every slider and percentage which way is stronger, for a Brightness or
  // Contrast item's kind.
  void ExplainScale(int kind);
  void OnInitDialog() override;

  const int maximum;

 private:
  void OnSliderReleased(const Gauge& gauge);

  std::deque<Gauge> gauges;  // stable addresses: handlers keep their gauge
};
