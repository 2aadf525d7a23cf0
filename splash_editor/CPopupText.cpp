/*
 * Edits a text item: the row and column where it starts and the text itself. The text box is
 * placed inside the group that TextGroup builds.
 */
#include "splash_editor/CPopupText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "splash/SplashItem.h"
#include "splash_editor/DigitsBox.h"

CPopupText::CPopupText(QWidget* parent) : PopupDialog(parent, "Text") {
  rowBox = DigitsBox::Make(this, 40);
  columnBox = DigitsBox::Make(this, 40);
  textBox = new QLineEdit(this);
  textBox->setMinimumWidth(220);

  auto* position = new QHBoxLayout;
  position->addWidget(Picture(Text, this));
  position->addSpacing(8);
  position->addWidget(Buddy("&Row:", rowBox));
  position->addWidget(rowBox);
  position->addSpacing(8);
  position->addWidget(Buddy("Co&lumn:", columnBox));
  position->addWidget(columnBox);
  position->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(position);
  layout->addWidget(TextGroup(textBox));
  layout->addWidget(MakeButtons());
}

// Row is held to 1..4 and column to 1..19. The text is exchanged last, through DisplayText,
// between the box and the byte string.
void CPopupText::DoDataExchange(DataExchange& dx) {
  dx.Number(rowBox, row, 1, 4);
  dx.Number(columnBox, column, 1, 19);
  dx.DisplayText(textBox, text);
}
