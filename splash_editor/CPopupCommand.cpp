/*
 * Edits a command item as twelve check boxes, one per display instruction choice. Clicks keep each
 * On/Off pair exclusive and fill in defaults for the display group. LoadFromItem decodes
 * instruction bytes into box states. StoreToItem rebuilds the instruction list in a fixed order
 * from the boxes. The checked array is the state both directions share, synchronised with the
 * widgets through UpdateData.
 */
#include "splash_editor/CPopupCommand.h"

#include <QCheckBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "splash/SplashItem.h"

namespace {

// Clearing the display needs a much longer wait than the other instructions.
constexpr int ClearWait = 10000;
constexpr int InstructionWait = 100;

// With a mnemonic each, none of them O or C (OK and Cancel).
const char* const Labels[CPopupCommand::BoxCount] = {
    "Clear &display",     "&Return home",        "D&isplay ON",        "Display O&FF",
    "C&ursor ON",         "Cur&sor OFF",         "&Blink cursor ON",   "B&link cursor OFF",
    "Scr&een shift left", "Screen s&hift right", "Cursor shif&t left", "Cursor shift ri&ght"};

// Pairs start at even boxes from DisplayOn on; the partner of box b is b ^ 1.
bool InPair(int box) { return box >= CPopupCommand::DisplayOn; }
bool InDisplayGroup(int box) { return box >= CPopupCommand::DisplayOn && box <= CPopupCommand::BlinkOff; }

}  // namespace

CPopupCommand::CPopupCommand(QWidget* parent) : PopupDialog(parent, "Command") {
  auto* grid = new QGridLayout;
  for (int b = 0; b < BoxCount; ++b) {
    boxes[b] = new QCheckBox(Labels[b], this);
    // Two boxes a grid row, so each On/Off pair sits side by side.
    grid->addWidget(boxes[b], b / 2, b % 2);
    connect(boxes[b], &QCheckBox::clicked, this, [this, b] { OnBoxClicked(b); });
  }
  Arrange(Command, grid);
}

void CPopupCommand::DoDataExchange(DataExchange& dx) {
  for (int b = 0; b < BoxCount; ++b) dx.Check(boxes[b], checked[b]);
}

void CPopupCommand::OnBoxClicked(int box) {
  UpdateData(true);
  // Unchecking a box, or clicking a box outside the pairs, changes no other box.
  if (!InPair(box) || !checked[box]) return;
  // Pairs start at even boxes, so b ^ 1 is the partner: checking an On box clears its Off box.
  checked[box ^ 1] = 0;
  if (InDisplayGroup(box)) {
    // Each untouched pair gets its default: display on, cursor off, blink off.
    for (int first : {DisplayOn, CursorOn, BlinkOn}) {
      // The display pair defaults to On (first), the cursor and blink pairs to Off (first + 1).
      if (!checked[first] && !checked[first + 1]) checked[first == DisplayOn ? first : first + 1] = 1;
    }
  }
  UpdateData(false);
}

void CPopupCommand::LoadFromItem(const SplashItem& item) {
  checked.fill(0);
  int count = std::clamp(item.count, 0, 10);
  for (int k = 0; k < count; ++k) {
    // Instructions are sorted by range, mirroring InstructionName: 0x0C sets DisplayOn, CursorOff
    // and BlinkOff, and 0x1C sets ScreenShiftRight.
    int in = item.instructions[k] & 0xFF;
    if (in <= 0x01) {
      checked[ClearDisplay] = 1;
    } else if (in <= 0x03) {
      checked[ReturnHome] = 1;
    } else if (in <= 0x07) {
      // Entry mode has no box.
    } else if (in <= 0x0F) {
      checked[(in & 0x04) ? DisplayOn : DisplayOff] = 1;
      checked[(in & 0x02) ? CursorOn : CursorOff] = 1;
      checked[(in & 0x01) ? BlinkOn : BlinkOff] = 1;
    } else if (in <= 0x1F) {
      if (in & 0x08)
        checked[(in & 0x04) ? ScreenShiftRight : ScreenShiftLeft] = 1;
      else
        checked[(in & 0x04) ? CursorShiftRight : CursorShiftLeft] = 1;
    }
  }
  UpdateData(false);
}

void CPopupCommand::StoreToItem(SplashItem& item) {
  // A hidden dialog keeps the state last loaded.
  if (WindowShown()) UpdateData(true);
  int n = 0;
  auto add = [&](int instruction, int wait) {
    item.instructions[n] = instruction;
    item.waits[n] = wait;
    ++n;
  };
  // The order is fixed: clear, home, display control, screen shift, cursor shift, so at most five
  // instructions are written.
  if (checked[ClearDisplay]) add(0x01, ClearWait);
  if (checked[ReturnHome]) add(0x02, InstructionWait);
  bool anyDisplay = false;
  for (int b = DisplayOn; b <= BlinkOff; ++b) anyDisplay = anyDisplay || checked[b];
  // The three pairs make one instruction; a pair with neither box checked counts as off.
  if (anyDisplay)
    add(0x08 | (checked[DisplayOn] ? 0x04 : 0) | (checked[CursorOn] ? 0x02 : 0) | (checked[BlinkOn] ? 0x01 : 0),
        InstructionWait);
  if (checked[ScreenShiftLeft] || checked[ScreenShiftRight])
    add(checked[ScreenShiftRight] ? 0x1C : 0x18, InstructionWait);
  if (checked[CursorShiftLeft] || checked[CursorShiftRight])
    add(checked[CursorShiftRight] ? 0x14 : 0x10, InstructionWait);
  // Entries beyond n keep their old values; count alone says how many are used.
  item.count = n;
}
