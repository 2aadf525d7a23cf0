#pragma once

#include <QColor>
#include <QString>

class QPalette;

// Colours for toggles that stand for something on the module (an LED, a font
// pixel, a key), taken from the palette's roles so that they read on light and
// dark desktops alike. Only a lit LED keeps a fixed red with white text: it
// reads on either palette.
class ThemeColors {
public:
  // A toggle that is lit red while checked; the focus frame is thick and in the
  // palette's highlight colour.
  static QString LedToggleSheet(int radius);
  // A pixel toggle: set pixels take the text colour, unset ones the base
  // colour.
  static QString PixelSheet();
  // What marks a pressed key: a filled plate around its toggle, unlike a focus ring.
  static QString KeyMarkerSheet();

  // Text that warns, readable on the palette's window colour.
  static QColor Warning(const QPalette &palette);
  // The background of the row the preview is playing: a tint of the highlight,
  // under which the row's own text stays readable.
  static QColor PlayingRow(const QPalette &palette);

  static bool IsDark(const QPalette &palette);

  // A progress bar: its track a groove in the mid tone, filled in the highlight colour. Idle,
  // it reads as an empty bar, not as a text field in the base colour.
  static QString ProgressSheet();
  // Rows of a list: the current row framed in the highlight colour, a selected row filled with
  // it, plain enough to see on a dark desktop (the style's own current row is a faint tint).
  static QString ListRowSheet();
};
