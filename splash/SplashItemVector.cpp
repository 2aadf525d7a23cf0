/*
 * Keeps each item beside its own selected flag in one vector, so inserting or erasing a row moves
 * the flags with their rows, as the list interface requires.
 */
#include "splash/SplashItemVector.h"

SplashItemVector::SplashItemVector(std::vector<SplashItem> items) {
  rows.reserve(items.size());
  for (const SplashItem& item : items) rows.push_back({item, false});
}

int SplashItemVector::InsertAt(int index, const SplashItem& item) {
  // Count() itself is allowed and appends; an index out of range returns -1 and changes nothing.
  if (index < 0 || index > Count()) return -1;
  rows.insert(rows.begin() + index, Row{item, false});
  return index;
}

void SplashItemVector::DeleteAt(int index) {
  if (index < 0 || index >= Count()) return;
  rows.erase(rows.begin() + index);
}

int SplashItemVector::FirstSelected() const {
  for (int i = 0; i < Count(); ++i)
    if (rows[static_cast<size_t>(i)].selected) return i;
  return -1;
}

int SplashItemVector::SelectedCount() const {
  int count = 0;
  for (const Row& row : rows) count += row.selected ? 1 : 0;
  return count;
}

void SplashItemVector::SetSelection(int first, int count) {
  // A count of 0 or less, or a first past the end, leaves no row selected.
  for (int i = 0; i < Count(); ++i) rows[static_cast<size_t>(i)].selected = i >= first && i < first + count;
}

void SplashItemVector::Select(int index, bool selected) {
  if (index >= 0 && index < Count()) rows[static_cast<size_t>(index)].selected = selected;
}

std::vector<SplashItem> SplashItemVector::Items() const {
  std::vector<SplashItem> items;
  for (const Row& row : rows) items.push_back(row.item);
  return items;
}
