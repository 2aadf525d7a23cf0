/*
 * Feeds written output reports into a firmware model that is powered up at construction, keeping
 * only the display-related ones, and reads the display state and LEDs back from that model.
 */
#include "app/SentDisplay.h"

#include "emulator/ModuleFirmware.h"

SentDisplay::SentDisplay() : firmware(std::make_unique<ModuleFirmware>()) { Reset(); }

SentDisplay::~SentDisplay() = default;

void SentDisplay::Reset() { firmware->PowerUp(); }

bool SentDisplay::Feed(const std::vector<uint8_t>& report) {
  if (report.empty() || !ModuleFirmware::IsDisplayReport(report[0])) return false;
  return firmware->Handle(0, report.data(), report.size()).visibleChange;
}

CLcdView::State SentDisplay::State() const { return CLcdView::StateOf(*firmware); }

uint8_t SentDisplay::Leds() const { return firmware->leds; }
