/*
 * Tests the item chooser dialog and the item list widget. CSplashSelector shows eleven label rows,
 * KindOfRow maps a row index to its kind, and chosenKind stays NoKind unless a selected row is
 * accepted. CListImageCtrl in splash mode keeps its own copy of each SplashItem per row and
 * rebuilds a row's text only through RefreshRow. In label mode its rows carry text and no record.
 */
#include <QHeaderView>
#include <gtest/gtest.h>

#include "splash_editor/CListImageCtrl.h"
#include "splash_editor/CSplashSelector.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

TEST(ChooserTest, OffersElevenKindsInOrder) {
  CSplashSelector chooser;
  EXPECT_EQ(chooser.windowTitle(), "Select new component type");
  EXPECT_EQ(chooser.list->headerItem()->text(0), "Splash item");
  EXPECT_EQ(chooser.list->iconSize(), QSize(32, 32));
  const std::vector<std::pair<QString, SplashItemKind>> rows = {
      {"Brightness", Brightness},
      {"Contrast", Contrast},
      {"Text", Text},
      {"Timer", Timer},
      {"Command", Command},
      {"LED", Led},
      {"Font", Font},
      {"Brightness (autofade)", BrightnessAutofade},
      {"Contrast (autofade)", ContrastAutofade},
      {"Text (autoscroll)", TextAutoscroll},
      {"LED (autoscroll)", LedAutoscroll},
  };
  ASSERT_EQ(chooser.list->RowCount(), static_cast<int>(rows.size()));
  for (int row = 0; row < chooser.list->RowCount(); ++row) {
    EXPECT_EQ(chooser.list->RowText(row), rows[static_cast<size_t>(row)].first);
    EXPECT_EQ(CSplashSelector::KindOfRow(row), rows[static_cast<size_t>(row)].second);
    // Chooser rows are labels, so none carries a record.
    EXPECT_EQ(chooser.list->RecordAt(row), nullptr);
  }
  EXPECT_EQ(chooser.list->SelectionMark(), -1);
  EXPECT_EQ(chooser.chosenKind, NoKind);
}

TEST(ChooserTest, DoubleClickChoosesInOneAction) {
  CSplashSelector chooser;
  chooser.show();
  // Row 9 is Text (autoscroll) in the table above.
  DoubleClick(*chooser.list, 9);
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.chosenKind, TextAutoscroll);

  // Anywhere in the list: with nothing selected the answer stays NoKind.
  CSplashSelector empty;
  empty.show();
  // -1 clicks in a strip below the last row; the dialog still accepts, with no kind.
  DoubleClick(*empty.list, -1);
  EXPECT_EQ(empty.result(), QDialog::Accepted);
  EXPECT_EQ(empty.chosenKind, NoKind);
}

TEST(ChooserTest, OkTakesTheSelectedRowOrNothing) {
  CSplashSelector font;
  // Row 6 is Font.
  font.list->setCurrentItem(font.list->topLevelItem(6));
  font.accept();
  EXPECT_EQ(font.result(), QDialog::Accepted);
  EXPECT_EQ(font.chosenKind, Font);

  CSplashSelector none;
  none.accept();
  EXPECT_EQ(none.result(), QDialog::Accepted);
  EXPECT_EQ(none.chosenKind, NoKind);
}

