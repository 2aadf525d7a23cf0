#pragma once

#include <QString>

class QWidget;

// Where a window was when it closed — position, size, maximised — kept in the user's
// settings under a key of its own and given back when it opens again. Qt's geometry record
// keeps the window on a screen that is still there.
class WindowPlacement {
 public:
  explicit WindowPlacement(QString key) : key(std::move(key)) {}

  // Before the window is shown; false (and the window as it is) when nothing was kept.
  bool Restore(QWidget& window) const;
  void Save(const QWidget& window) const;

 private:
  QString key;
};
