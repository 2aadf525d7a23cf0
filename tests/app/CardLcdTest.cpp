#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <map>
#include <thread>

#include "app/CCardLCD.h"
#include "app/CCompareResult.h"
#include "splash/SplashText.h"
#include "splash_editor/CPopupCommand.h"
#include "tests/app/CardFixture.h"
#include "widgets/CLcdView.h"

namespace {

using Reports = std::vector<std::vector<uint8_t>>;

SplashItem MakeContrastItem(int level) {
  SplashItem item;
  item.kind = Contrast;
  item.level = level;
  return item;
}

std::string Row(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

// The key frames that are shown, as a bit mask (bit i = the frame around LED i+1).
int ShownFrames(const CCardLCD& page) {
  int mask = 0;
  for (int i = 0; i < 8; ++i) {
    if (!page.KeyMarker(i)->isHidden()) mask |= 1 << i;
  }
  return mask;
}

// The events the main window passes on to the page, from the reader thread.
class KeysToPage : public HIDGraphics {
 public:
  explicit KeysToPage(CCardLCD& page) : page(page) {}
  void OnDeviceEvent(bool, int32_t code, int32_t param1, uint32_t param2) override {
    if (code == EVENT_KEYS) page.ShowKeys(param1, static_cast<int>(param2));
    if (code == EVENT_IR) page.ShowIrReceived();
  }

 private:
  CCardLCD& page;
};

}  // namespace

class CardLcdTest : public CardTest {
 protected:
  // The page without its timer: the tests tick it themselves.
  std::unique_ptr<CCardLCD> MakePage() { return std::make_unique<CCardLCD>(host, nullptr, 0); }

  Reports Received() {
    Reports reports;
    for (auto& [interfaceIndex, bytes] : module.ReceivedReports()) reports.push_back(bytes);
    module.ClearReceivedReports();
    return reports;
  }
};

TEST_F(CardLcdTest, FirstShowSendsStartTextLedsContrastAndBacklight) {
  auto page = MakePage();
  EXPECT_EQ(ShownFrames(*page), 0xFF);  // as laid out, until the first refresh
  page->show();

  const std::string specials("Spec. chars:\x00\x01\x02\x03\x04\x05\x06\x07", 20);
  const std::array<std::string, 4> rows = {Row("    QDX-PANEL-20"), Row("www.korvath.example"),
                                           Row(" Test tool started"), specials};
  EXPECT_EQ(module.DisplayRows(), rows);
  EXPECT_EQ(module.Leds(), 0xE0);
  EXPECT_EQ(module.Contrast(), 0);
  EXPECT_EQ(module.Backlight(), 20);
  EXPECT_EQ(ShownFrames(*page), 0);
  EXPECT_EQ(page->FirstKey(), 0);
  EXPECT_EQ(page->SecondKey(), 0);
}

// The LCD text box stands for the display's columns and the compare results list bytes in
// columns: every character takes the same width, also where the system's own fixed-pitch
// family is missing (no Courier New under Wine), where the font matcher would hand out a
// proportional face.
TEST_F(CardLcdTest, TextInColumnsIsInAFixedPitch) {
  auto page = MakePage();
  CCompareResult results;
  for (const QPlainTextEdit* box : {page->TextBox(), results.TextBox()}) {
    const QFontMetrics metrics(box->font());
    const int width = metrics.horizontalAdvance('W');
    for (const QChar c : QStringLiteral("il. 0A[\\"))
      EXPECT_EQ(metrics.horizontalAdvance(c), width)
          << "'" << QString(c).toStdString() << "' in " << box->font().family().toStdString();
  }
}

TEST_F(CardLcdTest, TypingIsMirroredAtTheNextTickOnlyWhileShown) {
  auto page = MakePage();
  page->show();
  Received();

  page->TextBox()->setPlainText("Hello");
  EXPECT_EQ(module.DisplayRows()[0], Row("    QDX-PANEL-20"));
  page->OnTimer();
  EXPECT_EQ(module.DisplayRows()[0], Row("Hello"));
  EXPECT_EQ(module.DisplayRows()[1], Row(""));
  EXPECT_EQ(Received().size(), 8u);  // four rows, two reports each

  page->OnTimer();  // nothing new
  EXPECT_TRUE(Received().empty());

  page->hide();
  page->TextBox()->setPlainText("Hidden");
  page->OnTimer();
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(module.DisplayRows()[0], Row("Hello"));

  // Showing the page again sends everything, even what did not change.
  page->show();
  EXPECT_EQ(module.DisplayRows()[0], Row("Hidden"));
  Reports reports = Received();
  auto sent = [&](uint8_t id) {
    return std::count_if(reports.begin(), reports.end(), [id](const auto& r) { return r[0] == id; });
  };
  EXPECT_EQ(sent(0x81), 1);
  EXPECT_EQ(sent(0x91), 1);
  EXPECT_EQ(sent(0x92), 1);
  EXPECT_EQ(sent(0x95), 4);
}

TEST_F(CardLcdTest, TextIsMappedToTheDisplaysCharactersAndChangesAreSaid) {
  auto page = MakePage();
  page->show();
  struct Case {
    const char* typed;
    std::string row0;
    const char* note;  // empty: hidden
  };
  const Case cases[] = {
      {"\u00fcber 20\u00b0", Row("\xF5" "ber 20\xDF"), ""},
      {"\u00fcn\u00ef \u20ac", Row("\xF5n\xFF \xFF"), "Not on the display, shown as \u2588: \u00ef\u20ac"},
      {"a\nb\nc\nd\ne", Row("a"), "The text does not fit the display's four rows of 20 characters: the rest is cut."},
      {"plain", Row("plain"), ""},
  };
  const QRect viewAt = page->LiveView()->geometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    page->TextBox()->setPlainText(QString::fromUtf8(c.typed));
    page->OnTimer();
    QCoreApplication::processEvents();
    EXPECT_EQ(module.DisplayRows()[0], c.row0);
    EXPECT_EQ(page->TextNote()->isVisibleTo(page.get()), *c.note != 0);
    EXPECT_EQ(page->TextNote()->text().toStdString(), c.note);
    // The note sits above the view's caption and moves nothing.
    EXPECT_EQ(page->LiveView()->geometry(), viewAt);
    if (*c.note) {
      const QRect note(page->TextNote()->mapTo(page.get(), QPoint(0, 0)), page->TextNote()->size());
      EXPECT_LE(note.bottom(), page->LiveView()->geometry().top() - QFontMetrics(page->font()).height());
    }
  }
}

