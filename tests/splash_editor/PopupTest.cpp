/*
 * Exercises each item editor dialog directly, without the list. It covers the command dialog's
 * paired check boxes and the instruction and wait pairs it stores, and slider editors that show a
 * percentage of the strongest level. It checks validation that refuses bad values through the
 * prompter and keeps the dialog open, and the text editor's mapping to display codes. Scroll
 * direction, LED pattern rotation, the LED and font toggles and each window title are tested too.
 * Members are set or loaded before show, which fills the controls from them; accept and
 * StoreToItem read the controls back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "splash_editor/CPopupBrightness.h"
#include "splash_editor/CPopupBrightnessAutofade.h"
#include "splash_editor/CPopupCommand.h"
#include "splash_editor/CPopupContrast.h"
#include "splash_editor/CPopupContrastAutofade.h"
#include "splash_editor/CPopupDelay.h"
#include "splash_editor/CPopupFont.h"
#include "splash_editor/CPopupLed.h"
#include "splash_editor/CPopupLedAutoscroll.h"
#include "splash_editor/CPopupRepeat.h"
#include "splash_editor/CPopupText.h"
#include "splash_editor/CPopupTextAutoscroll.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

using Box = CPopupCommand::Box;

// Returns the indices the dialog's checked array marks, in box order, and checks each against its
// widget, so a member and a control that disagree fail here.
std::vector<int> CheckedBoxes(const CPopupCommand& dialog) {
  std::vector<int> on;
  for (int b = 0; b < CPopupCommand::BoxCount; ++b) {
    EXPECT_EQ(dialog.boxes[b]->isChecked(), dialog.checked[b] != 0) << "box " << b << " not shown";
    if (dialog.checked[b]) on.push_back(b);
  }
  return on;
}

// Pairs each of the item's first count instructions with its wait, so one comparison covers both
// arrays.
std::vector<std::pair<int, int>> Stored(const SplashItem& item) {
  std::vector<std::pair<int, int>> pairs;
  for (int k = 0; k < item.count; ++k) pairs.emplace_back(item.instructions[k], item.waits[k]);
  return pairs;
}

TEST(CommandEditorTest, ClicksFollowThePairRules) {
  struct Case {
    const char* name;
    std::vector<Box> clicks;
    std::vector<int> checked;
    std::vector<std::pair<int, int>> stored;  // instruction, wait
  };
  // A stored pair is instruction then wait; clear display waits 10000, the others 100. The last
  // case clicks in a scrambled order yet stores in a fixed group order, and clicking the same box
  // twice stores nothing.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}},
      {"cursor on fills display on and blink off", {Box::CursorOn},
       {Box::DisplayOn, Box::CursorOn, Box::BlinkOff}, {{0x0E, 100}}},
      {"blink on fills display on and cursor off", {Box::BlinkOn},
       {Box::DisplayOn, Box::CursorOff, Box::BlinkOn}, {{0x0D, 100}}},
      {"display off, then cursor on keeps display off", {Box::DisplayOff, Box::CursorOn},
       {Box::DisplayOff, Box::CursorOn, Box::BlinkOff}, {{0x0A, 100}}},
      {"checking the other box of a pair unchecks the first", {Box::DisplayOn, Box::DisplayOff},
       {Box::DisplayOff, Box::CursorOff, Box::BlinkOff}, {{0x08, 100}}},
      {"unchecking leaves the pair empty", {Box::ScreenShiftLeft, Box::ScreenShiftLeft}, {}, {}},
      {"clear display and screen shift right", {Box::ClearDisplay, Box::ScreenShiftRight},
       {Box::ClearDisplay, Box::ScreenShiftRight}, {{0x01, 10000}, {0x1C, 100}}},
      {"shift pairs do not fill the display pairs", {Box::CursorShiftLeft, Box::CursorShiftRight},
       {Box::CursorShiftRight}, {{0x14, 100}}},
      {"every group in the fixed order", {Box::CursorShiftLeft, Box::ScreenShiftLeft, Box::BlinkOn,
                                          Box::ReturnHome, Box::ClearDisplay},
       {Box::ClearDisplay, Box::ReturnHome, Box::DisplayOn, Box::CursorOff, Box::BlinkOn, Box::ScreenShiftLeft,
        Box::CursorShiftLeft},
       {{0x01, 10000}, {0x02, 100}, {0x0D, 100}, {0x18, 100}, {0x10, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPopupCommand dialog;
    dialog.show();
    // Clicks go through the real buttons, so the dialog's own handlers apply the pair rules.
    for (Box b : c.clicks) dialog.boxes[b]->click();
    EXPECT_EQ(CheckedBoxes(dialog), c.checked);
    SplashItem item;
    // A flags value set beforehand must survive StoreToItem, which here writes only the
    // instructions and waits.
    item.flags = 7;
    dialog.StoreToItem(item);
    EXPECT_EQ(Stored(item), c.stored);
    EXPECT_EQ(item.flags, 7) << "flags are the caller's";
    // CheckedBoxes lists in box order, where ClearDisplay comes first in every case that has it,
    // so ClearDisplayChecked must be true exactly when the list starts with it.
    EXPECT_EQ(dialog.ClearDisplayChecked(), c.checked.size() > 0 && c.checked[0] == Box::ClearDisplay);
  }
}

TEST(CommandEditorTest, LoadFromItemChecksTheBoxesOfKnownInstructions) {
  struct Case {
    std::vector<int> instructions;
    std::vector<int> checked;
  };
  // Boxes come from every instruction in the item, not only the first; a code the dialog does not
  // know checks nothing, as the first and last cases show.
  const std::vector<Case> cases = {
      {{0x06}, {}},  // entry mode set has no box
      {{0x00}, {Box::ClearDisplay}},
      {{0x03}, {Box::ReturnHome}},
      {{0x0C, 0x01}, {Box::ClearDisplay, Box::DisplayOn, Box::CursorOff, Box::BlinkOff}},
      {{0x0B}, {Box::DisplayOff, Box::CursorOn, Box::BlinkOn}},
      {{0x1C, 0x10}, {Box::ScreenShiftRight, Box::CursorShiftLeft}},
      {{0x18, 0x14}, {Box::ScreenShiftLeft, Box::CursorShiftRight}},
      {{0x38, 0x80, 0x40}, {}},
  };
  for (const Case& c : cases) {
    CPopupCommand dialog;
    // Loading before show means the boxes are filled from the item when the dialog appears.
    dialog.LoadFromItem(MakeCommand(c.instructions));
    dialog.show();
    EXPECT_EQ(CheckedBoxes(dialog), c.checked) << "first instruction " << c.instructions[0];
  }
}

// On a 0 to 20 brightness range a value of 7 is 35 %, 7 * 100 / 20.
TEST(SliderEditorTest, PercentagesFollowTheSliderWhenItIsLetGo) {
  CPopupBrightnessAutofade fade;
  fade.show();
  EXPECT_EQ(fade.fromPercentBox->text(), "0 %");
  EXPECT_EQ(fade.toPercentBox->text(), "100 %");

  // While the slider reports a drag, the new value is not taken; setSliderDown(false) emits the
  // release that updates fromLevel and its box.
  fade.fromSlider->setSliderDown(true);
  fade.fromSlider->setValue(7);
  EXPECT_EQ(fade.fromPercentBox->text(), "0 %") << "not during the drag";
  fade.fromSlider->setSliderDown(false);
  EXPECT_EQ(fade.fromPercentBox->text(), "35 %");
  EXPECT_EQ(fade.fromLevel, 7);
  EXPECT_EQ(fade.toPercentBox->text(), "100 %");

  // A click beside the handle moves it without a drag.
  fade.toSlider->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(fade.toLevel, 18);
  EXPECT_EQ(fade.toPercentBox->text(), "90 %");
}

// The percentage is of the strongest level, which the right end gives, and the slider
// says so: the stored contrast byte runs the other way.
TEST(SliderEditorTest, OpensWithThePercentageOfItsPosition) {
  struct Case {
    std::function<std::unique_ptr<LevelPopup>()> make;
    int position;
    QString shown;
    const char* tip;
  };
  // Contrast at 128 of 255 is 128 * 100 / 255 = 50.2, shown as 50 %; the full-range positions show
  // 100 %.
  const std::vector<Case> cases = {
      {[] { return std::make_unique<CPopupContrast>(); }, 128, "50 %",
       "100 % is the strongest contrast"},
      {[] { return std::make_unique<CPopupContrast>(); }, 255, "100 %", "Right is stronger"},
      {[] { return std::make_unique<CPopupBrightness>(); }, 7, "35 %",
       "100 % is the full backlight"},
      {[] { return std::make_unique<CPopupBrightness>(); }, 20, "100 %", "Right is brighter"},
  };
  for (const Case& c : cases) {
    auto dialog = c.make();
    // position is set before show, which loads it into the slider and the percentage box.
    dialog->position = c.position;
    dialog->show();
    EXPECT_EQ(dialog->slider->value(), c.position);
    EXPECT_EQ(dialog->percentBox->text(), c.shown);
    EXPECT_FALSE(dialog->slider->invertedAppearance()) << "the filled part grows to the right";
    EXPECT_TRUE(dialog->slider->toolTip().contains(c.tip))
        << dialog->slider->toolTip().toStdString();
    // The percentage box carries the same tool tip as the slider, so both explain which way is
    // stronger.
    EXPECT_EQ(dialog->percentBox->toolTip(), dialog->slider->toolTip());
  }
}

TEST(SliderEditorTest, ContrastFadeStartsFromZeroToFull) {
  CPopupContrastAutofade fade;
  // Defaults on opening: the full 0 to 255 range with the target at 255, 5 steps and a delay of
  // 10.
  fade.show();
  EXPECT_EQ(fade.windowTitle(), "Contrast autofading");
  EXPECT_EQ(fade.fromSlider->maximum(), 255);
  EXPECT_EQ(fade.toSlider->value(), 255);
  EXPECT_EQ(fade.stepsBox->text(), "5");
  EXPECT_EQ(fade.delayBox->text(), "10");
  EXPECT_EQ(fade.toPercentBox->text(), "100 %");
}

// A refused value keeps the dialog open with a warning and the focus on the box; the
// member keeps its old value.
TEST(EditorValidationTest, BadValuesKeepTheDialogOpen) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PopupDialog>()> make;
    std::function<QLineEdit*(PopupDialog&)> box;
    QString typed;
  };
  // The casts assume each case's maker built the matching dialog type.
  auto text = [](PopupDialog& d) { return static_cast<CPopupText&>(d).columnBox; };
  auto delay = [](PopupDialog& d) { return static_cast<CPopupDelay&>(d).delayBox; };
  auto times = [](PopupDialog& d) { return static_cast<CPopupTextAutoscroll&>(d).timesBox; };
  auto steps = [](PopupDialog& d) { return static_cast<CPopupLedAutoscroll&>(d).stepsBox; };
  auto fadeSteps = [](PopupDialog& d) { return static_cast<CPopupBrightnessAutofade&>(d).stepsBox; };
  auto repeat = [](PopupDialog& d) { return static_cast<CPopupRepeat&>(d).countBox; };
  const std::vector<Case> cases = {
      {"text column 20",
       [] {
         auto d = std::make_unique<CPopupText>();
         d->row = d->column = 1;  // as the item editing opens it
         return d;
       },
       text, "20"},
      {"delay 0", [] { return std::make_unique<CPopupDelay>(); }, delay, "0"},
      {"empty delay", [] { return std::make_unique<CPopupDelay>(); }, delay, ""},
      {"scroll 21 times", [] { return std::make_unique<CPopupTextAutoscroll>(); }, times, "21"},
      {"9 LED steps", [] { return std::make_unique<CPopupLedAutoscroll>(); }, steps, "9"},
      {"21 backlight fade steps", [] { return std::make_unique<CPopupBrightnessAutofade>(); }, fadeSteps, "21"},
      {"repeat 65536 times", [] { return std::make_unique<CPopupRepeat>(); }, repeat, "65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompter prompter;
    auto dialog = c.make();
    // Warnings go to the scripted prompter, so its message count shows exactly one warning per
    // refused value.
    dialog->SetPrompter(&prompter);
    dialog->show();
    QLineEdit* box = c.box(*dialog);
    QString before = box->text();
    box->setText(c.typed);
    // accept() runs the dialog's checks; a refused value leaves it visible and without an Accepted
    // result.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(dialog->focusWidget(), box) << dialog->focusWidget()->metaObject()->className();
    // Showing the members again puts the old value back.
    dialog->UpdateData(false);
    EXPECT_EQ(box->text(), before);
  }
}

// The text item takes the characters the display has as its codes, and says once which it
// had to replace.
TEST(EditorValidationTest, TextIsTakenInTheDisplaysCharacters) {
  struct Case {
    const char* typed;
    std::string stored;
    std::vector<std::string> said;
  };
  // The first case maps every character to a display code and says nothing. In the second, each
  // character without a code becomes the same fill code; one of them appears twice but is named
  // once, followed by the other.
  const Case cases[] = {
      {"\u00e4\\1\u03c0", "\xE1\\1\xF7", {}},
      {"caf\u00e9 \u20ac\u00e9", "caf\xFF \xFF\xFF", {"Not on the display, shown as \u2588: \u00e9\u20ac"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedPrompter prompter;
    CPopupText dialog;
    // Row and column are set as the item editing opens the dialog, so only the text is under test.
    dialog.row = dialog.column = 1;
    dialog.SetPrompter(&prompter);
    dialog.show();
    dialog.textBox->setText(QString::fromUtf8(c.typed));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.text, c.stored);
    EXPECT_EQ(prompter.messages, c.said);
  }
  // Opened again on stored codes, the box shows the characters.
  CPopupText dialog;
  dialog.row = dialog.column = 1;
  dialog.text = "\xE1\\1\xF7";
  dialog.show();
  EXPECT_EQ(dialog.textBox->text().toStdString(), "\u00e4\\1\u03c0");
}

// The box opens at 1, the lowest accepted value, since 0 and an empty box are refused above.
TEST(EditorValidationTest, DelayForeverShows65535AndTheLowestDelayIsOne) {
  ScriptedPrompter prompter;
  CPopupDelay dialog;
  dialog.SetPrompter(&prompter);
  dialog.show();
  EXPECT_EQ(dialog.delayBox->text(), "1");
  dialog.delayBox->setText("12");
  // Forever overwrites the typed 12 with 65535, and that value passes validation without a
  // warning.
  dialog.foreverButton->click();
  EXPECT_EQ(dialog.delayBox->text(), "65535");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.delay, 65535);
  EXPECT_TRUE(prompter.messages.empty());
}

// A handler that re-reads the controls keeps the values before a refused box and the old
// values after it.
TEST(EditorValidationTest, DirectionClickWithABadBoxStillSwitchesDirection) {
  ScriptedPrompter prompter;
  CPopupTextAutoscroll dialog;
  dialog.SetPrompter(&prompter);
  dialog.show();
  dialog.timesBox->setText("0");
  dialog.delayBox->setText("9");
  dialog.rightBox->click();
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(dialog.times, 10);
  EXPECT_EQ(dialog.delay, 5) << "read after the refused box: keeps its value";
  // The refused box is rewritten with the kept value of 10.
  EXPECT_EQ(dialog.timesBox->text(), "10");
  EXPECT_FALSE(dialog.leftBox->isChecked());
  EXPECT_TRUE(dialog.rightBox->isChecked());
}

// LED autoscroll opens set to right, text autoscroll to left; the two boxes act as a radio pair,
// and clicking the checked one does not clear it.
TEST(ScrollEditorTest, LeftAndRightExcludeEachOther) {
  CPopupLedAutoscroll leds;
  leds.show();
  EXPECT_FALSE(leds.leftBox->isChecked());
  EXPECT_TRUE(leds.rightBox->isChecked());
  leds.leftBox->click();
  EXPECT_TRUE(leds.leftBox->isChecked());
  EXPECT_FALSE(leds.rightBox->isChecked());
  leds.leftBox->click();  // clicking the checked one keeps it checked
  EXPECT_TRUE(leds.leftBox->isChecked());
  EXPECT_FALSE(leds.rightBox->isChecked());

  CPopupTextAutoscroll text;
  text.show();
  EXPECT_TRUE(text.leftBox->isChecked());
  text.rightBox->click();
  // The click also writes the left and right members, 0 and 1.
  EXPECT_EQ(text.left, 0);
  EXPECT_EQ(text.right, 1);
}

// Each StepPattern stores the current mask, then rotates it one place within 8 bits: right 0x01,
// 0x02, 0x04; left 0x01, 0x80, 0x40; right from 0x81 wraps bit 7 into bit 0, giving 0x03, then
// 0x06. An empty mask stays empty.
TEST(ScrollEditorTest, StepPatternWritesThePatternThenRotatesIt) {
  struct Case {
    int startMask;
    bool left;
    std::vector<int> masks;
  };
  const std::vector<Case> cases = {
      {0x01, false, {0x01, 0x02, 0x04}},
      {0x01, true, {0x01, 0x80, 0x40}},
      {0x81, false, {0x81, 0x03, 0x06}},
      {0x00, true, {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    CPopupLedAutoscroll dialog;
    dialog.show();
    // Only buttons whose bits are in startMask are clicked; ledButtons[i] is bit i.
    for (int i = 0; i < 8; ++i)
      if (c.startMask & (1 << i)) dialog.ledButtons[i]->click();
    (c.left ? dialog.leftBox : dialog.rightBox)->click();
    std::vector<int> masks;
    for (size_t i = 0; i < c.masks.size(); ++i) {
      SplashItem item;
      dialog.StepPattern(item);
      masks.push_back(item.mask);
      // Closed, the rotated members are the pattern; while open the controls are re-read.
      dialog.hide();
    }
    EXPECT_EQ(masks, c.masks) << "start " << c.startMask << (c.left ? " left" : " right");
  }
}

TEST(LedEditorTest, MaskBitsAreLeds) {
  CPopupLed dialog;
  SplashItem in = MakeLed(0x81);
  // 0x81 checks LEDs 0 and 7; clicking 0 clears bit 0 and clicking 2 sets bit 2, so 0x81 becomes
  // 0x84.
  dialog.LoadFromItem(in);
  dialog.show();
  EXPECT_TRUE(dialog.ledButtons[0]->isChecked());
  EXPECT_TRUE(dialog.ledButtons[7]->isChecked());
  EXPECT_FALSE(dialog.ledButtons[3]->isChecked());
  dialog.ledButtons[0]->click();
  dialog.ledButtons[2]->click();
  SplashItem out;
  dialog.StoreToItem(out);
  EXPECT_EQ(out.mask, 0x84);
}

TEST(LedEditorTest, TogglesSitAsTheLedsOnTheModule) {
  CPopupLed dialog;
  dialog.show();
  // led is 1-based here. LEDs 1 to 6 must sit in one row from left to right, with 7 and 8 stacked
  // above 6 and 8 on top.
  auto pos = [&](int led) { return dialog.ledButtons[led - 1]->geometry(); };
  for (int led = 2; led <= 6; ++led) {
    EXPECT_EQ(pos(led).y(), pos(1).y());
    EXPECT_GT(pos(led).x(), pos(led - 1).x());
  }
  EXPECT_EQ(pos(7).x(), pos(6).x());
  EXPECT_EQ(pos(8).x(), pos(6).x());
  EXPECT_LT(pos(7).y(), pos(6).y());
  EXPECT_LT(pos(8).y(), pos(7).y());
}

TEST(FontEditorTest, PixelsAreTheGlyphRows) {
  CPopupFont dialog;
  dialog.show();
  // Pixel [0][0] sets 0x10 in glyph row 0, so column 0 is the high bit of a five-bit row; the
  // loaded row 0x01 below checks column 4 only.
  dialog.pixelButtons[0][0]->click();
  // The character index stored is the combo box's current index.
  dialog.characterList->setCurrentIndex(5);
  SplashItem item;
  dialog.StoreToItem(item);
  EXPECT_EQ(std::vector<int>(item.glyph, item.glyph + 8), (std::vector<int>{0x10, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(item.character, 5);

  SplashItem glyph;
  glyph.kind = Font;
  glyph.character = 3;
  const uint8_t rows[8] = {0x01, 0x11, 0x1F, 0, 0x0A, 0, 0, 0x04};
  std::copy(rows, rows + 8, glyph.glyph);
  CPopupFont loaded;
  loaded.LoadFromItem(glyph);
  loaded.show();
  EXPECT_TRUE(loaded.pixelButtons[0][4]->isChecked());
  EXPECT_FALSE(loaded.pixelButtons[0][0]->isChecked());
  EXPECT_EQ(loaded.characterList->currentIndex(), 3);
  SplashItem back;
  loaded.StoreToItem(back);
  // Loading and then storing gives back all eight rows unchanged.
  EXPECT_EQ(std::vector<int>(back.glyph, back.glyph + 8), std::vector<int>(rows, rows + 8));
}

TEST(EditorTitlesTest, EveryEditorHasItsTitle) {
  std::vector<std::pair<std::unique_ptr<QDialog>, QString>> editors;
  editors.emplace_back(std::make_unique<CPopupBrightness>(), "Backlight");
  editors.emplace_back(std::make_unique<CPopupContrast>(), "Contrast");
  editors.emplace_back(std::make_unique<CPopupText>(), "Text");
  editors.emplace_back(std::make_unique<CPopupDelay>(), "Delay");
  editors.emplace_back(std::make_unique<CPopupCommand>(), "Command");
  editors.emplace_back(std::make_unique<CPopupLed>(), "LED");
  editors.emplace_back(std::make_unique<CPopupFont>(), "Font");
  editors.emplace_back(std::make_unique<CPopupRepeat>(), "Repeat block");
  editors.emplace_back(std::make_unique<CPopupBrightnessAutofade>(), "Backlight autofading");
  editors.emplace_back(std::make_unique<CPopupContrastAutofade>(), "Contrast autofading");
  editors.emplace_back(std::make_unique<CPopupTextAutoscroll>(), "Autoscroll text");
  editors.emplace_back(std::make_unique<CPopupLedAutoscroll>(), "LED Autoscroll");
  // Titles are set in the constructors: none of these dialogs is shown.
  for (auto& [dialog, title] : editors) EXPECT_EQ(dialog->windowTitle(), title);
}

}  // namespace
