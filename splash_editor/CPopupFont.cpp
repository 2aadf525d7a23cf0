/*
 * Edits one custom character: a combo box picks its number 0..7, and an 8 x 5 grid of checkable
 * buttons holds its pixels. LoadFromItem unpacks each glyph row byte into pixels. DoDataExchange
 * moves character and pixels between members and controls, and StoreToItem packs them back into
 * the record.
 */
#include "splash_editor/CPopupFont.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ThemeColors.h"

CPopupFont::CPopupFont(QWidget* parent) : PopupDialog(parent, "Font") {
  characterList = new QComboBox(this);
  for (int c = 0; c < 8; ++c) characterList->addItem(QString::number(c));

  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < Columns; ++c) {
      auto* pixel = new QPushButton(this);
      pixel->setCheckable(true);
      pixel->setAutoDefault(false);
      pixel->setFixedSize(20, 20);
      pixel->setStyleSheet(ThemeColors::PixelSheet());
      pixelButtons[r][c] = pixel;
      grid->addWidget(pixel, r, c);
    }
  }

  auto* chooser = new QHBoxLayout;
  chooser->addWidget(Buddy("C&har:", characterList));
  chooser->addWidget(characterList);
  chooser->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(Picture(Font, this));
  left->addSpacing(8);
  left->addLayout(chooser);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addSpacing(12);
  top->addLayout(grid);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(MakeButtons());
}

void CPopupFont::DoDataExchange(DataExchange& dx) {
  dx.ListIndex(characterList, character);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c) dx.Check(pixelButtons[r][c], pixels[r][c]);
}

void CPopupFont::LoadFromItem(const SplashItem& item) {
  // Column 0 is bit 4 of the row byte and column 4 is bit 0. For a row byte of 0b10001, only the
  // two outer pixels are set.
  for (int r = 0; r < Rows; ++r)
    for (int b = 0; b < Columns; ++b) pixels[r][Columns - 1 - b] = (item.glyph[r] >> b) & 1;
  character = item.character;
  UpdateData(false);
}

void CPopupFont::StoreToItem(SplashItem& item) {
  // The controls are read only while the window is shown; otherwise the members, as LoadFromItem
  // or a caller left them, are stored.
  if (WindowShown()) UpdateData(true);
  for (int r = 0; r < Rows; ++r) {
    // Each row packs like LoadFromItem in reverse: column c sets bit 4 - c, so bits 5..7 of every
    // row byte stay 0.
    uint8_t bits = 0;
    for (int c = 0; c < Columns; ++c)
      if (pixels[r][c]) bits |= static_cast<uint8_t>(1 << (Columns - 1 - c));
    item.glyph[r] = bits;
  }
  item.character = character;
}
