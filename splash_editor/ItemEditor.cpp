/*
 * Opens the editing dialog for an item, picked through a table of member pointers indexed by kind.
 * A new item (NoKind) asks for its kind in the selector first. Ordinary kinds rebuild the record
 * from their dialog and return true, so the caller stores it. Generated kinds insert a whole
 * sequence into the list themselves and return false, because there is no single record to store.
 */
#include "splash_editor/ItemEditor.h"

#include <algorithm>

#include "splash/SequenceGenerator.h"
#include "splash/SplashItemList.h"
#include "splash/SplashText.h"
#include "splash_editor/CPopupBrightness.h"
#include "splash_editor/CPopupBrightnessAutofade.h"
#include "splash_editor/CPopupCommand.h"
#include "splash_editor/CPopupContrast.h"
#include "splash_editor/CPopupContrastAutofade.h"
#include "splash_editor/CPopupDelay.h"
#include "splash_editor/CPopupFont.h"
#include "splash_editor/CPopupLed.h"
#include "splash_editor/CPopupLedAutoscroll.h"
#include "splash_editor/CPopupRepeat.h"
#include "splash_editor/CPopupText.h"
#include "splash_editor/CPopupTextAutoscroll.h"
#include "splash_editor/CSplashSelector.h"
#include "widgets/DialogRunner.h"

namespace {

// The contrast slider runs opposite to the stored level: slider = 255 - level, so a level of 55
// shows as 200.
constexpr int ContrastMax = 255;

// A record with default values for every field except its kind, so nothing from the old record
// carries over.
SplashItem Fresh(SplashItemKind kind) {
  SplashItem item;
  item.kind = kind;
  return item;
}

}  // namespace

// Indexed by kind.
const std::array<ItemEditor::Branch, 13> ItemEditor::branches = {
    &ItemEditor::EditBrightness, &ItemEditor::EditContrast,   &ItemEditor::EditText,
    &ItemEditor::EditTimer,      &ItemEditor::EditCommand,    &ItemEditor::EditLed,
    &ItemEditor::EditFont,       &ItemEditor::EditRepeat,     &ItemEditor::NotEditable,
    &ItemEditor::BrightnessFade, &ItemEditor::ContrastFade,   &ItemEditor::ScrollText,
    &ItemEditor::RunLeds,
};

// Each reference is kept, not copied, so the dialogs, prompts and list must outlive the editor.
ItemEditor::ItemEditor(QWidget* parent, DialogRunner& dialogs, Prompter& prompts, SplashItemList& list)
    : parent(parent), dialogs(dialogs), prompts(prompts), list(list) {}

bool ItemEditor::EditItem(SplashItem& record, int placementMode) {
  int kind = record.kind;
  bool isNew = kind == NoKind;
  if (isNew) {
    CSplashSelector chooser(parent);
    // Cancelling the selector edits nothing.
    if (dialogs.Run(chooser) != QDialog::Accepted) return false;
    kind = chooser.chosenKind;
  }
  // A kind outside the branch table is refused without opening any dialog.
  if (kind < 0 || kind >= static_cast<int>(branches.size())) return false;
  return (this->*branches[static_cast<size_t>(kind)])(record, isNew, placementMode);
}

void ItemEditor::InsertGenerated(const SplashItem& item, int placementMode, int& runningCount) {
  // In both insert modes, a list without a selection gets nothing; only PlaceAtEnd works without
  // one.
  int first = list.FirstSelected();
  if (placementMode == PlaceAtEnd) {
    list.Append(item);
  } else if (first >= 0 && placementMode == PlaceBefore) {
    list.InsertAt(first, item);  // the selected row moves down, so the next one follows this
  } else if (first >= 0 && placementMode == PlaceAfter) {
    // runningCount keeps the generated items in order: with row 4 selected, three items land at
    // rows 5, 6 and 7.
    list.InsertAt(first + 1 + runningCount, item);
    ++runningCount;
  }
}

bool ItemEditor::Run(PopupDialog& dialog) {
  // The prompter is attached before the dialog runs, so its checks can prompt.
  dialog.SetPrompter(&prompts);
  return dialogs.Run(dialog) == QDialog::Accepted;
}

void ItemEditor::Place(const std::vector<SplashItem>& items, int placementMode) {
  int runningCount = 0;
  for (const SplashItem& item : items) InsertGenerated(item, placementMode, runningCount);
}

bool ItemEditor::EditBrightness(SplashItem& record, bool isNew, int) {
  CPopupBrightness dialog(parent);
  // A new brightness item starts at level 20.
  dialog.position = isNew ? 20 : record.level;
  if (!Run(dialog)) return false;
  record = Fresh(Brightness);
  record.level = dialog.position;
  return true;
}

