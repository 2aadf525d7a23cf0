/*
 * Shows splash items, or fixed labels, as rows of a one-column tree widget. In splash mode each
 * inserted row is a RecordRow holding its own copy of the item. Callers edit that copy through
 * RecordAt and then call RefreshRow to redraw its text. The row's index in the top level is the
 * item's position, so inserting, deleting and selecting all work by index.
 */
#include "splash_editor/CListImageCtrl.h"

#include <QHeaderView>
#include <memory>

#include "protocol/LcdCharset.h"
#include "splash/SplashText.h"
#include "splash_editor/KindIcons.h"

namespace {

// A row that owns its record: freeing the row frees the record, exactly once.
class RecordRow : public QTreeWidgetItem {
 public:
  // The record is copied, so the caller's item and the row never share storage.
  explicit RecordRow(const SplashItem& record) : record(std::make_unique<SplashItem>(record)) {}
  SplashItem* Record() const { return record.get(); }

 private:
  std::unique_ptr<SplashItem> record;
};

// Only kinds from Brightness to CycleStop are stored; others get no row.
bool StoredKind(int kind) { return kind >= Brightness && kind <= CycleStop; }

}  // namespace

CListImageCtrl::CListImageCtrl(bool splashMode, QWidget* parent) : QTreeWidget(parent), splashMode(splashMode) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // Only the splash list allows selecting several rows.
  setSelectionMode(splashMode ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  setColumnCount(1);
  header()->setStretchLastSection(true);
}

CListImageCtrl::~CListImageCtrl() = default;

void CListImageCtrl::InitColumnAndIcons() {
  setHeaderLabels({splashMode ? "Splash screen" : "Splash item"});
  // Splash rows use small icons, chooser labels large ones.
  int size = splashMode ? 16 : 32;
  setIconSize(QSize(size, size));
}

int CListImageCtrl::AddLabel(const QString& text, int imageIndex) {
  auto* row = new QTreeWidgetItem({text});
  row->setIcon(0, KindIcons::Icon(imageIndex));
  addTopLevelItem(row);
  // The new row is always last, so its index is the count minus one.
  return RowCount() - 1;
}

int CListImageCtrl::InsertItemAt(int index, const SplashItem& record) {
  // index equal to the row count appends.
  if (!StoredKind(record.kind) || index < 0 || index > RowCount()) return -1;
  // Plain-mode rows carry no record, so RecordAt and RefreshRow give null and -1 for them.
  QTreeWidgetItem* row = splashMode ? new RecordRow(record) : new QTreeWidgetItem;
  // The description holds display codes, converted to UTF-8 before Qt sees it.
  row->setText(0, QString::fromStdString(LcdCharset::ToUtf8(DescribeItem(record))));
  row->setIcon(0, KindIcons::Icon(record.kind));
  insertTopLevelItem(index, row);
  return index;
}

int CListImageCtrl::RefreshRow(int index) {
  SplashItem* record = RecordAt(index);
  if (!record) return -1;
  topLevelItem(index)->setText(0, QString::fromStdString(LcdCharset::ToUtf8(DescribeItem(*record))));
  return index;
}

// Deleting the row removes it from the tree and, for a RecordRow, frees its record.
void CListImageCtrl::DeleteRow(int index) { delete topLevelItem(index); }

void CListImageCtrl::DeleteAllRows() { clear(); }

QString CListImageCtrl::RowText(int index) const {
  QTreeWidgetItem* row = topLevelItem(index);
  return row ? row->text(0) : QString();
}

SplashItem* CListImageCtrl::RecordAt(int index) const {
  // An index out of range gives a null row, which the cast leaves null.
  auto* row = dynamic_cast<RecordRow*>(topLevelItem(index));
  return row ? row->Record() : nullptr;
}

int CListImageCtrl::FirstSelected() const {
  for (int i = 0; i < RowCount(); ++i)
    if (topLevelItem(i)->isSelected()) return i;
  return -1;
}

int CListImageCtrl::SelectedCount() const { return static_cast<int>(selectedItems().size()); }

void CListImageCtrl::SetRowSelected(int index, bool selected) {
  if (QTreeWidgetItem* row = topLevelItem(index)) row->setSelected(selected);
}

void CListImageCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handles the click first, so the selection is up to date before the signal.
  QTreeWidget::mouseDoubleClickEvent(event);
  emit ListDoubleClicked();
}

int CListImageCtrl::SelectionMark() const {
  QTreeWidgetItem* current = currentItem();
  // The current row counts only while it is selected; otherwise the first selected row stands in.
  if (current && current->isSelected()) return indexOfTopLevelItem(current);
  return FirstSelected();
}
