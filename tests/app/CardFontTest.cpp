/*
 * Tests the custom-character editor page. Clicking pixel buttons in an 8-row by 5-column grid
 * builds a glyph, and Send writes it to the character chosen in the list. The fixture's host and
 * module are shared across cases, and the module's glyph table is read back to check each send. A
 * separate test checks the layout without any connection.
 */
#include <QComboBox>
#include <QPushButton>

#include "app/CCardFont.h"
#include "tests/app/CardFixture.h"

using Glyph = std::array<uint8_t, 8>;

class CardFontTest : public CardTest {};

TEST_F(CardFontTest, SendPutsTheDrawnGlyphIntoTheCharacter) {
  struct Case {
    const char* name;
    std::vector<int> pressed;  // control identifiers
    int character;
    Glyph glyph;
  };
  // Each glyph byte is one row, with column c at bit 4-c. So the top left pixel gives 0x10, column
  // 4 gives 0x01, and a full row gives 0x1F.
  const Case cases[] = {
      {"nothing pressed", {}, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"top left", {1021}, 0, {0x10, 0, 0, 0, 0, 0, 0, 0}},
      {"bottom right", {1060}, 7, {0, 0, 0, 0, 0, 0, 0, 0x01}},
      {"first column", {1021, 1025, 1031, 1036, 1041, 1046, 1051, 1056}, 1, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
      {"1030 is row 0, column 4", {1030}, 2, {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {"1025 is row 1, column 0", {1025}, 4, {0, 0x10, 0, 0, 0, 0, 0, 0}},
      {"a whole row", {1036, 1037, 1038, 1039, 1040}, 5, {0, 0, 0, 0x1F, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another glyph first, so that sending all zeros shows.
    host.command.protocol->SetCustomChar(static_cast<int8_t>(c.character), Glyph{1, 2, 3, 4, 5, 6, 7, 8}.data());
    // A fresh page for each case, so pixels clicked in earlier cases are not carried over.
    CCardFont page(host);
    for (int id : c.pressed) page.PixelById(id)->click();
    page.CharacterList()->setCurrentIndex(c.character);
    page.SendButton()->click();
    EXPECT_EQ(module.Glyphs()[c.character], c.glyph);
  }
}

TEST_F(CardFontTest, GridKeepsItsStateAndSendsAgain) {
  CCardFont page(host);
  EXPECT_EQ(page.CharacterList()->count(), 8);
  EXPECT_EQ(page.CharacterList()->currentText(), "0");
  page.Pixel(2, 2)->click();
  page.SendButton()->click();
  EXPECT_EQ(module.Glyphs()[0], (Glyph{0, 0, 0x04, 0, 0, 0, 0, 0}));

  page.CharacterList()->setCurrentIndex(6);
  page.SendButton()->click();
  EXPECT_EQ(module.Glyphs()[6], (Glyph{0, 0, 0x04, 0, 0, 0, 0, 0}));
  // Sending does not clear the grid, so the same drawing can go to several characters.
  EXPECT_TRUE(page.Pixel(2, 2)->isChecked());

  page.Pixel(2, 2)->click();  // released again
  page.SendButton()->click();
  EXPECT_EQ(module.Glyphs()[6], Glyph{});
}

TEST(CardFontLayoutTest, IdentifiersFollowTheControlTable) {
  FakeCardHost host;
  CCardFont page(host);
  struct Case {
    int id;
    int row;
    int column;
  };
  // Row 0 runs 1021 to 1024, then 1030 for column 4, and row 1 is 1025 to 1029. From row 2 on, the
  // identifier is 1021 + 5 * row + column. For example, row 7, column 4 is 1060.
  const Case cases[] = {{1021, 0, 0}, {1024, 0, 3}, {1030, 0, 4}, {1025, 1, 0}, {1029, 1, 4},
                        {1031, 2, 0}, {1056, 7, 0}, {1060, 7, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(page.PixelById(c.id), page.Pixel(c.row, c.column)) << c.id;
    EXPECT_EQ(page.Pixel(c.row, c.column)->objectName(), QString("pixel%1").arg(c.id));
  }
  // 1061 lies past the last pixel, so no button is found.
  EXPECT_EQ(page.PixelById(1061), nullptr);
  // Without a connection Send does nothing.
  page.Pixel(0, 0)->click();
  page.SendButton()->click();
  // The grid still holds the click even though nothing reached a module.
  EXPECT_EQ(page.Glyph()[0], 0x10);
}