TEST_F(CardLcdTest, LedTogglesSendTheirMask) {
  auto page = MakePage();
  page->show();
  struct Step {
    int led;  // index of the toggle clicked
    uint8_t mask;
  };
  const Step steps[] = {{0, 0xE1}, {4, 0xF1}, {7, 0x71}, {0, 0x70}, {5, 0x50}};
  for (const Step& s : steps) {
    page->LedButton(s.led)->click();
    EXPECT_EQ(module.Leds(), s.mask) << "after LED" << s.led + 1;
  }
}

namespace {

// The handle's rectangle, as the slider's style places it.
QRect HandleRect(const QSlider& slider) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  option.tickPosition = slider.tickPosition();
  option.upsideDown = !slider.invertedAppearance();  // a vertical slider's own sense
  option.subControls = QStyle::SC_All;
  return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

void Mouse(QSlider& slider, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(slider.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&slider, &event);
}

enum class Gesture { GrooveClick, Wheel, Key };

// What the user does to a slider, as the slider receives it.
void Apply(QSlider& slider, Gesture gesture) {
  switch (gesture) {
    case Gesture::GrooveClick: {
      // Below the handle, which sits at the top at first.
      const QPoint at(slider.width() / 2, slider.height() - 3);
      ASSERT_FALSE(HandleRect(slider).contains(at));
      Mouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
      Mouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
      break;
    }
    case Gesture::Wheel: {
      const QPoint at = slider.rect().center();
      QWheelEvent event(QPointF(at), QPointF(slider.mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&slider, &event);
      break;
    }
    case Gesture::Key: {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(&slider, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(&slider, &release);
      break;
    }
  }
}

struct SliderCase {
  const char* name;
  bool backlight;
  Gesture gesture;
};

}  // namespace

class CardLcdSliders : public CardLcdTest {
 protected:
  QSlider& Slider(const CCardLCD& page, bool backlight) const {
    return *(backlight ? page.BacklightSlider() : page.ContrastSlider());
  }
  // The byte the slider's value stands for: backlight as it is, contrast counted from the
  // top (the module's 0 is the strongest).
  static int Level(const QSlider& slider, bool backlight) {
    return backlight ? slider.value() : 255 - slider.value();
  }
  // The reports of the slider's command among the received ones.
  Reports LevelReports(bool backlight) {
    Reports levels;
    for (const auto& report : Received()) {
      if (report[0] == (backlight ? 0x91 : 0x92)) levels.push_back({report[0], report[1]});
    }
    return levels;
  }
  // The value label: a percentage of the strongest level, as the splash editor shows it.
  static std::string Label(const QSlider& slider, bool backlight) {
    return (backlight ? "Backlight " : "Contrast ") +
           std::to_string(slider.value() * 100 / slider.maximum()) + " %";
  }
};

TEST_F(CardLcdSliders, EveryCommittedChangeSendsOneReportWithTheNewLevel) {
  const SliderCase cases[] = {
      {"contrast, click in the groove", false, Gesture::GrooveClick},
      {"contrast, wheel step", false, Gesture::Wheel},
      {"contrast, arrow key", false, Gesture::Key},
      {"backlight, click in the groove", true, Gesture::GrooveClick},
      {"backlight, wheel step", true, Gesture::Wheel},
      {"backlight, arrow key", true, Gesture::Key},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = MakePage();
    page->show();
    QSlider& slider = Slider(*page, c.backlight);
    const int before = Level(slider, c.backlight);
    Received();
    Apply(slider, c.gesture);
    const int after = Level(slider, c.backlight);
    ASSERT_NE(after, before) << "the gesture moved nothing";
    const uint8_t id = c.backlight ? 0x91 : 0x92;
    EXPECT_EQ(LevelReports(c.backlight), (Reports{{id, static_cast<uint8_t>(after)}}));
    EXPECT_EQ((c.backlight ? module.Backlight() : module.Contrast()), after);
    EXPECT_EQ((c.backlight ? page->BacklightValue() : page->ContrastValue())->text().toStdString(),
              Label(slider, c.backlight));
  }
}

TEST_F(CardLcdSliders, ADragSendsOnceWhenReleased) {
  for (bool backlight : {false, true}) {
    SCOPED_TRACE(backlight ? "backlight" : "contrast");
    auto page = MakePage();
    page->show();
    QSlider& slider = Slider(*page, backlight);
    Received();
    const QPoint grip = HandleRect(slider).center();
    Mouse(slider, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
      Mouse(slider, QEvent::MouseMove, grip + QPoint(0, 25 * step), Qt::LeftButton);
    }
    const int level = Level(slider, backlight);
    ASSERT_NE(level, backlight ? 20 : 0) << "the drag moved nothing";
    EXPECT_TRUE(LevelReports(backlight).empty()) << "nothing while dragging";
    EXPECT_EQ((backlight ? page->BacklightValue() : page->ContrastValue())->text().toStdString(),
              Label(slider, backlight))
        << "the value shows while dragging";
    Mouse(slider, QEvent::MouseButtonRelease, grip + QPoint(0, 100), Qt::NoButton);
    const uint8_t id = backlight ? 0x91 : 0x92;
    EXPECT_EQ(LevelReports(backlight), (Reports{{id, static_cast<uint8_t>(level)}}));
  }
}

// The sliders read as percentages of the strongest level, up is stronger, and the bytes
// sent keep the module's own scale (contrast 0 is the strongest).
TEST_F(CardLcdSliders, PercentagesUpIsStrongerAndTheBytesKeepTheModulesScale) {
  auto page = MakePage();
  page->show();
  EXPECT_EQ(page->ContrastValue()->text(), "Contrast 100 %")
      << "the start contrast, 0, is the strongest";
  EXPECT_EQ(page->BacklightValue()->text(), "Backlight 100 %");
  struct Case {
    bool backlight;
    int value;  // the slider's value: 0 at the bottom
    int sent;
    const char* label;
  };
  const Case cases[] = {{true, 0, 0, "Backlight 0 %"},     {true, 20, 20, "Backlight 100 %"},
                        {true, 15, 15, "Backlight 75 %"},  {false, 55, 200, "Contrast 21 %"},
                        {false, 0, 255, "Contrast 0 %"},   {false, 255, 0, "Contrast 100 %"},
                        {false, 128, 127, "Contrast 50 %"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.backlight ? "backlight " : "contrast ") << c.value);
    QSlider& slider = Slider(*page, c.backlight);
    slider.setValue(c.value);
    EXPECT_EQ(c.backlight ? module.Backlight() : module.Contrast(), c.sent);
    EXPECT_EQ((c.backlight ? page->BacklightValue() : page->ContrastValue())->text().toStdString(),
              c.label);
    // The percentage is the one the splash list shows for a contrast item of that byte.
    if (!c.backlight) {
      SplashItem item = MakeContrastItem(c.sent);
      EXPECT_EQ(DescribeItem(item), std::string("Contrast: ") + (c.label + 9))
          << "one scale across the window";
    }
    // The strongest end is the top: the handle climbs as the level grows.
    const QRect handle = HandleRect(slider);
    slider.setValue(slider.maximum());
    EXPECT_LE(HandleRect(slider).top(), handle.top());
    slider.setValue(c.value);
  }
  EXPECT_TRUE(page->ContrastSlider()->toolTip().contains("up is stronger"));
  EXPECT_TRUE(page->ContrastSlider()->toolTip().contains("100 % is the strongest"));
  EXPECT_TRUE(page->BacklightSlider()->toolTip().contains("up is brighter"));
}

namespace {

// Pixels of the slider drawn in the palette's highlight, which fills the groove's part
// between its low end and the handle.
int FilledPixels(QSlider& slider) {
  const QImage image = slider.grab().toImage();
  const QColor fill = slider.palette().color(QPalette::Highlight);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
              std::abs(c.blue() - fill.blue()) <
          60)
        ++count;
    }
  }
  return count;
}

}  // namespace

