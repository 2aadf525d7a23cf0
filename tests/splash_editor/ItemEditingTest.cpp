/*
 * Checks how the splash editor creates, places and edits single items through its dialogs, with no
 * module connected. Each test scripts host.dialogs.steps, usually a chooser step that picks a kind
 * and then an editor step that sets fields and accepts or rejects, before the click or
 * OnEditSelected call that consumes them. It then compares Items() with the expected records and
 * Texts() with the row captions. Generated sequences such as fades and scrolls are checked as
 * whole runs of value rows and timer rows, and WithTimers builds that interleaving for the
 * expected lists.
 */
#include <QCheckBox>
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
#include "splash_editor/ItemEditor.h"
#include "splash_editor/SplashListRows.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

using ItemEditingTest = EditorTest;

// Puts a timer of the given delay after each item: {A, B} with 10 gives {A, Timer 10, B, Timer
// 10}, the shape the generated sequences take.
std::vector<SplashItem> WithTimers(const std::vector<SplashItem>& items, int delay) {
  std::vector<SplashItem> out;
  for (const SplashItem& item : items) {
    out.push_back(item);
    out.push_back(MakeTimer(delay));
  }
  return out;
}

// Accepting each editor without changes shows the record and caption a new item of that kind
// starts with.
TEST_F(ItemEditingTest, NewItemsStartWithTheirDefaults) {
  // A default-constructed record with only its kind set to Font is the expected blank glyph.
  SplashItem blankGlyph;
  blankGlyph.kind = Font;
  struct Case {
    SplashItemKind kind;
    FakeDialogRunner::Step editor;
    SplashItem item;
    std::string text;
  };
  // The pairs show the scales: brightness 20 reads 100 %, contrast 0 reads 100 % because it runs
  // inverted, timer 10 reads 1000 msec, and the text position stored as 0,0 is shown as [1:1].
  const std::vector<Case> cases = {
      {Brightness, Accept<CPopupBrightness>(), MakeLevel(Brightness, 20), "Backlight: 100 %"},
      {Contrast, Accept<CPopupContrast>(), MakeLevel(Contrast, 0), "Contrast: 100 %"},
      {Text, Accept<CPopupText>(), MakeText(0, 0, std::string(20, ' ')), "Text:[1:1] " + std::string(20, ' ')},
      {Timer, Accept<CPopupDelay>(), MakeTimer(10), "Timer: 1000 msec"},
      {Command, Accept<CPopupCommand>(), MakeCommand({}), "Command: "},
      {Led, Accept<CPopupLed>(), MakeLed(0), " O O O O O O O O"},
      {Font, Accept<CPopupFont>(), blankGlyph, "Font: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared so that each case compares a single new row.
    List().DeleteAllRows();
    host.dialogs.steps = {Choose(c.kind), c.editor};
    editor->appendButton->click();
    ASSERT_EQ(Items(), std::vector<SplashItem>{c.item});
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
  }
}

TEST_F(ItemEditingTest, CancelOrNoChoiceLeavesTheListAlone) {
  const std::vector<std::deque<FakeDialogRunner::Step>> scripts = {
      {[](QDialog& chooser) {
         static_cast<CSplashSelector&>(chooser).list->setCurrentItem(
             static_cast<CSplashSelector&>(chooser).list->topLevelItem(0));
         return int(QDialog::Rejected);  // Cancel after selecting a row
       }},
      {Accept<CSplashSelector>()},  // OK without a selection
      {Choose(Timer), [](QDialog&) { return int(QDialog::Rejected); }},
      {Choose(BrightnessAutofade), [](QDialog&) { return int(QDialog::Rejected); }},
  };
  for (const auto& script : scripts) {
    host.dialogs.steps = script;
    editor->appendButton->click();
    // Every scripted dialog was opened and none of them added a row.
    EXPECT_TRUE(host.dialogs.steps.empty());
    EXPECT_EQ(List().RowCount(), 0);
  }
}

// Contrast 127 reads 50 %, and the slider opens at 255 - 127 = 128.
TEST_F(ItemEditingTest, ContrastOpensAtTheInverseOfItsLevel) {
  Fill({MakeLevel(Contrast, 127)});
  EXPECT_EQ(Texts()[0], "Contrast: 50 %");
  Select({0});
  int seen = -1;
  host.dialogs.steps = {Accept<CPopupContrast>([&](CPopupContrast& d) {
    seen = d.slider->value();
    EXPECT_EQ(d.percentBox->text(), "50 %");
    // Slider 255 stores level 0 through the same inversion, which reads 100 %.
    d.slider->setValue(255);
  })};
  editor->OnEditSelected();
  EXPECT_EQ(seen, 128);
  EXPECT_EQ(Items()[0].level, 0);
  EXPECT_EQ(Texts()[0], "Contrast: 100 %");
}

TEST_F(ItemEditingTest, TypedTextIsStoredFittedToItsRow) {
  struct Case {
    QString row, column, typed;
    SplashItem item;
    std::string text;
  };
  // Column 15 of a 20-wide row leaves 6 cells, so ABCDEFGH is cut to ABCDEF and AB is padded with
  // four spaces; row and column are stored less one. The typed \0 escape becomes one zero byte,
  // which leaves 18 spaces of padding.
  const std::vector<Case> cases = {
      {"2", "15", "ABCDEFGH", MakeText(1, 14, "ABCDEF"), "Text:[2:15] ABCDEF"},
      {"2", "15", "AB", MakeText(1, 14, "AB    "), "Text:[2:15] AB    "},
      {"1", "1", "\\0x", MakeText(0, 0, std::string("\0x", 2) + std::string(18, ' ')),
       "Text:[1:1] \\0x" + std::string(18, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    List().DeleteAllRows();
    host.dialogs.steps = {Choose(Text), Accept<CPopupText>([&](CPopupText& d) {
                            d.rowBox->setText(c.row);
                            d.columnBox->setText(c.column);
                            d.textBox->setText(c.typed);
                          })};
    editor->appendButton->click();
    EXPECT_EQ(Items(), std::vector<SplashItem>{c.item});
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
  }
}

TEST_F(ItemEditingTest, GeneratedSequencesAreAppendedWhole) {
  // A row is already present, so each generated run must be appended after it rather than replace
  // the list.
  Fill({MakeCycleStop()});
  struct Case {
    const char* name;
    SplashItemKind kind;
    FakeDialogRunner::Step editor;
    std::vector<SplashItem> items;
  };
  const std::vector<Case> cases = {
      {"backlight fade 20 -> 0 in 3", BrightnessAutofade,
       Accept<CPopupBrightnessAutofade>([](CPopupBrightnessAutofade& d) {
         d.fromSlider->setValue(20);
         d.toSlider->setValue(0);
         d.stepsBox->setText("3");
       }),
       WithTimers({MakeLevel(Brightness, 20), MakeLevel(Brightness, 13), MakeLevel(Brightness, 6),
                   MakeLevel(Brightness, 0)},
                  10)},
      {"contrast fade with its start values", ContrastAutofade, Accept<CPopupContrastAutofade>(),
       WithTimers({MakeLevel(Contrast, 255), MakeLevel(Contrast, 204), MakeLevel(Contrast, 153),
                   MakeLevel(Contrast, 102), MakeLevel(Contrast, 51), MakeLevel(Contrast, 0)},
                  10)},
      {"backlight fade with from = to", BrightnessAutofade,
       Accept<CPopupBrightnessAutofade>([](CPopupBrightnessAutofade& d) { d.fromSlider->setValue(20); }),
       {}},
      {"scrolling HELLO three times to the left", TextAutoscroll,
       Accept<CPopupTextAutoscroll>([](CPopupTextAutoscroll& d) {
         // Each scroll step drops the leading character and pads the row back to 20 cells.
         d.textBox->setText("HELLO");
         d.timesBox->setText("3");
       }),
       WithTimers({MakeText(0, 0, "HELLO" + std::string(15, ' ')), MakeText(0, 0, "ELLO" + std::string(16, ' ')),
                   MakeText(0, 0, "LLO" + std::string(17, ' '))},
                  5)},
      {"LED 1 running right in 3 steps", LedAutoscroll,
       Accept<CPopupLedAutoscroll>([](CPopupLedAutoscroll& d) {
         // The single lit LED moves up one bit each step: 0x01, 0x02, 0x04.
         d.ledButtons[0]->click();
         d.stepsBox->setText("3");
       }),
       WithTimers({MakeLed(0x01), MakeLed(0x02), MakeLed(0x04)}, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (List().RowCount() > 1) List().DeleteRow(1);
    host.dialogs.steps = {Choose(c.kind), c.editor};
    editor->appendButton->click();
    std::vector<SplashItem> expected = {MakeCycleStop()};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(Items(), expected);
  }
}

TEST_F(ItemEditingTest, GeneratedItemsGoRightBeforeOrAfterTheSelectedRow) {
  const SplashItem a = MakeLed(0xA), b = MakeLed(0xB), c = MakeLed(0xC);
  // Fade from the default start 0 to 4 in 2 steps with delay 1: levels 0, 2, 4, each followed by a
  // 1 timer.
  auto fade = Accept<CPopupBrightnessAutofade>([](CPopupBrightnessAutofade& d) {
    d.toSlider->setValue(4);
    d.stepsBox->setText("2");
    d.delayBox->setText("1");
  });
  const auto series = WithTimers({MakeLevel(Brightness, 0), MakeLevel(Brightness, 2), MakeLevel(Brightness, 4)}, 1);
  struct Case {
    QPushButton* button;
    std::vector<SplashItem> expected;
  };
  std::vector<SplashItem> before = {a};
  before.insert(before.end(), series.begin(), series.end());
  before.insert(before.end(), {b, c});
  std::vector<SplashItem> after = {a, b};
  after.insert(after.end(), series.begin(), series.end());
  after.push_back(c);
  for (const Case& k : {Case{editor->insertBeforeButton, before}, Case{editor->insertAfterButton, after}}) {
    List().DeleteAllRows();
    Fill({a, b, c});
    // Row 1 is b: the run goes between a and b when inserted before, and between b and c when
    // inserted after.
    Select({1});
    host.dialogs.steps = {Choose(BrightnessAutofade), fade};
    k.button->click();
    EXPECT_EQ(Items(), k.expected) << k.button->text().toStdString();
  }
}

TEST_F(ItemEditingTest, InsertPlacesAnOrdinaryItemBesideTheSelectionAndNeedsOne) {
  Fill({MakeLed(1), MakeLed(2)});
  // A chooser step is queued, yet no dialog may open, because inserting needs a selected row.
  host.dialogs.steps = {Choose(Timer)};
  editor->insertBeforeButton->click();
  editor->insertAfterButton->click();
  EXPECT_TRUE(host.dialogs.titles.empty()) << "no chooser without a selection";

  Select({1});
  // The first insert adds a default timer 10 before Led 2; the second lands after Led 2, so the
  // selection followed that row when it moved down.
  host.dialogs.steps = {Choose(Timer), Accept<CPopupDelay>(), Choose(Timer), Accept<CPopupDelay>(
                                                                                  [](CPopupDelay& d) { d.delayBox->setText("2"); })};
  editor->insertBeforeButton->click();
  editor->insertAfterButton->click();
  EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeLed(1), MakeTimer(10), MakeLed(2), MakeTimer(2)}));
}

TEST_F(ItemEditingTest, DoubleClickEditsTheFirstSelectedRowInPlace) {
  Fill({MakeLed(1), MakeCycleStart(4), MakeLevel(Brightness, 3), MakeCycleStop()});
  Select({3});
  editor->OnEditSelected();
  // The stop row opens no dialog at all.
  EXPECT_TRUE(host.dialogs.titles.empty()) << "a stop block is not editable";

  Select({1, 2});
  host.dialogs.steps = {Accept<CPopupRepeat>([](CPopupRepeat& d) {
    // With rows 1 and 2 selected, only row 1, the repeat block, is edited.
    EXPECT_EQ(d.countBox->text(), "4");
    d.countBox->setText("9");
  })};
  editor->OnEditSelected();
  EXPECT_EQ(Items()[1], MakeCycleStart(9));
  EXPECT_EQ(Texts()[1], "Start block (repeat: 9)");

  Select({2});
  host.dialogs.steps = {[](QDialog&) { return int(QDialog::Rejected); }};
  editor->OnEditSelected();
  EXPECT_EQ(Items()[2], MakeLevel(Brightness, 3)) << "cancel leaves the record";

  List().clearSelection();
  editor->OnEditSelected();
  // Two titles so far, the repeat editor and the cancelled brightness editor; neither the stop row
  // nor the empty selection opened one.
  EXPECT_EQ(host.dialogs.titles.size(), 2u) << "nothing without a selection";
}

TEST_F(ItemEditingTest, DoubleClickingARowEditsIt) {
  Fill({MakeTimer(1), MakeTimer(2)});
  // Shown at a real size so that the double click has row geometry to hit.
  editor->resize(700, 500);
  editor->show();
  host.dialogs.steps = {Accept<CPopupDelay>([](CPopupDelay& d) {
    // Timer 2 shows 2 in the box; typing 20 stores 20, which reads 2000 msec.
    EXPECT_EQ(d.delayBox->text(), "2");
    d.delayBox->setText("20");
  })};
  DoubleClick(List(), 1);
  EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeTimer(1), MakeTimer(20)}));
  EXPECT_EQ(Texts()[1], "Timer: 2000 msec");

  DoubleClick(List(), -1);  // below the rows: the click clears the selection
  // The single title is from the first double click; the click below the rows opened nothing.
  EXPECT_EQ(host.dialogs.titles.size(), 1u);
}

