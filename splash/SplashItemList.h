#pragma once

#include "splash/SplashItem.h"

// The splash editor's ordered item list with its selection, as the repeat-block rules and
// the transfer flows see it. Indices are 0-based rows.
//
// Rows keep their own selection state through insertions and deletions, as a list control
// does: inserted rows come unselected, and rows after an insertion or deletion move with
// their state. The selected run is taken from the first selected row F and the number N of
// selected rows, whether or not the rows F .. F + N - 1 are all selected themselves.
class SplashItemList {
 public:
  virtual ~SplashItemList() = default;

  virtual int Count() const = 0;
  // The row's own record, readable and editable in place. index must be in 0 .. Count() - 1.
  virtual SplashItem& ItemAt(int index) = 0;
  virtual const SplashItem& ItemAt(int index) const = 0;
  // Inserts a copy of item before row index (Count() appends); the row index, or -1.
  virtual int InsertAt(int index, const SplashItem& item) = 0;
  virtual int Append(const SplashItem& item) { return InsertAt(Count(), item); }
  virtual void DeleteAt(int index) = 0;
  virtual void DeleteAll() = 0;

  // F: the first selected row, -1 without a selection.
  virtual int FirstSelected() const = 0;
  // N: the number of selected rows.
  virtual int SelectedCount() const = 0;
  // Selects exactly the rows first .. first + count - 1 (count 0: none).
  virtual void SetSelection(int first, int count) = 0;

  bool Empty() const { return Count() == 0; }
};