// The level is what the module makes of the byte it gets (contrast 0 is the strongest);
// the filled part must grow with it, whichever way the slider's own value runs.
TEST_F(CardLcdSliders, TheFilledPartGrowsAsTheLevelGrows) {
  auto page = MakePage();
  page->resize(page->sizeHint());
  page->show();
  for (bool backlight : {false, true}) {
    SCOPED_TRACE(backlight ? "backlight" : "contrast");
    QSlider& slider = Slider(*page, backlight);
    std::map<int, int> filledAtStrength;
    for (int value : {slider.maximum() / 4, slider.maximum() * 3 / 4}) {
      slider.setValue(value);
      const int strength = backlight ? module.Backlight() : 255 - module.Contrast();
      filledAtStrength[strength] = FilledPixels(slider);
    }
    ASSERT_EQ(filledAtStrength.size(), 2u);
    const int weak = filledAtStrength.begin()->second;
    const int strong = filledAtStrength.rbegin()->second;
    EXPECT_GT(strong, weak + 20) << "weaker level " << weak << " pixels, stronger " << strong;
  }
}

TEST_F(CardLcdTest, ShowKeysFramesThePressedKeys) {
  auto page = MakePage();
  page->show();
  struct Case {
    int first;
    int second;
    int frames;
  };
  const Case cases[] = {{3, 5, 0x14}, {0, 0, 0}, {9, 0, 0}, {8, 1, 0x81}, {2, 2, 0x02}, {-1, 4, 0x08}};
  for (const Case& c : cases) {
    page->ShowKeys(c.first, c.second);
    EXPECT_EQ(ShownFrames(*page), c.frames) << c.first << "," << c.second;
    EXPECT_EQ(page->FirstKey(), c.first);
    EXPECT_EQ(page->SecondKey(), c.second);
  }
}

