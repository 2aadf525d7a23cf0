#pragma once

#include <array>
#include <vector>

#include "splash/SplashItem.h"

class DialogRunner;
class PopupDialog;
class Prompter;
class QWidget;
class SplashItemList;

// Turns a user's choice into splash items: an empty record opens the new-item chooser, an
// ordinary kind its editor (one item written back), a generated kind its sequence editor
// (a series of items placed in the list directly).
class ItemEditor {
 public:
  // Placement of generated items.
  static constexpr int PlaceBefore = -1;
  static constexpr int PlaceAtEnd = 0;
  static constexpr int PlaceAfter = 1;

  ItemEditor(QWidget* parent, DialogRunner& dialogs, Prompter& prompts, SplashItemList& list);

  // True when the record now holds an item the caller inserts (new) or shows again
  // (edited); false when cancelled, not editable, or generated (already placed).
  bool EditItem(SplashItem& record, int placementMode);
  // Places one generated item: before the first selected row, after it (the running count
  // keeps successive items in order), or at the end. Not placed without a selection.
  void InsertGenerated(const SplashItem& item, int placementMode, int& runningCount);

 private:
  using Branch = bool (ItemEditor::*)(SplashItem& record, bool isNew, int placementMode);
  static const std::array<Branch, 13> branches;

  bool Run(PopupDialog& dialog);
  void Place(const std::vector<SplashItem>& items, int placementMode);

  bool EditBrightness(SplashItem& record, bool isNew, int placementMode);
  bool EditContrast(SplashItem& record, bool isNew, int placementMode);
  bool EditText(SplashItem& record, bool isNew, int placementMode);
  bool EditTimer(SplashItem& record, bool isNew, int placementMode);
  bool EditCommand(SplashItem& record, bool isNew, int placementMode);
  bool EditLed(SplashItem& record, bool isNew, int placementMode);
  bool EditFont(SplashItem& record, bool isNew, int placementMode);
  bool EditRepeat(SplashItem& record, bool isNew, int placementMode);
  bool NotEditable(SplashItem& record, bool isNew, int placementMode);
  bool BrightnessFade(SplashItem& record, bool isNew, int placementMode);
  bool ContrastFade(SplashItem& record, bool isNew, int placementMode);
  bool ScrollText(SplashItem& record, bool isNew, int placementMode);
  bool RunLeds(SplashItem& record, bool isNew, int placementMode);

  QWidget* parent;
  DialogRunner& dialogs;
  Prompter& prompts;
  SplashItemList& list;
};
