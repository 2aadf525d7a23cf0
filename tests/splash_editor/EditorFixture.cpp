/*
 * Helpers for the splash editor tests: steps that drive the chooser dialog, a double-click made of
 * real mouse events, readers for the editor page's list, and short item makers. Items and Texts
 * walk the list row by row, so every row they read must carry a record.
 */
#include "tests/splash_editor/EditorFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

#include "splash/SequenceGenerator.h"
#include "splash/SplashText.h"

FakeDialogRunner::Step Choose(SplashItemKind kind) {
  // Selects the first row whose kind matches. If no row matches, OK is pressed with nothing
  // selected and the chooser answers NoKind. Any other dialog is rejected.
  return [kind](QDialog& dialog) {
    auto* chooser = dynamic_cast<CSplashSelector*>(&dialog);
    EXPECT_NE(chooser, nullptr) << "expected the chooser, got " << dialog.windowTitle().toStdString();
    if (!chooser) return int(QDialog::Rejected);
    for (int row = 0; row < chooser->list->RowCount(); ++row) {
      if (CSplashSelector::KindOfRow(row) == kind) {
        chooser->list->setCurrentItem(chooser->list->topLevelItem(row));
        break;
      }
    }
    chooser->accept();
    return chooser->result();
  };
}

void DoubleClick(CListImageCtrl& list, int row) {
  // Row -1 aims at a 2-pixel strip 4 pixels above the viewport bottom, below the last row of a
  // short list.
  QRect rect = row >= 0 ? list.visualItemRect(list.topLevelItem(row))
                        : QRect(0, list.viewport()->height() - 4, list.viewport()->width(), 2);
  QPointF at = rect.center();
  QWidget* target = list.viewport();
  QPointF global = target->mapToGlobal(at);
  // The events a real double-click produces, in order: press, release, double-click, release; only
  // the releases report no button held.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

std::vector<SplashItem> EditorTest::Items() {
  std::vector<SplashItem> items;
  // Dereferences each row's record, so a label row without one must not be present.
  for (int i = 0; i < List().RowCount(); ++i) items.push_back(*List().RecordAt(i));
  return items;
}

std::vector<std::string> EditorTest::Texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < List().RowCount(); ++i) texts.push_back(List().RowText(i).toStdString());
  return texts;
}

void EditorTest::Fill(const std::vector<SplashItem>& items) {
  // ASSERT returns from this helper at the first refused item; the test itself goes on.
  for (const SplashItem& item : items) ASSERT_GE(List().AppendItem(item), 0);
}

void EditorTest::Select(std::initializer_list<int> rowsToSelect) {
  // Cleared first, so only the given rows end up selected.
  List().clearSelection();
  for (int row : rowsToSelect) List().SetRowSelected(row, true);
}

void PrintTo(const SplashItem& item, std::ostream* out) {
  *out << "{kind " << item.kind << " \"" << DescribeItem(item) << "\"}";
}

SplashItem MakeLevel(SplashItemKind kind, int level) {
  SplashItem item;
  item.kind = kind;
  item.level = level;
  return item;
}

SplashItem MakeTimer(int delay) { return SequenceGenerator::TimerItem(delay); }

SplashItem MakeText(int row, int column, const std::string& text) {
  return SequenceGenerator::TextItem(row, column, std::vector<uint8_t>(text.begin(), text.end()));
}

SplashItem MakeCommand(const std::vector<int>& instructions) {
  SplashItem item;
  item.kind = Command;
  for (int in : instructions) {
    // Each instruction gets a wait of 100, and count ends at the number of instructions.
    item.instructions[item.count] = in;
    item.waits[item.count] = 100;
    ++item.count;
  }
  return item;
}

SplashItem MakeLed(int mask) {
  SplashItem item;
  item.kind = Led;
  item.mask = mask;
  return item;
}

SplashItem MakeCycleStart(int count) {
  SplashItem item;
  item.kind = CycleStart;
  item.repeatCount = count;
  return item;
}

SplashItem MakeCycleStop() {
  SplashItem item;
  item.kind = CycleStop;
  return item;
}
