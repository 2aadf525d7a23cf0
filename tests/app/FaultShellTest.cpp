#include <QListWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CBaseClassForCards.h"
#include "app/CCardFlash.h"
#include "app/CVorlix4x20Dlg.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "splash_editor/SplashListRows.h"
#include "tests/app/CardFixture.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/FakeDialogRunner.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/FaultRig.h"

// The module pulled out after request N of each long task the window runs, for every N of
// a small image: the task ends with its failure, and the window with the not-connected
// state.

namespace {

using Mode = ModuleEmulator::Mode;

// The main window on a fresh virtual module, connected.
struct ShellRig {
  explicit ShellRig(Mode mode) : module(clock, mode), backend(module) {
    window = std::make_unique<CVorlix4x20Dlg>(backend, clock, prompter, dialogs);
    window->InitialiseDialog();
    HIDVorlix4x20* protocol = window->CommandProtocol();
    // The construction's size query may have ended at the version reply: let the sizes land.
    if (protocol && !protocol->IsFlasherMode()) WaitUntil([protocol] { return protocol->MaxStxSize() != 0; });
  }
  ~ShellRig() { window.reset(); }

  CCardFlash& Flash() const { return *window->CardSheet()->FlashCard(); }
  CSplashDialog& Splash() const { return *window->CardSheet()->SplashCard()->Editor(); }
  void RunFlashAction(const QString& entry, const std::string& file) {
    window->CardSheet()->setCurrentIndex(CBaseClassForCards::kFlashPage);
    prompter.files.push_back(file);
    const auto found = Flash().ActionList()->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    Flash().ActionList()->setCurrentItem(found.front());
    Flash().RunSelectedAction();
  }
  bool NotConnectedShown() const {
    return window->NotConnectedLabel()->isVisibleTo(window.get()) &&
           !window->CardSheet()->isVisibleTo(window.get());
  }

  FaultClock clock;
  ModuleEmulator module;
  EmulatorBackend backend;
  ScriptedPrompter prompter;
  FakeDialogRunner dialogs;
  std::unique_ptr<CVorlix4x20Dlg> window;
};

struct Task {
  const char* name;
  Mode mode;
  std::function<void(ShellRig&)> prepare;  // runs before the fault is planned
  std::function<void(ShellRig&)> run;
  // The boxes shown when the module goes at request n.
  std::function<std::vector<std::string>(int n)> boxes;
};

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// Shows the splash page, as the user does before using its buttons, and fills its list.
void SetItems(ShellRig& rig, const std::vector<SplashItem>& items) {
  rig.window->CardSheet()->setCurrentIndex(CBaseClassForCards::kSplashPage);
  rig.Splash().Rows().DeleteAll();
  for (const SplashItem& item : items) rig.Splash().Rows().Append(item);
}

SplashItem Led(int mask) {
  SplashItem item;
  item.kind = ::Led;
  item.mask = mask;
  return item;
}

// The box of a write whose module left at request n: erases come first, then the writes,
// then the reads of the read-back; the box says what the memory holds.
std::string WriteFailure(int n, int erases, int writes, const char* partly) {
  const std::string left = "ERROR: File write - The module left the bus\n";
  if (n <= erases + writes) return left + partly;
  return left + "The memory holds the whole file; it was not all read back.";
}

// The same for a firmware that lies in the first block alone: it is written last.
std::string FirmwareFailure(int n) {
  const std::string left = "ERROR: File write - The module left the bus\n";
  if (n == 1) {
    return left + "It left before the firmware's first block was erased: it holds its old firmware, unless that "
                  "erase reached it.";
  }
  if (n <= 5) {
    return left + "It left while the firmware's first block was written: write the firmware again before switching "
                  "to normal mode.";
  }
  return left + "The firmware is written whole; its first block was not read back.";
}

const std::vector<Task>& Tasks() {
  static const std::vector<Task> tasks = {
      {"firmware update", Mode::Flasher,
       [](ShellRig&) {},
       [](ShellRig& rig) { rig.RunFlashAction("Write firmware (0x2000-0x5FFF)", "firmware.hex"); },
       [](int n) { return std::vector<std::string>{FirmwareFailure(n)}; }},
      {"EEPROM write", Mode::Normal,
       [](ShellRig&) {},
       [](ShellRig& rig) { rig.RunFlashAction("Write internal EEPROM", "eeprom.hex"); },
       [](int n) {
         // Left as the first record arrived: nothing of the file is in the EEPROM.
         const char* partly = n == 1 ? "It left before the first record was written: the memory holds its old "
                                       "bytes, unless that record reached it."
                                     : "The memory holds part of the file.";
         return std::vector<std::string>{WriteFailure(n, 0, 3, partly)};
       }},
      {"splash upload", Mode::Normal,
       [](ShellRig& rig) { SetItems(rig, {Led(0x81)}); },
       [](ShellRig& rig) { rig.Splash().OnUpload(); },
       [](int n) {
         if (n == 5) return std::vector<std::string>{"Splash uploaded successfully!"};
         return std::vector<std::string>{WriteFailure(n, 1, 2, "The splash memory holds part of the image."),
                                         "ERROR: Could not upload splash to LCD!"};
       }},
      {"splash download", Mode::Normal,
       [](ShellRig& rig) {
         SetItems(rig, std::vector<SplashItem>(30, Led(0x18)));  // 126 bytes: three reads
         rig.Splash().OnUpload();
         rig.prompter.messages.clear();
       },
       [](ShellRig& rig) { rig.Splash().OnDownload(); },
       [](int) {
         // The window's working files live in the user's data folder; the box names it.
         const std::string file =
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
             "/vorlix4x20/splash_read.hex";
         return std::vector<std::string>{"ERROR: Memory read - The module left the bus\n" + file +
                                         " was left as it was."};
       }},
  };
  return tasks;
}

TEST(FaultShell, UnplugDuringATaskLeavesTheWindowNotConnected) {
  TempDir dir;
  dir.Write("firmware.hex", HexFileText(0x2000, Bytes(64)));  // four records, one block
  dir.Write("eeprom.hex", HexFileText(0x0000, Bytes(40)));    // three records
  for (const Task& task : Tasks()) {
    int requests = 0;
    {
      ShellRig clean(task.mode);
      task.prepare(clean);
      const int before = clean.module.ReportsReceived();
      task.run(clean);
      requests = clean.module.ReportsReceived() - before;
      ASSERT_GT(requests, 0) << task.name;
    }
    for (int n = 1; n <= requests; ++n) {
      SCOPED_TRACE(std::string(task.name) + ", unplugged at request " + std::to_string(n));
      ShellRig rig(task.mode);
      task.prepare(rig);
      HIDVorlix4x20* protocol = rig.window->CommandProtocol();
      rig.prompter.messages.clear();
      rig.clock.PlanOn(rig.module, ModuleEmulator::Fault::UnplugAfter, n);
      task.run(rig);
      EXPECT_EQ(rig.prompter.messages, task.boxes(n));
      EXPECT_TRUE(WaitUntil([&rig] { return rig.NotConnectedShown(); }));
      EXPECT_EQ(rig.window->CommandProtocol(), protocol) << "nothing reconnects";
    }
  }
}

}  // namespace
