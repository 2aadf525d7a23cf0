/*
 * Tests SplashTransfer uploads and downloads against the emulated module, reached through a
 * virtual link and a protocol object. The fixture wires the item list, a recording status line, a
 * scripted prompter, ProtocolSplashMemory and the encoder into one transfer. Tests call Connect
 * first when they need the module. They check status texts, prompts, the bytes and size the module
 * stores, and a planned communication fault.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDVorlix4x20.h"
#include "tests/common/VirtualModuleLink.h"
#include "splash/ProtocolSplashMemory.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashRecords.h"
#include "splash/SplashTransfer.h"
#include "support/ManualClock.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

class RecordingStatusLine : public SplashStatusLine {
 public:
  void SetStatusText(const std::string& text) override { this->text = text; }
  // Starts as "---", so a transfer that never sets a status is visible.
  std::string text = "---";
};

// The transfers against the virtual module, through a protocol object on its command
// interface.
class SplashModuleTest : public testing::Test {
 protected:
  void Connect() {
    ASSERT_TRUE(link.Connect(module, clock));
    // A maximum of 1024 bytes gives a splash budget of 1024 − 64 = 960.
    ASSERT_EQ(memory.MaxStxSize(), 1024);
  }
  void TearDown() override { link.Release(); }

  void SetList(const std::vector<SplashItem>& items) {
    list.DeleteAll();
    for (const SplashItem& item : items) list.Append(item);
  }

  TempDir dir;
  ManualClock clock{std::chrono::milliseconds(100)};
  ModuleEmulator module{clock};
  VirtualModuleLink link;

  SplashItemVector list;
  RecordingStatusLine status;
  ScriptedPrompter prompter;
  // The protocol is fetched from the link at each call, so one created later by Connect is used.
  ProtocolSplashMemory memory{[this] { return link.protocol.get(); }};
  SplashEncoder encoder;
  // Declared after every object passed to it, so members initialised in declaration order are all
  // constructed first.
  SplashTransfer transfer{list, status, prompter, memory, encoder};
};

TEST_F(SplashModuleTest, RandomListsComeBackUnchanged) {
  Connect();
  std::mt19937 rng(4242);
  for (int run = 0; run < 200; ++run) {
    // Lists within the budget of 960 bytes: at most 27 items of at most 34 bytes after 36.
    std::vector<SplashItem> items(rng() % 28);
    for (SplashItem& item : items) item = RandomItem(rng);
    if (run == 0) items.assign(27, TextItem(3, 19, "12345678901234567890"));
    SetList(items);
    transfer.UploadSplash();
    ASSERT_EQ(status.text, "Splash uploaded successfully!") << "run " << run;
    int32_t size = 36;
    for (const SplashItem& item : items) size += SplashRecords::EncodedSize(item);
    // The module's stored size leaves out the 2 header bytes and the end marker.
    EXPECT_EQ(memory.StxSize(), size - 3) << "asked again after the upload";

    // A one-item list before the download shows that the download replaces it.
    SetList({Simple(Led, 1)});
    transfer.DownloadSplash();
    ASSERT_EQ(status.text, "Splash downloaded!") << "run " << run;
    EXPECT_EQ(list.Items(), items) << "run " << run;
  }
}

TEST_F(SplashModuleTest, UploadedImageIsWhatTheModuleHolds) {
  Connect();
  SetList({Simple(Brightness, 10), TextItem(0, 2, "Hi")});
  transfer.UploadSplash();
  ASSERT_EQ(status.text, "Splash uploaded successfully!");
  // 54 bytes in all; the stored size 0x33 is 54 − 3.
  const std::vector<uint8_t> expected =
      Bytes(std::string("33 00 03 71 00 14 18 94 00 07 13 88 30 00 C8 30 00 64 30 00 64 38 00 64 08 07 D0 01 00 64 06 "
                        "03 72 00 00 02 91 0A 06 94 00 01 00 64 82 07 95 01 00 40 02 48 69 FF"));
  EXPECT_EQ(Hex(module.ReadMemory(ModuleEmulator::Memory::Splash, 0, static_cast<uint32_t>(expected.size()))),
            Hex(expected));
  EXPECT_EQ(module.StoredSplashSize(), 0x33);
}

TEST_F(SplashModuleTest, ListTooLongForTheModule) {
  Connect();
  // 35 + 28 * 33 = 959 bytes: the items are placed, the end marker would make 960.
  SetList(std::vector<SplashItem>(28, TextItem(0, 0, "12345678901234567890")));
  transfer.UploadSplash();
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Splash data too long!"});
  EXPECT_EQ(status.text, "ERROR: Splash uses 959 from 960 bytes\nThe end marker does not fit: nothing was uploaded.");
  EXPECT_EQ(module.StoredSplashSize(), 0) << "nothing written";
}

TEST_F(SplashModuleTest, NotConnected) {
  // Without a connection the budget is 0: the 35 fixed bytes fill it, so the first item is
  // reported as not fitting.
  SetList({Simple(Led, 1)});
  transfer.UploadSplash();
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Splash data too long!"});
  EXPECT_EQ(status.text, "ERROR: Splash uses 35 from 0 bytes\nItem 1 does not fit: nothing was uploaded.");
  transfer.DownloadSplash();
  EXPECT_EQ(status.text, "Download failed");
  // A failed download leaves the list as it was.
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 1)});
}

TEST_F(SplashModuleTest, ErasedModuleDownloadsWithErrors) {
  Connect();
  transfer.DownloadSplash();
  // An erased module yields an empty list and an error status rather than a failure.
  EXPECT_EQ(status.text, "Splash downloaded with errors!!!\nThe module holds no splash.");
  EXPECT_TRUE(list.Empty());
}

TEST_F(SplashModuleTest, ModuleThatStopsAnsweringMidUpload) {
  Connect();
  SetList({TextItem(0, 0, "abc")});
  // The reply to the second report after this point is swallowed, so the upload fails partway; the
  // error is shown both in the status line and as a prompt.
  module.PlanFault(ModuleEmulator::Fault::SwallowReply, module.ReportsReceived() + 2);
  transfer.UploadSplash();
  EXPECT_EQ(status.text, "ERROR: Could not upload splash to LCD!");
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"ERROR: Could not upload splash to LCD!"});
}

}  // namespace
