/*
 * Builds the eight checkable LED buttons in a grid around the module picture, and converts between
 * an eight-entry on/off array and a bit mask.
 */
#include "splash_editor/LedToggles.h"

#include <QGridLayout>
#include <QPushButton>

#include "widgets/ThemeColors.h"

LedToggles::LedToggles(QWidget *parent, QWidget *picture)
    : grid(new QGridLayout) {
  for (int i = 0; i < 8; ++i) {
    buttons[i] = new QPushButton(QString::number(i + 1), parent);
    buttons[i]->setCheckable(true);
    buttons[i]->setAutoDefault(false);
    buttons[i]->setFixedSize(32, 26);
    // A lit LED must be told apart from an off one at a glance.
    buttons[i]->setStyleSheet(ThemeColors::LedToggleSheet(4));
  }
  grid->addWidget(picture, 0, 0, 2, 2, Qt::AlignLeft | Qt::AlignTop);
  // Buttons "1" to "6" fill row 2 under the picture, which spans rows 0 and 1; "7" and "8" climb
  // column 5 above "6".
  for (int i = 0; i < 6; ++i)
    grid->addWidget(buttons[i], 2, i);
  grid->addWidget(buttons[6], 1, 5);
  grid->addWidget(buttons[7], 0, 5);
}

// Any nonzero entry counts as on: {1,0,0,0,0,0,0,5} gives 0x81.
int32_t LedToggles::Mask(const std::array<int32_t, 8> &leds) {
  int32_t mask = 0;
  for (int i = 0; i < 8; ++i)
    if (leds[i])
      mask |= 1 << i;
  return mask;
}

void LedToggles::FromMask(int32_t mask, std::array<int32_t, 8> &leds) {
  for (int i = 0; i < 8; ++i)
    leds[i] = (mask >> i) & 1;
}
