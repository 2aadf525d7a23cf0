/*
 * Drives the main window against an emulated module through a firmware write that the module
 * leaves partway, then through its return and a mode switch. The fixture adds a connection check
 * and a helper that runs the flash page's firmware action with a queued file. The single test
 * builds a hex file, plans an unplug a fixed number of reports ahead, plugs the module back and
 * asks for a switch, comparing what the prompter recorded at each stage.
 */
#include <QListWidget>

#include "app/CCardFlash.h"
#include "app/ModuleWatcher.h"
#include "protocol/DeviceEventText.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexRecordWriter.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/BytePattern.h"

// A firmware write the module left in the middle: the window says what the module holds
// when it is back, and switching it to normal mode starts no half firmware.

namespace {

using Mode = ModuleEmulator::Mode;

class ShellUnfinishedFirmware : public ShellTest {
 protected:
  bool Connected() const {
    // All three must hold, so a window that keeps a protocol object but whose last write failed,
    // or whose sheet is hidden, does not count as connected.
    return window->CommandProtocol() && window->CommandProtocol()->LastWriteOk() && SheetShown();
  }
  void WriteFirmware(const std::string& file) {
    Sheet().setCurrentIndex(CBaseClassForCards::kFlashPage);
    // The file name is queued before the action runs, because the action takes its file from the
    // prompter.
    prompter.files.push_back(file);
    CCardFlash& flash = *Sheet().FlashCard();
    const auto found =
        flash.ActionList()->findItems("Write firmware (0x2000-0x5FFF)", Qt::MatchExactly);
    // ASSERT_EQ in a void helper returns only from the helper, so a missing action skips the run
    // while the test goes on and fails on its later checks.
    ASSERT_EQ(found.size(), 1);
    flash.ActionList()->setCurrentItem(found.front());
    flash.RunSelectedAction();
  }
};

TEST_F(ShellUnfinishedFirmware, TheModuleBackAfterAnUnfinishedWriteIsSaidToStayInFlasherMode) {
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create("fw.hex"));
  const std::vector<uint8_t> bytes = BytePattern(0x200, 3);
  // 0x200 bytes in 32-byte records give 16 records, covering 0x2000 to 0x21FF.
  for (uint32_t offset = 0; offset < bytes.size(); offset += 32)
    writer.WriteData(0x2000 + offset, &bytes[offset], 32);
  ASSERT_TRUE(writer.Finish());

  ModuleProfile profile;
  profile.blankFirmwareKeepsFlasher = true;
  Attach(Mode::Flasher, profile);
  Open();
  window->Watcher()->SetInterval(5);
  ASSERT_TRUE(Connected());
  // Pulled out in the middle of the writes.
  module->PlanFault(ModuleEmulator::Fault::UnplugAfter, module->ReportsReceived() + 15);
  WriteFirmware("fw.hex");
  const std::string unfinished =
      "The firmware write did not finish: the module stays in flasher mode until a firmware is "
      "written.";
  EXPECT_EQ(prompter.messages,
            std::vector<std::string>{"ERROR: File write - The module left the bus\n" + unfinished});

  // Cleared so the next check sees only what the module's return brings.
  prompter.messages.clear();
  module->Plug();
  ASSERT_TRUE(WaitUntil([this] { return Connected() && !prompter.messages.empty(); })) << Title();
  EXPECT_EQ(prompter.messages,
            std::vector<std::string>{
                "The module is back in flasher mode.\n" + unfinished +
                "\nOn the \"Flash/Eprom\" page choose \"Write firmware (0x2000-0x5FFF)\" with the "
                "firmware HEX file."});

  prompter.messages.clear();
  // Yes is queued for the switch question.
  prompter.answers.push_back(true);
  window->SwitchDeviceMode();
  EXPECT_EQ(module->CurrentMode(), Mode::Flasher) << "no half firmware starts";
  ASSERT_FALSE(prompter.messages.empty());
  // rfind with position 0 returns 0 only when the last message begins with the no-firmware text.
  EXPECT_EQ(prompter.messages.back().rfind(DeviceEventText::NoFirmware(), 0), 0u)
      << prompter.messages.back();
}

}  // namespace
