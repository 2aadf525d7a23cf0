/*
 * Checks that the main window finds a module attached after start-up, or lost and attached again,
 * and connects to it as it does at start, through its ModuleWatcher polling the emulated backend.
 * The fixture shortens the watcher's interval and judges state only by what the window shows: the
 * connection panel, the card sheet, the title and the module's first display row. The last test
 * drives the watcher alone to pin down when Look reports a module.
 */
#include <QLabel>
#include <QProgressBar>
#include <cerrno>

#include "app/ConnectionPanel.h"
#include "app/ModuleWatcher.h"
#include "protocol/HIDVorlix4x20.h"
#include "tests/app/ShellFixture.h"

// The window watches for the module whenever it has none, and connects as at start.

namespace {

using Mode = ModuleEmulator::Mode;

class ShellHotplug : public ShellTest {
 protected:
  // Open must come first, because the watcher belongs to the window it creates. The short interval
  // lets WaitUntil see a reconnect well within its real-time limit.
  void OpenWatching() {
    Open();
    window->Watcher()->SetInterval(5);
  }
  // All four must hold: a protocol object exists, its last write succeeded, the sheet is visible,
  // and the title carries the module's product and version.
  bool Connected() const {
    return window->CommandProtocol() && window->CommandProtocol()->LastWriteOk() && SheetShown() &&
           Title() == ModuleTitle();
  }
  // Waiting needs the not-connected label visible, the watcher running, and the panel showing its
  // waiting text.
  bool Waiting() const {
    return LabelShown() && window->Watcher()->Active() &&
           window->Panel()->ActivityLabel()->text() == QString::fromUtf8(ConnectionPanel::WaitingText());
  }
  bool HintShown() const { return window->Panel()->HintLabel()->isVisibleTo(window.get()); }
  std::string FirstRow() const { return module->DisplayRows()[0]; }
};

class ShellPlugIn : public ShellHotplug, public ::testing::WithParamInterface<Mode> {};

TEST_P(ShellPlugIn, AModulePluggedInAfterTheStartConnectsAsAtStart) {
  const bool flasher = GetParam() == Mode::Flasher;
  OpenWatching();
  EXPECT_TRUE(Waiting());
  EXPECT_TRUE(window->Panel()->BusyBar()->isVisibleTo(window.get()));
  EXPECT_FALSE(HintShown());
  // Nothing is attached yet, so after a short settle the window must still have no protocol
  // object.
  Settle(50);
  EXPECT_EQ(window->CommandProtocol(), nullptr);

  Attach(GetParam());
  ASSERT_TRUE(WaitUntil([this] { return Connected(); })) << Title();
  EXPECT_FALSE(window->Watcher()->Active()) << "nothing to watch for while connected";
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Device not found!\n"}) << "only the start's box";
  EXPECT_EQ(Sheet().currentIndex(), flasher ? CBaseClassForCards::kFlashPage : CBaseClassForCards::kLcdPage);
  // Only a module in normal mode gets an input protocol; one in flasher mode lands on the flash
  // page without one.
  EXPECT_EQ(window->InputProtocol() != nullptr, !flasher);
  if (!flasher) {
    EXPECT_EQ(FirstRow(), "    QDX-PANEL-20    ") << "the page's text was sent";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShellPlugIn, ::testing::Values(Mode::Normal, Mode::Flasher),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param == Mode::Flasher ? "Flasher" : "Normal");
                         });

TEST_F(ShellHotplug, AModuleLostAndPluggedInAgainReconnects) {
  Attach(Mode::Normal);
  OpenWatching();
  ASSERT_TRUE(Connected());
  // The page the user was on is where the module comes back.
  for (int page : {CBaseClassForCards::kSplashPage, CBaseClassForCards::kFontPage}) {
    SCOPED_TRACE(page);
    Sheet().setCurrentIndex(page);
    // Unplug and Plug take the module away and bring it back on the same backend, so each pass of
    // the loop repeats one full lose-and-find cycle.
    module->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return Waiting(); }));
    Settle(50);
    EXPECT_TRUE(Waiting()) << "nothing to connect to while it is away";
    EXPECT_EQ(Title(), "Device not connected!") << "no version of a module that is away";
    module->Plug();  // powers up blank
    // This also waits for the first row, because the LCD page's text has to be sent again to a
    // module that comes back blank.
    ASSERT_TRUE(WaitUntil([this] { return Connected() && FirstRow() == "    QDX-PANEL-20    "; })) << Title();
    EXPECT_NE(window->InputProtocol(), nullptr);
    EXPECT_EQ(Sheet().currentIndex(), page);
  }
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ShellHotplug, AModuleThatMayNotBeOpenedKeepsTheHintUntilItCanBe) {
  Attach(Mode::Normal);
  // EACCES on the module's path makes opening it fail as a permission error, which the panel
  // answers with the permission hint.
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EACCES);
  OpenWatching();
  EXPECT_TRUE(Waiting());
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(window->Panel()->HintLabel()->text().toStdString(), ConnectionPanel::PermissionHint());
  // Tried again now and then, still refused: the hint stays.
  const int searches = counting.enumerations;
  // Waiting for more than 2 * kRetryLooks further searches gives the watcher at least two turns at
  // reporting the refused module again, so the hint is seen to survive those retries.
  ASSERT_TRUE(WaitUntil([&] { return counting.enumerations > searches + 2 * ModuleWatcher::kRetryLooks; }));
  EXPECT_TRUE(Waiting());
  EXPECT_TRUE(HintShown());

  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), 0);  // the user did as the hint says
  EXPECT_TRUE(WaitUntil([this] { return Connected(); })) << Title();
  EXPECT_EQ(prompter.messages.size(), 1u) << "only the start's box";
}

TEST(ModuleWatcherTest, ReportsAModuleWhenItAppearsAndNowAndThenWhileItStays) {
  ManualClock clock;
  ModuleEmulator module(clock, Mode::Normal);
  EmulatorBackend backend;
  ModuleWatcher watcher(backend);
  watcher.Start();
  std::string looks;
  auto look = [&] { looks += watcher.Look() ? 'y' : '.'; };
  look();
  backend.Attach(module);
  for (int i = 0; i < 2 * ModuleWatcher::kRetryLooks; ++i) look();
  module.Unplug();
  look();
  module.Plug();
  look();
  // Look reports a module when it first appears and then on every kRetryLooks-th look while it
  // stays. The string fits a kRetryLooks of 5: '.' before attaching, "y....y...." over the ten
  // looks, '.' after unplugging and 'y' after plugging back in.
  EXPECT_EQ(looks, ".y....y.....y");
}

}  // namespace
