#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/CCardLCD.h"
#include "app/CVirtualModuleWindow.h"
#include "app/ModuleWatcher.h"
#include "protocol/HIDVorlix4x20.h"
#include "tests/app/ShellFixture.h"
#include "widgets/CLcdView.h"
#include "widgets/ModalDialogRunner.h"
#include "widgets/QtPrompter.h"

namespace {

using Mode = ModuleEmulator::Mode;

class ShellVirtualModule : public ShellTest {
 protected:
  void SetUp() override {
    OpenWith(Mode::Normal);
    moduleWindow = std::make_unique<CVirtualModuleWindow>(*module);
  }
  void TearDown() override { moduleWindow.reset(); }

  bool LedLooksLit(int index) const {
    QImage image = moduleWindow->Led(index)->grab().toImage();
    QColor center = image.pixelColor(image.rect().center());
    return center.red() > 200 && center.green() < 100;
  }

  std::unique_ptr<CVirtualModuleWindow> moduleWindow;
};

TEST_F(ShellVirtualModule, KeysAndInfraredButtonSendReportsTheToolShows) {
  Sheet().setCurrentIndex(CBaseClassForCards::kFlashPage);
  CCardLCD* lcd = Sheet().LcdCard();
  emit moduleWindow->KeyButton(2)->pressed();
  ASSERT_TRUE(WaitUntil([&] { return lcd->FirstKey() == 3; }));
  emit moduleWindow->KeyButton(2)->released();
  ASSERT_TRUE(WaitUntil([&] { return lcd->FirstKey() == 0; }));

  moduleWindow->InfraredButton()->click();
  EXPECT_TRUE(WaitUntil([&] { return lcd->IrIndicator()->value() != 0; }));
}

TEST_F(ShellVirtualModule, FollowsWhatTheToolSends) {
  HIDVorlix4x20& protocol = *window->CommandProtocol();
  protocol.SetLeds(0x05);
  protocol.SetContrast(77);
  protocol.SetBacklight(3);
  const uint8_t text[] = "Hello";
  protocol.WriteText(1, text, 5);
  ASSERT_TRUE(WaitUntil([&] {
    const CLcdView::State& state = moduleWindow->Display()->CurrentState();
    return state.contrast == 77 && state.backlight == 3 && state.rows[1].rfind("Hello", 0) == 0;
  }));
  EXPECT_EQ(moduleWindow->Display()->CurrentState().rows, module->DisplayRows());
  for (int led = 0; led < 8; ++led) EXPECT_EQ(LedLooksLit(led), led == 0 || led == 2) << led;
  EXPECT_EQ(moduleWindow->StatusLabel()->text(), "Normal mode, product id C001");
}

TEST_F(ShellVirtualModule, UnplugLosesTheDeviceAndPlugInReconnects) {
  window->Watcher()->SetInterval(5);
  moduleWindow->PlugButton()->click();
  EXPECT_FALSE(module->Attached());
  EXPECT_EQ(moduleWindow->StatusLabel()->text(), "Unplugged");
  EXPECT_FALSE(moduleWindow->Display()->CurrentState().powered);
  ASSERT_TRUE(WaitUntil([this] { return LabelShown(); }));

  moduleWindow->PlugButton()->click();
  EXPECT_EQ(moduleWindow->PlugButton()->text(), "Unplug");
  EXPECT_TRUE(module->Attached());
  EXPECT_TRUE(moduleWindow->Display()->CurrentState().powered);
  ASSERT_TRUE(WaitUntil([this] { return SheetShown() && Title() == ModuleTitle(); })) << Title();
  // The page's text reached the freshly powered display again.
  EXPECT_TRUE(WaitUntil([this] { return moduleWindow->Display()->CurrentState().rows[0] == "    QDX-PANEL-20    "; }));
}

TEST_F(ShellVirtualModule, ShowsTheModeAfterASwitch) {
  window->SwitchDeviceMode();
  ASSERT_TRUE(WaitUntil(
      [this] { return moduleWindow->StatusLabel()->text() == "Flasher mode, product id F001"; }));
  EXPECT_FALSE(moduleWindow->KeyButton(0)->isEnabled()) << "the boot loader has no keys";
  EXPECT_FALSE(moduleWindow->InfraredButton()->isEnabled());
}

// Clicks a button as a person does: through its window, where a modal dialog that holds the
// window swallows the click.
void ClickThroughWindow(QWidget& button) {
  QWindow* window = button.window()->windowHandle();
  ASSERT_NE(window, nullptr) << "the window is not shown";
  const QPointF centre = QRectF(button.rect()).center();
  const QPointF local = button.mapTo(button.window(), centre);
  const QPointF global = button.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

// Notes whether a window was held by a modal dialog.
class BlockWatch : public QObject {
 public:
  explicit BlockWatch(QWindow* window) { window->installEventFilter(this); }
  bool blocked = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) blocked = true;
    if (event->type() == QEvent::WindowUnblocked) blocked = false;
    return false;
  }
};

