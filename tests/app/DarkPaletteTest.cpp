/*
 * Checks that the LED toggle buttons and font pixel buttons on the card pages and in the
 * splash-editor popups stay readable under both the style's standard palette and DarkPalette. Each
 * parameterised case installs its palette in SetUp and puts back the one it replaced in TearDown,
 * so one case cannot colour the next. Contrast is measured on grabbed images of the widgets: for
 * toggles, text against the most common pixel; for font pixels, the centre of a set button against
 * the centre of an unset one.
 */
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "app/CCardFont.h"
#include "app/CCardLCD.h"
#include "splash_editor/CPopupFont.h"
#include "splash_editor/CPopupLed.h"
#include "tests/app/CardFixture.h"
#include "tests/common/DarkPalette.h"

namespace {

// The relative luminance and contrast ratio that accessibility guidelines use.
double Luminance(QColor c) {
  auto channel = [](double v) {
    // Linearises one sRGB channel: values up to 0.03928 scale linearly, and larger ones follow the
    // 2.4 power curve, so 0.5 becomes about 0.214.
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
         0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Lighter over darker, each plus 0.05, so argument order does not matter: white on black gives
  // 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Inside the frame, a button's background is the colour most pixels have; its
// text is what stands out most from it, taken at the third pixel so that no
// stray dot counts.
double TextContrast(QWidget *button) {
  const QImage image = button->grab().toImage();
  std::map<QRgb, int> counts;
  // A three-pixel border is skipped so the button's frame does not take part in the count.
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x)
      ++counts[image.pixel(x, y)];
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
        return a.second < b.second;
      })->first;
  std::vector<double> contrasts;
  // Each pixel adds its colour's contrast once, so a colour's weight matches its pixel count.
  for (const auto &[rgb, count] : counts)
    contrasts.insert(contrasts.end(), static_cast<size_t>(count),
                     Contrast(QColor(background), QColor(rgb)));
  // Sorting through reverse iterators gives descending order, so index 2 is the third-highest
  // pixel contrast and one or two outlier pixels cannot pass the check alone; with fewer than
  // three pixels, 1.0 fails either threshold.
  std::sort(contrasts.rbegin(), contrasts.rend());
  return contrasts.size() >= 3 ? contrasts[2] : 1.0;
}

QColor Centre(QWidget *widget) {
  const QImage image = widget->grab().toImage();
  // The centre pixel stands for the button's fill colour.
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

struct PaletteCase {
  const char *name;
  std::function<QPalette()> palette;
};

class PaletteContrastTest : public ::testing::TestWithParam<PaletteCase> {
protected:
  void SetUp() override {
    saved = QApplication::palette();
    QApplication::setPalette(GetParam().palette());
  }
  void TearDown() override { QApplication::setPalette(saved); }

  // Text on every toggle, lit and dark, reads: at least 4.5:1.
  static void ExpectReadable(const std::vector<QPushButton *> &toggles) {
    for (QPushButton *toggle : toggles) {
      for (bool lit : {false, true}) {
        // Both checked states are measured, since lit and dark toggles are drawn differently.
        toggle->setChecked(lit);
        EXPECT_GE(TextContrast(toggle), 4.5)
            << toggle->text().toStdString() << (lit ? " lit" : " dark");
      }
    }
  }

  // A set pixel stands apart from an unset one: at least 3:1, as graphics need.
  static void ExpectPixelsApart(QPushButton *set, QPushButton *unset) {
    set->setChecked(true);
    unset->setChecked(false);
    EXPECT_GE(Contrast(Centre(set), Centre(unset)), 3.0);
  }

  QPalette saved;
  FakeCardHost host;
};

TEST_P(PaletteContrastTest, LedTogglesAndFontPixelsReadOnThePalette) {
  CCardLCD lcd(host);
  lcd.resize(lcd.sizeHint());
  std::vector<QPushButton *> lcdToggles;
  for (int i = 0; i < 8; ++i)
    lcdToggles.push_back(lcd.LedButton(i));
  ExpectReadable(lcdToggles);

  CPopupLed ledEditor;
  ledEditor.resize(ledEditor.sizeHint());
  ExpectReadable({ledEditor.ledButtons.begin(), ledEditor.ledButtons.end()});

  CCardFont font(host);
  font.resize(font.sizeHint());
  // ExpectPixelsApart sets the first button and clears the second before comparing them.
  ExpectPixelsApart(font.Pixel(0, 0), font.Pixel(0, 1));

  CPopupFont fontEditor;
  fontEditor.resize(fontEditor.sizeHint());
  ExpectPixelsApart(fontEditor.pixelButtons[0][0],
                    fontEditor.pixelButtons[0][1]);
}

// The name lambda makes each case's suffix its palette name, such as Light or Dark.
INSTANTIATE_TEST_SUITE_P(
    Palettes, PaletteContrastTest,
    ::testing::Values(
        PaletteCase{"Light",
                    [] { return QApplication::style()->standardPalette(); }},
        PaletteCase{"Dark", DarkPalette}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