bool ItemEditor::EditContrast(SplashItem& record, bool isNew, int) {
  CPopupContrast dialog(parent);
  dialog.position = isNew ? ContrastMax : ContrastMax - record.level;
  if (!Run(dialog)) return false;
  record = Fresh(Contrast);
  record.level = ContrastMax - dialog.position;
  return true;
}

bool ItemEditor::EditText(SplashItem& record, bool isNew, int) {
  CPopupText dialog(parent);
  if (isNew) {
    dialog.row = 1;
    dialog.column = 1;
  } else {
    dialog.row = record.row + 1;
    dialog.column = record.column + 1;
    // The text length is clamped to 0..20 before escaping. Row and column are shown one higher
    // than they are stored.
    dialog.text = EscapeText(record.text, static_cast<size_t>(std::clamp(record.length, 0, 20)));
  }
  if (!Run(dialog)) return false;
  record = SequenceGenerator::TypedText(dialog.row, dialog.column, dialog.text);
  return true;
}

bool ItemEditor::EditTimer(SplashItem& record, bool isNew, int) {
  CPopupDelay dialog(parent);
  // A new timer starts with a delay of 10.
  dialog.delay = isNew ? 10 : record.delay;
  if (!Run(dialog)) return false;
  record = SequenceGenerator::TimerItem(dialog.delay);
  return true;
}

bool ItemEditor::EditCommand(SplashItem& record, bool isNew, int) {
  CPopupCommand dialog(parent);
  if (!isNew) dialog.LoadFromItem(record);
  if (!Run(dialog)) return false;
  record = Fresh(Command);
  // The flags are cleared explicitly before the dialog stores its fields.
  record.flags = 0;
  dialog.StoreToItem(record);
  return true;
}

bool ItemEditor::EditLed(SplashItem& record, bool isNew, int) {
  CPopupLed dialog(parent);
  if (!isNew) dialog.LoadFromItem(record);
  if (!Run(dialog)) return false;
  record = Fresh(Led);
  dialog.StoreToItem(record);
  return true;
}

bool ItemEditor::EditFont(SplashItem& record, bool isNew, int) {
  CPopupFont dialog(parent);
  if (!isNew) dialog.LoadFromItem(record);
  if (!Run(dialog)) return false;
  // Fresh() carries the waits and flags every producer writes for glyph records.
  record = Fresh(Font);
  dialog.StoreToItem(record);
  return true;
}

bool ItemEditor::EditRepeat(SplashItem& record, bool isNew, int) {
  // New blocks come from "Add cycle", which wraps the selection; a lone start is no use.
  if (isNew) return false;
  CPopupRepeat dialog(parent);
  dialog.count = record.repeatCount;
  if (!Run(dialog)) return false;
  // Only the repeat count is kept from the dialog; every other field is reset.
  record = Fresh(CycleStart);
  record.repeatCount = dialog.count;
  return true;
}

// Kinds with this entry cannot be edited, so EditItem returns false for them.
bool ItemEditor::NotEditable(SplashItem&, bool, int) { return false; }

// Each generated kind returns false, even after inserting, because its items are already in the
// list and there is no record for the caller to store.
bool ItemEditor::BrightnessFade(SplashItem&, bool isNew, int placementMode) {
  if (!isNew) return false;
  CPopupBrightnessAutofade dialog(parent);
  if (Run(dialog))
    Place(SequenceGenerator::Fade(Brightness, dialog.fromLevel, dialog.toLevel, dialog.steps, dialog.delay),
          placementMode);
  return false;
}

bool ItemEditor::ContrastFade(SplashItem&, bool isNew, int placementMode) {
  if (!isNew) return false;
  CPopupContrastAutofade dialog(parent);
  if (Run(dialog))
    Place(SequenceGenerator::Fade(Contrast, ContrastMax - dialog.fromLevel, ContrastMax - dialog.toLevel,
                                  dialog.steps, dialog.delay),
          placementMode);
  return false;
}

bool ItemEditor::ScrollText(SplashItem&, bool isNew, int placementMode) {
  if (!isNew) return false;
  CPopupTextAutoscroll dialog(parent);
  if (Run(dialog))
    Place(SequenceGenerator::ScrollingText(dialog.text, dialog.times, dialog.delay, dialog.row, dialog.left != 0),
          placementMode);
  return false;
}

bool ItemEditor::RunLeds(SplashItem&, bool isNew, int placementMode) {
  if (!isNew) return false;
  CPopupLedAutoscroll dialog(parent);
  if (!Run(dialog)) return false;
  std::vector<SplashItem> items;
  // Each step adds one LED pattern followed by a timer item, so 3 steps make 6 items.
  for (int i = 0; i < dialog.steps; ++i) {
    SplashItem led = Fresh(Led);
    dialog.StepPattern(led);
    items.push_back(led);
    items.push_back(SequenceGenerator::TimerItem(dialog.delay));
  }
  Place(items, placementMode);
  return false;
}
