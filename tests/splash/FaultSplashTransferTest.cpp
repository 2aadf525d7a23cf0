#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "splash/ProtocolSplashMemory.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashTransfer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/FaultRig.h"
#include "tests/splash/SplashTestItems.h"

// Splash upload and download while the module fails request N in each of the four ways,
// for every N of a small image.

using namespace splash_test;

namespace {

using Bytes = std::vector<uint8_t>;
using Event = RecordingSink::Event;
using Fault = ModuleEmulator::Fault;

class StatusText : public SplashStatusLine {
 public:
  void SetStatusText(const std::string& text) override { this->text = text; }
  std::string text;
};

// The splash editor's side of a transfer, on the rig's protocol object.
struct Editor {
  explicit Editor(FaultRig& rig) : memory(rig.protocol.get()) {}
  void Set(const std::vector<SplashItem>& items) {
    list.DeleteAll();
    for (const SplashItem& item : items) list.Append(item);
  }
  SplashItemVector list;
  StatusText status;
  ScriptedPrompter prompter;
  ProtocolSplashMemory memory;
  SplashEncoder encoder;
  SplashTransfer transfer{list, status, prompter, memory, encoder};
};

constexpr uint32_t kTimeout = static_cast<uint32_t>(-1);

TEST(FaultSplashTransfer, UploadLetDownAtEveryRequest) {
  TempDir dir;
  // 39 bytes in two HEX records: the erase of block 0, two writes, one read-back, then the
  // size query that follows every upload.
  const std::vector<SplashItem> items = {Simple(Led, 0x81)};
  int requests = 0;
  {
    FaultRig clean(ModuleEmulator::Mode::Normal);
    Editor editor(clean);
    editor.Set(items);
    const int before = clean.module.ReportsReceived();
    editor.transfer.UploadSplash();
    ASSERT_EQ(editor.status.text, "Splash uploaded successfully!");
    requests = clean.module.ReportsReceived() - before;
  }
  ASSERT_EQ(requests, 5);
  const int sizeQuery = requests;

  for (const FaultKind& kind : kRequestFaults) {
    for (int n = 1; n <= requests; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " request " + std::to_string(n));
      FaultRig rig(ModuleEmulator::Mode::Normal);
      Editor editor(rig);
      editor.Set(items);
      rig.Plan(kind.fault, n);
      editor.transfer.UploadSplash();

      const bool unplugged = kind.fault == Fault::UnplugAfter;
      // A reply cut to its id reaches the protocol zero-padded, as hidraw hands over a short
      // report: to the erase of block 0 it reads as that erase's own answer, and the module
      // did erase, so the upload goes on and its read-back shows it complete.
      const bool erasedAnyway = kind.fault == Fault::MalformedReply && n == 1;
      if (n == sizeQuery || erasedAnyway) {
        // The image is in; only the sizes it asks for afterwards may be missing.
        EXPECT_EQ(editor.status.text, "Splash uploaded successfully!");
        EXPECT_EQ(rig.Outcome(), (Event{false, EVENT_OPERATION_DONE, OP_WRITE, 0}));
      } else {
        EXPECT_EQ(editor.status.text, "ERROR: Could not upload splash to LCD!");
        // A report that is not the awaited reply is passed over: every fault ends in a timeout.
        // A module that left is named as gone once the reader has found it gone.
        const uint32_t code = n == 1 ? kTimeout : n <= 3 ? static_cast<uint32_t>(-14) : static_cast<uint32_t>(-2);
        if (!unplugged || rig.Outcome().param2 != static_cast<uint32_t>(RESULT_MODULE_GONE)) {
          EXPECT_EQ(rig.Outcome(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, code}));
        }
        // A half-written splash cannot play: its first block is blank again.
        if (!unplugged) {
          EXPECT_EQ(rig.module.ReadMemory(ModuleEmulator::Memory::Splash, 0, 64), Bytes(64, 0xFF));
        }
      }
      EXPECT_EQ(editor.prompter.messages, std::vector<std::string>{editor.status.text});
      EXPECT_EQ(rig.Outcomes(), 1);
      EXPECT_EQ(rig.sink.OfCode(EVENT_DEVICE_LOST).size(), unplugged ? 1u : 0u);
      EXPECT_EQ(rig.protocol->IsOpen(), !unplugged);
    }
  }
}

