/*
 * Checks the LCD widget and its character ROM. It covers how display addresses map to four rows of
 * twenty cells, how characters, custom glyphs and the cursor are drawn dot by dot, how backlight,
 * contrast, display and power states colour the panel, and which codes have built-in glyphs. The
 * drawing tests render the view with grab at its size hint and read pixels at DotRect centres, so
 * they rely on DotRect and the painting agreeing on the geometry.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "emulator/CharacterRom.h"
#include "widgets/CLcdView.h"

namespace {

// The row order across addresses is 0, 2, 1, 3: 0x00–0x13 is row 0, 0x14–0x27 row 2, 0x40–0x53 row
// 1 and 0x54–0x67 row 3. 0x28–0x3F and 0x68–0x7F are off screen, so CellOfAddress returns false
// for them.
TEST(ShellLcdView, DisplayAddressesMapToRowsAndColumns) {
  struct Case {
    int address;
    bool onScreen;
    int row;
    int column;
  } cases[] = {
      {0x00, true, 0, 0},  {0x13, true, 0, 19}, {0x14, true, 2, 0},  {0x27, true, 2, 19},
      {0x40, true, 1, 0},  {0x53, true, 1, 19}, {0x54, true, 3, 0},  {0x67, true, 3, 19},
      {0x28, false, 0, 0}, {0x3F, false, 0, 0}, {0x68, false, 0, 0}, {0x7F, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting both at -1 exposes a cell that CellOfAddress leaves unset. Off-screen cases skip
    // the checks because their row and column carry no meaning.
    int row = -1;
    int column = -1;
    ASSERT_EQ(CLcdView::CellOfAddress(c.address, &row, &column), c.onScreen) << c.address;
    if (!c.onScreen) continue;
    EXPECT_EQ(row, c.row) << c.address;
    EXPECT_EQ(column, c.column) << c.address;
  }
}

// A panel with a full-block custom character 0 at row 1, column 2, "A" at row 3, column 0
// and the cursor at row 2, column 5.
CLcdView::State SamplePanel() {
  CLcdView::State state;
  state.powered = true;
  state.displayOn = true;
  state.backlight = 20;
  state.contrast = 255;
  for (auto& row : state.rows) row.assign(20, ' ');
  // Code 0 is the first custom code, so this cell shows custom glyph 0.
  state.rows[1][2] = '\0';
  state.rows[3][0] = 'A';
  // 0x1F lights all five dot columns in every row, including row 7, the cursor line.
  state.glyphs[0].fill(0x1F);
  state.cursorOn = true;
  // 0x14 starts row 2, so 0x14 + 5 is row 2, column 5.
  state.cursorAddress = 0x14 + 5;
  return state;
}

TEST(ShellLcdView, DrawsCharactersCustomGlyphsAndCursorDotByDot) {
  CLcdView view;
  view.SetState(SamplePanel());
  view.resize(view.sizeHint());
  QImage image = view.grab().toImage();
  QColor lit = view.DotColor(true);
  QColor unlit = view.DotColor(false);
  // If lit and unlit matched, every pixel check would pass whatever was drawn.
  ASSERT_NE(lit.rgb(), unlit.rgb());
  auto dot = [&](int row, int column, int dotRow, int dotColumn) {
    return image.pixel(view.DotRect(row, column, dotRow, dotColumn).center());
  };
  struct Case {
    const char* what;
    int row, column, dotRow, dotColumn;
    bool lit;
  } cases[] = {
      {"custom block, corner", 1, 2, 0, 0, true},
      {"custom block, cursor line", 1, 2, 7, 4, true},
      {"space", 0, 0, 3, 2, false},
      {"A, apex", 3, 0, 0, 2, true},
      {"A, beside apex", 3, 0, 0, 0, false},
      {"A, cursor line", 3, 0, 7, 2, false},
      {"cursor underline", 2, 5, 7, 0, true},
      {"cursor cell above the line", 2, 5, 6, 0, false},
  };
  // Row 7 is lit for the custom block but not for A, because built-in glyphs keep the cursor line
  // empty. The cursor lights only row 7 of its cell.
  for (const Case& c : cases) {
    EXPECT_EQ(dot(c.row, c.column, c.dotRow, c.dotColumn), (c.lit ? lit : unlit).rgb()) << c.what;
  }
}

TEST(ShellLcdView, BacklightContrastAndPowerShowOnThePanel) {
  CLcdView view;
  CLcdView::State state = SamplePanel();
  // Contrast 0 at backlight 20 is the reference: its background is the bright one, and its lit-dot
  // colour is the strong ink.
  state.contrast = 0;
  view.SetState(state);
  QColor bright = view.BackgroundColor();
  QColor strongInk = view.DotColor(true);

  state.backlight = 0;
  view.SetState(state);
  EXPECT_LT(view.BackgroundColor().lightness(), bright.lightness());

  // Both ends of the contrast range leave the text readable, and they differ.
  state.backlight = 20;
  state.contrast = 255;
  view.SetState(state);
  // Contrast 255 gives lighter ink than contrast 0, yet that ink stays more than 40 lightness
  // below an unlit dot.
  EXPECT_GT(view.DotColor(true).lightness(), strongInk.lightness());
  EXPECT_LT(view.DotColor(true).lightness() + 40, view.DotColor(false).lightness());

  state.displayOn = false;
  view.SetState(state);
  // With the display off, lit dots take the background colour, so nothing shows.
  EXPECT_EQ(view.DotColor(true), view.BackgroundColor());

  state.displayOn = true;
  state.powered = false;
  view.SetState(state);
  EXPECT_LT(view.BackgroundColor().lightness(), bright.lightness());
  // Power off both darkens the background and hides the dots.
  EXPECT_EQ(view.DotColor(true), view.BackgroundColor());
}

TEST(ShellLcdView, BlinkingCursorFillsTheCellInItsOnPhase) {
  CLcdView view;
  CLcdView::State state = SamplePanel();
  state.cursorOn = false;
  state.blinkOn = true;
  view.SetState(state);
  view.resize(view.sizeHint());
  // Dot (3, 2) lies mid-cell in row 2, column 5, away from the underline, so only the blinking
  // block can light it.
  QPoint middle = view.DotRect(2, 5, 3, 2).center();
  EXPECT_EQ(view.grab().toImage().pixel(middle), view.DotColor(false).rgb());
  view.SetBlinkPhase(true);
  EXPECT_EQ(view.grab().toImage().pixel(middle), view.DotColor(true).rgb());
}

TEST(ShellCharacterRom, CustomCodesShowTheEightUserGlyphs) {
  CharacterRom::CustomGlyphs custom{};
  // Glyph i is filled with i + 1, so the first row of what is shown identifies the glyph.
  for (int i = 0; i < 8; ++i) custom[i].fill(static_cast<uint8_t>(i + 1));
  custom[5][0] = 0xFF;  // bits beyond the five columns are not pixels
  struct Case {
    uint8_t code;
    uint8_t firstRow;
  } cases[] = {{0x00, 1}, {0x07, 8}, {0x08, 1}, {0x0F, 8}, {0x05, 0x1F}, {0x0D, 0x1F}};
  for (const Case& c : cases) EXPECT_EQ(CharacterRom::Displayed(c.code, custom)[0], c.firstRow) << int(c.code);
  // A code outside the custom range shows its built-in glyph unchanged.
  EXPECT_EQ(CharacterRom::Displayed(0x41, custom), CharacterRom::BuiltIn(0x41));
}

TEST(ShellCharacterRom, PrintableCodesHaveGlyphsAndTheGapsAreBlank) {
  const CharacterRom::Glyph blank{};
  for (int code = 0x21; code <= 0x7F; ++code) EXPECT_NE(CharacterRom::BuiltIn(code), blank) << code;
  for (int code = 0xA1; code <= 0xFD; ++code) EXPECT_NE(CharacterRom::BuiltIn(code), blank) << code;
  for (int code : {0x10, 0x1F, 0x20, 0x80, 0x9F, 0xA0}) EXPECT_EQ(CharacterRom::BuiltIn(code), blank) << code;
  // No glyph sets the top three bits, since a row has only five columns, and every glyph keeps row
  // 7 empty for the cursor.
  for (int code = 0; code <= 0xFF; ++code) {
    CharacterRom::Glyph glyph = CharacterRom::BuiltIn(code);
    for (uint8_t row : glyph) EXPECT_EQ(row & 0xE0, 0) << code;
    EXPECT_EQ(glyph[7], 0) << "the cursor line stays free: " << code;
  }
  // Letters of different shape must not share a glyph.
  EXPECT_NE(CharacterRom::BuiltIn('O'), CharacterRom::BuiltIn('0'));
  EXPECT_NE(CharacterRom::BuiltIn('l'), CharacterRom::BuiltIn('1'));
}

}  // namespace
