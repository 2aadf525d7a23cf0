#include <QLabel>
#include <QProgressBar>
#include <thread>

#include "app/CCardFlash.h"
#include "app/CCardLCD.h"
#include "app/ProgressPacer.h"
#include "protocol/HIDVorlix4x20.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "tests/app/CardFixture.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/BytePattern.h"

namespace {

using Page = CBaseClassForCards::Page;

// Records what the status line showed while each message box was open.
class StatusAtMessagePrompter : public ScriptedPrompter {
 public:
  void Message(const std::string& text) override {
    ScriptedPrompter::Message(text);
    statusWhileShown.push_back(status ? status->text().toStdString() : std::string());
  }
  QLabel* status = nullptr;
  std::vector<std::string> statusWhileShown;
};

// The window without a module: events are handed to it directly, as the protocol object
// raises them on the thread that runs a memory operation.
class ShellEvents : public ShellTest {
 protected:
  void SetUp() override {
    window = std::make_unique<CVorlix4x20Dlg>(counting, clock, boxes, dialogs);
    flashStatus = Sheet().FlashCard()->StatusLine();
    flashBar = Sheet().FlashCard()->ProgressBar();
    splashStatus = Sheet().SplashCard()->Editor()->StatusLine();
    splashBar = Sheet().SplashCard()->Editor()->ProgressBar();
  }

  void Show(Page page) { Sheet().setCurrentIndex(page); }

  StatusAtMessagePrompter boxes;
  QLabel* flashStatus = nullptr;
  QProgressBar* flashBar = nullptr;
  QLabel* splashStatus = nullptr;
  QProgressBar* splashBar = nullptr;
};

struct ProgressCase {
  Page active;
  int32_t code;
  int32_t total;
  uint32_t current;
  const char* text;  // expected on the active page's status line; other pages keep theirs
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << "page " << c.active << ", code " << c.code; }

std::string ProgressCaseName(const ::testing::TestParamInfo<ProgressCase>& info) {
  const char* pages[] = {"Lcd", "Font", "Splash", "Flash"};
  return std::string(pages[info.param.active]) + "Page_Code" + std::to_string(info.param.code) + "_" +
         std::to_string(info.index);
}

class ShellProgress : public ShellEvents, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ShellProgress, GoesToTheActivePagesStatusOnly) {
  const ProgressCase& c = GetParam();
  Show(c.active);
  struct Display {
    Page page;
    QLabel* status;
    QProgressBar* bar;
    QString text;
    int maximum;
    int value;
  } displays[] = {
      {Page::kFlashPage, flashStatus, flashBar, flashStatus->text(), flashBar->maximum(), flashBar->value()},
      {Page::kSplashPage, splashStatus, splashBar, splashStatus->text(), splashBar->maximum(), splashBar->value()},
  };

