/*
 * Declares the LED popup. The destructor is only declared here and is defaulted in the source
 * file, where LedToggles is complete, as the unique_ptr member needs.
 */
#pragma once

#include <array>
#include <memory>

#include "splash/SplashItem.h"
#include "splash_editor/PopupDialog.h"

class LedToggles;
class QPushButton;

// The eight LEDs as toggles.
class CPopupLed : public PopupDialog {
  Q_OBJECT
 public:
  explicit CPopupLed(QWidget* parent = nullptr);
  ~CPopupLed() override;

  void LoadFromItem(const SplashItem& item);
  void StoreToItem(SplashItem& item);

  std::array<int32_t, 8> leds{};  // LED i + 1: 0 or 1

  std::array<QPushButton*, 8> ledButtons{};

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  std::unique_ptr<LedToggles> toggles;
};
