#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "app/CCardFlash.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/ModeSwitchTiming.h"
#include "tests/app/CardFixture.h"
#include "tests/app/ShellFixture.h"

// The window's waits (mode switch, replies during memory operations) run on the fake clock
// while the window keeps handling its events.

namespace {

using Mode = ModuleEmulator::Mode;
using std::chrono::milliseconds;

// A fake clock that, at every wait it is asked to watch, has the window repaint and run a
// probe on its own thread, and notes whether that happened while the wait was pending.
class LivenessClock : public ManualClock {
 public:
  struct Look {
    bool painted = false;
    std::string title;
    bool pagesEnabled = true;
  };

  void Watch(QWidget& shown, QWidget& pages) {
    window = &shown;
    this->pages = &pages;
    counter.paints = &paints;
    shown.installEventFilter(&counter);
  }
  // Runs on the window's thread during each watched wait.
  std::function<void()> probe;
  bool watchReplies = false;

  void Sleep(Duration d) override {
    // Only the window's own waits (its looks at the bus); the virtual module's frame delays
    // are short.
    if (d >= ModeSwitchTiming::kBusLook) LookAtWindow();
    ManualClock::Sleep(d);
  }
  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override {
    if (watchReplies && timeout == HIDVorlix4x20::kReplyTimeout) LookAtWindow();
    return ManualClock::WaitFor(signal, ready, timeout);
  }

  std::vector<Look> Looks() {
    std::lock_guard<std::mutex> guard(mutex);
    return looks;
  }

 private:
  struct PaintCounter : QObject {
    std::atomic<int>* paints = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*paints;
      return false;
    }
  };

  void LookAtWindow() {
    if (!window) return;
    Look look;
    if (QThread::currentThread() == window->thread()) {
      // Waiting on the window's own thread: nothing can paint until the wait is over.
      std::lock_guard<std::mutex> guard(mutex);
      looks.push_back(look);
      return;
    }
    const int before = paints.load();
    auto seen = std::make_shared<Look>();
    auto probed = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        window,
        [this, seen, probed] {
          window->update();
          seen->title = window->windowTitle().toStdString();
          seen->pagesEnabled = pages->isEnabled();
          if (probe) probe();
          probed->store(true);
        },
        Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((!probed->load() || paints.load() == before) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    look = *seen;
    look.painted = probed->load() && paints.load() > before;
    std::lock_guard<std::mutex> guard(mutex);
    looks.push_back(look);
  }

  QWidget* window = nullptr;
  QWidget* pages = nullptr;
  std::atomic<int> paints{0};
  PaintCounter counter;
  std::mutex mutex;
  std::vector<Look> looks;
};

struct LiveRig {
  explicit LiveRig(Mode mode) : module(clock, mode), backend(module) {
    window = std::make_unique<CVorlix4x20Dlg>(backend, clock, prompter, dialogs);
    window->InitialiseDialog();
    window->show();
    clock.Watch(*window, *window->CardSheet());
  }
  ~LiveRig() { window.reset(); }

