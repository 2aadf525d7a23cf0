#include "widgets/FittedText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QRegularExpression& Separator() {
  static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
  return separator;
}

constexpr QChar kEllipsis(0x2026);

struct Span {
  int start = -1;
  int end = -1;
};

// Where the line names a file or folder. A path starts at the root, the home folder, a drive
// or the current folder and runs to the end of the word of the line's last separator (a
// folder's name may hold spaces); else a word at least two folders deep is one. Neither
// "Ctrl+Up/Down" nor "Upload/Download" is a path.
Span PathIn(const QString& line) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  static const QRegularExpression rooted(QStringLiteral("^([/\\\\~.]|[A-Za-z]:)"));
  Span longest;
  for (auto words = word.globalMatch(line); words.hasNext();) {
    const QRegularExpressionMatch match = words.next();
    const QString text = match.captured();
    const int separators = static_cast<int>(text.count(Separator()));
    if (separators == 0) continue;
    const int start = static_cast<int>(match.capturedStart());
    if (rooted.match(text).hasMatch()) {
      const int last = static_cast<int>(line.lastIndexOf(Separator()));
      const int end = static_cast<int>(line.indexOf(' ', last));
      return {start, end < 0 ? static_cast<int>(line.size()) : end};
    }
    if (separators >= 2 && match.capturedLength() > longest.end - longest.start)
      longest = {start, static_cast<int>(match.capturedEnd())};
  }
  return longest;
}

}  // namespace

FittedText::FittedText(const QString& text, QWidget* parent)
    : QLabel(text, parent), full(text), shown(text) {
  setWordWrap(true);
}

FittedText* FittedText::Framed(const QString& text, QWidget* parent) {
  auto* label = new FittedText(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); }"));
  return label;
}

void FittedText::SetFullText(const QString& text) {
  full = text;
  Fit();
}

QString FittedText::FullText() const { return text() == shown ? full : text(); }

void FittedText::SetTip(const QString& newTip) {
  tip = newTip;
  Fit();
}

void FittedText::HoldLines(int lines) {
  ensurePolished();
  const QMargins margins = contentsMargins();
  setFixedHeight(lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() +
                 2 * frameWidth() + 2 * margin() + 4);
  heldLines = true;
  Fit();
}

QString FittedText::FitLine(const QString& line, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line) <= width) return line;
  const Span span = PathIn(line);
  if (span.start < 0) return line;
  const int start = span.start;
  const int end = span.end;
  const QString path = line.mid(start, end - start);
  const int last = static_cast<int>(path.lastIndexOf(Separator()));
  const QString head = line.left(start);
  const QString tail = line.mid(end);
  // A long text after the path does not squeeze it away: left less than a quarter of the
  // width, the path takes up to half of it, and what follows wraps or is cut at the line's end.
  int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
  if (room < width / 4) room = std::min(metrics.horizontalAdvance(path), width / 2);
  // The file name whole where it fits, the folders shortened: the name is what the user
  // looks for.
  const QString folders = path.left(last + 1);
  const QString name = path.mid(last + 1);
  const int folderRoom = room - metrics.horizontalAdvance(name);
  if (!name.isEmpty() && folderRoom >= metrics.horizontalAdvance(folders.left(3) + kEllipsis)) {
    return head + metrics.elidedText(folders, Qt::ElideMiddle, folderRoom) + name + tail;
  }
  return head + metrics.elidedText(path, Qt::ElideMiddle, room) + tail;
}

void FittedText::Fit() {
  // Until a layout has given it its room there is nothing to fit to.
  const int width = contentsRect().width() - 2 * margin() - 2;
  QString text = full;
  if (width > 0 && sized) {
    const QFontMetrics metrics(font());
    QStringList lines = full.split('\n');
    for (QString& line : lines) line = FitLine(line, metrics, width);
    text = lines.join('\n');
    if (heldLines) {
      const int room = contentsRect().height() - 2 * margin();
      const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000),
                                                Qt::TextWordWrap | int(alignment()), text);
      if (needed.height() > room) {
        for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
        text = lines.join('\n');
      }
    }
  }
  shown = text;
  if (QLabel::text() != text) QLabel::setText(text);
  if (text == full) {
    setToolTip(tip);
  } else {
    setToolTip(tip.isEmpty() ? full : full + QStringLiteral("\n\n") + tip);
  }
}

void FittedText::TakeOutsideText() {
  if (text() == shown) return;
  full = text();
  Fit();
}

bool FittedText::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) TakeOutsideText();
  const bool handled = QLabel::event(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Fit();
  return handled;
}

void FittedText::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  TakeOutsideText();
  Fit();
}

void FittedText::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  sized = true;
  TakeOutsideText();
  Fit();
  // A text not held to a number of lines keeps the room of all its lines at this width: a
  // layout short of room would otherwise cut the last ones off.
  if (!heldLines && wordWrap()) setMinimumHeight(heightForWidth(width()));
}
