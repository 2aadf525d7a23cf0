#pragma once

#include <QLabel>
#include <QString>

// A wrapped text that always fits the room it is given. A line too wide for it has its path
// (a file or folder name) shortened in the middle, keeping the start and the file name; a text
// with more lines than the room holds (see HoldLines) has its lines cut at the end. Whatever is
// shortened, the whole text is in the tooltip. Fitted again whenever the size changes. A text
// not held to a number of lines asks for the height of all its wrapped lines.
class FittedText : public QLabel {
 public:
  explicit FittedText(const QString& text, QWidget* parent = nullptr);

  // A centred text in a frame of one line in the palette's mid tone: a sunken panel draws its
  // lower and right edges in the light shade, white on Windows and on a dark desktop.
  static FittedText* Framed(const QString& text, QWidget* parent);

  // Shows the text, fitted; the label's own setText shows it as it is until the next resize.
  void SetFullText(const QString& text);
  QString FullText() const;
  // Said in the tooltip, after the whole text when that is shortened.
  void SetTip(const QString& tip);
  // Fixes the height to the given number of lines: a longer text never moves what is below.
  void HoldLines(int lines);

  // A line fitted into width pixels: its path shortened in the middle. Unchanged when it fits
  // or holds no path.
  static QString FitLine(const QString& line, const QFontMetrics& metrics, int width);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Fit();
  // A text given through QLabel::setText becomes the whole text.
  void TakeOutsideText();

  QString full;
  QString shown;
  QString tip;
  bool heldLines = false;
  bool sized = false;  // the first resize event has come
};
