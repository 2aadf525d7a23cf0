#include "app/CCardFont.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "app/DisplayPageLayout.h"
#include "app/PixelGrid.h"
#include "protocol/HIDVorlix4x20.h"
#include "widgets/CLcdView.h"
#include "widgets/CardHost.h"
#include "widgets/ThemeColors.h"

namespace {

// Control identifiers of the pixel toggles by row and column. Row 0 is out of sequence:
// its rightmost pixel is 1030 and row 1 starts at 1025.
constexpr int kPixelIds[CCardFont::kRows][CCardFont::kColumns] = {
    {1021, 1022, 1023, 1024, 1030}, {1025, 1026, 1027, 1028, 1029}, {1031, 1032, 1033, 1034, 1035},
    {1036, 1037, 1038, 1039, 1040}, {1041, 1042, 1043, 1044, 1045}, {1046, 1047, 1048, 1049, 1050},
    {1051, 1052, 1053, 1054, 1055}, {1056, 1057, 1058, 1059, 1060},
};

constexpr int kPixelWidth = 40;
constexpr int kPixelHeight = 32;

}  // namespace

int CCardFont::PixelId(int row, int column) { return kPixelIds[row][column]; }

CCardFont::CCardFont(CardHost& host, QWidget* parent) : QWidget(parent), host(host) {
  // The grid grows with the page: a maximised window gets large pixels, not a small grid in
  // a corner.
  pixelGrid = new PixelGrid(kRows, kColumns, QSize(kPixelWidth, kPixelHeight), this);
  std::vector<QWidget*> cells;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      auto* pixel = new QPushButton(pixelGrid);
      pixel->setCheckable(true);
      pixel->setObjectName(QString("pixel%1").arg(kPixelIds[r][c]));
      // A set pixel takes the palette's text colour: dark on a light desktop, light on a
      // dark one, and always apart from an unset pixel.
      pixel->setStyleSheet(ThemeColors::PixelSheet());
      pixels[r * kColumns + c] = pixel;
      cells.push_back(pixel);
    }
  }
  pixelGrid->SetCells(cells);

  // The character and "Send" beside the grid, centred with it over the panel.
  auto* aside = new QWidget(pixelGrid);
  characterList = new QComboBox(aside);
  for (int i = 0; i < 8; ++i) characterList->addItem(QString::number(i));
  characterList->setCurrentIndex(0);

  sendButton = new QPushButton("Se&nd", aside);
  sendButton->setMinimumSize(90, kRows * kPixelHeight / 2);
  connect(sendButton, &QPushButton::clicked, this, &CCardFont::SendGlyph);

  auto* side = new QVBoxLayout(aside);
  side->setContentsMargins(0, 0, 0, 0);
  auto* characterLabel = new QLabel("C&haracter:", aside);
  characterLabel->setBuddy(characterList);
  side->addWidget(characterLabel);
  side->addWidget(characterList);
  side->addSpacing(12);
  side->addWidget(sendButton);
  side->addStretch();
  pixelGrid->SetBeside(aside);

  // Below the editor, the display as the tool has set it: a sent character shows at once
  // wherever the text uses it.
  liveView = new CLcdView(this);
  liveView->setToolTip("What the tool has sent to the display");

  auto* editor = new QHBoxLayout;
  editor->setContentsMargins(0, 0, 0, 0);
  editor->addWidget(pixelGrid);

  auto* layout =
      new DisplayPageLayout(this, editor, new QLabel("What the display shows", this), liveView);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);
}

CCardFont::~CCardFont() = default;

QPushButton* CCardFont::PixelById(int id) const {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (kPixelIds[r][c] == id) return Pixel(r, c);
    }
  }
  return nullptr;
}

std::array<uint8_t, 8> CCardFont::Glyph() const {
  std::array<uint8_t, 8> glyph{};
  for (int r = 0; r < kRows; ++r) {
    for (int b = 0; b < kColumns; ++b) {
      if (Pixel(r, kColumns - 1 - b)->isChecked()) glyph[r] |= static_cast<uint8_t>(1u << b);
    }
  }
  return glyph;
}

void CCardFont::SendGlyph() {
  const std::array<uint8_t, 8> glyph = Glyph();
  const int character = characterList->currentIndex();
  if (HIDVorlix4x20* protocol = host.CommandProtocol()) {
    protocol->SetCustomChar(static_cast<int8_t>(character), glyph.data());
  }
}
