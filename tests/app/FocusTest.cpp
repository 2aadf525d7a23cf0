#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/CCardFlash.h"
#include "app/CCardLCD.h"
#include "tests/app/CardFixture.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/Mnemonics.h"

// Where the keys land on the flash page: after a mode switch, after the page's letter, and
// on the first arrow key in its list; and a pressed module key that looks unlike focus.

namespace {

using Mode = ModuleEmulator::Mode;

void Press(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The text of the list's selected row; empty when none is selected.
std::string Selected(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
}

std::string FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->metaObject()->className() : "no control";
}

class FocusShellTest : public ShellTest {
 protected:
  QListWidget* List() const { return Sheet().FlashCard()->ActionList(); }
  QPushButton* SwitchButton() const { return Sheet().FlashCard()->SwitchButton(); }
};

struct SwitchCase {
  const char* name;
  Mode from;
  bool onButton;          // the keys on "Switch mode" rather than the list
  const char* firstRow;   // the list's row selected after the switch; null: elsewhere
  const char* secondRow;  // selected by Down after it
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class FocusAcrossAModeSwitch : public FocusShellTest,
                               public ::testing::WithParamInterface<SwitchCase> {};

// The pages are greyed and hidden while the module restarts; afterwards the keys are where
// they were, or on the first control of the page the new mode shows.
TEST_P(FocusAcrossAModeSwitch, KeysComeBackToThePage) {
  const SwitchCase& c = GetParam();
  OpenWith(c.from);
  ASSERT_TRUE(Activate(*window));
  Sheet().setCurrentIndex(CBaseClassForCards::kFlashPage);
  if (c.onButton) SwitchButton()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(),
            c.onButton ? static_cast<QWidget*>(SwitchButton()) : List());

  window->SwitchDeviceMode();
  ASSERT_NE(module->CurrentMode(), c.from);
  if (c.onButton) {
    EXPECT_EQ(QApplication::focusWidget(), SwitchButton()) << FocusName();
  } else if (c.firstRow) {
    ASSERT_EQ(QApplication::focusWidget(), List()) << FocusName();
    EXPECT_EQ(Selected(*List()), c.firstRow);
    Press(List(), Qt::Key_Down);
    EXPECT_EQ(Selected(*List()), c.secondRow);
  } else {
    EXPECT_EQ(Sheet().currentIndex(), CBaseClassForCards::kLcdPage);
    EXPECT_EQ(QApplication::focusWidget(), Sheet().LcdCard()->TextBox()) << FocusName();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusAcrossAModeSwitch,
    ::testing::Values(SwitchCase{"ListToFlasherMode", Mode::Normal, false,
                                 "Write firmware (0x2000-0x5FFF)", "Erase flash"},
                      SwitchCase{"ButtonToFlasherMode", Mode::Normal, true, nullptr, nullptr},
                      SwitchCase{"ListToNormalModesLcdPage", Mode::Flasher, false, nullptr,
                                 nullptr}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Alt+E opens the page with the list's first row selected, so Enter acts on the row the
// list marks: the file to write is asked for at once.
TEST_F(FocusShellTest, ThePagesLetterSelectsTheMarkedRowForEnter) {
  OpenWith(Mode::Normal);
  ASSERT_TRUE(Activate(*window));
  PressAltLetter(*window, 'e');
  ASSERT_EQ(Sheet().currentIndex(), CBaseClassForCards::kFlashPage);
  ASSERT_EQ(QApplication::focusWidget(), List()) << FocusName();
  EXPECT_EQ(List()->currentRow(), 0);
  EXPECT_EQ(Selected(*List()), "Write internal EEPROM");
  Press(List(), Qt::Key_Return);
  EXPECT_EQ(prompter.fileDialogs.size(), 1u) << "the file to write";

  // Back on the page later, the row chosen before is still the one.
  Press(List(), Qt::Key_Down);
  PressAltLetter(*window, 'l');
  PressAltLetter(*window, 'e');
  EXPECT_EQ(Selected(*List()), "Read internal EEPROM");
}

// Tabbing into the list marks its first row without choosing it: the first arrow key
// chooses that row (not the one after it), and Enter acts on it too.
TEST(FocusFlashListTest, TheFirstKeyAfterTabbingInTakesTheMarkedRow) {
  struct Case {
    int key;
    const char* selected;
    size_t fileDialogs;
  };
  const Case cases[] = {
      {Qt::Key_Down, "Write internal EEPROM", 0},
      {Qt::Key_Up, "Write internal EEPROM", 0},
      {Qt::Key_End, "Write internal EEPROM", 0},
      {Qt::Key_Return, "Write internal EEPROM", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    FakeCardHost host;
    CCardFlash page(host);
    ASSERT_TRUE(Activate(page));
    page.SwitchButton()->setFocus(Qt::OtherFocusReason);
    page.SetMode(false);
    page.ActionList()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(page.ActionList()->currentRow(), 0) << "Tab marks the first row";
    EXPECT_EQ(Selected(*page.ActionList()), "") << "and chooses none";
    Press(page.ActionList(), c.key);
    EXPECT_EQ(Selected(*page.ActionList()), c.selected);
    EXPECT_EQ(host.prompts.fileDialogs.size(), c.fileDialogs);
    // From there on the keys move as usual.
    Press(page.ActionList(), Qt::Key_Down);
    EXPECT_EQ(Selected(*page.ActionList()), "Read internal EEPROM");
  }
}

// A pressed module key is a filled plate around its LED toggle, in a colour unlike the
// highlight ring the toggle wears with the keyboard focus.
TEST(FocusLcdKeysTest, APressedKeyLooksUnlikeTheFocus) {
  FakeCardHost host;
  CCardLCD page(host, nullptr, 0);
  ASSERT_TRUE(Activate(page));
  page.ShowKeys(3, 0);
  QApplication::processEvents();
  ASSERT_TRUE(page.KeyMarker(2)->isVisible());
  QPushButton* focused = page.LedButton(4);
  focused->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(focused->hasFocus());

  const QColor highlight = page.palette().color(QPalette::Highlight);
  const QImage pressed = page.LedButton(2)->parentWidget()->grab().toImage();
  const QImage ring = focused->grab().toImage();
  const int middle = pressed.height() / 2;
  // The focus ring: the toggle's edge in the highlight colour.
  EXPECT_EQ(ring.pixelColor(1, ring.height() / 2), highlight);
  // The plate fills the room around the pressed toggle, on both sides, in one colour.
  const QColor plate = pressed.pixelColor(1, middle);
  for (int x : {4, pressed.width() - 2, pressed.width() - 5}) {
    EXPECT_EQ(pressed.pixelColor(x, middle), plate) << "x " << x;
  }
  EXPECT_NE(plate, highlight);
  EXPECT_NE(plate, page.palette().color(QPalette::Window)) << "no frame: a plate";
}

}  // namespace
