#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "emulator/CharacterRom.h"

class ModuleFirmware;

// Draws a 4 x 20 character display dot by dot: built-in and custom characters, the
// backlight's brightness, the contrast of the dots, and the cursor.
class CLcdView : public QWidget {
  Q_OBJECT
 public:
  struct State {
    bool powered = false;  // false: the module is off the bus, the panel is dark
    std::array<std::string, 4> rows;  // 20 character codes each
    CharacterRom::CustomGlyphs glyphs{};
    int backlight = 0;  // 0..20
    int contrast = 0;   // 0..255
    bool displayOn = false;
    bool cursorOn = false;
    bool blinkOn = false;
    int cursorAddress = 0;  // display-data address
  };

  static constexpr int kRows = 4;
  static constexpr int kColumns = 20;

  explicit CLcdView(QWidget* parent = nullptr);

  // What a powered module running this firmware shows.
  static State StateOf(const ModuleFirmware& firmware);

  void SetState(const State& state);
  const State& CurrentState() const { return state; }
  // Turns the blinking block on or off (the window drives it with a timer).
  void SetBlinkPhase(bool on);

  // Widget rectangle of one dot of a character cell.
  QRect DotRect(int row, int column, int dotRow, int dotColumn) const;
  QColor BackgroundColor() const;
  QColor DotColor(bool lit) const;
  // Row and column of a display-data address; false when the address is off screen.
  static bool CellOfAddress(int address, int* row, int* column);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The panel's magnification in whole steps, and a rectangle of the unmagnified panel as
  // drawn.
  double Scale() const;
  QRectF Scaled(const QRectF& nominal) const;

  CharacterRom::Glyph CellGlyph(int row, int column) const;

  State state;
  bool blinkPhase = false;
};
