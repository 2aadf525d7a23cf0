#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/CCardFlash.h"
#include "app/CCardFont.h"
#include "app/CCardLCD.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "tests/app/CardFixture.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/DarkPalette.h"
#include "widgets/CLcdView.h"

namespace {

using Mode = ModuleEmulator::Mode;

QRect InPage(QWidget* widget, QWidget* page) {
  return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

// At the window's smallest, the splash page's hint under the actions shows all its lines.
TEST_F(ShellTest, TheSplashKeysHintIsWholeAtTheSmallestWindow) {
  OpenWith(Mode::Normal);
  window->show();
  Sheet().setCurrentIndex(2);
  window->resize(window->minimumSize());
  Settle(20);
  QLabel* hint = nullptr;
  for (QLabel* label : Sheet().SplashCard()->findChildren<QLabel*>()) {
    if (label->text() == "Or Enter; Delete removes, Ctrl+Up/Down move") hint = label;
  }
  ASSERT_NE(hint, nullptr);
  EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
  EXPECT_TRUE(hint->visibleRegion().boundingRect() == hint->rect());
}

// Maximised, the LCD and font pages grow their controls with the view and keep them in one
// column with it: the panel's edges are the controls' edges, the column in the page's middle.
TEST_F(ShellTest, MaximisedDisplayPagesGrowTheirControlsInOneColumnWithTheView) {
  OpenWith(Mode::Normal);
  window->show();
  CCardLCD& lcd = *Sheet().LcdCard();
  CCardFont& font = *Sheet().FontCard();
  struct Case {
    QWidget* page;
    QWidget* grows;     // larger in both directions
    QWidget* leftmost;  // the controls' left and right edges
    QWidget* rightmost;
    CLcdView* view;
  };
  const Case cases[] = {
      {&lcd, lcd.TextBox(), lcd.TextBox(), lcd.CommandsButton(), lcd.LiveView()},
      {&font, font.Pixel(0, 0), font.Pixel(0, 0), font.SendButton(), font.LiveView()},
  };
  for (const Case& c : cases) {
    Sheet().setCurrentWidget(c.page);
    window->resize(window->minimumSize());
    Settle(20);
    const QSize small = c.grows->size();
    const int smallSlider = lcd.ContrastSlider()->height();
    window->resize(1600, 1000);
    Settle(20);
    EXPECT_GT(c.grows->width(), small.width() * 5 / 4) << c.page->objectName().toStdString();
    EXPECT_GT(c.grows->height(), small.height() * 5 / 4);
    if (c.page == &lcd) {
      EXPECT_GT(lcd.ContrastSlider()->height(), smallSlider * 5 / 4);
    }
    const QRect panel = InPage(c.view, c.page);
    EXPECT_GE(panel.width(), 2 * c.view->sizeHint().width()) << "the dots grow";
    EXPECT_NEAR(panel.center().x(), c.page->rect().center().x(), 2) << "in the middle";
    // The LCD page's controls span the panel; the font grid with "Send" beside it sits in
    // the middle above it.
    const int left = InPage(c.leftmost, c.page).left();
    const int right = InPage(c.rightmost, c.page).right();
    if (c.page == &lcd) {
      EXPECT_EQ(left, panel.left());
      EXPECT_NEAR(right, panel.right(), 2);
    } else {
      EXPECT_NEAR((left + right) / 2, panel.center().x(), 2);
    }
    // Nothing below the view but the page's margin and what whole steps leave.
    EXPECT_LT(c.page->height() - panel.bottom(), c.view->sizeHint().height());
  }
}

// Colours alike to the eye: no channel more than a few steps apart (a style may blend in a
// faint gradient).
bool Alike(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
         std::abs(a.blue() - b.blue()) <= 16;
}

// A dark palette whose light shade is white, as a sunken frame's lower edge is drawn in it,
// and whose mid tone stands apart from every other colour, so a pixel tells which one it is.
QPalette Dark() {
  QPalette dark = DarkPalette();
  dark.setColor(QPalette::Light, Qt::white);
  dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
  return dark;
}

// On a dark desktop the flash page's status line is framed in the mid tone, not in white;
// the idle progress bars of both pages show their empty track, not a field in the base colour.
TEST(PageLooksTest, FlashStatusFrameAndIdleProgressBarsFollowThePalette) {
  const QPalette saved = QApplication::palette();
  for (const QPalette& palette : {Dark(), QApplication::style()->standardPalette()}) {
    QApplication::setPalette(palette);
    FakeCardHost host;
    CCardFlash flash(host);
    CCardSplash splash(host);
    flash.resize(800, 600);
    splash.resize(800, 700);
    flash.show();
    splash.show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage status = flash.StatusLine()->grab().toImage();
    EXPECT_EQ(status.pixel(status.width() / 2, 0), palette.color(QPalette::Mid).rgb());
    EXPECT_EQ(status.pixel(0, status.height() / 2), palette.color(QPalette::Mid).rgb());
    for (QProgressBar* bar : {flash.ProgressBar(), splash.Editor()->ProgressBar()}) {
      ASSERT_EQ(bar->value(), 0);
      const QImage image = bar->grab().toImage();
      const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
      EXPECT_NE(middle, palette.color(QPalette::Base).rgb());
      EXPECT_EQ(middle, palette.color(QPalette::Mid).rgb());
    }
  }
  QApplication::setPalette(saved);
}

// The flash page's current row is framed in the highlight colour and a selected row is
// filled with it, light or dark: the style's own current row is a faint tint on a dark list.
TEST(PageLooksTest, FlashListsCurrentAndSelectedRowsStandOut) {
  const QPalette saved = QApplication::palette();
  for (const QPalette& palette : {Dark(), QApplication::style()->standardPalette()}) {
    QApplication::setPalette(palette);
    FakeCardHost host;
    CCardFlash flash(host);
    flash.resize(800, 600);
    flash.show();
    QApplication::setActiveWindow(&flash);
    QListWidget* list = flash.ActionList();
    list->setFocus(Qt::TabFocusReason);
    list->clearSelection();
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    const QColor highlight = palette.color(QPalette::Highlight);
    const QRect row = list->visualItemRect(list->item(0));
    auto at = [&](QPoint point) { return list->viewport()->grab().toImage().pixelColor(point); };
    EXPECT_TRUE(Alike(at(QPoint(row.left(), row.center().y())), highlight)) << "current: framed";
    EXPECT_FALSE(Alike(at(QPoint(row.right() - 20, row.center().y())), highlight)) << "not filled";
    list->setCurrentRow(1);
    const QRect selected = list->visualItemRect(list->item(1));
    EXPECT_TRUE(Alike(at(QPoint(selected.right() - 20, selected.center().y())), highlight))
        << "selected";
  }
  QApplication::setPalette(saved);
}

}  // namespace
