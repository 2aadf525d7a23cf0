/*
 * Tests how QtPrompter picks a box's icon from the message text, and that the real modal boxes
 * carry it. A zero-delay timer runs inside each box's own modal loop, where it reads the box and
 * then answers it or withdraws the question. The test returns only once the box has closed.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "widgets/QtPrompter.h"

namespace {

// The cases fix the mapping by example. Errors, refusals and warnings about bad input get Warning.
// A failed restart that needs the program restarted gets Critical. Status and success notes get
// Information. A trailing newline does not change the choice.
TEST(QtPrompterTest, NoticesWearTheIconOfWhatTheySay) {
  struct Case {
    const char* text;
    QMessageBox::Icon icon;
  } cases[] = {
      {"ERROR: File write 05 (Block too big)", QMessageBox::Warning},
      {"ERROR: Could not upload splash to LCD!", QMessageBox::Warning},
      {"Device not found!\n", QMessageBox::Warning},
      {"Connect first!", QMessageBox::Warning},
      {"Not enabled in this mode!", QMessageBox::Warning},
      {"Hex file seems to be invalid!", QMessageBox::Warning},
      {"Cannot intercalate (mix) repeat blocks!", QMessageBox::Warning},
      {"Start or end address eronated! (start>=end)", QMessageBox::Warning},
      {"Device could not be restarted! The program has to be restarted!", QMessageBox::Critical},
      {"The splash is cut at the module's budget of 960 bytes: 2 items are left out!", QMessageBox::Warning},
      {"Status: File write completed", QMessageBox::Information},
      {"Splash uploaded successfully!", QMessageBox::Information},
      {"The two files are identical!", QMessageBox::Information},
      {"Already connected\n", QMessageBox::Information},
  };
  for (const Case& c : cases) EXPECT_EQ(QtPrompter::IconFor(c.text), c.icon) << c.text;
}

// Shows a prompt and answers it with the given button, noting the box's icon.
template <typename Show>
QMessageBox::Icon IconOfBox(Show show, QMessageBox::StandardButton answer) {
  // This stays NoIcon unless the timer finds a modal box.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // A zero-delay timer fires only once an event loop runs. The first loop to run is the box's own
  // modal loop, started by show(), so the box is already the active modal widget.
  QTimer::singleShot(0, [&icon, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    icon = box->icon();
    box->button(answer)->click();
  });
  // This blocks until the timer's click closes the box.
  show();
  return icon;
}

TEST(QtPrompterTest, BoxesShowTheirIcons) {
  QtPrompter prompter;
  EXPECT_EQ(IconOfBox([&] { prompter.Message("ERROR: Memory read 05"); }, QMessageBox::Ok), QMessageBox::Warning);
  EXPECT_EQ(IconOfBox([&] { prompter.Message("Status: Erasing completed"); }, QMessageBox::Ok),
            QMessageBox::Information);
  bool yes = false;
  EXPECT_EQ(IconOfBox([&] { yes = prompter.AskYesNo("Are you sure you want to switch the mode?"); },
                      QMessageBox::Yes),
            QMessageBox::Question);
  EXPECT_TRUE(yes);
  bool ok = true;
  EXPECT_EQ(IconOfBox([&] { ok = prompter.AskOkCancel("Are you sure?"); }, QMessageBox::Cancel),
            QMessageBox::Question);
  EXPECT_FALSE(ok);
}

// A question whose reason has gone is taken back: the box closes as if answered No (or
// Cancel), and a withdrawal with no question up does nothing.
TEST(QtPrompterTest, AWithdrawnQuestionClosesAsAnsweredNo) {
  QtPrompter prompter;
  // A withdrawal with no question up must change nothing, including the questions asked later.
  prompter.WithdrawQuestion();
  const auto withdrawLater = [&prompter] {
    QTimer::singleShot(0, [&prompter] {
      ASSERT_NE(QApplication::activeModalWidget(), nullptr) << "the question is up";
      prompter.WithdrawQuestion();
    });
  };
  // The timer is armed before each question, so it fires inside that question's modal loop.
  withdrawLater();
  EXPECT_FALSE(prompter.AskYesNo("Abort it?"));
  withdrawLater();
  EXPECT_FALSE(prompter.AskOkCancel("Are you sure?"));
  withdrawLater();
  // A withdrawn three-way question reads as Cancel. The two-way ones read as false.
  EXPECT_EQ(prompter.AskYesNoCancel("Switch the display on?"), Prompter::Answer::Cancel);
  // Every withdrawn box has closed, so no modal widget is left behind.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