TEST(FaultSplashTransfer, DownloadLetDownAtEveryRequest) {
  TempDir dir;
  // 128 bytes stored: read in blocks of 60, 60 and 8.
  const std::vector<SplashItem> stored = {TextItem(0, 0, "first line"), TextItem(1, 0, "second one"),
                                          TextItem(2, 0, "third line"), TextItem(3, 0, "last of it")};
  const std::vector<SplashItem> edited = {Simple(Timer, 7)};
  int requests = 0;
  for (const FaultKind& kind : kRequestFaults) {
    for (int n = 1; n == 1 || n <= requests; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " request " + std::to_string(n));
      FaultRig rig(ModuleEmulator::Mode::Normal);
      Editor editor(rig);
      editor.Set(stored);
      editor.transfer.UploadSplash();
      ASSERT_EQ(editor.status.text, "Splash uploaded successfully!");
      ASSERT_EQ(editor.memory.StxSize(), 125);
      if (requests == 0) {
        // A clean download first, to count its requests.
        editor.Set(edited);
        const int before = rig.module.ReportsReceived();
        editor.transfer.DownloadSplash();
        ASSERT_EQ(editor.status.text, "Splash downloaded!");
        requests = rig.module.ReportsReceived() - before;
        ASSERT_EQ(requests, 3);
      }
      editor.Set(edited);
      rig.sink.Clear();
      rig.Plan(kind.fault, n);
      editor.transfer.DownloadSplash();

      const bool unplugged = kind.fault == Fault::UnplugAfter;
      EXPECT_EQ(editor.status.text, "Download failed");
      EXPECT_EQ(editor.list.Items(), edited) << "the edited list stays";
      const uint32_t code = static_cast<uint32_t>(-2);
      if (!unplugged || rig.Outcome().param2 != static_cast<uint32_t>(RESULT_MODULE_GONE)) {
        EXPECT_EQ(rig.Outcome(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, code}));
      }
      EXPECT_EQ(rig.Outcomes(), 1);
      EXPECT_EQ(editor.prompter.waitDepth, 0);
      EXPECT_EQ(rig.sink.OfCode(EVENT_DEVICE_LOST).size(), unplugged ? 1u : 0u);
      if (!unplugged) {
        // The link is still in step: the next download gets the stored splash.
        rig.module.ClearFaults();
        rig.clock.BePatient();
        editor.transfer.DownloadSplash();
        EXPECT_EQ(editor.status.text, "Splash downloaded!");
        EXPECT_EQ(editor.list.Items(), stored);
      }
    }
  }
}

// A list the module cannot hold is refused before the first request.
TEST(FaultSplashTransfer, RefusedUploadLeavesTheModuleUntouched) {
  TempDir dir;
  FaultRig rig(ModuleEmulator::Mode::Normal);
  Editor editor(rig);
  const Bytes content = rig.module.ReadMemory(ModuleEmulator::Memory::Splash, 0, 1024);
  editor.Set(std::vector<SplashItem>(40, TextItem(0, 0, "12345678901234567890")));
  const int before = rig.module.ReportsReceived();
  editor.transfer.UploadSplash();
  EXPECT_EQ(editor.prompter.messages, std::vector<std::string>{"Splash data too long!"});
  EXPECT_EQ(rig.module.ReportsReceived(), before);
  EXPECT_EQ(rig.module.ReadMemory(ModuleEmulator::Memory::Splash, 0, 1024), content);
  EXPECT_EQ(rig.Outcomes(), 0);
}

}  // namespace
