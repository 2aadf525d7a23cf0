/*
 * Paints the emulated 4 x 20 panel from a State snapshot. StateOf builds the snapshot from the
 * firmware, SetState stores it and schedules a repaint, and SetBlinkPhase flips the blinking
 * block. paintEvent draws a frame and a backlit background, then each cell's 5 x 8 glyph dot by
 * dot. Geometry is worked out in nominal pixels and multiplied by a whole-number scale, so all
 * dots stay the same size.
 */
#include "widgets/CLcdView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "emulator/ModuleFirmware.h"

namespace {

constexpr int kDot = 4;                 // a dot's edge in pixels
constexpr int kPitch = kDot + 1;        // dot plus gap
// A cell is 5 dots at a pitch of 5 plus 3 pixels of spacing, so 28 wide. Its height is 8 × 5 + 4 =
// 44.
constexpr int kCellWidth = 5 * kPitch + 3;
constexpr int kCellHeight = 8 * kPitch + 4;
constexpr int kMargin = 14;

// This blends each channel in a straight line: t = 0 gives a, t = 1 gives b, and 0.5 gives the
// midpoint.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

}  // namespace

CLcdView::CLcdView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize CLcdView::sizeHint() const {
  // The nominal size is 2 × 14 + 20 × 28 = 588 wide by 2 × 14 + 4 × 44 = 204 high.
  return {2 * kMargin + kColumns * kCellWidth, 2 * kMargin + kRows * kCellHeight};
}

// The minimum equals the nominal size, so the scale never drops below 1 in practice.
QSize CLcdView::minimumSizeHint() const { return sizeHint(); }

double CLcdView::Scale() const {
  const QSize nominal = sizeHint();
  // Whole steps keep every dot the same size.
  return std::max(1.0, std::floor(std::min(width() / double(nominal.width()), height() / double(nominal.height()))));
}

// Given room, the panel grows as a whole, cells and dots alike, from the top left corner.
QRectF CLcdView::Scaled(const QRectF& nominal) const {
  const double scale = Scale();
  return {nominal.x() * scale, nominal.y() * scale, nominal.width() * scale, nominal.height() * scale};
}

void CLcdView::SetState(const State& newState) {
  state = newState;
  update();
}

void CLcdView::SetBlinkPhase(bool on) {
  // A repaint is needed only when the phase actually changes and the blink is on; otherwise the
  // picture is the same.
  if (blinkPhase == on) return;
  blinkPhase = on;
  if (state.blinkOn) update();
}

bool CLcdView::CellOfAddress(int address, int* row, int* column) {
  // Rows 0 and 2 share the first 40 addresses, rows 1 and 3 the ones from 0x40.
  int line = address >= 0x40 ? 1 : 0;
  int offset = address - line * 0x40;
  if (offset < 0 || offset >= 2 * kColumns) return false;
  *row = line + (offset >= kColumns ? 2 : 0);
  *column = offset % kColumns;
  return true;
}

QRect CLcdView::DotRect(int row, int column, int dotRow, int dotColumn) const {
  // The dot's position is worked out in nominal pixels, then scaled, and toRect rounds it to whole
  // pixels.
  return Scaled(QRectF(kMargin + column * kCellWidth + dotColumn * kPitch, kMargin + row * kCellHeight + dotRow * kPitch,
                       kDot, kDot))
      .toRect();
}

QColor CLcdView::BackgroundColor() const {
  // An unpowered module ignores the backlight. The 0..20 backlight blends olive toward green, so
  // 10 lands halfway.
  if (!state.powered) return QColor(0x22, 0x26, 0x1c);
  // An unlit panel is a dull olive; full backlight a bright yellow-green.
  return Mix(QColor(0x4a, 0x55, 0x2c), QColor(0xa8, 0xd8, 0x3c), state.backlight / 20.0);
}

QColor CLcdView::DotColor(bool lit) const {
  QColor background = BackgroundColor();
  // While the display is off, dots take the background's color and nothing shows.
  if (!state.powered || !state.displayOn) return background;
  QColor ink(0x14, 0x22, 0x0a);
  // The contrast value is the panel's drive voltage: 0 drives the dots hardest, so lit
  // dots are darkest and unlit ones show as faint boxes; 255 leaves the text pale but
  // readable.
  double voltage = state.contrast / 255.0;
  // At contrast 0, lit dots are pure ink and unlit dots lie 13% of the way to ink. At 255, lit
  // dots lie 40% and unlit dots 3% of the way.
  return lit ? Mix(background, ink, 1.0 - 0.6 * voltage) : Mix(background, ink, 0.03 + 0.1 * (1.0 - voltage));
}

CharacterRom::Glyph CLcdView::CellGlyph(int row, int column) const {
  const std::string& text = state.rows[row];
  // Columns past the text's end read as a space, 0x20. The uint8_t cast keeps codes above 0x7F
  // from turning negative.
  uint8_t code = column < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[column]) : 0x20;
  CharacterRom::Glyph glyph = CharacterRom::Displayed(code, state.glyphs);
  int cursorRow = 0;
  int cursorColumn = 0;
  if (state.displayOn && CellOfAddress(state.cursorAddress, &cursorRow, &cursorColumn) && cursorRow == row &&
      cursorColumn == column) {
    // The underline cursor sets all 5 dots of the bottom row. In its on phase the blinking block
    // fills all 8 rows, covering the underline.
    if (state.cursorOn) glyph[7] = 0x1F;
    if (state.blinkOn && blinkPhase) glyph.fill(0x1F);
  }
  return glyph;
}

void CLcdView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF panel(QPointF(0, 0), QSizeF(sizeHint()));
  painter.fillRect(Scaled(panel), QColor(0x18, 0x18, 0x18));
  // The background is inset by half the margin on each side, which leaves a dark frame around it.
  painter.fillRect(Scaled(panel.adjusted(kMargin / 2, kMargin / 2, -kMargin / 2, -kMargin / 2)), BackgroundColor());
  // When powered off or when the display is off, only the background is drawn.
  if (!state.powered || !state.displayOn) return;
  QColor on = DotColor(true);
  QColor off = DotColor(false);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      CharacterRom::Glyph glyph = CellGlyph(row, column);
      for (int dotRow = 0; dotRow < 8; ++dotRow) {
        for (int dotColumn = 0; dotColumn < 5; ++dotColumn) {
          // Bit 4 is the leftmost dot: column 0 reads bit 4, and column 4 reads bit 0.
          bool lit = (glyph[dotRow] >> (4 - dotColumn)) & 1;
          painter.fillRect(DotRect(row, column, dotRow, dotColumn), lit ? on : off);
        }
      }
    }
  }
}

// powered is always true here. Every other field is copied from the firmware or its display
// controller.
CLcdView::State CLcdView::StateOf(const ModuleFirmware& firmware) {
  const DisplayController& lcd = firmware.Display();
  State state;
  state.powered = true;
  state.rows = lcd.Rows();
  state.glyphs = lcd.Glyphs();
  state.backlight = firmware.backlight;
  state.contrast = firmware.contrast;
  state.displayOn = lcd.DisplayOn();
  state.cursorOn = lcd.CursorOn();
  state.blinkOn = lcd.BlinkOn();
  state.cursorAddress = lcd.CursorAddress();
  return state;
}
