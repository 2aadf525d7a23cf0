/*
 * Stores and restores a widget's geometry through default-constructed QSettings, under the key
 * given at construction.
 */
#include "app/WindowPlacement.h"

#include <QSettings>
#include <QWidget>

bool WindowPlacement::Restore(QWidget& window) const {
  const QByteArray kept = QSettings().value(key).toByteArray();
  return !kept.isEmpty() && window.restoreGeometry(kept);
}

void WindowPlacement::Save(const QWidget& window) const {
  QSettings().setValue(key, window.saveGeometry());
}