  window->OnDeviceEvent(false, c.code, c.total, c.current);
  // A first step is drawn a gap after it came.
  clock.Advance(ProgressPacer::kGap);
  const bool onAPage = c.active == Page::kFlashPage || c.active == Page::kSplashPage;
  if (onAPage) {
    QProgressBar* bar = c.active == Page::kFlashPage ? flashBar : splashBar;
    EXPECT_TRUE(WaitUntil([&] { return bar->value() == static_cast<int>(c.current); }));
  } else {
    Settle(100);
  }
  for (const Display& d : displays) {
    if (d.page == c.active) {
      EXPECT_EQ(d.status->text().toStdString(), c.text);
      EXPECT_EQ(d.bar->maximum(), c.total);
      EXPECT_EQ(d.bar->value(), static_cast<int>(c.current));
    } else {
      EXPECT_EQ(d.status->text(), d.text) << d.page;
      EXPECT_EQ(d.bar->maximum(), d.maximum) << d.page;
      EXPECT_EQ(d.bar->value(), d.value) << d.page;
    }
  }
  EXPECT_TRUE(boxes.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ShellProgress,
    ::testing::Values(ProgressCase{Page::kFlashPage, EVENT_ERASE_PROGRESS, 255, 7, "Erasing 7 from 255"},
                      ProgressCase{Page::kFlashPage, EVENT_WRITE_PROGRESS, 40, 40, "Writing 40 from 40"},
                      ProgressCase{Page::kSplashPage, EVENT_READ_PROGRESS, 16, 3, "Reading 3 from 16"},
                      ProgressCase{Page::kLcdPage, EVENT_WRITE_PROGRESS, 10, 1, ""},
                      ProgressCase{Page::kFontPage, EVENT_ERASE_PROGRESS, 10, 1, ""}),
    ProgressCaseName);

TEST_F(ShellEvents, ResultBoxComesFirstThenTheStatusIsCleared) {
  Show(Page::kFlashPage);
  boxes.status = flashStatus;
  window->OnDeviceEvent(false, EVENT_WRITE_PROGRESS, 20, 20);
  window->OnDeviceEvent(false, EVENT_OPERATION_DONE, OP_WRITE, 0);
  EXPECT_EQ(boxes.messages, std::vector<std::string>{"Status: File write completed"});
  EXPECT_EQ(boxes.statusWhileShown, std::vector<std::string>{"Writing 20 from 20"});
  EXPECT_EQ(flashStatus->text(), "");
  EXPECT_EQ(flashBar->value(), 0);
  EXPECT_EQ(flashBar->maximum(), 20) << "the range stays";

  window->OnDeviceEvent(false, EVENT_READ_PROGRESS, 8, 2);
  window->OnDeviceEvent(false, EVENT_OPERATION_FAILED, OP_READ, 0xFFFF0005);
  EXPECT_EQ(boxes.messages.back(), "ERROR: Memory read 05 (Block too big)");
  EXPECT_EQ(boxes.statusWhileShown.back(), "Reading 2 from 8");
  EXPECT_EQ(flashStatus->text(), "");
}

TEST_F(ShellEvents, SplashPageShowsFailuresButNotCompletions) {
  Show(Page::kSplashPage);
  window->OnDeviceEvent(false, EVENT_WRITE_PROGRESS, 9, 4);
  window->OnDeviceEvent(false, EVENT_OPERATION_DONE, OP_WRITE, 0);
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_EQ(splashStatus->text(), "");
  EXPECT_EQ(splashBar->value(), 0);

  window->OnDeviceEvent(false, EVENT_WRITE_PROGRESS, 9, 4);
  window->OnDeviceEvent(false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-100));
  EXPECT_EQ(boxes.messages, std::vector<std::string>{"ERROR: File write - Invalid hexfile"});
  EXPECT_EQ(splashStatus->text(), "");
}

TEST_F(ShellEvents, QuietResultsShowNoBoxButStillClearTheStatus) {
  Show(Page::kFlashPage);
  window->OnDeviceEvent(false, EVENT_ERASE_PROGRESS, 4, 4);
  window->OnDeviceEvent(true, EVENT_OPERATION_DONE, OP_ERASE, 0);
  window->OnDeviceEvent(true, EVENT_OPERATION_FAILED, OP_ERASE, 1);
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_EQ(flashStatus->text(), "");
}

TEST_F(ShellEvents, KeysAndInfraredFromReaderThreadsReachTheLcdPageOnItsThread) {
  Show(Page::kFlashPage);
  CCardLCD* lcd = Sheet().LcdCard();
  std::thread reader([this] {
    for (int key = 1; key <= 8; ++key) window->OnDeviceEvent(false, EVENT_KEYS, key, 0);
    window->OnDeviceEvent(false, EVENT_KEYS, 3, 0);
    window->OnDeviceEvent(false, EVENT_IR, 4, 0x20);
  });
  reader.join();
  // Nothing was touched on the reader thread.
  EXPECT_EQ(lcd->FirstKey(), 0);
  EXPECT_EQ(lcd->IrIndicator()->value(), 0);
  ASSERT_TRUE(WaitUntil([&] { return lcd->IrIndicator()->value() != 0; }));
  EXPECT_EQ(lcd->FirstKey(), 3) << "events are applied in the order they came";
  EXPECT_EQ(lcd->SecondKey(), 0);
  EXPECT_EQ(Sheet().currentIndex(), Page::kFlashPage);
}

// A real erase on the virtual module: its progress reaches the flash page while it runs,
// its result box follows.
TEST_F(ShellTest, EraseOnTheModuleReportsProgressAndResult) {
  StatusAtMessagePrompter boxes;
  OpenWith(ModuleEmulator::Mode::Flasher, &boxes);
  CCardFlash& flash = *Sheet().FlashCard();
  boxes.status = flash.StatusLine();
  ASSERT_EQ(Sheet().currentIndex(), CBaseClassForCards::kFlashPage);

  window->CommandProtocol()->EraseFlash(false, 0x2000, 0x2100);
  ASSERT_EQ(boxes.messages, std::vector<std::string>{"Status: Erasing completed"});
  const std::string& shown = boxes.statusWhileShown[0];
  EXPECT_EQ(shown.rfind("Erasing ", 0), 0u) << shown;
  EXPECT_EQ(flash.StatusLine()->text(), "");
  EXPECT_EQ(flash.ProgressBar()->value(), 0);
  EXPECT_GT(flash.ProgressBar()->maximum(), 0);

  window->CommandProtocol()->EraseFlash(false, 0x0000, 0x0040);  // the boot block refuses
  ASSERT_EQ(boxes.messages.size(), 2u);
  EXPECT_EQ(boxes.messages[1].rfind("ERROR: Erasing flash ", 0), 0u) << boxes.messages[1];
  window.reset();  // before the prompter it holds
}

