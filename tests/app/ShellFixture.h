#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/CBaseClassForCards.h"
#include "app/CVorlix4x20Dlg.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "support/ManualClock.h"
#include "tests/common/FakeDialogRunner.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"

// Counts the searches the main window makes, then lets the virtual module answer them.
class CountingBackend : public HidBackend {
 public:
  explicit CountingBackend(HidBackend& inner) : inner(inner) {}
  std::vector<HidInterfaceInfo> Enumerate() override {
    ++enumerations;
    return inner.Enumerate();
  }
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override {
    return inner.Open(path, error);
  }
  int enumerations = 0;

 private:
  HidBackend& inner;
};

// Processes the window's events until done() holds or a few real seconds have passed:
// reader threads deliver on their own time.
inline bool WaitUntil(const std::function<bool()>& done, int realMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > realMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Lets queued work run for a while, for checks that something does NOT happen.
inline void Settle(int realMs = 300) { WaitUntil([] { return false; }, realMs); }

// The main window against a virtual module on a fake clock, with scripted prompts.
class ShellTest : public ::testing::Test {
 protected:
  void Attach(ModuleEmulator::Mode mode, ModuleProfile profile = ModuleProfile::Friendly()) {
    module = std::make_unique<ModuleEmulator>(clock, mode, std::move(profile));
    backend.Attach(*module);
  }

  // Builds the window and makes its first (verbose) connect.
  void Open(Prompter* prompts = nullptr) {
    window = std::make_unique<CVorlix4x20Dlg>(counting, clock, prompts ? *prompts : prompter, dialogs);
    QObject::connect(window.get(), &QWidget::windowTitleChanged,
                     [this](const QString& title) { titles.push_back(title.toStdString()); });
    window->InitialiseDialog();
  }

  void OpenWith(ModuleEmulator::Mode mode, Prompter* prompts = nullptr) {
    Attach(mode);
    Open(prompts);
  }

  std::string Title() const { return window->windowTitle().toStdString(); }
  CBaseClassForCards& Sheet() const { return *window->CardSheet(); }
  bool LabelShown() const { return window->NotConnectedLabel()->isVisibleTo(window.get()); }
  bool SheetShown() const { return window->CardSheet()->isVisibleTo(window.get()); }

  // The title the module's current identity and version give.
  std::string ModuleTitle() const {
    char version[32];
    std::snprintf(version, sizeof version, " ver:%02d.%02d", module->VersionMajor(), module->VersionMinor());
    return module->Product() + version;
  }
  // Waits for the version reply to reach the title (flasher mode asks without waiting).
  bool WaitForModuleTitle() {
    return WaitUntil([this] { return Title() == ModuleTitle(); });
  }

  // Titles shown while reconnecting.
  std::vector<std::string> ReconnectTitles() const {
    std::vector<std::string> shown;
    for (const std::string& t : titles) {
      if (t.rfind("Reconnecting", 0) == 0) shown.push_back(t);
    }
    return shown;
  }
  int SleepsOf(int ms) const {
    int n = 0;
    for (auto d : clock.Sleeps()) n += d == std::chrono::milliseconds(ms);
    return n;
  }

  TempDir dir;
  ManualClock clock;
  std::unique_ptr<ModuleEmulator> module;
  EmulatorBackend backend;
  CountingBackend counting{backend};
  ScriptedPrompter prompter;
  FakeDialogRunner dialogs;
  std::vector<std::string> titles;
  std::unique_ptr<CVorlix4x20Dlg> window;  // last: goes before the module it talks to
};
