#include "widgets/FolderText.h"

#include <QDir>

// Whole and with Windows' own separators: "~" means nothing to Explorer or a console there,
// and a path copied from the status line must paste into either.
QString FolderText::Short(const std::string& path) {
  return QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(path)));
}
