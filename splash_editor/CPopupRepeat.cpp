/*
 * Edits a repeat block's count. The count box sits between pictures of the cycle's start and stop,
 * and count is exchanged with it within 0..65535.
 */
#include "splash_editor/CPopupRepeat.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "splash/SplashItem.h"
#include "splash_editor/DigitsBox.h"

CPopupRepeat::CPopupRepeat(QWidget* parent) : PopupDialog(parent, "Repeat block") {
  countBox = DigitsBox::Make(this, 64);
  auto* line = new QHBoxLayout;
  line->addWidget(Picture(CycleStart, this));
  line->addSpacing(8);
  line->addWidget(Buddy("&Repeat block ", countBox));
  line->addWidget(countBox);
  line->addWidget(new QLabel("times", this));
  line->addSpacing(8);
  line->addWidget(Picture(CycleStop, this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addWidget(MakeButtons());
}

// Unlike the delay, 0 is within range here, and it is also the member's default.
void CPopupRepeat::DoDataExchange(DataExchange& dx) { dx.Number(countBox, count, 0, 65535); }
