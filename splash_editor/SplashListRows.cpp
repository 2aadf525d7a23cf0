/*
 * Adapts the list control to the item list interface by passing each call to the control.
 * SetSelection clears the selection and then selects count rows starting at first.
 */
#include "splash_editor/SplashListRows.h"

#include "splash_editor/CListImageCtrl.h"

int SplashListRows::Count() const { return control.RowCount(); }

// Every row of the splash list carries a record: rows are only made by InsertItemAt.
SplashItem& SplashListRows::ItemAt(int index) { return *control.RecordAt(index); }
const SplashItem& SplashListRows::ItemAt(int index) const { return *control.RecordAt(index); }

// Returns the row index that the control's InsertItemAt gives back.
int SplashListRows::InsertAt(int index, const SplashItem& item) { return control.InsertItemAt(index, item); }

void SplashListRows::DeleteAt(int index) { control.DeleteRow(index); }

void SplashListRows::DeleteAll() { control.DeleteAllRows(); }

int SplashListRows::FirstSelected() const { return control.FirstSelected(); }

int SplashListRows::SelectedCount() const { return control.SelectedCount(); }

void SplashListRows::SetSelection(int first, int count) {
  control.clearSelection();
  // A count of zero or less leaves nothing selected.
  for (int i = first; i < first + count; ++i) control.SetRowSelected(i, true);
}
