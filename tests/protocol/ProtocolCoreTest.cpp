/*
 * Tests the report dispatch of the protocol object and its exchanges over a scripted channel.
 * Dispatch tests build a channel-less object on interface type 2, feed raw reports to OnReport and
 * compare status, version, size fields and sink events against a table or a running model. Channel
 * tests go through ScriptedProtocolTest, whose responder turns each written report into the input
 * reports the backend then queues. Everything runs on a ManualClock, so sleeps and waits can be
 * counted and checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "hid/HIDDevice.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"
#include "support/ManualClock.h"
#include "support/Trace.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/RecordingSink.h"
#include "tests/protocol/ScriptedBackend.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Event = RecordingSink::Event;

// Copies the bytes into an HArray as they are, with no padding, so a report's length is exactly
// the vector's.
HArray ToArray(const Bytes& bytes) {
  HArray array;
  array.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
  return array;
}

// Zero-fills up to the given length (and truncates a longer vector), matching how written output
// reports appear in the backend's log.
Bytes Padded(Bytes bytes, size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

// A protocol object without a channel on the input-only interface: construction sends
// nothing, so reports can be fed to the dispatch directly.
std::unique_ptr<HIDVorlix4x20> Listener(Clock& clock) {
  // Interface type 2 with a null channel gives an object that opens nothing and writes nothing, so
  // only the reports handed to OnReport change it.
  return std::make_unique<HIDVorlix4x20>(2, nullptr, 5000, clock);
}

// Each case is one report on a fresh object; the defaulted major and minor of -1 and sizes of 0
// are what construction leaves, so a case only lists the fields its id changes.
TEST(DispatchTest, EachIdSetsStatusFieldsAndEventsAsTheTableSays) {
  // Also what device loss sets (see the next test), so ids that leave the status alone must still
  // read -1 here.
  constexpr int32_t kUnchanged = -1;  // the status right after construction
  struct Case {
    Bytes report;
    int32_t status;
    std::optional<Event> event;
    int32_t major = -1, minor = -1;
    uint16_t maxStx = 0, stx = 0;
  };
  // Missing bytes read as zero: {0xF1} alone gives version 0.0. Version reports put the major in
  // byte 2 and the minor in byte 1, so {0xF1, 3, 1} is 1.3. 0x10 with a third byte ORs it into
  // 0xFFFF0000, giving 0xFFFF0005 for 5, and gives 2 when shorter. 0xF6 reads two little-endian
  // 16-bit values: 0x00 | 0x04 << 8 = 1024 and 0x20 | 0x01 << 8 = 288. Unknown ids and the empty
  // report set status 1.
  const Case cases[] = {
      {{0xF1, 3, 1}, 0, Event{false, 18, 0, 0}, 1, 3},
      {{0xF7, 5, 2}, 0, Event{false, 18, 0, 0}, 2, 5},
      {{0xF1}, 0, Event{false, 18, 0, 0}, 0, 0},
      {{0x10, 0, 5}, static_cast<int32_t>(0xFFFF0005), std::nullopt},
      {{0x10, 0}, 2, std::nullopt},
      {{0x11, 3, 0}, kUnchanged, Event{false, 16, 3, 0}},
      {{0x11}, kUnchanged, Event{false, 16, 0, 0}},
      {{0x21, 2, 0xAB, 0xCD}, kUnchanged, Event{false, 17, 2, 0xAB}},
      {{0x21, 200, 0x12}, kUnchanged, Event{false, 17, 200, 0x12}},  // count beyond the report
      {{0x31}, 0, std::nullopt},
      {{0x32}, 0, std::nullopt},
      {{0x41}, 0, std::nullopt},
      {{0xB1}, 0, std::nullopt},
      {{0xB2}, 0, std::nullopt},
      {{0xF2}, 0, std::nullopt},
      {{0xB3, 1, 2, 3}, 0, std::nullopt},
      {{0xF3}, 0, std::nullopt},
      {{0xB4}, 0, std::nullopt},
      {{0xF4}, 0, std::nullopt},
      {{0xEF, 7}, 7, std::nullopt},
      {{0xEF}, 2, std::nullopt},
      {{0xFF, 0}, 0, std::nullopt},
      {{0xFF}, 2, std::nullopt},
      {{0xF6, 0x00, 0x04, 0x20, 0x01}, 0, std::nullopt, -1, -1, 1024, 288},
      {{0x01, 9, 9}, kUnchanged, std::nullopt},
      {{0x02}, kUnchanged, std::nullopt},
      {{0x03}, kUnchanged, std::nullopt},
      {{0x05}, kUnchanged, std::nullopt},
      {{0x06}, kUnchanged, std::nullopt},
      {{0x04}, 1, std::nullopt},
      {{0x00}, 1, std::nullopt},
      {{0x0F}, 1, std::nullopt},
      {{0x99, 1}, 1, std::nullopt},
      {{}, 1, std::nullopt},
  };
  ManualClock clock;
  // A new object and sink per case keep one case's fields and events from leaking into the next.
  for (const Case& c : cases) {
    auto protocol = Listener(clock);
    RecordingSink sink;
    protocol->SetEventSink(&sink);
    protocol->OnReport(ToArray(c.report));
    // The id in decimal labels failures; an empty report has no id to print.
    std::string name = c.report.empty() ? "empty" : std::to_string(c.report[0]);
    EXPECT_EQ(protocol->ReplyStatus(), c.status) << name;
    std::vector<Event> expected;
    if (c.event) expected.push_back(*c.event);
    EXPECT_EQ(sink.Events(), expected) << name;
    EXPECT_EQ(protocol->VersionMajor(), c.major) << name;
    EXPECT_EQ(protocol->VersionMinor(), c.minor) << name;
    EXPECT_EQ(protocol->MaxStxSize(), c.maxStx) << name;
    EXPECT_EQ(protocol->StxSize(), c.stx) << name;
  }
}

// With no sink set, the 0x11 and 0x21 reports raise no event anywhere, yet the version report
// still updates major and minor.
TEST(DispatchTest, WithoutSinkReportsChangeOnlyFields) {
  ManualClock clock;
  auto protocol = Listener(clock);
  protocol->OnReport(HArray{0x11, 1, 2});
  protocol->OnReport(HArray{0x21, 1, 0x55});
  protocol->OnReport(HArray{0xF1, 3, 1});
  EXPECT_EQ(protocol->VersionMajor(), 1);
  EXPECT_EQ(protocol->VersionMinor(), 3);

  RecordingSink sink;
  protocol->SetEventSink(&sink);
  protocol->OnReport(HArray{0x11, 1, 2});
  EXPECT_EQ(sink.Events(), (std::vector<Event>{{false, 16, 1, 2}}));
  // Removing the sink again must drop the device-lost event, so the count stays at the one event
  // recorded while the sink was set.
  protocol->SetEventSink(nullptr);
  protocol->OnDeviceLost();
  EXPECT_EQ(sink.Events().size(), 1u);
}

// 0x41 first sets the status to 0, so the check after loss shows the status really moved back to
// -1 rather than staying at its initial value.
TEST(DispatchTest, DeviceLossRaisesItsEventAndMakesTheStatusPending) {
  ManualClock clock;
  auto protocol = Listener(clock);
  RecordingSink sink;
  protocol->SetEventSink(&sink);
  protocol->OnReport(HArray{0x41});
  ASSERT_EQ(protocol->ReplyStatus(), 0);
  protocol->OnDeviceLost();
  EXPECT_EQ(protocol->ReplyStatus(), -1);
  EXPECT_EQ(sink.Events(), (std::vector<Event>{{false, 19, 0, 0}}));
}

// Random reports of any length: nothing crashes or reads past a report (the sanitizer
// build checks that), and every field moves only as the dispatch table allows.
TEST(DispatchTest, RandomReportsChangeOnlyWhatTheirIdAllows) {
  // The model below mirrors the dispatch table: status, version, sizes and event count are carried
  // from report to report and compared after each one.
  ManualClock clock;
  auto protocol = Listener(clock);
  RecordingSink sink;
  protocol->SetEventSink(&sink);
  const uint8_t interesting[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x11, 0x21, 0x31, 0x32, 0x41,
                                 0xB1, 0xB2, 0xB3, 0xB4, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7, 0xFF};
  // Fixed seed, so a failing run is reproducible, though the two-second wall-clock budget decides
  // how many reports are tried.
  std::mt19937 random(42);
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::seconds(2);
  // The first stretch runs every trace line's formatting too; the rest runs quietly.
  SetTraceLevel(3);
  // Once set, quiet stays true, so tracing is switched off at most once.
  bool quiet = false;
  int32_t status = protocol->ReplyStatus();
  int32_t major = -1, minor = -1;
  uint16_t maxStx = 0, stx = 0;
  size_t events = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!quiet && std::chrono::steady_clock::now() > start + std::chrono::milliseconds(300)) {
      SetTraceLevel(-1);
      quiet = true;
    }
    // Lengths 0 to 69 exercise reports shorter than every field their id reads as well as longer
    // ones.
    Bytes report(random() % 70);
    for (auto& b : report) b = static_cast<uint8_t>(random());
    // Three in four non-empty reports get an id the dispatch knows; the rest keep a random id,
    // mostly hitting the default case.
    if (!report.empty() && random() % 4 != 0) report[0] = interesting[random() % sizeof interesting];
    protocol->OnReport(ToArray(report));

    // Reads past the end as zero, the same rule the dispatch is expected to apply to short
    // reports.
    auto at = [&](size_t i) -> uint8_t { return i < report.size() ? report[i] : 0; };
    uint8_t id = at(0);
    switch (id) {
      case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: break;
      case 0x11: case 0x21: ++events; break;
      case 0x10: status = report.size() > 2 ? static_cast<int32_t>(0xFFFF0000u | report[2]) : 2; break;
      case 0xEF: case 0xFF: status = report.size() > 1 ? report[1] : 2; break;
      case 0xF1: case 0xF7: major = at(2); minor = at(1); status = 0; ++events; break;
      // Same little-endian reading as the table: bytes {0xF6, 0x00, 0x04, 0x10, 0x00} give maxStx
      // 1024 and stx 16.
      case 0xF6: maxStx = static_cast<uint16_t>(at(1) | at(2) << 8); stx = static_cast<uint16_t>(at(3) | at(4) << 8);
        status = 0; break;
      case 0x31: case 0x32: case 0x41: case 0xB1: case 0xB2: case 0xB3: case 0xB4: case 0xF2: case 0xF3:
      case 0xF4: status = 0; break;
      default: status = 1; break;
    }
    // ASSERT rather than EXPECT: after the first divergence the model no longer matches, so every
    // later check would fail too.
    ASSERT_EQ(protocol->ReplyStatus(), status);
    ASSERT_EQ(protocol->VersionMajor(), major);
    ASSERT_EQ(protocol->VersionMinor(), minor);
    ASSERT_EQ(protocol->MaxStxSize(), maxStx);
    ASSERT_EQ(protocol->StxSize(), stx);
    ASSERT_EQ(sink.Events().size(), events);
  }
}

// A channel over the scripted backend, and the protocol object on it.
class ScriptedProtocolTest : public ::testing::Test {
 protected:
  // The responder and failWrites are read only here, so a test sets them before calling Connect.
  // Construction already writes, so the responder must be in place before the protocol object is
  // built.
  std::unique_ptr<HIDVorlix4x20> Connect(HidInterfaceInfo info, int interfaceType = 0) {
    backend = std::make_unique<ScriptedBackend>(info);
    backend->SetResponder(responder);
    backend->SetWritesFail(failWrites);
    channel = std::make_unique<HIDDevice>(std::make_unique<HIDDescriptor>(info), *backend);
    return std::make_unique<HIDVorlix4x20>(interfaceType, channel.get(), 5000, clock);
  }
  TempDir dir;
  ManualClock clock;
  bool failWrites = false;
  ScriptedBackend::Responder responder;
  std::unique_ptr<ScriptedBackend> backend;
  std::unique_ptr<HIDDevice> channel;
};

// In flasher mode construction sends five 0xF1 requests padded to the 37-byte output report, does
// not apply the lcd.ini in the working folder, and sleeps not at all.
TEST_F(ScriptedProtocolTest, FlasherConstructionSendsFiveVersionRequestsAndIgnoresLcdIni) {
  dir.Write("lcd.ini", "94 00 01 00 32 38\n");
  auto protocol = Connect(ScriptedBackend::FlasherInterface());
  EXPECT_TRUE(protocol->IsFlasherMode());
  EXPECT_EQ(backend->Writes(), std::vector<Bytes>(5, Padded({0xF1}, 37)));
  EXPECT_TRUE(clock.Sleeps().empty());
}

// Even with every write failing, interface type 2 writes nothing, so there is no retry: no sleep
// and only the first open.
TEST_F(ScriptedProtocolTest, InputOnlyInterfaceSendsNothingAndNeverRetries) {
  failWrites = true;
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  EXPECT_FALSE(protocol->IsFlasherMode());
  EXPECT_TRUE(backend->Writes().empty());
  EXPECT_TRUE(clock.Sleeps().empty());
  EXPECT_EQ(backend->Opens(), 1);
}

// Five write attempts in both modes: four sleeps of 1000 on the fake clock, each followed by a
// reopen, giving five opens in all.
TEST_F(ScriptedProtocolTest, FailingWritesRetryFiveTimesWithCloseSleepAndReopen) {
  struct Case {
    HidInterfaceInfo info;
    const char* name;
  };
  for (const Case& c : {Case{ScriptedBackend::NormalInterface(), "normal"},
                        Case{ScriptedBackend::FlasherInterface(), "flasher"}}) {
    // The clock is shared across both loop passes, so its sleep log is cleared before each one.
    clock.ClearSleeps();
    failWrites = true;
    auto protocol = Connect(c.info);
    EXPECT_FALSE(protocol->LastWriteOk()) << c.name;
    EXPECT_EQ(clock.Sleeps(), std::vector<Clock::Duration>(4, Clock::Duration(1000))) << c.name;
    EXPECT_EQ(backend->Opens(), 5) << c.name << ": the first open and four reopens";
  }
}

// With no channel the object is not open and not in flasher mode. SetLeds, RequestMaxStxSize and
// SwitchMode leave LastWriteOk true, while WriteText clears it, and the clock never advances.
TEST_F(ScriptedProtocolTest, CommandsWithoutChannelSendNothing) {
  HIDVorlix4x20 protocol(0, nullptr, 5000, clock);
  EXPECT_FALSE(protocol.IsOpen());
  EXPECT_FALSE(protocol.IsFlasherMode());
  EXPECT_TRUE(protocol.LastWriteOk());
  EXPECT_TRUE(clock.Sleeps().empty());
  protocol.SetLeds(1);
  protocol.RequestMaxStxSize();
  protocol.SwitchMode();
  EXPECT_TRUE(protocol.LastWriteOk());
  const uint8_t text[] = "abc";
  protocol.WriteText(0, text, 0);
  EXPECT_FALSE(protocol.LastWriteOk());
  EXPECT_EQ(clock.Now(), Clock::Duration(0)) << "nothing waited";
}

// The awaited reply is the one the command reads, even when key and infrared reports
// come first.
TEST_F(ScriptedProtocolTest, KeyAndInfraredReportsNeverReplaceTheAwaitedReply) {
  // A read request 0xF3 gets a key report, an infrared report and a 0x02 report before its real
  // reply. The reply echoes the id and three address bytes, announces four bytes and carries them.
  responder = [](const Bytes& written) -> std::vector<Bytes> {
    if (written[0] != 0xF3) return {};
    Bytes reply = {0xF3, written[1], written[2], written[3], 4, 0xDE, 0xAD, 0xBE, 0xEF};
    return {{0x11, 1, 2}, {0x21, 1, 0x42}, {0x02}, reply};
  };
  auto protocol = Connect(ScriptedBackend::FlasherInterface());
  RecordingSink sink;
  protocol->SetEventSink(&sink);
  // Reading 0x100 up to 0x104 asks for four bytes, which matches the count the reply announces.
  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_FLASH, "r.hex", 0x100, 0x104));
  EXPECT_EQ(dir.Read("r.hex"), ":020000040000FA\r\n:04010000DEADBEEFC3\r\n:00000001FF\r\n");
  // The key and infrared reports that arrived during the wait are still dispatched, each raising
  // its own event once.
  EXPECT_EQ(sink.OfCode(EVENT_KEYS).size(), 1u);
  EXPECT_EQ(sink.OfCode(EVENT_IR).size(), 1u);
}

// The waiter wakes when the reply is published, not when its wait runs out: with a grace
// of ten seconds per wait, twenty exchanges finish in well under a second.
TEST_F(ScriptedProtocolTest, RepliesWakeTheWaiterAtOnce) {
  // Only 0xF6 gets an answer, and it announces 1024 and 16. Construction's own writes on interface
  // type 2 are none, so the inbox holds nothing else.
  responder = [](const Bytes& written) -> std::vector<Bytes> {
    if (written[0] == 0xF6) return {{0xF6, 0x00, 0x04, 0x10, 0x00}};
    return {};
  };
  clock.SetRealGrace(std::chrono::seconds(10));
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) protocol->RequestMaxStxSize();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(protocol->MaxStxSize(), 1024);
  EXPECT_EQ(protocol->StxSize(), 16);
  // The fake clock stayed at zero: each wait ended through the reply's wake-up, not by advancing
  // fake time.
  EXPECT_EQ(clock.Now(), Clock::Duration(0));
}

// No answer can come from a module that has gone: its loss ends the wait at once, as a
// timeout.
TEST_F(ScriptedProtocolTest, DeviceLossDuringAWaitRaisesItsEventAndEndsTheWait) {
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  RecordingSink sink;
  protocol->SetEventSink(&sink);
  ScriptedBackend* scripted = backend.get();
  // Vanish is called from inside the responder, which the backend runs outside its lock. No reply
  // is queued, and the waiting read sees the device as gone.
  backend->SetResponder([scripted](const Bytes&) -> std::vector<Bytes> {
    scripted->Vanish();
    return {};
  });
  const Clock::Duration before = clock.Now();
  protocol->RequestMaxStxSize();
  // A timeout would advance the fake clock by the full wait; less than 1000 shows the loss ended
  // it early.
  EXPECT_LT(clock.Now() - before, Clock::Duration(1000));
  EXPECT_EQ(protocol->MaxStxSize(), 0);
  EXPECT_EQ(sink.OfCode(EVENT_DEVICE_LOST), (std::vector<Event>{{false, 19, 0, 0}}));
  EXPECT_FALSE(protocol->IsOpen());
}

// The echo check compares the written record except its final data byte, and on the
// normal-mode memories except the id (the EEPROM answers with 0x32). An echo whose address
// or count differs is not the reply to the write at all: the wait runs out.
TEST_F(ScriptedProtocolTest, EchoCheckComparesAllButTheFinalDataByte) {
  struct Case {
    const char* name;
    bool flasher;
    size_t altered;  // index of the echoed byte that differs
    uint32_t result;
  };
  // Final event param2 values for a data mismatch and for no reply; 0 means the write succeeded.
  const uint32_t kMismatch = static_cast<uint32_t>(-3);
  const uint32_t kNoReply = static_cast<uint32_t>(-14);
  // Altered indices follow the record layout: the flash header is id plus three address bytes with
  // the count at 4, so four data bytes end at index 8. The EEPROM header is id plus two address
  // bytes with the count at 3, so data ends at 7.
  const Case cases[] = {
      {"flash: final data byte", true, 8, 0},      {"flash: another data byte", true, 7, kMismatch},
      {"flash: count", true, 4, kNoReply},         {"flash: address", true, 1, kNoReply},
      {"eeprom: final data byte", false, 7, 0},    {"eeprom: another data byte", false, 6, kMismatch},
      {"eeprom: address", false, 1, kNoReply},
  };
  for (const Case& c : cases) {
    dir.Write("r.hex", c.flasher ? ":020000040000FA\n:0420000001020304D2\n:00000001FF"
                                 : ":020000040000FA\n:0400100001020304E2\n:00000001FF");
    // A memory that keeps what was written and answers erases and reads as the module does.
    auto memory = std::make_shared<std::map<uint32_t, uint8_t>>();
    // Ids 0xF2 to 0xF4 carry three address bytes, all others two. 0xF2 is answered with its first
    // four bytes. 0xF3 and 0xA3 are answered with header, count and stored bytes, 0xA3's id
    // becoming 0x32. Any other write stores its data and echoes it with one byte XORed by 0x5A.
    responder = [&c, memory](const Bytes& written) -> std::vector<Bytes> {
      // The map is shared and owned by the responder copy the backend holds, so stored bytes
      // outlive this lambda object. A new map per case keeps earlier writes from answering later
      // reads.
      const bool flash = written[0] >= 0xF2 && written[0] <= 0xF4;
      const size_t header = flash ? 4 : 3;  // id and address
      uint32_t address = written[1] | written[2] << 8;
      if (flash) address |= static_cast<uint32_t>(written[3]) << 16;
      if (written[0] == 0xF2) return {Bytes(written.begin(), written.begin() + 4)};
      const uint8_t count = written[header];
      if (written[0] == 0xF3 || written[0] == 0xA3) {
        Bytes reply(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(header) + 1);
        if (reply[0] == 0xA3) reply[0] = 0x32;
        for (uint32_t i = 0; i < count; ++i) reply.push_back((*memory)[address + i]);
        return {reply};
      }
      for (uint32_t i = 0; i < count; ++i) (*memory)[address + i] = written[header + 1 + i];
      Bytes echo = written;
      if (echo[0] == 0xA4) echo[0] = 0x32;
      echo[c.altered] ^= 0x5A;
      return {echo};
    };
    auto protocol = Connect(c.flasher ? ScriptedBackend::FlasherInterface() : ScriptedBackend::NormalInterface(), 2);
    RecordingSink sink;
    protocol->SetEventSink(&sink);
    EXPECT_EQ(protocol->WriteHexFile(false, c.flasher ? MEMORY_FLASH : MEMORY_INTERNAL_EEPROM, "r.hex",
                                     HIDVorlix4x20::kNoLimit),
              c.result == 0)
        << c.name;
    // The last event carries the result, e.g. flash altered at index 8 echoes 0x04 ^ 0x5A = 0x5E
    // as the final data byte, which is not compared, so the result is 0.
    EXPECT_EQ(sink.Events().back().param2, c.result) << c.name;
  }
}

// A read reply that announces another count than the request's answers another request:
// it is passed over, and the read runs into its timeout.
TEST_F(ScriptedProtocolTest, ReadReplyWithAnotherCountIsNotTheReply) {
  // The reply repeats the request's address but announces 40 bytes while carrying 32, so only its
  // count fails to match the request.
  responder = [](const Bytes& written) -> std::vector<Bytes> {
    if (written[0] != 0xF3) return {};
    Bytes reply = {0xF3, written[1], written[2], written[3], 40};
    for (uint8_t i = 0; i < 32; ++i) reply.push_back(i);
    return {reply};  // 40 bytes announced to a request of 32
  };
  auto protocol = Connect(ScriptedBackend::FlasherInterface());
  RecordingSink sink;
  protocol->SetEventSink(&sink);
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_FLASH, "r.hex", 0, 32));
  // The read fails with OP_READ and param2 -2, and no output file is created.
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-2)}));
  EXPECT_FALSE(std::filesystem::exists("r.hex")) << "no half file";
}

}  // namespace