TEST_F(ItemEditingTest, KindsThatCannotBeEditedOpenNothing) {
  // Built directly, so EditItem can be given records of any kind, valid or not.
  ItemEditor itemEditor(editor.get(), host.dialogs, host.prompter, editor->Rows());
  // Besides the non-editable kinds, 13 and -5 are out-of-range kind numbers.
  for (int kind : {int(CycleStop), int(BrightnessAutofade), int(LedAutoscroll), 13, -5}) {
    SplashItem record;
    record.kind = kind;
    EXPECT_FALSE(itemEditor.EditItem(record, ItemEditor::PlaceAtEnd)) << kind;
  }
  host.dialogs.steps = {Choose(Text)};
  // The chooser is made to answer CycleStart, which EditItem does not create.
  host.dialogs.steps.front() = [](QDialog& d) {
    auto& chooser = static_cast<CSplashSelector&>(d);
    chooser.chosenKind = CycleStart;  // a new repeat block is not made here
    return int(QDialog::Accepted);
  };
  SplashItem record;
  EXPECT_FALSE(itemEditor.EditItem(record, ItemEditor::PlaceAtEnd));
  // Only the chooser opened, and no row was added.
  EXPECT_EQ(host.dialogs.titles, std::vector<std::string>{"Select new component type"});
  EXPECT_EQ(List().RowCount(), 0);
}