// A firmware write with read-back run as the flash page runs it, on a worker thread, its
// progress reported on every request: the bar changes at most 30 times a second of the
// window's clock (which the module's 2 ms latency moves on), and the last step is on the
// screen while the result box is up.
TEST_F(ShellTest, ProgressReachesTheScreenAtMostThirtyTimesASecond) {
  StatusAtMessagePrompter boxes;
  OpenWith(ModuleEmulator::Mode::Flasher, &boxes);
  module->SetLatency(std::chrono::milliseconds(2));
  CCardFlash& flash = *Sheet().FlashCard();
  boxes.status = flash.StatusLine();
  ASSERT_EQ(Sheet().currentIndex(), CBaseClassForCards::kFlashPage);
  dir.Write("fw.hex", HexFileText(0x2000, BytePattern(0x1000, 3)));
  std::vector<Clock::Duration> changes;
  QObject::connect(flash.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
    if (value != 0) changes.push_back(clock.Now());
  });

  const Clock::Duration start = clock.Now();
  bool written = false;
  window->RunOperation([&] {
    written = window->CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, "fw.hex",
                                                      HIDVorlix4x20::kNoLimit);
  });
  ASSERT_TRUE(written);
  const Clock::Duration took = clock.Now() - start;
  ASSERT_EQ(boxes.messages, std::vector<std::string>{"Status: File write completed"});
  // 64 erases, 128 writes and 128 reads, each a step of its own.
  EXPECT_EQ(boxes.statusWhileShown[0], "Reading 128 from 128");
  EXPECT_GE(took, std::chrono::milliseconds(320 * 4));
  ASSERT_FALSE(changes.empty());
  // Every change but the last (the final step, shown at once before the result) waited its
  // turn.
  for (size_t i = 1; i + 1 < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], ProgressPacer::kGap) << "change " << i;
  }
  EXPECT_LE(changes.size(), static_cast<size_t>(took / ProgressPacer::kGap) + 2);
  window.reset();  // before the prompter it holds
}

// A file the operation cannot use: the box names it and the system's reason below the
// operation's own message.
TEST_F(ShellTest, FileProblemBoxesNameTheFileAndTheReason) {
  StatusAtMessagePrompter boxes;
  OpenWith(ModuleEmulator::Mode::Flasher, &boxes);
  window->CommandProtocol()->ReadToHexFile(false, MEMORY_FLASH, "/nonexistent/dir/x.hex", 0x2000, 0x2040);
  window->CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, "/nonexistent/fw.hex", HIDVorlix4x20::kNoLimit);
  EXPECT_EQ(boxes.messages,
            (std::vector<std::string>{"ERROR: Memory read - File not written\ncannot create /nonexistent/dir/x.hex: No such file or directory",
                                      "ERROR: File write - Invalid hexfile\ncannot open /nonexistent/fw.hex: No such file or directory"}));
  window.reset();  // before the prompter it holds
}

// A write refused for its file says where and why on a second line of its box.
TEST_F(ShellTest, RefusedFileNamesLineAndReasonBelowTheMessage) {
  OpenWith(ModuleEmulator::Mode::Flasher);
  dir.Write("unknown-type.hex", ":0820000052D44D269CD8CF1EDE\n:0400000600002000D6\n:00000001FF\n");
  dir.Write("combined.hex", ":0800000052D44D269CD8CF1EFE\n:0820000052D44D269CD8CF1EDE\n:00000001FF\n");
  EXPECT_FALSE(window->CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, "unknown-type.hex", 0xFFFFFFFF));
  EXPECT_FALSE(window->CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, "combined.hex", 0xFFFFFFFF));
  EXPECT_EQ(prompter.messages,
            (std::vector<std::string>{"ERROR: File write - Invalid hexfile\nline 2: record type 06 is not supported",
                                      "ERROR: File write - Not a firmware file\nThe file holds data at 0x0000, inside "
                                      "the boot loader's area; a firmware file starts at 0x2000. Nothing was sent to "
                                      "the module."}));
}

}  // namespace
