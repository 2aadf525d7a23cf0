#pragma once

#include <QTreeWidget>

#include "splash/SplashItem.h"

// A one-column list of rows with a kind icon and a text. In splash mode every row owns a
// copy of its item record and shows the item's description; in plain mode rows are fixed
// labels without records (the new-item chooser). Several rows can be selected.
class CListImageCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListImageCtrl(bool splashMode, QWidget* parent = nullptr);
  ~CListImageCtrl() override;

  bool SplashMode() const { return splashMode; }

  // The column with the mode's header text and the icon size of the mode.
  void InitColumnAndIcons();
  // A row with a text and an icon and no record; the row index.
  int AddLabel(const QString& text, int imageIndex);
  // A row showing the record, which the row copies; the row index, or -1 (a kind without
  // a record, or an index outside 0..rows).
  int InsertItemAt(int index, const SplashItem& record);
  int AppendItem(const SplashItem& record) { return InsertItemAt(RowCount(), record); }
  // Shows the row's record again after it was edited in place; -1 for a row without one.
  int RefreshRow(int index);
  void DeleteRow(int index);
  void DeleteAllRows();

  int RowCount() const { return topLevelItemCount(); }
  QString RowText(int index) const;
  // The row's own record, edited in place by the caller; null for a row without one.
  SplashItem* RecordAt(int index) const;

  // The first selected row (-1 none) and the number of selected rows.
  int FirstSelected() const;
  int SelectedCount() const;
  void SetRowSelected(int index, bool selected);
  // The row most recently selected, -1 when nothing is selected.
  int SelectionMark() const;

 signals:
  // A double-click anywhere in the list, on a row or not; the selection tells what to act on.
  void ListDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const bool splashMode;
};
