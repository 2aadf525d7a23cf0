// Ctrl-C around a firmware write, inside this process: the requests arrive the way the
// user's do (a signal, or the console's event on Windows) while the write runs.
#include "cli/OperationStop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/InterruptWatch.h"
#include "tests/common/Eventually.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/FaultRig.h"
#include "tests/protocol/ModuleFixture.h"

namespace {

// Makes the requests when the write reports its progress, each only once the one before
// has been heard: the system keeps no count of a signal that comes twice before it is taken.
class RequestingSink : public RecordingSink {
 public:
  RequestingSink(const TempDir& dir, int requests,
                 InterruptWatch::Request kind = InterruptWatch::Request::Interrupt)
      : dir(dir), requests(requests), kind(kind) {}
  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override {
    RecordingSink::OnDeviceEvent(quiet, code, param1, param2);
    if (code != EVENT_WRITE_PROGRESS || made == requests) return;
    ++made;
    InterruptWatch::RaiseForTest(kind);
    const char* heard = made == 1 ? "Stopping" : "Aborting at the next request.";
    heardAll = Eventually([&] { return dir.Read("err.txt").find(heard) != std::string::npos; });
  }
  bool heardAll = false;

 private:
  const TempDir& dir;
  int requests;
  InterruptWatch::Request kind;
  int made = 0;
};

// A write with the requests of the given kind; returns what the program said.
std::string WriteWithRequests(int requests, InterruptWatch::Request kind, bool* written) {
  TempDir dir;
  // Binary: the words as the program writes them, without Windows' CRLF.
  FILE* err = std::fopen("err.txt", "wb");
  EXPECT_NE(err, nullptr);
  if (!err) return {};
  {
    const Console console(err, err);
    OperationStop stop(console);  // before the module's threads, as the program does
    FaultRig rig(ModuleEmulator::Mode::Flasher);
    EXPECT_NE(rig.protocol, nullptr);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;
    for (uint32_t a = 0x2000; a < 0x2000 + 40 * 32; a += 32)
      records.push_back({a, ModuleFixture::Pattern(32, a)});
    ModuleFixture::WriteHex("image.hex", records);
    RequestingSink sink(dir, requests, kind);
    rig.protocol->SetEventSink(&sink);
    EXPECT_TRUE(stop.Begin(*rig.protocol));
    *written =
        rig.protocol->WriteHexFile(false, MEMORY_FLASH, "image.hex", HIDVorlix4x20::kNoLimit);
    stop.End();
    EXPECT_TRUE(sink.heardAll) << dir.Read("err.txt");
    EXPECT_EQ(stop.AbortAsked(), !*written);
    rig.protocol->SetEventSink(&rig.sink);
  }
  std::fclose(err);
  return dir.Read("err.txt");
}

TEST(OperationStop, TheFirstRequestLetsTheWriteFinishTheSecondAbortsIt) {
  struct Case {
    const char* name;
    int requests;
    bool written;
  } cases[] = {{"one request", 1, true}, {"two requests", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FILE* err = std::fopen("err.txt", "w");
    ASSERT_NE(err, nullptr);
    {
      const Console console(err, err);
      OperationStop stop(console);  // before the module's threads, as the program does
      FaultRig rig(ModuleEmulator::Mode::Flasher);
      ASSERT_NE(rig.protocol, nullptr);
      std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;
      for (uint32_t a = 0x2000; a < 0x2000 + 40 * 32; a += 32) {
        records.push_back({a, ModuleFixture::Pattern(32, a)});
      }
      ModuleFixture::WriteHex("image.hex", records);
      RequestingSink sink(dir, c.requests);
      rig.protocol->SetEventSink(&sink);
      ASSERT_TRUE(stop.Begin(*rig.protocol));
      EXPECT_EQ(
          rig.protocol->WriteHexFile(false, MEMORY_FLASH, "image.hex", HIDVorlix4x20::kNoLimit),
          c.written);
      stop.End();
      EXPECT_TRUE(sink.heardAll) << dir.Read("err.txt");
      EXPECT_EQ(stop.AbortAsked(), !c.written);
      if (!c.written) {
        EXPECT_EQ(sink.Events().back(),
                  (RecordingSink::Event{false, EVENT_OPERATION_FAILED, OP_WRITE,
                                        static_cast<uint32_t>(RESULT_ABORTED)}));
      }
      rig.protocol->SetEventSink(&rig.sink);
    }
    std::fclose(err);
  }
}

// The first request says what happens in the words of what asked: a SIGTERM or a closed
// terminal has no Ctrl-C to press.
TEST(OperationStop, TheFirstRequestSpeaksOfWhatAsked) {
  using Request = InterruptWatch::Request;
  const std::string finished =
      "the operation under way is finished first, so that the module is left in a known state.";
  const struct {
    Request kind;
    std::string said;
  } cases[] = {
      {Request::Interrupt, "Stopping: " + finished + " Press Ctrl-C again to abort it.\n"},
      {Request::Terminate, "Stopping on SIGTERM: " + finished + " A second SIGTERM aborts it.\n"},
      {Request::Hangup, "Stopping, the terminal is gone: " + finished + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // This platform has no such request (Windows: SIGTERM, and a close ends the program).
    if (!InterruptWatch::CanRaiseForTest(c.kind)) continue;
    bool written = false;
    EXPECT_EQ(WriteWithRequests(1, c.kind, &written), c.said);
    EXPECT_TRUE(written);
  }
}

TEST(OperationStop, ARequestBeforeTheOperationKeepsItFromStarting) {
  TempDir dir;
  const Console console(stderr, stderr);
  OperationStop stop(console);
  FaultRig rig(ModuleEmulator::Mode::Flasher);
  ASSERT_NE(rig.protocol, nullptr);
  InterruptWatch::RaiseForTest();
  EXPECT_TRUE(Eventually([&] {
    if (!stop.Begin(*rig.protocol)) return true;
    stop.End();
    return false;
  }));
  EXPECT_FALSE(stop.AbortAsked());
}

}  // namespace