  LivenessClock clock;
  ModuleEmulator module;
  EmulatorBackend backend;
  ScriptedPrompter prompter;
  FakeDialogRunner dialogs;
  std::unique_ptr<CVorlix4x20Dlg> window;
};

// Runs the flash page's firmware write with the file chosen.
void WriteFirmware(LiveRig& rig, const std::string& file) {
  CCardFlash& flash = *rig.window->CardSheet()->FlashCard();
  rig.prompter.files.push_back(file);
  const auto found = flash.ActionList()->findItems("Write firmware (0x2000-0x5FFF)", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  flash.ActionList()->setCurrentItem(found.front());
  flash.RunSelectedAction();
}

TEST(ShellLiveness, TheWindowPaintsThroughTheModeSwitchWaitsWithItsPagesDisabled) {
  LiveRig rig(Mode::Normal);
  rig.module.SetRestartDelay(milliseconds(1500));
  rig.window->SwitchDeviceMode();

  const std::vector<LivenessClock::Look> looks = rig.clock.Looks();
  // A look at the bus every 100 ms until the module is back.
  ASSERT_GE(looks.size(), 14u);
  ASSERT_LE(looks.size(), 16u);
  for (size_t i = 0; i < looks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(looks[i].painted);
    EXPECT_EQ(looks[i].title, "Switching to the boot loader (flasher mode) ...");
    EXPECT_FALSE(looks[i].pagesEnabled);
  }
  EXPECT_EQ(rig.module.CurrentMode(), Mode::Flasher);
  EXPECT_TRUE(rig.window->CardSheet()->isEnabled());
  EXPECT_FALSE(rig.window->Switching());
}

TEST(ShellLiveness, AFirmwareUpdatePaintsAndTakesNoClicksMeanwhile) {
  TempDir dir;
  std::vector<uint8_t> bytes(64, 0x5A);
  dir.Write("firmware.hex", HexFileText(0x2000, bytes));
  LiveRig rig(Mode::Flasher);
  CCardFlash& flash = *rig.window->CardSheet()->FlashCard();
  QPushButton* switchButton = flash.SwitchButton();
  rig.prompter.defaultAnswer = false;  // should a switch be asked for, it is declined
  rig.clock.probe = [switchButton] {
    const QPointF at(switchButton->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, switchButton->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(switchButton, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, switchButton->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(switchButton, &release);
  };
  rig.clock.watchReplies = true;

  WriteFirmware(rig, "firmware.hex");
  rig.clock.watchReplies = false;

  const std::vector<LivenessClock::Look> looks = rig.clock.Looks();
  ASSERT_GE(looks.size(), 3u);  // an erase and two records at least
  for (const LivenessClock::Look& look : looks) EXPECT_TRUE(look.painted);
  EXPECT_TRUE(rig.prompter.questions.empty()) << "the click reached the switch button";
  EXPECT_EQ(rig.prompter.messages, std::vector<std::string>{"Status: File write completed"});

  // Afterwards the button works again.
  rig.clock.probe = nullptr;
  switchButton->click();
  EXPECT_EQ(rig.prompter.questions.size(), 1u);
}

// The close box during a firmware write: the window asks, never vanishes under the write,
// and shows how the write ended. Abort closes it after that result; No keeps it open.
TEST(ShellLiveness, ClosingDuringAFirmwareWriteAsksWaitOrAbortAndShowsTheResult) {
  const struct {
    bool abort;
    std::string message;
  } cases[] = {
      {false, "Status: File write completed"},
      {true, "ERROR: File write - Aborted\nStopped by the user: the firmware is incomplete, so its first block "
             "(0x2000) is erased: the module stays in flasher mode until a firmware is written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.abort ? "abort" : "wait");
    TempDir dir;
    const std::vector<uint8_t> bytes(128, 0x5A);
    dir.Write("firmware.hex", HexFileText(0x2000, bytes));
    LiveRig rig(Mode::Flasher);
    rig.prompter.answers.push_back(c.abort);
    bool closed = false;
    bool visibleAtResult = false;
    rig.clock.probe = [&rig, &closed] {
      if (closed) return;
      closed = true;
      rig.window->close();
    };
    rig.clock.watchReplies = true;
    WriteFirmware(rig, "firmware.hex");
    rig.clock.watchReplies = false;
    rig.clock.probe = nullptr;
    visibleAtResult = rig.window->isVisible();

    EXPECT_TRUE(closed);
    EXPECT_EQ(rig.prompter.questions, std::vector<std::string>{CVorlix4x20Dlg::kCloseDuringOperation});
    EXPECT_EQ(rig.prompter.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(visibleAtResult) << "the result is shown before the window goes";
    if (c.abort) {
      EXPECT_TRUE(WaitUntil([&rig] { return !rig.window->isVisible(); }))
          << "Yes closes the window";
    } else {
      Settle(50);
      EXPECT_TRUE(rig.window->isVisible()) << "No keeps the window";
    }
    // Aborted: the first block is erased, so the half-written firmware cannot start.
    const std::vector<uint8_t> held = rig.module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, c.abort ? 64 : 128);
    EXPECT_EQ(held, c.abort ? std::vector<uint8_t>(64, 0xFF) : bytes);
    // Once the operation is over, the close box closes.
    EXPECT_TRUE(rig.window->close());
  }
}

// The write ends while the close question is still up: the question is taken back before
// the result is shown, and the window closes after the result, as the user asked.
TEST(ShellLiveness, AWriteThatEndsUnderTheCloseQuestionTakesItBackAndClosesAfterTheResult) {
  TempDir dir;
  const std::vector<uint8_t> bytes(128, 0x5A);
  dir.Write("firmware.hex", HexFileText(0x2000, bytes));
  LiveRig rig(Mode::Flasher);
  // The person would say Yes, but is slower than the write.
  rig.prompter.answers.push_back(true);
  rig.prompter.whileAsking = [&rig] {
    WaitUntil([&rig] { return !rig.prompter.messages.empty(); });
  };
  bool asked = false;
  rig.clock.probe = [&rig, &asked] {
    if (asked) return;
    asked = true;
    // Asked from the window's own loop, so that the write goes on meanwhile.
    QTimer::singleShot(0, rig.window.get(), [&rig] { rig.window->close(); });
  };
  rig.clock.watchReplies = true;
  WriteFirmware(rig, "firmware.hex");
  rig.clock.watchReplies = false;
  rig.clock.probe = nullptr;

  ASSERT_TRUE(WaitUntil([&rig] { return !rig.prompter.questions.empty(); }));
  EXPECT_EQ(rig.prompter.questions,
            std::vector<std::string>{CVorlix4x20Dlg::kCloseDuringOperation});
  EXPECT_EQ(rig.prompter.withdrawals, std::vector<size_t>{0})
      << "taken back before the result was shown";
  EXPECT_EQ(rig.prompter.messages, std::vector<std::string>{"Status: File write completed"});
  EXPECT_TRUE(WaitUntil([&rig] { return !rig.window->isVisible(); }))
      << "the window closes after the result";
  EXPECT_EQ(rig.module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 128), bytes)
      << "the write was not cut";
}

}  // namespace
