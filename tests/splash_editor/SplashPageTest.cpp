/*
 * Drives the splash page and its editor through the EditorTest fixture. Fill loads items, Select
 * picks rows, and Items and Texts read the list back. The host's prompter and dialogs hold
 * scripted answers that are used up as the editor asks. The tests cover the empty start, the
 * framed labels, a status line that never moves the layout, and the list actions, each of which
 * works on the run of rows that starts at the first selected one. Timer items with distinct delays
 * serve as row markers.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <vector>

#include "splash_editor/CCardSplash.h"
#include "splash_editor/CPopupRepeat.h"
#include "tests/splash_editor/EditorFixture.h"

namespace {

using SplashPageTest = EditorTest;

// Each delay becomes one timer item, so an expected list reads as the order of its delays.
std::vector<SplashItem> Timers(std::initializer_list<int> delays) {
  std::vector<SplashItem> items;
  for (int d : delays) items.push_back(MakeTimer(d));
  return items;
}

TEST_F(SplashPageTest, StartsEmptyWithEveryButton) {
  // Builds a page on its own host to check the state a new page starts in.
  FakeHost pageHost;
  CCardSplash page(pageHost);
  ASSERT_NE(page.Editor(), nullptr);
  CSplashDialog& e = *page.Editor();
  EXPECT_EQ(e.StatusLine()->text(), "---");
  EXPECT_EQ(e.ProgressBar()->value(), 0);
  EXPECT_EQ(e.List()->RowCount(), 0);
  EXPECT_EQ(e.List()->headerItem()->text(0), "Splash screen");
  // The ampersands mark each button's keyboard mnemonic and are part of the expected text.
  const std::vector<std::pair<QPushButton*, QString>> buttons = {
      {e.downloadButton, "Do&wnload from LCD"}, {e.uploadButton, "&Upload to LCD"},
      {e.startSplashButton, "S&tart splash on LCD"}, {e.cleanButton, "&Clean splash list"},
      {e.importButton, "&Import *.hex"}, {e.appendButton, "&Append"},
      {e.deleteButton, "&Delete"}, {e.insertAfterButton, "Insert afte&r ..."},
      {e.insertBeforeButton, "Insert &before ..."}, {e.moveUpButton, "Move u&p"},
      {e.moveDownButton, "Move dow&n"}, {e.addCycleButton, "Add c&ycle"},
  };
  for (const auto& [button, text] : buttons) {
    EXPECT_EQ(button->text(), text);
    EXPECT_TRUE(button->isEnabled());
  }
  // The editor fills the page.
  page.resize(800, 600);
  page.show();
  EXPECT_EQ(e.geometry(), page.rect());
  EXPECT_EQ(page.Editor(), &e) << "created once";
}

// The status line and the two hints are framed on all four sides, also on a white page
// with a white light shade, as Windows draws the tab page and its 3D edges.
TEST_F(SplashPageTest, FramedTextsAreWholeOnAWhitePage) {
  FakeHost pageHost;
  CCardSplash page(pageHost);
  QPalette white = page.palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Light})
    white.setColor(role, Qt::white);
  page.setPalette(white);
  page.resize(800, 600);
  page.show();
  int framed = 0;
  for (QLabel* label : page.Editor()->findChildren<QLabel*>()) {
    // Only framed labels are checked, and exactly three must be found.
    if (label->frameShape() == QFrame::NoFrame) continue;
    ++framed;
    const QImage image = label->grab().toImage();
    const int w = image.width(), h = image.height();
    // Each side's two outermost lines, in the middle of that side.
    const std::vector<std::pair<const char*, std::array<QPoint, 2>>> sides = {
        {"left", {QPoint(0, h / 2), QPoint(1, h / 2)}},
        {"top", {QPoint(w / 2, 0), QPoint(w / 2, 1)}},
        {"right", {QPoint(w - 1, h / 2), QPoint(w - 2, h / 2)}},
        {"bottom", {QPoint(w / 2, h - 1), QPoint(w / 2, h - 2)}},
    };
    for (const auto& [side, points] : sides) {
      // The darker of a side's two outermost pixels counts, so an edge drawn one pixel in still
      // passes; below gray 200 it stands out against white.
      const int darkest = std::min(qGray(image.pixel(points[0])), qGray(image.pixel(points[1])));
      EXPECT_LT(darkest, 200) << label->text().toStdString() << ": no " << side << " edge";
    }
  }
  EXPECT_EQ(framed, 3);
}

TEST_F(SplashPageTest, StatusLineKeepsItsHeightWhateverItHolds) {
  FakeHost pageHost;
  CCardSplash page(pageHost);
  page.show();
  CSplashDialog& e = *page.Editor();
  // As tight as the main window holds it: no spare room to hide a change in.
  page.resize(page.minimumSizeHint().expandedTo(e.minimumSizeHint()));
  auto layoutNow = [&] {
    // Flushes pending layout requests so that the height and position reflect the text just set,
    // not the previous layout.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return std::make_pair(e.StatusLine()->height(), e.uploadButton->mapTo(&e, QPoint(0, 0)));
  };
  const auto start = layoutNow();
  // Empty, short and long texts alternate; any growth of the line would shift the upload button.
  for (const char* text : {"", "Splash uploaded!", "ERROR: Could not write temporary splash file!", "",
                           "Writing 3 from 7"}) {
    e.StatusLine()->setText(text);
    EXPECT_EQ(layoutNow(), start) << '"' << text << '"';
  }
}

TEST_F(SplashPageTest, ActionsTreatTheRunFromTheFirstSelectedRow) {
  Fill(Timers({0, 1, 2, 3, 4, 5, 6, 7}));
  // Rows 1, 4 and 7 give a run of three rows from row 1, so delays 1, 2 and 3 are removed, not the
  // rows that were selected.
  Select({1, 4, 7});
  host.prompter.answers = {true};
  editor->deleteButton->click();
  EXPECT_EQ(host.prompter.questions, std::vector<std::string>{"Are you sure?"});
  EXPECT_EQ(Items(), Timers({0, 4, 5, 6, 7}));
}

TEST_F(SplashPageTest, MovesKeepTheRunSelected) {
  Fill(Timers({0, 1, 2, 3}));
  Select({2, 3});
  editor->moveUpButton->click();
  // Rows 2 and 3 move above row 1 together, and the selection follows them to start at row 1.
  EXPECT_EQ(Items(), Timers({0, 2, 3, 1}));
  EXPECT_EQ(List().FirstSelected(), 1);
  EXPECT_EQ(List().SelectedCount(), 2);
  editor->moveDownButton->click();
  EXPECT_EQ(Items(), Timers({0, 1, 2, 3}));
  // The timer made with 1 shows as 100 msec in the list.
  EXPECT_EQ(Texts()[1], "Timer: 100 msec");
  Select({0});
  editor->moveUpButton->click();
  EXPECT_EQ(Items(), Timers({0, 1, 2, 3}));
}

TEST_F(SplashPageTest, AddCycleAsksForTheCountAndWrapsTheRun) {
  Fill(Timers({0, 1, 2}));
  Select({1});
  // The count box starts at "0"; this step sets it to 3 and accepts.
  host.dialogs.steps = {Accept<CPopupRepeat>([](CPopupRepeat& d) {
    EXPECT_EQ(d.countBox->text(), "0");
    d.countBox->setText("3");
  })};
  editor->addCycleButton->click();
  // The run is wrapped: a cycle start with the count goes before it and a cycle stop after it.
  EXPECT_EQ(Items(), (std::vector<SplashItem>{MakeTimer(0), MakeCycleStart(3), MakeTimer(1), MakeCycleStop(),
                                               MakeTimer(2)}));
  EXPECT_EQ(Texts()[1], "Start block (repeat: 3)");

  // Cancelled: nothing added.
  Select({0});
  // Rejecting the dialog leaves the list at its five rows.
  host.dialogs.steps = {[](QDialog&) { return int(QDialog::Rejected); }};
  editor->addCycleButton->click();
  EXPECT_EQ(List().RowCount(), 5);
}

TEST_F(SplashPageTest, CleaningAsksOnlyWhenThereIsSomethingToLose) {
  // An empty list is cleared without a question.
  editor->cleanButton->click();
  EXPECT_TRUE(host.prompter.questions.empty());

  Fill(Timers({1, 2}));
  // The first answer declines and keeps both rows; the second confirms.
  host.prompter.answers = {false, true};
  editor->cleanButton->click();
  EXPECT_EQ(List().RowCount(), 2);
  editor->cleanButton->click();
  EXPECT_EQ(List().RowCount(), 0);
  // The question, and below it that the module's splash is not touched.
  EXPECT_EQ(host.prompter.questions,
            std::vector<std::string>(
                2,
                "Are you sure you want to delete the splash content?\nOnly the list in this editor "
                "is cleared; the splash stored in the module stays until an upload replaces it."));
}

TEST_F(SplashPageTest, WithoutAModuleTransfersFailQuietlyAndStartDoesNothing) {
  Fill(Timers({1}));
  // With no module, the start button leaves the status line as it was.
  editor->startSplashButton->click();
  EXPECT_EQ(editor->StatusLine()->text(), "---");
  host.prompter.answers = {true};
  // Download still asks first; when it fails it reports the failure and keeps the list.
  editor->downloadButton->click();
  EXPECT_EQ(editor->StatusLine()->text(), "Download failed");
  EXPECT_EQ(List().RowCount(), 1);
}

}  // namespace
