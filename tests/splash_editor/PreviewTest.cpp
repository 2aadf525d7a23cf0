/*
 * Tests the splash preview window, which plays the editor's list on a ManualClock the test moves.
 * Each PlayFor advances the clock and calls Tick once, so the display, LEDs, highlighted row and
 * labels are checked at known times. Other tests cover speed scaling, and pause, step and restart.
 * They also cover the byte budget that cuts items as an upload would, lcd.ini initialisation and
 * its errors, the display-off hint with its one-click fix, holding for ever, and the preview
 * outliving the editor.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <filesystem>

#include "emulator/SplashPlayer.h"
#include "splash_editor/CSplashPreview.h"
#include "support/ManualClock.h"
#include "tests/splash_editor/EditorFixture.h"
#include "widgets/CLcdView.h"

namespace {

using namespace std::chrono_literals;

// Pads a row to the display's 20 columns as CurrentState holds it; text must be at most 20
// characters.
std::string Row(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

// A preview of the editor's list on a clock the test moves.
class PreviewTest : public EditorTest {
 protected:
  CSplashPreview& Open() {
    // A second Open replaces and destroys the earlier preview.
    preview = std::make_unique<CSplashPreview>(List(), host, clock);
    preview->show();
    return *preview;
  }
  // The preview samples the clock only on Tick, so a whole advance is seen as one step.
  void PlayFor(std::chrono::milliseconds t) {
    clock.Advance(t);
    preview->Tick();
  }
  const CLcdView::State& Shown() const { return preview->Display()->CurrentState(); }
  std::string Label(QLabel* label) const { return label->text().toStdString(); }
  // A playing row is marked by a background brush and a cut one by strike-out, both read from
  // column 0.
  bool RowHighlighted(int row) { return List().topLevelItem(row)->background(0).style() != Qt::NoBrush; }
  bool RowCut(int row) { return List().topLevelItem(row)->font(0).strikeOut(); }

  ManualClock clock;
  std::unique_ptr<CSplashPreview> preview;
};

TEST_F(PreviewTest, PlaysAFadeWithScrollingTextAndRunningLeds) {
  Fill({MakeCommand({0x0C}), MakeLevel(Brightness, 0), MakeText(0, 0, "Hi"), MakeLed(0x01), MakeTimer(5),
        MakeLevel(Brightness, 10), MakeText(0, 0, " Hi"), MakeLed(0x02), MakeTimer(5), MakeLevel(Brightness, 20),
        MakeText(0, 0, "  Hi"), MakeLed(0x04)});
  Open().Play();
  // Without "lcd.ini" the built-in initialisation comes first, with its wait of 2 s.
  const struct {
    // Advances add up to 0, 1999, 2000, 2499, 2500 and 3000 ms. The label truncates, so 1999 ms
    // shows 1.9 s. After the 2 s initialisation, item 5 (row 4, a timer of 5) lasts 500 ms, so 2.5
    // s reaches item 9 and 3.0 s ends; the time then stays at 3.0 s.
    std::chrono::milliseconds advance;
    std::string row0;
    int backlight;
    int litLed;  // -1 none
    int playingRow;
    const char* time;
    const char* status;
  } frames[] = {
      {0ms, "", 20, -1, -1, "0.0 s", "Initialising the display"},
      {1999ms, "", 20, -1, -1, "1.9 s", "Initialising the display"},
      {1ms, "Hi", 0, 0, 4, "2.0 s", "Playing item 5: "},
      {499ms, "Hi", 0, 0, 4, "2.4 s", "Playing item 5: "},
      {1ms, " Hi", 10, 1, 8, "2.5 s", "Playing item 9"},
      {500ms, "  Hi", 20, 2, -1, "3.0 s", "Finished"},
      {10s, "  Hi", 20, 2, -1, "3.0 s", "Finished"},
  };
  for (const auto& f : frames) {
    PlayFor(f.advance);
    SCOPED_TRACE(testing::Message() << "at " << clock.Now().count() << " ms");
    EXPECT_EQ(Shown().rows[0], Row(f.row0));
    EXPECT_EQ(Shown().backlight, f.backlight);
    // In each frame at most one LED is lit, none when litLed is -1.
    for (int led = 0; led < CSplashPreview::kLeds; ++led) EXPECT_EQ(preview->LedLit(led), led == f.litLed) << led;
    EXPECT_EQ(preview->HighlightedRow(), f.playingRow);
    for (int row = 0; row < List().RowCount(); ++row) EXPECT_EQ(RowHighlighted(row), row == f.playingRow) << row;
    EXPECT_EQ(Label(preview->TimeLabel()), f.time);
    // rfind with position 0 only checks that the label starts with the expected text.
    EXPECT_EQ(Label(preview->StatusLabel()).rfind(f.status, 0), 0u) << Label(preview->StatusLabel());
  }
  // At the end it stops by itself; Play starts over.
  EXPECT_FALSE(preview->IsPlaying());
  EXPECT_EQ(preview->PlayButton()->text(), "Play");
  // After Finished, the play button starts over from 0.0 s.
  preview->PlayButton()->click();
  EXPECT_TRUE(preview->IsPlaying());
  EXPECT_EQ(Label(preview->TimeLabel()), "0.0 s");
  // Nothing of the preview is written: no C header as an upload leaves it.
  EXPECT_FALSE(std::filesystem::exists("SplashContent.h"));
}

TEST_F(PreviewTest, SpeedScalesTheSplashTime) {
  // A timer of 600 outlasts every case, so Elapsed is just the advance times the speed: 1000 ms at
  // 0.25 gives 250 ms.
  Fill({MakeTimer(600)});
  const struct {
    int box;  // index in the speed box
    double factor;
    std::chrono::milliseconds advance;
    std::chrono::milliseconds played;
  } cases[] = {
      {0, 0.25, 1000ms, 250ms},
      {1, 0.5, 1000ms, 500ms},
      {2, 1.0, 1000ms, 1000ms},
      {3, 2.0, 1000ms, 2000ms},
      {4, 4.0, 1000ms, 4000ms},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    preview->SpeedBox()->setCurrentIndex(c.box);
    EXPECT_EQ(preview->Speed(), c.factor);
    // Restart sets Elapsed back to zero for each case, and Pause stops it counting before the next
    // one.
    preview->Restart();
    preview->Play();
    PlayFor(c.advance);
    EXPECT_EQ(preview->Player().Elapsed(), c.played);
    preview->Pause();
  }
  // A change while playing: the time so far counts at the old speed.
  preview->SetSpeed(1.0);
  preview->Restart();
  preview->Play();
  // This 1000 ms passes without a Tick but counts at speed 1, so SetSpeed must settle the time so
  // far before switching: 1000 + 4 * 1000 = 5000 ms.
  clock.Advance(1000ms);
  preview->SetSpeed(4.0);
  PlayFor(1000ms);
  EXPECT_EQ(preview->Player().Elapsed(), 5000ms);
  // SetSpeed also moves the speed box to its 4.0 entry.
  EXPECT_EQ(preview->SpeedBox()->currentIndex(), 4);
}

TEST_F(PreviewTest, PauseStepAndRestart) {
  // A comment-only lcd.ini replaces the built-in initialisation, so the items start at 0 s.
  dir.Write("lcd.ini", "# no initialisation\n");
  Fill({MakeCommand({0x0C}), MakeText(1, 0, "one"), MakeTimer(10), MakeText(1, 0, "two"), MakeTimer(10)});
  Open().Play();
  PlayFor(300ms);
  // Clicking the play button while playing pauses; after that the 5 s advance does not move the
  // time label.
  preview->PlayButton()->click();  // pause
  EXPECT_FALSE(preview->IsPlaying());
  PlayFor(5s);
  EXPECT_EQ(Label(preview->TimeLabel()), "0.3 s");
  EXPECT_EQ(Shown().rows[1], Row("one"));
  EXPECT_EQ(Label(preview->StatusLabel()).rfind("Paused at item 3", 0), 0u) << Label(preview->StatusLabel());

  // A step during a wait ends the wait; the next plays the next item.
  preview->StepButton()->click();
  // The step jumps the time to where the wait of 10 ends, 1.0 s; the second step plays row 3.
  EXPECT_EQ(Label(preview->TimeLabel()), "1.0 s");
  EXPECT_EQ(preview->HighlightedRow(), 2);
  preview->StepButton()->click();
  EXPECT_EQ(Shown().rows[1], Row("two"));
  EXPECT_EQ(preview->HighlightedRow(), 3);

  // Restart takes the list as it is now.
  List().AppendItem(MakeText(2, 0, "three"));
  // Restart rebuilds from the current list, so the appended row plays.
  preview->RestartButton()->click();
  EXPECT_EQ(Label(preview->TimeLabel()), "0.0 s");
  EXPECT_EQ(Shown().rows[1], Row("one"));
  preview->Play();
  PlayFor(2s);
  EXPECT_EQ(Shown().rows[2], Row("three"));
}

TEST_F(PreviewTest, ItemsBeyondTheBudgetAreCutAsAnUploadCutsThem) {
  // 30 texts of 33 bytes each; 960 bytes hold 28 of them after the 36 bytes of the frame.
  std::vector<SplashItem> items;
  for (int i = 0; i < 30; ++i) items.push_back(MakeText(i % 4, 0, "twenty characters!!!"));
  Fill(items);
  Open();
  EXPECT_EQ(preview->Budget(), 960);
  EXPECT_EQ(preview->PlacedItems(), 28);
  EXPECT_EQ(Label(preview->BudgetLabel()).rfind("Splash uses 959 from 960 bytes (no module connected", 0), 0u)
      << Label(preview->BudgetLabel());
  // Rows 28 and 29, shown to the user as items 29 and 30, are struck out.
  for (int row = 0; row < 30; ++row) EXPECT_EQ(RowCut(row), row >= 28) << row;

  EXPECT_FALSE(preview->Fits());
  EXPECT_TRUE(preview->CutLabel()->isVisible());
  EXPECT_EQ(Label(preview->CutLabel()).rfind("Items 29 to 30 do not fit", 0), 0u) << Label(preview->CutLabel());

  // The cut part is not played.
  preview->Play();
  PlayFor(10s);
  EXPECT_EQ(preview->Player().GetStatus(), SplashPlayer::Status::Finished);
  // The player finishes on index 27, the last placed item, and never reaches the cut ones.
  EXPECT_EQ(preview->Player().CurrentItem(), 27);

  // 28 items leave no room for the end marker: nothing is cut, but an upload still refuses.
  List().DeleteRow(29);
  List().DeleteRow(28);
  // Restart re-reads the list: all 28 are placed, yet Fits is false because the end marker has no
  // room.
  preview->Restart();
  EXPECT_EQ(preview->PlacedItems(), 28);
  EXPECT_FALSE(preview->Fits());
  EXPECT_EQ(Label(preview->CutLabel()), "The end marker does not fit: an upload refuses this splash.");
  for (int row = 0; row < 28; ++row) EXPECT_FALSE(RowCut(row)) << row;
  // 27 fit.
  List().DeleteRow(27);
  preview->Restart();
  EXPECT_TRUE(preview->Fits());
  EXPECT_FALSE(preview->CutLabel()->isVisible());
  // 27 items take 27 * 33 + 36 = 927 bytes.
  EXPECT_EQ(Label(preview->BudgetLabel()).rfind("Splash uses 927 from 960 bytes", 0), 0u);

  // Closing the preview leaves the list as it was.
  preview->Play();
  PlayFor(2s);
  // Destroying the preview must undo its strike-outs and highlights on the editor's rows.
  preview.reset();
  for (int row = 0; row < List().RowCount(); ++row) {
    EXPECT_FALSE(RowCut(row));
    EXPECT_FALSE(RowHighlighted(row));
  }
}

// An "lcd.ini" that fills the encoder's whole buffer (B + 64 bytes) leaves no room for the
// end marker the preview adds; a checking build catches a write past the buffer.
TEST_F(PreviewTest, InitialisationFillingTheWholeBufferIsPlayedWithoutAnyItem) {
  // Builds one lcd.ini line of the given number of bytes as hex: 81 first, then zero bytes.
  auto line = [](int bytes) {
    std::string text = "81";
    for (int k = 1; k < bytes; ++k) text += " 00";
    return text + "\n";
  };
  std::string ini;
  for (int k = 0; k < 15; ++k) ini += line(64);
  ini += line(42);  // 2 + 15 * 65 + 43 + 4 = 1024 = 960 + 64
  dir.Write("lcd.ini", ini);
  Fill({MakeText(0, 0, "A")});
  Open();
  EXPECT_FALSE(preview->Fits());
  // No item fits after the initialisation, so item 1 is reported as cut, and playing finishes
  // after the initialisation alone.
  EXPECT_EQ(preview->PlacedItems(), 0);
  EXPECT_EQ(Label(preview->CutLabel()).rfind("Items 1 to 1 do not fit", 0), 0u) << Label(preview->CutLabel());
  preview->Play();
  PlayFor(1s);
  EXPECT_EQ(preview->Player().GetStatus(), SplashPlayer::Status::Finished);
}

TEST_F(PreviewTest, AnLcdIniLineNoRecordHoldsIsNamed) {
  // The second line is 209 characters, the length of 70 bytes written as space-separated pairs,
  // which the label reports as 70 bytes; the line is named, yet the item is still placed.
  dir.Write("lcd.ini", "94 00 01 00 64 0C\n" + std::string(70 * 3 - 1, '1') + "\n");
  Fill({MakeText(0, 0, "A")});
  Open();
  EXPECT_FALSE(preview->Fits());
  EXPECT_TRUE(preview->CutLabel()->isVisible());
  EXPECT_EQ(Label(preview->CutLabel()).rfind("Line 2 of lcd.ini is too long: 70 bytes", 0), 0u)
      << Label(preview->CutLabel());
  EXPECT_EQ(preview->PlacedItems(), 1);
}

TEST_F(PreviewTest, ASplashThatNeverSwitchesTheDisplayOnIsPointedOutAndFixedInOneClick) {
  Fill({MakeText(0, 0, "A"), MakeTimer(20)});
  // Row 1 is selected so the fix can be seen to keep the selection on that item, which moves to
  // index 2.
  Select({1});
  Open().Play();
  // 3 s covers the 2 s built-in initialisation, which leaves the display off.
  PlayFor(3s);
  EXPECT_FALSE(Shown().displayOn);
  EXPECT_TRUE(preview->DisplayOffLabel()->isVisible());
  EXPECT_EQ(Label(preview->DisplayOffLabel()),
            "This splash never switches the display on: its text will not be visible. Add 'Display ON' at the start?");

  // The fix inserts a display-on command at the top and restarts playing with the new list.
  preview->DisplayOnButton()->click();
  EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeCommand({0x0C}), MakeText(0, 0, "A"), MakeTimer(20)}));
  EXPECT_EQ(List().FirstSelected(), 2) << "the selection stays on its item";
  EXPECT_FALSE(preview->DisplayOffLabel()->isVisible());
  EXPECT_TRUE(preview->IsPlaying()) << "started over with the new list";
  PlayFor(3s);
  EXPECT_TRUE(Shown().displayOn);
  EXPECT_EQ(Shown().rows[0], Row("A"));
}

TEST_F(PreviewTest, AWaitForeverHoldsThePreview) {
  Fill({MakeText(0, 0, "A"), MakeTimer(65535), MakeText(0, 0, "B")});
  Open().Play();
  // A timer of 65535 holds: after an hour, playing has stopped on row 1, with the time still at
  // 2.0 s, where the text was shown.
  PlayFor(1h);
  EXPECT_FALSE(preview->IsPlaying());
  EXPECT_EQ(preview->HighlightedRow(), 1);
  EXPECT_EQ(Label(preview->TimeLabel()), "2.0 s");
  EXPECT_EQ(Label(preview->StatusLabel()).rfind("Held for ever at item 2", 0), 0u) << Label(preview->StatusLabel());
  // The built-in initialisation switches the display off and this list never on again.
  EXPECT_FALSE(Shown().displayOn);
}

TEST_F(PreviewTest, TheEditorsButtonOpensOneWindowThatTakesTheListAsItIs) {
  Fill({MakeText(0, 0, "A")});
  // The preview is created as a child of the editor; a second click reuses that window and reloads
  // the changed list, now 2 items.
  editor->previewButton->click();
  QList<CSplashPreview*> windows = editor->findChildren<CSplashPreview*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_TRUE(windows[0]->IsPlaying());
  EXPECT_EQ(windows[0]->PlacedItems(), 1);
  List().AppendItem(MakeTimer(5));
  editor->previewButton->click();
  ASSERT_EQ(editor->findChildren<CSplashPreview*>().size(), 1);
  EXPECT_EQ(windows[0]->PlacedItems(), 2);
}

TEST_F(PreviewTest, OutlivesTheEditorsList) {
  Fill({MakeText(0, 0, "A"), MakeTimer(5)});
  Open().Play();
  PlayFor(3s);
  // The editor, and with it the list the preview was opened on, is destroyed first; restarting and
  // playing afterwards must not use the destroyed list.
  editor.reset();
  preview->Restart();
  PlayFor(3s);
  preview.reset();
}

}  // namespace
