#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>

#include "splash_editor/CPopupCommand.h"
#include "tests/common/Mnemonics.h"
#include "widgets/FocusMarkStyle.h"

// The keyboard focus as the program draws it: plain to see on sliders and the tab bar, and on
// a check box reached by its letter.

namespace {

// The program's style for one test; the one before comes back after it.
class ProgramStyle {
 public:
  ProgramStyle() : before(QApplication::style()->name()) {
    QApplication::setStyle(new FocusMarkStyle(before));
  }
  ~ProgramStyle() { QApplication::setStyle(before); }

 private:
  QString before;
};

// Pixels within a small distance of the colour.
int PixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                   std::abs(c.blue() - colour.blue()) <
               24;
    }
  }
  return count;
}

// A check box reached by its Alt letter takes the focus as from the keyboard and shows it,
// as it would when reached by Tab.
TEST(FocusMarkTest, ACheckBoxReachedByItsLetterShowsTheFocus) {
  ProgramStyle style;
  CPopupCommand dialog;
  ASSERT_TRUE(Activate(dialog));
  QCheckBox* box = dialog.boxes[CPopupCommand::ReturnHome];
  ASSERT_EQ(box->text(), "&Return home");
  const QImage unfocused = box->grab().toImage();

  PressAltLetter(dialog, 'r');
  // The box clicks itself a moment after it shows itself pressed.
  QDeadlineTimer deadline(5000);
  QTimer wakeUp;
  wakeUp.start(50);
  while (!box->isChecked() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  ASSERT_TRUE(box->isChecked()) << "the letter checks the box";
  ASSERT_TRUE(box->hasFocus());
  // The same box with the focus, drawn apart from the box without it.
  box->setChecked(false);
  EXPECT_NE(box->grab().toImage(), unfocused) << "no focus mark";
  EXPECT_GT(PixelsOf(box->grab().toImage(), box->palette().color(QPalette::Highlight)),
            PixelsOf(unfocused, box->palette().color(QPalette::Highlight)) + 20);
}

// A slider's handle and the tab bar's current tab wear a ring in the highlight colour, a
// solid line around the handle or the tab's title, when the keys reach them.
TEST(FocusMarkTest, SlidersAndTheTabBarShowAStrongRing) {
  ProgramStyle style;
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget&)> make;
    int ringPixels;  // at least: the ring's length
  };
  const Case cases[] = {
      {"slider",
       [](QWidget& parent) {
         auto* slider = new QSlider(Qt::Vertical, &parent);
         slider->setRange(0, 20);
         slider->setValue(10);
         slider->setMinimumHeight(170);
         return slider;
       },
       40},
      {"tab bar",
       [](QWidget& parent) {
         auto* tabs = new QTabBar(&parent);
         tabs->addTab("&LCD");
         tabs->addTab("Edit &font");
         return tabs;
       },
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QCheckBox("before", &window);
    layout->addWidget(before);
    QWidget* widget = c.make(window);
    layout->addWidget(widget);
    ASSERT_TRUE(Activate(window));
    before->setFocus(Qt::OtherFocusReason);
    const QColor highlight = widget->palette().color(QPalette::Highlight);
    const int without = PixelsOf(widget->grab().toImage(), highlight);
    // Tab, as the user presses it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(before, &tab);
    ASSERT_TRUE(widget->hasFocus());
    EXPECT_GE(PixelsOf(widget->grab().toImage(), highlight), without + c.ringPixels);
  }
}

}  // namespace