TEST_F(CardLcdTest, KeyFramesMoveNothing) {
  auto page = MakePage();
  page->show();
  // Every widget's place but the frames', after the layout has settled.
  auto places = [&page] {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::map<QWidget*, QRect> rects;
    for (QWidget* w : page->findChildren<QWidget*>()) rects[w] = QRect(w->mapTo(page.get(), QPoint(0, 0)), w->size());
    for (int i = 0; i < 8; ++i) rects.erase(page->KeyMarker(i));
    return rects;
  };
  auto showFrames = [&page](int mask) {
    for (int i = 0; i < 8; ++i) page->KeyMarker(i)->setVisible((mask >> i) & 1);
  };
  showFrames(0);
  const auto hidden = places();
  showFrames(0xFF);
  EXPECT_EQ(places(), hidden) << "all frames shown";
  page->ShowKeys(4, 5);
  EXPECT_EQ(places(), hidden) << "LED4 and LED5 framed";
}

TEST_F(CardLcdTest, KeysAndInfraredFromTheModuleReachThePage) {
  auto page = MakePage();
  page->show();
  KeysToPage sink(*page);
  host.ConnectInput(module, clock);
  host.input.protocol->SetEventSink(&sink);

  module.PressKeys(3, 5);
  EXPECT_TRUE(ProcessEventsUntil([&] { return ShownFrames(*page) == 0x14; }));

  // Lit until the next tick of the page while it is shown; a hidden page leaves it lit.
  module.SendInfrared({0x12, 0x34});
  EXPECT_TRUE(ProcessEventsUntil([&] { return page->IrIndicator()->value() == 1; }));
  EXPECT_EQ(page->IrIndicator()->text(), "IR") << "a labelled lamp, not a bar";
  page->hide();
  page->OnTimer();
  EXPECT_EQ(page->IrIndicator()->value(), 1);
  page->show();
  page->OnTimer();
  EXPECT_EQ(page->IrIndicator()->value(), 0);

  host.input.protocol->SetEventSink(nullptr);
}

