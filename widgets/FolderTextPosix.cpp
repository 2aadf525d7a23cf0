/*
 * Cleans the path and puts "~" for the home folder, matched only as a whole folder.
 */
#include "widgets/FolderText.h"

#include <QDir>

QString FolderText::Short(const std::string& path) {
  const QString full = QDir::cleanPath(QString::fromStdString(path));
  const QString home = QDir::cleanPath(QDir::homePath());
  if (home.isEmpty() || home == QStringLiteral("/")) return full;
  if (full == home) return QStringLiteral("~");
  // Home /home/me: /home/me/a.h gives ~/a.h; /home/meta stays.
  if (full.startsWith(home + '/')) return QStringLiteral("~") + full.mid(home.size());
  return full;
}
