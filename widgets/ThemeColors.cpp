/*
 * Builds Qt style sheets and colours from palette roles, so toggles, group boxes, progress bars
 * and list rows follow a light or dark palette; only the lit LED uses fixed colours. The sheets
 * are plain strings, and the colour helpers judge the palette they are given.
 */
#include "widgets/ThemeColors.h"

#include <QPalette>

namespace {

// A bright red with white text reads on light and dark buttons alike (contrast
// above 5:1).
constexpr const char *kLitLed = "#c62828";
constexpr const char *kLitLedBorder = "#7f0000";

} // namespace

QString ThemeColors::LedToggleSheet(int radius) {
  // The first arg fills %1 with the radius; the two-argument arg then fills %2 and %3 with the LED
  // fill and border.
  return QStringLiteral(
             "QPushButton { background: palette(button); color: "
             "palette(button-text);"
             " border: 1px solid palette(mid); border-radius: %1px; }"
             "QPushButton:checked { background: %2; color: #ffffff; "
             "font-weight: bold; border-color: %3; }"
             "QPushButton:focus { border: 3px solid palette(highlight); }")
      .arg(radius)
      .arg(QLatin1String(kLitLed), QLatin1String(kLitLedBorder));
}

QString ThemeColors::PixelSheet() {
  return QStringLiteral(
      "QPushButton { background: palette(base); border: 1px solid "
      "palette(mid); }"
      "QPushButton:checked { background: palette(text); border-color: "
      "palette(text); }"
      "QPushButton:focus { border: 3px solid palette(highlight); }");
}

QString ThemeColors::KeyMarkerSheet() {
  // A solid plate in the text colour, the window's colour turned round: nothing like the
  // highlight ring that keyboard focus draws.
  return QStringLiteral(
      "QGroupBox { background: palette(window-text); border: none; border-radius: 6px; }");
}

// Judged by the window colour alone: a lightness of 0.4 counts as dark, 0.6 as light.
bool ThemeColors::IsDark(const QPalette &palette) {
  return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor ThemeColors::Warning(const QPalette &palette) {
  return IsDark(palette) ? QColor(0xff, 0x8a, 0x80) : QColor(0xa0, 0x20, 0x20);
}

QColor ThemeColors::PlayingRow(const QPalette &palette) {
  QColor tint = palette.color(QPalette::Highlight);
  // 110 of 255 is about 43% opaque, so the row's own background still shows under the tint.
  tint.setAlpha(110);
  return tint;
}

QString ThemeColors::ProgressSheet() {
  // Track and border share the mid tone, so the bar reads as one groove; the chunk's radius, one
  // less than the bar's, sits inside its one-pixel border.
  return QStringLiteral(
      "QProgressBar { background: palette(mid); border: 1px solid palette(mid);"
      " border-radius: 4px; min-height: 10px; max-height: 10px; }"
      "QProgressBar::chunk { background: palette(highlight); border-radius: 3px; }");
}

QString ThemeColors::ListRowSheet() {
  return QStringLiteral(
      "QListView::item { border: 2px solid transparent; padding: 1px; }"
      "QListView::item:focus { border-color: palette(highlight); }"
      "QListView::item:selected { background: palette(highlight); color: "
      "palette(highlighted-text); }");
}
