#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "tests/splash_editor/EditorFixture.h"
#include "widgets/FittedText.h"

namespace {

const QString kLongPath = QStringLiteral(
    "/home/somebody/projects/a-longer-folder-name-for-the-module/exports/splash-export.hex");
constexpr QChar kEllipsis(0x2026);

// Each line as wide as the room at most, and no more lines than the room holds.
void ExpectFits(const QLabel& label) {
  const QFontMetrics metrics(label.font());
  const QRect room = label.contentsRect();
  for (const QString& line : label.text().split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << line.toStdString();
  const QRect needed = metrics.boundingRect(
      QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | int(label.alignment()), label.text());
  EXPECT_LE(needed.height(), room.height()) << label.text().toStdString();
}

TEST(FittedTextTest, ALineTooWideHasItsPathShortenedInTheMiddle) {
  const QFontMetrics metrics(QApplication::font());
  const int width = metrics.horizontalAdvance(QString(36, 'x'));
  struct Case {
    QString line;
    QString kept;  // what stays whole
    bool shortened;
  };
  const Case cases[] = {
      {"Exported to " + kLongPath, "splash-export.hex", true},
      {"Exported to ~/a-longer-folder-name-for-the-module/exports/splash-export.hex (412 bytes)",
       " (412 bytes)", true},
      {"Exported to ~/My Documents/a-longer-folder-name-for-the-module/splash-export.hex",
       "Exported to ~/", true},
      {"Written to build/exports/a-longer-folder-name-for-the-module/splash-export.hex",
       "Written to build", true},
      {R"(Saved in C:\Users\somebody\AppData\Local\vorlix4x20\a-longer-folder-name)",
       "Saved in C:", true},
      // Fits, or is no path: left to wrap.
      {"Exported to ~/splash.hex", "Exported to ~/splash.hex", false},
      {"Or Enter; Delete removes, Ctrl+Up/Down move, Upload/Download and whatever follows",
       "Ctrl+Up/Down", false},
  };
  for (const Case& c : cases) {
    const QString fitted = FittedText::FitLine(c.line, metrics, width);
    EXPECT_TRUE(fitted.contains(c.kept)) << fitted.toStdString();
    EXPECT_EQ(fitted.contains(kEllipsis), c.shortened) << fitted.toStdString();
    if (c.shortened) {
      EXPECT_LE(metrics.horizontalAdvance(fitted), width) << fitted.toStdString();
      EXPECT_TRUE(fitted.startsWith(c.line.left(c.line.indexOf(' ') + 1))) << "the words before";
    } else {
      EXPECT_EQ(fitted, c.line);
    }
  }
}

// The status line of the splash page at its width: an export's path in a two-line box.
TEST(FittedTextTest, TheSplashStatusLineShortensAPathAndKeepsItWholeInItsTooltip) {
  FakeHost host;
  CCardSplash page(host);
  page.resize(page.minimumSizeHint());
  page.show();
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  CSplashDialog& editor = *page.Editor();
  const QString text = "4,120 of 8,144 bytes used (51%)\nExported to " + kLongPath;
  editor.SetStatusText(text.toStdString());
  QLabel* line = editor.StatusLine();
  EXPECT_TRUE(line->text().contains(kEllipsis)) << line->text().toStdString();
  EXPECT_TRUE(line->text().contains("splash-export.hex")) << line->text().toStdString();
  // How much of the path's head stays depends on the font.
  EXPECT_TRUE(line->text().startsWith("4,120 of 8,144 bytes used (51%)\nExported to /"))
      << line->text().toStdString();
  ExpectFits(*line);
  EXPECT_TRUE(line->toolTip().startsWith(text)) << line->toolTip().toStdString();
  // Where the working files are still follows in the tooltip.
  EXPECT_TRUE(line->toolTip().contains("Working files")) << line->toolTip().toStdString();

  // A header's export says more after the path: the path and its file name stay, the rest is
  // cut at the line's end.
  const QString header = "4,120 of 8,144 bytes used (51%)\nExported to " + kLongPath.chopped(17) +
                         "SplashContent.h" +
                         " (SplashSize 61: the image less its 2-byte length and end marker)";
  editor.SetStatusText(header.toStdString());
  EXPECT_TRUE(line->text().contains("/SplashContent.h")) << line->text().toStdString();
  ExpectFits(*line);
  EXPECT_TRUE(line->toolTip().startsWith(header)) << line->toolTip().toStdString();

  // A short text is shown whole, with only the working files in the tooltip.
  editor.SetStatusText("Splash uploaded successfully!");
  EXPECT_EQ(line->text(), "Splash uploaded successfully!");
  EXPECT_TRUE(line->toolTip().startsWith("Working files")) << line->toolTip().toStdString();
}

TEST(FittedTextTest, FittedAgainWhenResizedAndWhenSetFromOutside) {
  FittedText label(QString(), nullptr);
  label.setFont(QApplication::font());
  label.HoldLines(2);
  const int wide = QFontMetrics(label.font()).horizontalAdvance("Exported to " + kLongPath) + 40;
  label.resize(wide, label.height());
  label.show();
  label.SetFullText("Exported to " + kLongPath);
  EXPECT_EQ(label.text(), "Exported to " + kLongPath);
  EXPECT_EQ(label.toolTip(), QString());

  label.resize(wide / 3, label.height());
  EXPECT_TRUE(label.text().contains(kEllipsis));
  ExpectFits(label);
  EXPECT_EQ(label.toolTip(), "Exported to " + kLongPath);

  label.resize(wide, label.height());
  EXPECT_EQ(label.text(), "Exported to " + kLongPath);

  // A text too long for two lines at this width is cut at the line's end, whole in the tooltip.
  label.resize(wide / 3, label.height());
  const QString sentence =
      "ERROR: 9,000 of 8,144 bytes used (110%)\nItems 3 to 5 do not fit: nothing was uploaded.";
  label.SetFullText(sentence);
  ExpectFits(label);
  EXPECT_EQ(label.toolTip(), sentence);

  // The window writes progress with QLabel's own setText: taken as the whole text at the next
  // resize or tooltip.
  label.setText("Writing 3 from 7");
  label.resize(wide / 2, label.height());
  EXPECT_EQ(label.FullText(), "Writing 3 from 7");
  EXPECT_EQ(label.toolTip(), QString());
}

}  // namespace
