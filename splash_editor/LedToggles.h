#pragma once

#include <array>
#include <cstdint>

class QGridLayout;
class QPushButton;
class QWidget;

// The eight LED toggles laid out as the LEDs sit on the module: "1".."5" in a row under
// the picture, "6" at the right end of that row, "7" above "6" and "8" above "7".
class LedToggles {
 public:
  LedToggles(QWidget* parent, QWidget* picture);

  QGridLayout* Layout() const { return grid; }
  std::array<QPushButton*, 8> buttons{};

  // Bit i set when LED i + 1 is on.
  static int32_t Mask(const std::array<int32_t, 8>& leds);
  static void FromMask(int32_t mask, std::array<int32_t, 8>& leds);

 private:
  QGridLayout* grid;
};
