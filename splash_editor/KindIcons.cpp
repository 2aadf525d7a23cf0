/*
 * Maps a stored item kind to its picture in the resources, then turns that path into an icon or a
 * square pixmap.
 */
#include "splash_editor/KindIcons.h"

#include <array>

QString KindIcons::Path(int kind) {
  static const std::array<const char*, Count> names = {
      "backlight", "contrast", "text", "timer", "command", "led", "font", "cycle_start", "cycle_stop"};
  // A negative kind, or one from Count up, gets an empty path and so an empty icon.
  if (kind < 0 || kind >= Count) return {};
  return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(names[static_cast<size_t>(kind)]));
}

QIcon KindIcons::Icon(int kind) {
  QString path = Path(kind);
  return path.isEmpty() ? QIcon() : QIcon(path);
}

QPixmap KindIcons::Pixmap(int kind, int size) { return Icon(kind).pixmap(size, size); }