TEST_F(CardLcdTest, ShowKeysFromAnotherThreadIsAppliedOnThePageThread) {
  auto page = MakePage();
  page->show();
  std::thread reader([&] { page->ShowKeys(6, 0); });
  reader.join();
  EXPECT_TRUE(ProcessEventsUntil([&] { return ShownFrames(*page) == 0x20; }));
}

TEST_F(CardLcdTest, CommandsSendsTheInstructionsAndClearDisplayEmptiesTheText) {
  auto page = MakePage();
  page->show();
  Received();
  host.dialogs.steps.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<CPopupCommand&>(d);
    dialog.boxes[CPopupCommand::ClearDisplay]->click();
    dialog.boxes[CPopupCommand::DisplayOn]->click();
    return int(QDialog::Accepted);
  });
  page->CommandsButton()->click();

  const Reports reports = Received();
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<uint8_t> expected = {0x94, 0x00, 0x02, 0x27, 0x10, 0x01, 0x00, 0x64, 0x0C};
  EXPECT_EQ(std::vector<uint8_t>(reports[0].begin(), reports[0].begin() + 9), expected);
  EXPECT_EQ(page->TextBox()->toPlainText(), "");
  EXPECT_EQ(module.DisplayRows()[0], Row(""));

  page->OnTimer();  // the emptied box is nothing new
  EXPECT_TRUE(Received().empty());
}

TEST_F(CardLcdTest, CommandsWithoutClearDisplayKeepsTheText) {
  auto page = MakePage();
  page->show();
  Received();
  host.dialogs.steps.push_back([](QDialog& d) {
    dynamic_cast<CPopupCommand&>(d).boxes[CPopupCommand::ReturnHome]->click();
    return int(QDialog::Accepted);
  });
  page->CommandsButton()->click();
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_EQ(page->TextBox()->toPlainText().left(16), "    QDX-PANEL-20");

  // Cancel sends nothing.
  host.dialogs.steps.push_back([](QDialog& d) {
    dynamic_cast<CPopupCommand&>(d).boxes[CPopupCommand::ClearDisplay]->click();
    return int(QDialog::Rejected);
  });
  page->CommandsButton()->click();
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(page->TextBox()->toPlainText().left(16), "    QDX-PANEL-20");
}

TEST(CardLcdDisconnectedTest, NothingIsSentAndTheTextStays) {
  FakeCardHost host;  // never connected
  CCardLCD page(host, nullptr, 0);
  page.show();
  page.LedButton(0)->click();
  page.BacklightSlider()->setSliderDown(true);
  page.BacklightSlider()->setValue(3);
  page.BacklightSlider()->setSliderDown(false);
  page.TextBox()->setPlainText("typed");
  page.OnTimer();
  host.dialogs.steps.push_back([](QDialog& d) {
    dynamic_cast<CPopupCommand&>(d).boxes[CPopupCommand::ClearDisplay]->click();
    return int(QDialog::Accepted);
  });
  page.CommandsButton()->click();
  EXPECT_EQ(page.TextBox()->toPlainText(), "typed");
  EXPECT_EQ(host.dialogs.titles.size(), 1u);
}
