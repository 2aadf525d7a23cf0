#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/CCardLCD.h"
#include "app/CVirtualModuleWindow.h"
#include "app/ModuleWatcher.h"
#include "protocol/HIDVorlix4x20.h"
#include "tests/app/ShellFixture.h"
#include "widgets/CLcdView.h"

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

}  // namespace