// The program's own dialogs and message boxes over the main window, with the virtual
// module's window beside it, both shown.
class ShellModalDialogs : public ShellTest {
 protected:
  void SetUp() override {
    Attach(Mode::Normal);
    window = std::make_unique<CVorlix4x20Dlg>(counting, clock, prompts, modal);
    prompts.SetParent(window.get());
    window->show();
    window->InitialiseDialog();
    window->Watcher()->SetInterval(5);
    moduleWindow = std::make_unique<CVirtualModuleWindow>(*module);
    moduleWindow->show();
  }
  void TearDown() override {
    moduleWindow.reset();
    window.reset();
  }

  QtPrompter prompts;
  ModalDialogRunner modal;
  std::unique_ptr<CVirtualModuleWindow> moduleWindow;
};

// Hot-plug can be tried while the main window shows any of its dialogs: the module's window
// stays usable, the main window waits for the dialog and shows the loss behind it, and the
// module plugged in again is taken up as soon as the dialog is gone (not under it, where the
// dialog's flow may still hold the old connection).
TEST_F(ShellModalDialogs, TheVirtualModuleCanBeUnpluggedAndPluggedInWhileADialogIsOpen) {
  struct Case {
    const char* dialog;
    std::function<void(CVorlix4x20Dlg&)> open;
  } cases[] = {
      {"the About box", [](CVorlix4x20Dlg& w) { w.ShowAbout(); }},
      {"a message", [](CVorlix4x20Dlg& w) { w.Prompts().Message("Status: File write completed"); }},
      {"the mode-switch question", [](CVorlix4x20Dlg& w) { w.SwitchDeviceMode(); }},
      {"a file dialog",
       [](CVorlix4x20Dlg& w) { w.Prompts().OpenFile("Hex files (*.hex)|*.hex|", "*.hex"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(WaitUntil([this] { return SheetShown() && Title() == ModuleTitle(); })) << Title();
    BlockWatch mainWatch(window->windowHandle());
    bool mainHeld = false;
    bool unplugged = false;
    bool lossShown = false;
    bool pluggedIn = false;
    bool takenUnderTheDialog = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      mainHeld = mainWatch.blocked;
      ClickThroughWindow(*moduleWindow->PlugButton());
      unplugged = !module->Attached();
      lossShown = WaitUntil([this] { return LabelShown(); }, 2000);
      ClickThroughWindow(*moduleWindow->PlugButton());
      pluggedIn = module->Attached();
      Settle(100);
      takenUnderTheDialog = SheetShown();
      dialog->reject();
    });
    c.open(*window);
    EXPECT_TRUE(mainHeld) << "the main window waits for its dialog";
    EXPECT_TRUE(unplugged);
    EXPECT_TRUE(lossShown);
    EXPECT_TRUE(pluggedIn);
    EXPECT_FALSE(takenUnderTheDialog);
    EXPECT_TRUE(WaitUntil([this] { return SheetShown() && Title() == ModuleTitle(); }, 1000))
        << Title();
    EXPECT_EQ(moduleWindow->PlugButton()->text(), "Unplug");
  }
}

// A box or file dialog asked for from within a dialog (the compare dialog's "...", an item
// editor's warning) sits on the main window too: it holds that dialog as well, so nothing is
// answered twice, and still leaves the module's window free.
TEST_F(ShellModalDialogs, ABoxOverADialogHoldsThatDialogAndNotTheModulesWindow) {
  bool outerHeld = false;
  bool moduleHeld = true;
  BlockWatch moduleWatch(moduleWindow->windowHandle());
  QTimer::singleShot(0, [&] {
    auto* outer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(outer, nullptr);
    BlockWatch outerWatch(outer->windowHandle());
    QTimer::singleShot(0, [&] {
      outerHeld = outerWatch.blocked;
      moduleHeld = moduleWatch.blocked;
      ASSERT_NE(QApplication::activeModalWidget(), outer);
      qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
    });
    window->Prompts().Message("Status: File write completed");
    outer->reject();
  });
  window->ShowAbout();
  EXPECT_TRUE(outerHeld);
  EXPECT_FALSE(moduleHeld);
}

}  // namespace
