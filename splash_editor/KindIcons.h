#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the nine stored item kinds; the kind value is the picture's index.
class KindIcons {
 public:
  static constexpr int Count = 9;
  // ":/icons/<name>.svg", or an empty string for a kind without a picture.
  static QString Path(int kind);
  static QIcon Icon(int kind);
  static QPixmap Pixmap(int kind, int size);
};
