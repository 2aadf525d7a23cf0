/*
 * Implements SplashItemList over a vector of rows, each an item with its selection flag.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "splash/SplashItemList.h"

// A SplashItemList held in memory, for the command-line companion and for tests.
class SplashItemVector : public SplashItemList {
 public:
  SplashItemVector() = default;
  // Every row starts unselected.
  explicit SplashItemVector(std::vector<SplashItem> items);

  int Count() const override { return static_cast<int>(rows.size()); }
  // There is no bounds check: index must be in 0 .. Count() - 1, as for IsSelected.
  SplashItem& ItemAt(int index) override { return rows[static_cast<size_t>(index)].item; }
  const SplashItem& ItemAt(int index) const override { return rows[static_cast<size_t>(index)].item; }
  int InsertAt(int index, const SplashItem& item) override;
  void DeleteAt(int index) override;
  void DeleteAll() override { rows.clear(); }

  int FirstSelected() const override;
  int SelectedCount() const override;
  void SetSelection(int first, int count) override;
  // Marks single rows, for selections with gaps.
  void Select(int index, bool selected);
  bool IsSelected(int index) const { return rows[static_cast<size_t>(index)].selected; }

  // Copies of the items in row order, without their selection.
  std::vector<SplashItem> Items() const;

 private:
  // A row is the unit that insertions and deletions move, so an item's selection travels with it.
  struct Row {
    SplashItem item;
    bool selected = false;
  };
  std::vector<Row> rows;
};
