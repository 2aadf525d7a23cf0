#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "widgets/CLcdView.h"

class ModuleFirmware;

// What the module's display shows according to what the tool has sent it: the display,
// LED, backlight and contrast reports run through a model of the module's firmware. Other
// reports (memory, versions) pass by. Starts as a freshly powered module.
class SentDisplay {
 public:
  SentDisplay();
  ~SentDisplay();

  // Back to power-up, as after a (re)connect.
  void Reset();
  // One output report as written; true when it changed what the display shows.
  bool Feed(const std::vector<uint8_t>& report);

  CLcdView::State State() const;
  uint8_t Leds() const;

 private:
  std::unique_ptr<ModuleFirmware> firmware;
};
