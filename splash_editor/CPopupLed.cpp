/*
 * Edits the eight LED states as toggles built by LedToggles. LedToggles also converts between the
 * record's mask and the leds array in both directions.
 */
#include "splash_editor/CPopupLed.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "splash_editor/LedToggles.h"

CPopupLed::CPopupLed(QWidget* parent)
    : PopupDialog(parent, "LED"), toggles(std::make_unique<LedToggles>(this, Picture(Led, this))) {
  // Copies the button pointers of LedToggles, so DoDataExchange and tests can reach them directly.
  ledButtons = toggles->buttons;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toggles->Layout());
  layout->addWidget(MakeButtons());
}

CPopupLed::~CPopupLed() = default;

void CPopupLed::DoDataExchange(DataExchange& dx) {
  for (int i = 0; i < 8; ++i) dx.Check(ledButtons[i], leds[i]);
}

void CPopupLed::LoadFromItem(const SplashItem& item) {
  LedToggles::FromMask(item.mask, leds);
  UpdateData(false);
}

void CPopupLed::StoreToItem(SplashItem& item) {
  // The controls are read only while the window is shown; otherwise the leds array is stored as it
  // stands.
  if (WindowShown()) UpdateData(true);
  item.mask = LedToggles::Mask(leds);
}
