/*
 * Tests the main window end to end against emulated modules through the ShellTest fixture and a
 * scripted prompter. The early tests cover the start with and without a module, the page and tabs
 * each mode allows, mode switches both ways with their reconnect titles and fake-clock waits,
 * losses, replugs and answers of No. The later ones treat it as a desktop window: keys that must
 * not close it, the About box, resizing, mnemonics, focus, file dialog folders, close shortcuts,
 * remembered placement and where the start box sits. Most compare the prompter's recorded
 * questions and messages with exact strings; those that touch QSettings remove their keys at start
 * and end.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <filesystem>
#include <map>

#include <QListWidget>

#include "app/CCardFlash.h"
#include "app/CCardFont.h"
#include "app/CCardLCD.h"
#include "app/CVorlix4x20App.h"
#include "app/ConnectionPanel.h"
#include "app/ModuleWatcher.h"
#include "hid/HIDDevice.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/ModeSwitchTiming.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CListImageCtrl.h"
#include "splash_editor/CSplashDialog.h"
#include "tests/app/ShellFixture.h"
#include "widgets/CLcdView.h"
#include "widgets/LastFolderPrompter.h"
#include "widgets/ModalDialogRunner.h"
#include "widgets/QtPrompter.h"

namespace {

using Mode = ModuleEmulator::Mode;
using std::chrono::milliseconds;

// The question, and below it which way the switch goes.
const char* const kSwitchQuestion =
    "Are you sure you want to switch the mode?\nThe module restarts in its boot loader (flasher mode), which a "
    "firmware update needs; the display stays dark until it is switched back.";
// Asked when going from flasher mode back to normal; ModeSwitchGoesBothWays expects it second.
const char* const kSwitchBackQuestion =
    "Are you sure you want to switch the mode?\nThe module leaves its boot loader and starts its display firmware "
    "(normal mode).";
// Follows "Device not found!\n" once every reconnect try has failed.
const char* const kNotRestarted = "Device could not be restarted! The program has to be restarted!";

TEST_F(ShellTest, StartWithoutModuleSaysSoAndShowsNoPage) {
  Open();
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Device not found!\n"});
  EXPECT_EQ(Title(), "Device not found!");
  EXPECT_TRUE(LabelShown());
  EXPECT_FALSE(SheetShown());
  EXPECT_EQ(window->NotConnectedLabel()->text(), "Device not connected!");
  EXPECT_EQ(window->CommandProtocol(), nullptr);

  // Without a connection the switch is refused with a message before any question is asked.
  window->SwitchDeviceMode();
  EXPECT_EQ(prompter.messages.back(), "Connect first!");
  EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(ShellTest, ModuleThatMayNotBeOpenedSaysWhatToDo) {
  Attach(Mode::Normal);
  // EACCES is the errno for permission denied, so the device is found but its open fails.
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EACCES);
  Open();
  ASSERT_EQ(prompter.messages.size(), 1u);
  // The message must begin with the not-found text and carry the permission hint somewhere after
  // it.
  EXPECT_EQ(prompter.messages[0].rfind("Device not found!\n", 0), 0u);
  EXPECT_NE(prompter.messages[0].find(ConnectionPanel::PermissionHint()), std::string::npos);
  EXPECT_EQ(Title(), "Device not found!");
  EXPECT_TRUE(LabelShown());
  // isVisibleTo checks the hint would be shown along with the window, whether or not the window
  // itself is on screen.
  EXPECT_TRUE(window->Panel()->HintLabel()->isVisibleTo(window.get())) << "the hint stays after the box";
}

// One row per mode: the page shown first, whether the input-only interface was opened, and how
// many enumerations the start made.
struct StartCase {
  Mode mode;
  bool flasher;
  int activePage;
  bool listenerOpened;
  int searches;
};

// Lets gtest print a case as "flasher" or "normal" instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << (c.flasher ? "flasher" : "normal"); }

class ShellStart : public ShellTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ShellStart, TitleTabsAndInterfacesFollowTheMode) {
  const StartCase& c = GetParam();
  OpenWith(c.mode);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(WaitForModuleTitle()) << Title();
  EXPECT_EQ(Title().rfind(c.flasher ? "QDX-PANEL-20 Flasher ver:" : "QDX-PANEL-20 ver:", 0), 0u);
  EXPECT_TRUE(SheetShown());
  EXPECT_FALSE(LabelShown());
  EXPECT_EQ(Sheet().currentIndex(), c.activePage);
  for (int page : {0, 1, 2}) EXPECT_EQ(Sheet().IsPageDisabled(page), c.flasher) << page;
  EXPECT_FALSE(Sheet().IsPageDisabled(CBaseClassForCards::kFlashPage));
  EXPECT_EQ(Sheet().FlashCard()->FlasherMode(), c.flasher);
  EXPECT_EQ(window->InputProtocol() != nullptr, c.listenerOpened);
  // The input-only interface is looked for in normal mode only.
  EXPECT_EQ(counting.enumerations, c.searches);
}

// Normal starts on the LCD page with the input interface and two searches; flasher starts on the
// flash page with neither and one search. The lambda names the two instances Normal and Flasher.
INSTANTIATE_TEST_SUITE_P(Modes, ShellStart,
                         ::testing::Values(StartCase{Mode::Normal, false, CBaseClassForCards::kLcdPage, true, 2},
                                           StartCase{Mode::Flasher, true, CBaseClassForCards::kFlashPage, false, 1}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.flasher ? "Flasher" : "Normal");
                         });

TEST_F(ShellTest, SecondConnectIsRefused) {
  OpenWith(Mode::Normal);
  HIDVorlix4x20* protocol = window->CommandProtocol();
  // The pointer is compared, so a refused second connect must not swap in a new protocol.
  window->Connect(true);
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Already connected\n"});
  EXPECT_EQ(window->CommandProtocol(), protocol);
}

TEST_F(ShellTest, ModeSwitchGoesBothWays) {
  OpenWith(Mode::Normal);
  // Runs one switch and checks all its effects; the titles are cleared first so ReconnectTitles
  // sees only this switch's titles.
  auto switchTo = [this](Mode target) {
    bool flasher = target == Mode::Flasher;
    titles.clear();
    window->SwitchDeviceMode();
    EXPECT_EQ(module->CurrentMode(), target);
    ASSERT_NE(window->CommandProtocol(), nullptr);
    EXPECT_EQ(window->CommandProtocol()->IsFlasherMode(), flasher);
    EXPECT_EQ(window->InputProtocol() != nullptr, !flasher);
    EXPECT_TRUE(WaitForModuleTitle()) << Title();
    EXPECT_EQ(Sheet().currentIndex(), flasher ? CBaseClassForCards::kFlashPage : CBaseClassForCards::kLcdPage);
    for (int page : {0, 1, 2}) EXPECT_EQ(Sheet().IsPageDisabled(page), flasher) << page;
    // Back long before the first try of the old schedule was due.
    EXPECT_TRUE(ReconnectTitles().empty());
  };
  switchTo(Mode::Flasher);
  switchTo(Mode::Normal);

  // One question per direction, in the order the switches ran.
  EXPECT_EQ(prompter.questions, (std::vector<std::string>{kSwitchQuestion, kSwitchBackQuestion}));
  EXPECT_TRUE(prompter.messages.empty());
  // The wait cursor was shown once per switch and its depth is back at zero, so every show was
  // matched by a hide.
  EXPECT_EQ(prompter.waitCursorShown, 2);
  EXPECT_EQ(prompter.waitDepth, 0);
  // No single fake-clock sleep is longer than one look at the bus, so the waits are made of short
  // slices.
  for (auto sleep : clock.Sleeps()) EXPECT_LE(sleep, ModeSwitchTiming::kBusLook);
  // Lets the queued loss of the old connection arrive before the sheet is checked.
  Settle();
  EXPECT_TRUE(SheetShown()) << "the old connection's loss must not hide the new one";
}

// A boot loader stays when the firmware's first block is blank; the user is told why and
// what to do. (With a firmware nothing is said: see ModeSwitchGoesBothWays.)
TEST_F(ShellTest, ModuleThatStaysInFlasherModeForWantOfFirmwareIsExplained) {
  Attach(Mode::Flasher, ModuleProfile::Strict());
  // 64 bytes of 0xFF leave the first firmware block blank.
  module->WriteMemory(ModuleEmulator::Memory::Flash, 0x2000, std::vector<uint8_t>(64, 0xFF));
  Open();
  // The switch from flasher mode is asked for, yet the protocol stays in flasher mode and one
  // message explains why.
  window->SwitchDeviceMode();
  ASSERT_NE(window->CommandProtocol(), nullptr);
  EXPECT_TRUE(window->CommandProtocol()->IsFlasherMode());
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].rfind("The module came back in flasher mode because it holds no firmware", 0), 0u);
  EXPECT_NE(prompter.messages[0].find("\"Write firmware (0x2000-0x5FFF)\""), std::string::npos);
}

TEST_F(ShellTest, ModuleBackAfterTwoTriesOfTheOldScheduleIsTakenAtOnce) {
  OpenWith(Mode::Normal);
  // A 9000 ms restart gives two reconnect titles, and the module must be taken within 250 ms of
  // its return.
  module->SetRestartDelay(milliseconds(9000));
  const Clock::Duration start = clock.Now();
  window->SwitchDeviceMode();
  EXPECT_EQ(ReconnectTitles(), (std::vector<std::string>{"Reconnecting 0 ...", "Reconnecting 1 ..."}));
  EXPECT_LE(clock.Now() - start, milliseconds(9000 + 250));
  EXPECT_TRUE(WaitForModuleTitle()) << Title();
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(SheetShown());
}

TEST_F(ShellTest, FollowsItsModuleAcrossASwitchWithASecondOnePluggedInBeside) {
  OpenWith(Mode::Normal);
  ModuleEmulator beside(clock, Mode::Normal);
  // A second normal-mode module is attached after the window took the first.
  backend.Attach(beside);
  window->SwitchDeviceMode();
  ASSERT_NE(window->CommandChannel(), nullptr);
  // After the switch the command channel is at port "1-1.1", and the module beside neither changed
  // mode nor received a report.
  EXPECT_EQ(window->CommandChannel()->Descriptor().PortLocation(), "1-1.1");
  EXPECT_TRUE(window->CommandProtocol()->IsFlasherMode());
  EXPECT_EQ(module->CurrentMode(), Mode::Flasher);
  EXPECT_EQ(beside.CurrentMode(), Mode::Normal);
  EXPECT_TRUE(beside.ReceivedReports().empty());
  EXPECT_TRUE(WaitForModuleTitle()) << Title();
  window.reset();  // before the module beside goes
}

TEST_F(ShellTest, ModuleThatNeverComesBackEndsNotConnected) {
  OpenWith(Mode::Normal);
  // Duration::max means the module never returns, so all six tries of the schedule run, the last
  // one titled FINAL.
  module->SetRestartDelay(Clock::Duration::max());
  window->SwitchDeviceMode();
  EXPECT_EQ(ReconnectTitles(),
            (std::vector<std::string>{"Reconnecting 0 ...", "Reconnecting 1 ...", "Reconnecting 2 ...",
                                      "Reconnecting 3 ...", "Reconnecting 4 ...", "Reconnecting FINAL ..."}));
  EXPECT_EQ(Title(), "Device not found!");
  // Two messages in order: the not-found text, then that the program has to be restarted.
  EXPECT_EQ(prompter.messages, (std::vector<std::string>{"Device not found!\n", kNotRestarted}));
  EXPECT_EQ(window->CommandProtocol(), nullptr);
  EXPECT_TRUE(LabelShown());
  EXPECT_EQ(window->NotConnectedLabel()->text(), "Device not connected!");
  // The wait cursor is taken down even when the switch ends in failure.
  EXPECT_EQ(prompter.waitDepth, 0);
}

// A switch the user asked for takes the module off the bus on purpose: while it runs, the
// title and the panel's headline say where it goes. "Device not connected!" is for a module
// that went by itself, or did not come back from a switch.
TEST_F(ShellTest, ARequestedSwitchSaysWhereItGoesAndOnlyALossSaysNotConnected) {
  OpenWith(Mode::Normal);
  // Back late enough for the titles of the old schedule to show too.
  module->SetRestartDelay(milliseconds(9000));
  std::vector<std::pair<std::string, std::string>> shown;  // each title, and the headline then
  // Each title change is stored with the headline of that moment, so the pair shows what both said
  // at once.
  QObject::connect(
      window.get(), &QWidget::windowTitleChanged, [this, &shown](const QString& title) {
        shown.emplace_back(title.toStdString(), window->NotConnectedLabel()->text().toStdString());
      });
  struct Case {
    Mode target;
    const char* headline;
  } cases[] = {
      {Mode::Flasher, "Switching to the boot loader (flasher mode) ..."},
      {Mode::Normal, "Switching to the display firmware (normal mode) ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headline);
    shown.clear();
    window->SwitchDeviceMode();
    ASSERT_EQ(module->CurrentMode(), c.target);
    // At least the headline, two reconnect titles and the module's title.
    ASSERT_GE(shown.size(), 4u);
    // The first title is the headline itself, and the panel already carries it.
    EXPECT_EQ(shown.front(), std::make_pair(std::string(c.headline), std::string(c.headline)));
    EXPECT_EQ(shown[1], std::make_pair(std::string("Reconnecting 0 ..."), std::string(c.headline)));
    EXPECT_EQ(shown[2], std::make_pair(std::string("Reconnecting 1 ..."), std::string(c.headline)));
    EXPECT_TRUE(WaitForModuleTitle()) << Title();
  }

  // After both switches a real unplug shows "Device not connected!" in both places, not a
  // switching headline.
  module->Unplug();
  ASSERT_TRUE(WaitUntil([this] { return LabelShown(); }));
  EXPECT_EQ(Title(), "Device not connected!");
  EXPECT_EQ(window->NotConnectedLabel()->text(), "Device not connected!");
}

// Unplugged while the mode-switch question is up and answered Yes: the answer was about a
// connection that is gone, so nothing is switched, and the user is told.
TEST_F(ShellTest, AModuleGoneWhileTheSwitchQuestionIsUpIsNotSwitched) {
  OpenWith(Mode::Normal);
  // whileAsking runs while the question is open, so the unplug and its shown loss come before the
  // answer is given.
  prompter.whileAsking = [this] {
    module->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return LabelShown(); }));
  };
  window->SwitchDeviceMode();
  EXPECT_EQ(prompter.questions, std::vector<std::string>{kSwitchQuestion});
  EXPECT_EQ(prompter.messages,
            std::vector<std::string>{
                "The module went away while the question was open, so its mode was not switched."});
  // No fake-clock sleep was taken, so none of the switch's waits ran.
  EXPECT_TRUE(clock.Sleeps().empty()) << "no switch was followed";
  EXPECT_FALSE(window->Switching());
  EXPECT_EQ(Title(), "Device not connected!");
  // The watcher runs after the loss, ready for the module's return.
  EXPECT_TRUE(window->Watcher()->Active());

  // A short interval lets the replug be seen quickly; the module returns in normal mode,
  // untouched.
  window->Watcher()->SetInterval(5);
  module->Plug();
  ASSERT_TRUE(WaitUntil([this] { return SheetShown() && Title() == ModuleTitle(); })) << Title();
  EXPECT_EQ(module->CurrentMode(), Mode::Normal);
}

TEST_F(ShellTest, AnsweringNoChangesNothing) {
  OpenWith(Mode::Normal);
  HIDVorlix4x20* protocol = window->CommandProtocol();
  std::string title = Title();
  // The report count is kept to prove that answering No sends nothing to the module.
  int reports = module->ReportsReceived();
  prompter.answers = {false};
  window->SwitchDeviceMode();
  EXPECT_EQ(prompter.questions, std::vector<std::string>{kSwitchQuestion});
  EXPECT_EQ(window->CommandProtocol(), protocol);
  EXPECT_EQ(module->CurrentMode(), Mode::Normal);
  EXPECT_EQ(module->ReportsReceived(), reports);
  EXPECT_EQ(Title(), title);
  EXPECT_TRUE(clock.Sleeps().empty());
  // No wait cursor, since no wait started.
  EXPECT_EQ(prompter.waitCursorShown, 0);
}

TEST_F(ShellTest, DeviceLossShowsTheLabelAndWaitsForTheModule) {
  OpenWith(Mode::Normal);
  // The watcher stays idle while connected and runs only after the loss.
  EXPECT_FALSE(window->Watcher()->Active());
  module->Unplug();
  ASSERT_TRUE(WaitUntil([this] { return LabelShown(); }));
  EXPECT_FALSE(SheetShown());
  EXPECT_EQ(Title(), "Device not connected!") << "the lost module's version is not shown";
  EXPECT_TRUE(window->Watcher()->Active());
  // The panel shows the waiting text while the watcher looks for the module.
  EXPECT_EQ(window->Panel()->ActivityLabel()->text(), QString::fromUtf8(ConnectionPanel::WaitingText()));
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ShellTest, AMissingVersionIsAskedForAgainAndNeverShownAsMinusOne) {
  Attach(Mode::Flasher);
  // The five version requests of the connect go unanswered; the window asks again.
  for (int report = 1; report <= 5; ++report) module->PlanFault(ModuleEmulator::Fault::SwallowReply, report);
  Open();
  EXPECT_TRUE(WaitForModuleTitle()) << Title();
  // Once the module's title shows, no "-1" appears in it, as a version that never arrived would
  // give.
  EXPECT_EQ(Title().find("-1"), std::string::npos) << Title();
}

TEST_F(ShellTest, FlasherModeRefusesTheOtherTabs) {
  OpenWith(Mode::Flasher);
  for (int page : {0, 1, 2}) {
    prompter.messages.clear();
    // The tab bar is used, as a user's click would be; each refused page gives one message and
    // leaves the flash page current.
    Sheet().tabBar()->setCurrentIndex(page);
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Not enabled in this mode!"}) << page;
    EXPECT_EQ(Sheet().currentIndex(), CBaseClassForCards::kFlashPage) << page;
  }
}

TEST_F(ShellTest, ClosingInFlasherModeSaysNothing) {
  OpenWith(Mode::Flasher);
  // Destroying the window in flasher mode leaves no message.
  window.reset();
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ShellTest, NormalModeRefusesNoTab) {
  OpenWith(Mode::Normal);
  // Walked from the last page down to the first, every page is accepted in normal mode.
  for (int page : {3, 2, 1, 0}) {
    Sheet().tabBar()->setCurrentIndex(page);
    EXPECT_EQ(Sheet().currentIndex(), page);
  }
  EXPECT_TRUE(prompter.messages.empty());
  // Each tab text carries its & mnemonic.
  EXPECT_EQ(Sheet().tabText(0), "&LCD");
  EXPECT_EQ(Sheet().tabText(1), "Edit &font");
  EXPECT_EQ(Sheet().tabText(2), "&Splash screens");
  EXPECT_EQ(Sheet().tabText(3), "Flash/&Eprom");
}

TEST_F(ShellTest, EnterAndEscapeLeaveTheWindowOpenButCloseBoxCloses) {
  OpenWith(Mode::Normal);
  window->show();
  for (int page = 0; page < Sheet().count(); ++page) {
    Sheet().setCurrentIndex(page);
    // The keys go to the page's focus widget when it has one, else to the page, where a dialog's
    // Escape or default button would act.
    QWidget* target = Sheet().currentWidget()->focusWidget() ? Sheet().currentWidget()->focusWidget()
                                                               : Sheet().currentWidget();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
      // Settle lets any queued hide or close run before visibility is checked.
      Settle(20);
      EXPECT_TRUE(window->isVisible()) << "page " << page << " key " << key;
      EXPECT_TRUE(Sheet().currentWidget()->isVisible()) << "page " << page << " key " << key;
    }
  }
  // close returns true: with nothing running, the close box closes.
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ShellTest, AboutBoxFromTheWindowsMenuAndF1) {
  Open();
  QAction* about = nullptr;
  for (QAction* action : window->actions()) {
    // Matched by its full text, & included.
    if (action->text() == "&About Vorlix4x20...") about = action;
  }
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->shortcut(), QKeySequence(Qt::Key_F1));
  // With ActionsContextMenu the window's actions, About among them, form its right-click menu.
  EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);

  QStringList texts;
  // The runner's step collects every label text and accepts, so the dialog returns without being
  // shown.
  dialogs.steps.push_back([&texts](QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return int(QDialog::Accepted);
  });
  about->trigger();
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"About Vorlix4x20"});
  EXPECT_TRUE(texts.contains("Vorlix4x20 Version 1.0"));

  // And a button a person can see, beside the tabs.
  auto* button = qobject_cast<QAbstractButton*>(Sheet().cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(button, nullptr);
  // A second step serves the corner button; two titles prove it opened a dialog too.
  dialogs.steps.push_back([](QDialog&) { return int(QDialog::Accepted); });
  button->click();
  EXPECT_EQ(dialogs.titles.size(), 2u);
}

// The window fits a 1366 x 768 screen at its smallest and gives the room of a larger one to
// what grows: the display views (whose dots grow with them), the splash list, the actions.
TEST_F(ShellTest, ResizableWindowGivesRoomToViewsAndLists) {
  OpenWith(Mode::Normal);
  window->show();
  // The minimum leaves 40 by 80 pixels of a 1366 x 768 screen for the desktop.
  EXPECT_LE(window->minimumWidth(), 1366 - 40);
  EXPECT_LE(window->minimumHeight(), 768 - 80);
  EXPECT_GT(window->maximumWidth(), 3000);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Case {
    int page;
    QWidget* grows;
  };
  const Case cases[] = {
      {0, Sheet().LcdCard()->LiveView()},
      {1, Sheet().FontCard()->LiveView()},
      {2, Sheet().SplashCard()->Editor()->List()},
      {3, Sheet().FlashCard()->ActionList()},
  };
  for (const Case& c : cases) {
    Sheet().setCurrentIndex(c.page);
    // Each page is measured at the minimum size and again at 1600 x 1000, with Settle after each
    // resize so the layouts run.
    window->resize(window->minimumSize());
    Settle(20);
    const QSize small = c.grows->size();
    window->resize(1600, 1000);
    Settle(20);
    EXPECT_GT(c.grows->width(), small.width()) << "page " << c.page;
    EXPECT_GT(c.grows->height(), small.height()) << "page " << c.page;
  }
  // The display views draw larger dots, not the same dots in more space.
  for (CLcdView* view : {Sheet().LcdCard()->LiveView(), Sheet().FontCard()->LiveView()}) {
    Sheet().setCurrentWidget(view->parentWidget());
    window->resize(window->minimumSize());
    Settle(20);
    // The width of the first dot; it must at least double between the minimum size and 1600 x
    // 1000.
    const int dot = view->DotRect(0, 0, 0, 0).width();
    window->resize(1600, 1000);
    Settle(20);
    EXPECT_GE(view->DotRect(0, 0, 0, 0).width(), 2 * dot);
  }
}

// Alt and a letter reaches a tab or a button; on one page no letter is taken twice.
TEST_F(ShellTest, MnemonicsAreUniqueOnEachPage) {
  OpenWith(Mode::Normal);
  window->show();
  // Takes the character after the first '&', lowered, or a null QChar if there is none or '&' is
  // last; "Flash/&Eprom" gives 'e'.
  auto letter = [](const QString& text) {
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
  };
  for (int page = 0; page < Sheet().count(); ++page) {
    Sheet().setCurrentIndex(page);
    std::map<QChar, QString> taken;
    // emplace fails on a letter already taken, and the message names both texts that share it.
    auto take = [&](const QString& text) {
      const QChar c = letter(text);
      if (c.isNull()) return;
      EXPECT_TRUE(taken.emplace(c, text).second)
          << "page " << page << ": " << text.toStdString() << " and " << taken[c].toStdString();
    };
    // The tab bar shows on every page, so tab letters are counted on each, and every tab must have
    // one.
    for (int tab = 0; tab < Sheet().count(); ++tab) {
      EXPECT_FALSE(letter(Sheet().tabText(tab)).isNull()) << Sheet().tabText(tab).toStdString();
      take(Sheet().tabText(tab));
    }
    int withLetter = 0;
    for (QAbstractButton* button : Sheet().widget(page)->findChildren<QAbstractButton*>()) {
      // Hidden buttons hold no letter a user could reach.
      if (!button->isVisible()) continue;
      take(button->text());
      if (!letter(button->text()).isNull()) ++withLetter;
    }
    // A label's letter leads to its control.
    for (QLabel* label : Sheet().widget(page)->findChildren<QLabel*>()) {
      if (!label->isVisible() || letter(label->text()).isNull()) continue;
      take(label->text());
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // Each page must offer at least one button reachable by a letter.
    EXPECT_GT(withLetter, 0) << "page " << page;
  }
}

// The window's file dialogs (the flash page's read, the splash exports and imports) start
// in the data folder, then where the user last chose a file.
TEST_F(ShellTest, FileDialogsStartInTheDataFolderThenInTheLastOneChosen) {
  // The last-folder key is removed so the first dialog starts in the data folder.
  QSettings().remove(LastFolderPrompter::kSettingsKey);
  OpenWith(Mode::Normal);
  const std::string data = window->WorkFolder();
  prompter.files = {dir.File("read.hex")};
  window->Prompts().SaveFile(CCardFlash::kHexFilter, "read.hex");
  // The save dialog opens at the data folder joined with the suggested name.
  EXPECT_EQ(prompter.fileDialogs.back().second, data + "/read.hex");
  window->Prompts().OpenFile(CCardFlash::kHexFilter, "*.hex");
  // The prompter returned dir's read.hex, so the open dialog now starts in dir with the "*.hex"
  // pattern.
  EXPECT_EQ(prompter.fileDialogs.back().second, (dir.Path() / "*.hex").generic_string());
  // Removed again so later runs start alike.
  QSettings().remove(LastFolderPrompter::kSettingsKey);
}

// The window starts with the keys on the LCD page's text, and a tab's letter takes them to
// the page it opens; a tab bar the user put the focus on keeps it.
TEST_F(ShellTest, TheKeysLandOnThePageShown) {
  OpenWith(Mode::Normal);
  window->show();
  // At the start the focus is on the LCD page's text box.
  EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(Sheet().LcdCard()->TextBox()));
  // Walked in reverse so each step moves to a page other than the one shown.
  for (int page : {CBaseClassForCards::kFlashPage, CBaseClassForCards::kSplashPage,
                   CBaseClassForCards::kFontPage, CBaseClassForCards::kLcdPage}) {
    Sheet().setCurrentIndex(page);
    QWidget* focus = window->focusWidget();
    ASSERT_NE(focus, nullptr) << "page " << page;
    EXPECT_TRUE(Sheet().widget(page)->isAncestorOf(focus))
        << "page " << page << ": " << focus->metaObject()->className();
  }
  // With the focus on the tab bar, a page change leaves it there.
  Sheet().tabBar()->setFocus();
  Sheet().setCurrentIndex(CBaseClassForCards::kSplashPage);
  EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(Sheet().tabBar()));
}

}  // namespace

namespace {

// The desktop's keys to close a window run the same close as the close box.
TEST_F(ShellTest, CtrlQAndCtrlWCloseTheWindow) {
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    SCOPED_TRACE(keys.toString().toStdString());
    // Each shortcut gets a freshly opened window, since the previous pass closed its own.
    Open();
    window->show();
    QAction* close = nullptr;
    for (QAction* action : window->actions()) {
      if (action->shortcuts().contains(keys)) close = action;
    }
    ASSERT_NE(close, nullptr);
    // WindowShortcut makes the keys work from any widget of this window and from no other window.
    EXPECT_EQ(close->shortcutContext(), Qt::WindowShortcut);
    close->trigger();
    EXPECT_FALSE(window->isVisible());
  }
}

// Closed at one size and place, the window opens there again; a window that is not asked to
// remember (as in the other tests) keeps the user's settings as they were.
TEST_F(ShellTest, TheWindowOpensWhereItWasClosed) {
  const QString key = QStringLiteral("window/geometry");
  QSettings().remove(key);
  Open();
  window->show();
  // Without RememberPlacement closing writes no geometry.
  window->close();
  EXPECT_FALSE(QSettings().contains(key)) << "only the program's window remembers";

  Open();
  // Asked for before show, so the next close stores this window's geometry.
  window->RememberPlacement();
  window->show();
  window->setGeometry(40, 60, 1000, 800);
  const QRect closedAt = window->geometry();
  window->close();
  ASSERT_TRUE(QSettings().contains(key));

  Open();
  window->RememberPlacement();
  window->show();
  // Reopened at exactly the geometry it was closed with.
  EXPECT_EQ(window->geometry(), closedAt);
  // Closed maximized, so the next open must restore that state.
  window->showMaximized();
  window->close();

  Open();
  window->RememberPlacement();
  window->show();
  EXPECT_TRUE(window->isMaximized());
  window->close();
  // The key is removed so the user's settings stay as they were.
  QSettings().remove(key);
}

}  // namespace

namespace {

// A window manager as X11 ones are: it places a new window when it maps it, and the program
// hears where only then.
class PlacingWindowManager : public QObject {
 public:
  // winId creates the native window, so windowHandle exists for the filter.
  PlacingWindowManager(QWidget& window, QPoint place) : window(window), place(place) {
    window.winId();  // the window exists, to be watched
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The first Expose stands for the map: the window is moved once and the filter removed, so
    // later exposes leave it alone.
    if (event->type() == QEvent::Expose && !placed) {
      placed = true;
      watched->removeEventFilter(this);
      window.move(place);
    }
    // Returning false lets the Expose still reach the window.
    return false;
  }

 private:
  QWidget& window;
  QPoint place;
  bool placed = false;
};

// Without a module the program starts with the "Device not found!" box: it sits centred on
// the main window where the window manager put it, not where the window was before that.
TEST_F(ShellTest, TheNotFoundBoxAtTheStartIsCentredOnTheMainWindow) {
  const QString key = QStringLiteral("window/geometry");
  QSettings().remove(key);
  QtPrompter prompts;
  ModalDialogRunner modal;
  // A real QtPrompter and ModalDialogRunner, parented on the window, so the box is a real
  // QMessageBox; the counting backend has no module.
  window = std::make_unique<CVorlix4x20Dlg>(counting, clock, prompts, modal);
  prompts.SetParent(window.get());
  PlacingWindowManager manager(*window, QPoint(150, 100));
  QRect box;
  QRect main;
  QString text;
  QTimer look;
  // Polls every 5 ms from the event loop, so it also fires while the box runs its modal loop.
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Skips until the box is visible; then the geometries are taken once, and accepting the box
    // lets the start go on.
    if (!shown || !shown->isVisible()) return;
    look.stop();
    text = shown->text();
    box = shown->frameGeometry();
    main = window->frameGeometry();
    shown->accept();
  });
  look.start();
  CVorlix4x20App::ShowWindows(*window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !box.isNull(); }));
  EXPECT_EQ(text, "Device not found!\n");
  // The window ends where the manager placed it on mapping.
  EXPECT_EQ(main.topLeft(), QPoint(150, 100));
  // The two centres may differ by up to 8 pixels in Manhattan distance.
  EXPECT_LE((box.center() - main.center()).manhattanLength(), 8)
      << "box centred at " << box.center().x() << "," << box.center().y() << ", window at "
      << main.center().x() << "," << main.center().y();
  // The window goes before the settings key is removed.
  window.reset();
  QSettings().remove(key);
}

}  // namespace