TEST(ItemListTest, SplashModeRowsOwnACopyOfTheirRecord) {
  CListImageCtrl list(true);
  list.InitColumnAndIcons();
  EXPECT_EQ(list.headerItem()->text(0), "Splash screen");
  EXPECT_EQ(list.iconSize(), QSize(16, 16));

  SplashItem item = MakeLevel(Brightness, 7);
  ASSERT_EQ(list.AppendItem(item), 0);
  // Changing the caller's item afterwards leaves the row's copy at 7.
  item.level = 20;
  EXPECT_EQ(list.RecordAt(0)->level, 7);
  // Brightness is shown as level/20 in percent: 7 gives 35 %, 20 gives 100 %.
  EXPECT_EQ(list.RowText(0), "Backlight: 35 %");

  // Editing the stored record in place does not redraw the row; RefreshRow rebuilds the text and
  // returns the row index.
  list.RecordAt(0)->level = 20;
  EXPECT_EQ(list.RowText(0), "Backlight: 35 %") << "shown again only on request";
  EXPECT_EQ(list.RefreshRow(0), 0);
  EXPECT_EQ(list.RowText(0), "Backlight: 100 %");

  // InsertItemAt returns the new row index and pushes the Brightness row down to index 1.
  EXPECT_EQ(list.InsertItemAt(0, MakeTimer(10)), 0);
  EXPECT_EQ(list.RowText(0), "Timer: 1000 msec");
  EXPECT_EQ(list.RowText(1), "Backlight: 100 %");

  // With two rows, index 5 is refused with -1.
  EXPECT_EQ(list.InsertItemAt(5, MakeTimer(1)), -1) << "past the end";
  EXPECT_EQ(list.AppendItem(SplashItem{}), -1) << "an empty record is not a row";
  SplashItem generated;
  generated.kind = BrightnessAutofade;
  // A BrightnessAutofade item is refused as well, so two rows remain.
  EXPECT_EQ(list.AppendItem(generated), -1);
  EXPECT_EQ(list.RowCount(), 2);

  list.DeleteRow(0);
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.RecordAt(0)->kind, Brightness);
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST(ItemListTest, LabelRowsHaveNoRecord) {
  // false gives label mode: AddLabel rows have no record, so RefreshRow returns -1 for them.
  CListImageCtrl list(false);
  list.InitColumnAndIcons();
  EXPECT_EQ(list.AddLabel("Text", Text), 0);
  EXPECT_EQ(list.RecordAt(0), nullptr);
  EXPECT_EQ(list.RefreshRow(0), -1);
  EXPECT_EQ(list.RowText(0), "Text");
}

TEST(ItemListTest, RowsShowTheItemDescriptions) {
  SplashItem glyph;
  glyph.kind = Font;
  glyph.character = 6;
  // Three bytes, A, a NUL and a backslash, are shown escaped as \0 and \\. Row 0, column 4 is
  // shown one-based as [1:5].
  SplashItem escaped = MakeText(0, 4, std::string("A\0\\", 3));
  // Contrast reads inverted (0 shows 100 %, 255 shows 0 %), and LED mask 0x81 marks the first and
  // last of eight positions.
  const std::vector<std::pair<SplashItem, QString>> cases = {
      {MakeLevel(Brightness, 20), "Backlight: 100 %"},
      {MakeLevel(Contrast, 0), "Contrast: 100 %"},
      {MakeLevel(Contrast, 255), "Contrast: 0 %"},
      {escaped, "Text:[1:5] A\\0\\\\"},
      {MakeTimer(65535), "Timer: forever"},
      {MakeCommand({0x01, 0x0C, 0x18}), "Command: clear, display or cursor on/off, display or cursor shift"},
      {MakeCommand({}), "Command: "},
      {MakeLed(0x81), " X O O O O O O X"},
      {glyph, "Font: 6"},
      {MakeCycleStart(3), "Start block (repeat: 3)"},
      {MakeCycleStop(), "Stop block"},
  };
  CListImageCtrl list(true);
  list.InitColumnAndIcons();
  for (const auto& [item, text] : cases) {
    int row = list.AppendItem(item);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.RowText(row), text);
    // Every kind in the table must also get an icon.
    EXPECT_FALSE(list.topLevelItem(row)->icon(0).isNull()) << "kind " << item.kind << " has no icon";
  }
}

TEST(ItemListTest, FirstSelectedRowAndCount) {
  CListImageCtrl list(true);
  for (int i = 0; i < 8; ++i) list.AppendItem(MakeTimer(i + 1));
  EXPECT_EQ(list.FirstSelected(), -1);
  EXPECT_EQ(list.SelectedCount(), 0);
  // Selected in reverse order; FirstSelected still returns the lowest selected row.
  for (int row : {7, 4, 1}) list.SetRowSelected(row, true);
  EXPECT_EQ(list.FirstSelected(), 1);
  EXPECT_EQ(list.SelectedCount(), 3);
  // Inserting in front moves the selected rows with their state.
  list.InsertItemAt(0, MakeTimer(99));
  EXPECT_EQ(list.FirstSelected(), 2);
  EXPECT_EQ(list.SelectedCount(), 3);

  // Deleting the row with the focus selects no other row in its place.
  list.clearSelection();
  list.setCurrentItem(list.topLevelItem(4));
  ASSERT_EQ(list.SelectedCount(), 1);
  list.DeleteRow(4);
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_EQ(list.FirstSelected(), -1);
}

}  // namespace
