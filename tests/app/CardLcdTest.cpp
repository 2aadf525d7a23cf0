#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <thread>

#include "app/CCardLCD.h"
#include "splash_editor/CPopupCommand.h"
#include "tests/app/CardFixture.h"

namespace {

using Reports = std::vector<std::vector<uint8_t>>;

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    page->TextBox()->setPlainText(QString::fromUtf8(c.typed));
    page->OnTimer();
    EXPECT_EQ(module.DisplayRows()[0], c.row0);
    EXPECT_EQ(page->TextNote()->isVisibleTo(page.get()), *c.note != 0);
    EXPECT_EQ(page->TextNote()->text().toStdString(), c.note);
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

TEST_F(CardLcdTest, SlidersSendOnlyWhenReleased) {
  auto page = MakePage();
  page->show();
  struct Case {
    bool backlight;
    int position;
    int sent;
  };
  const Case cases[] = {
      {true, 20, 0}, {true, 0, 20}, {true, 5, 15}, {false, 200, 200}, {false, 255, 255}, {false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.backlight ? "backlight " : "contrast ") << c.position);
    QSlider* slider = c.backlight ? page->BacklightSlider() : page->ContrastSlider();
    const int before = c.backlight ? module.Backlight() : module.Contrast();
    Received();
    slider->setSliderDown(true);
    slider->setValue(c.position);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(c.backlight ? module.Backlight() : module.Contrast(), before);
    slider->setSliderDown(false);
    EXPECT_EQ(c.backlight ? module.Backlight() : module.Contrast(), c.sent);
  }
  // Keyboard movement alone sends nothing.
  Received();
  page->ContrastSlider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_TRUE(Received().empty());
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
