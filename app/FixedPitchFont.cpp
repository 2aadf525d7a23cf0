/*
 * Takes the system fixed-pitch font when the matcher resolves it to a fixed-pitch face. Otherwise
 * it tries each fixed-pitch Latin family without symbol glyphs until one resolves fixed-pitch, and
 * returns the font as last set if none does.
 */
#include "app/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QStringList>

QFont FixedPitchFont::System() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (QFontInfo(font).fixedPitch()) return font;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
    // Symbol faces (Marlett, Webdings) are fixed-pitch too, but draw no letters.
    if (!QFontDatabase::isFixedPitch(family) ||
        QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
      continue;
    font.setFamily(family);
    if (QFontInfo(font).fixedPitch()) return font;
  }
  return font;
}
