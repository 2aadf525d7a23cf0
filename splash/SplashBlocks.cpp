#include "splash/SplashBlocks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kIntercalate = "Cannot intercalate (mix) repeat blocks!";

SplashItem Marker(SplashItemKind kind) {
  SplashItem item;
  item.kind = kind;
  return item;
}

}  // namespace

SplashBlocks::SplashBlocks(SplashItemList& list, Prompter& prompter, std::function<bool(SplashItem&)> askRepeatCount)
    : list(list), prompter(prompter), askRepeatCount(std::move(askRepeatCount)) {}

bool SplashBlocks::CheckNesting() const {
  int depth = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart && ++depth > MaxCycleNesting) return false;
    if (kind == CycleStop && --depth < 0) return false;
  }
  return true;
}

// A list control reports N selected rows from F, so the run ends within the list; stay
// within it whatever a list implementation says.
int SplashBlocks::RunEnd(int first, int count) const { return std::min(first + count, list.Count()); }

bool SplashBlocks::IsMarker(int index) const {
  const int32_t kind = list.ItemAt(index).kind;
  return kind == CycleStart || kind == CycleStop;
}

SplashBlocks::MarkerCount SplashBlocks::CountRunMarkers(int first, int count) const {
  MarkerCount markers;
  for (int i = first; i < RunEnd(first, count); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart) ++markers.starts;
    if (kind == CycleStop) {
      ++markers.stops;
      if (markers.starts == 0) break;
    }
  }
  return markers;
}

int SplashBlocks::FindStopPartner(int start) const {
  int open = 1;
  for (int i = start + 1; i < list.Count(); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart) ++open;
    if (kind == CycleStop && --open == 0) return i;
  }
  return -1;
}

int SplashBlocks::FindStartPartner(int stop) const {
  int open = 1;
  for (int i = stop - 1; i >= 0; --i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStop) ++open;
    if (kind == CycleStart && --open == 0) return i;
  }
  return -1;
}

void SplashBlocks::NestingMessage(const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, MaxCycleNesting);
  prompter.Message(text);
}

void SplashBlocks::AddCycle() {
  const int first = list.FirstSelected();
  if (first < 0) return;
  const int count = list.SelectedCount();
  const MarkerCount markers = CountRunMarkers(first, count);
  if (markers.starts != markers.stops) {
    prompter.Message(kIntercalate);
    return;
  }
  SplashItem start = Marker(CycleStart);
  start.repeatCount = 0;
  if (!askRepeatCount || !askRepeatCount(start)) return;
  const int stopIndex = RunEnd(first, count) + 1;
  list.InsertAt(first, start);
  list.InsertAt(stopIndex, Marker(CycleStop));
  if (!CheckNesting()) {
    list.DeleteAt(stopIndex);
    list.DeleteAt(first);
    NestingMessage("Cannot add more than %d nested repeat blocks!");
  }
}

void SplashBlocks::DeleteItems() {
  const int first = list.FirstSelected();
  if (first < 0) return;
  if (!prompter.AskOkCancel("Are you sure?")) return;
  const int count = list.SelectedCount();
  if (count <= 1) {
    const int32_t kind = list.ItemAt(first).kind;
    if (kind == CycleStart) {
      const int partner = FindStopPartner(first);
      if (partner < 0) {
        prompter.Message("ERROR: repeat block cannot be deleted (end of block not found)!");
        return;
      }
      list.DeleteAt(partner);
      list.DeleteAt(first);
    } else if (kind == CycleStop) {
      const int partner = FindStartPartner(first);
      if (partner < 0) {
        prompter.Message("ERROR: repeat block cannot be deleted (start of block not found)!");
        return;
      }
      list.DeleteAt(first);
      list.DeleteAt(partner);
    } else {
      list.DeleteAt(first);
    }
    return;
  }
  const MarkerCount markers = CountRunMarkers(first, count);
  if (markers.starts != markers.stops) {
    prompter.Message("Cannot delete different amount of repeat start blocks and end blocks!");
    return;
  }
  const int end = RunEnd(first, count);
  for (int i = first; i < end; ++i) list.DeleteAt(first);
}

void SplashBlocks::MoveUp(bool undoAllowed) {
  const int first = list.FirstSelected();
  if (first <= 0) return;
  const int count = list.SelectedCount();
  int depth = 0;
  int32_t firstMarker = NoKind;
  for (int i = first; i < RunEnd(first, count); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart) ++depth;
    if (kind == CycleStop) --depth;
    if (firstMarker == NoKind && (kind == CycleStart || kind == CycleStop)) firstMarker = kind;
  }
  if (IsMarker(first - 1) && (firstMarker == CycleStop || (firstMarker == CycleStart && depth != 0))) {
    prompter.Message(kIntercalate);
    return;
  }
  const SplashItem above = list.ItemAt(first - 1);
  list.DeleteAt(first - 1);
  list.InsertAt(RunEnd(first - 1, count), above);
  if (!CheckNesting()) {
    if (undoAllowed) MoveDown(false);
    NestingMessage("Cannot have more than %d nested repeat blocks!");
  }
}

void SplashBlocks::MoveDown(bool undoAllowed) {
  const int first = list.FirstSelected();
  if (first < 0) return;
  const int count = list.SelectedCount();
  if (first + count >= list.Count()) return;
  int depth = 0;
  int32_t lastMarker = NoKind;
  for (int i = first + count - 1; i >= first; --i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStop) ++depth;
    if (kind == CycleStart) --depth;
    if (lastMarker == NoKind && (kind == CycleStart || kind == CycleStop)) lastMarker = kind;
  }
  if (IsMarker(first + count) && (lastMarker == CycleStart || (lastMarker == CycleStop && depth != 0))) {
    prompter.Message(kIntercalate);
    return;
  }
  const SplashItem below = list.ItemAt(first + count);
  list.DeleteAt(first + count);
  list.InsertAt(first, below);
  if (!CheckNesting()) {
    if (undoAllowed) MoveUp(false);
    NestingMessage("Cannot have more than %d nested repeat blocks!");
  }
}