// Items read from the module may hold what the editors never write; OK rebuilds them
// from the editor's own values.
TEST_F(ItemEditingTest, ItemsReadFromTheModuleComeBackInTheEditorsForm) {
  SplashItem command = MakeCommand({0x0C, 0x01, 0x06, 0x38, 0x80});
  command.flags = 5;
  command.waits[0] = 7;
  SplashItem text = MakeText(2, 3, "Hi");
  text.instrWait = 1;
  text.instrFlags = 2;
  text.dataWait = 3;
  text.dataFlags = 4;
  SplashItem glyph;
  glyph.kind = Font;
  glyph.instrWait = 9;
  glyph.dataFlags = 0;
  glyph.character = 2;
  glyph.glyph[0] = 0x1F;
  Fill({command, text, glyph});

  // Accepting the command editor unchanged gives this two-byte command with a wait of 10000, not
  // the five bytes, flags 5 and wait 7 that were read in.
  SplashItem rebuilt = MakeCommand({0x01, 0x0C});
  rebuilt.waits[0] = 10000;
  // Row 2, column 3 are stored zero-based, so the text has 20 - 3 = 17 cells: Hi plus 15 spaces.
  SplashItem padded = MakeText(2, 3, "Hi" + std::string(15, ' '));
  // The glyph keeps its character and pixels, but its wait and flags go back to the editor's
  // values, 100 and 1.
  SplashItem resetGlyph = glyph;
  resetGlyph.instrWait = 100;
  resetGlyph.dataFlags = 1;
  const std::vector<std::pair<FakeDialogRunner::Step, SplashItem>> cases = {
      {Accept<CPopupCommand>(), rebuilt},
      {Accept<CPopupText>(), padded},
      {Accept<CPopupFont>(), resetGlyph},
  };
  // Row i is edited with the editor step and expected record of case i.
  for (int row = 0; row < 3; ++row) {
    Select({row});
    host.dialogs.steps = {cases[static_cast<size_t>(row)].first};
    editor->OnEditSelected();
    EXPECT_EQ(Items()[static_cast<size_t>(row)], cases[static_cast<size_t>(row)].second) << "row " << row;
  }
  EXPECT_EQ(Items()[0].flags, 0);
  EXPECT_EQ(Items()[1].instrFlags, 0);
  // The text's wait and flags are rebuilt as well: the data wait becomes 64 and the instruction
  // flags 0.
  EXPECT_EQ(Items()[1].dataWait, 64);
  EXPECT_EQ(Texts()[0], "Command: clear, display or cursor on/off");
}

}  // namespace
