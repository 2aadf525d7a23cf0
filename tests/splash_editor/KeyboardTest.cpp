/*
 * Drives the splash editor with key presses sent straight to its widgets. Enter on the list opens
 * the selected row's editor, Ctrl+Up/Down move the selected row, Delete removes it after asking,
 * and Escape closes the preview. Every editor dialog and the chooser are also checked for unique
 * mnemonics and Escape handling. The fixture's host supplies scripted dialog steps and prompter
 * answers in place of the user, so each press runs its whole handler before the next line.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <QDialog>
#include <functional>
#include <memory>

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
#include "splash_editor/CSplashPreview.h"
#include "splash_editor/CSplashSelector.h"
#include "support/ManualClock.h"
#include "tests/common/Mnemonics.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

// Sends only a KeyPress, never a release, through sendEvent, so the handler has finished when
// Press returns; the modifiers travel with the key, e.g. KeypadModifier for the keypad Enter.
void Press(QWidget *target, QKeyCombination key) {
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
  QCoreApplication::sendEvent(target, &press);
}

using SplashListKeysTest = EditorTest;

TEST_F(SplashListKeysTest, EnterEditsTheSelectedRow) {
  // Both the main Return key and the keypad Enter must open the editor; the list is emptied at the
  // top of each round so the second key starts from the same two rows.
  for (QKeyCombination enter :
       {QKeyCombination(Qt::Key_Return),
        QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)}) {
    List().DeleteAllRows();
    Fill({MakeLed(1), MakeLed(2)});
    Select({1});
    // The scripted step clicks the fifth LED button, which is bit 16, and accepts, so the selected
    // row 1 goes from MakeLed(2) to MakeLed(2 | 16).
    host.dialogs.steps = {
        Accept<CPopupLed>([](CPopupLed &d) { d.ledButtons[4]->click(); })};
    Press(&List(), enter);
    // toCombined in the failure message tells which of the two keys failed.
    EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeLed(1), MakeLed(2 | 16)}))
        << enter.toCombined();
  }
}

TEST_F(SplashListKeysTest, DeleteRemovesAfterAskingAndCtrlArrowsMove) {
  Fill({MakeLed(1), MakeLed(2), MakeLed(3)});
  Select({0});
  // The selection follows the moved row, so the second Ctrl+Down moves the same item again:
  // [1,2,3] becomes [2,1,3] and then [2,3,1]; Ctrl+Up brings it back one place.
  Press(&List(), QKeyCombination(Qt::ControlModifier, Qt::Key_Down));
  EXPECT_EQ(Items(),
            (std::vector<SplashItem>{MakeLed(2), MakeLed(1), MakeLed(3)}));
  Press(&List(), QKeyCombination(Qt::ControlModifier, Qt::Key_Down));
  EXPECT_EQ(Items(),
            (std::vector<SplashItem>{MakeLed(2), MakeLed(3), MakeLed(1)}));
  Press(&List(), QKeyCombination(Qt::ControlModifier, Qt::Key_Up));
  EXPECT_EQ(Items(),
            (std::vector<SplashItem>{MakeLed(2), MakeLed(1), MakeLed(3)}));

  // Answers are used in order: the first Delete is refused, the second confirmed; the selection is
  // still on MakeLed(1), now at index 1, so that row goes.
  host.prompter.answers = {false, true};
  Press(&List(), Qt::Key_Delete);
  EXPECT_EQ(Items().size(), 3u) << "Cancel keeps the row";
  Press(&List(), Qt::Key_Delete);
  EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeLed(2), MakeLed(3)}));
}

TEST_F(SplashListKeysTest, EscapeClosesThePreview) {
  Fill({MakeLed(1)});
  ManualClock clock;
  CSplashPreview preview(List(), host, clock);
  preview.show();
  ASSERT_TRUE(preview.isVisible());
  // Escape goes to the preview window itself, not to the list.
  Press(&preview, Qt::Key_Escape);
  EXPECT_FALSE(preview.isVisible());
}

// Every editor and the chooser: a letter once per dialog, every labelled letter leads to
// its control, and Escape closes the dialog as Cancel does, wherever the focus is.
TEST(DialogKeysTest, MnemonicsAreUniqueAndEscapeCloses) {
  // Each maker builds a fresh dialog, so the check sees it as constructed; the unique_ptr frees it
  // at the end of the loop statement.
  const std::vector<std::function<std::unique_ptr<QDialog>()>> makers = {
      [] { return std::make_unique<CPopupBrightness>(); },
      [] { return std::make_unique<CPopupContrast>(); },
      [] { return std::make_unique<CPopupBrightnessAutofade>(); },
      [] { return std::make_unique<CPopupContrastAutofade>(); },
      [] { return std::make_unique<CPopupText>(); },
      [] { return std::make_unique<CPopupDelay>(); },
      [] { return std::make_unique<CPopupCommand>(); },
      [] { return std::make_unique<CPopupLed>(); },
      [] { return std::make_unique<CPopupFont>(); },
      [] { return std::make_unique<CPopupRepeat>(); },
      [] { return std::make_unique<CPopupTextAutoscroll>(); },
      [] { return std::make_unique<CPopupLedAutoscroll>(); },
      [] { return std::make_unique<CSplashSelector>(); },
  };
  for (const auto &make : makers) ExpectMnemonicsAndEscape(*make());
}

} // namespace
