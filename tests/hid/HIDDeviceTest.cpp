/*
 * Exercises HIDDevice, the report channel, over two backends: a scripted one whose reads, writes
 * and open errors the test sets, and the emulator backend wired to a virtual module. Each test
 * builds a channel from a descriptor, attaches a RecordingSink, then pushes reads or writes
 * reports and checks what the sink received. The cases cover padding and refusing outgoing
 * reports, and turning a byte stream, or each read, into whole reports. They also check that a
 * lost device is reported exactly once, and that Close and detaching the sink stop the reader
 * promptly and wait for a delivery already running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevice.h"
#include "support/ManualClock.h"
#include "tests/common/Eventually.h"
#include "tests/hid/RecordingSink.h"
#include "tests/hid/ScriptedBackend.h"

namespace {

using namespace std::chrono_literals;

// Uses this module's vendor and product ids. The input length sets how many bytes make one report,
// and the output length sets how writes are padded or refused.
std::unique_ptr<HIDDescriptor> Describe(const std::string& path, int input, int output) {
  HidInterfaceInfo info;
  info.path = path;
  info.vendorId = 0x04D8;
  info.productId = 0xC001;
  info.inputReportLength = input;
  info.outputReportLength = output;
  return std::make_unique<HIDDescriptor>(info);
}

// Counts up from first, wrapping at 256 through the uint8_t cast; Bytes(3, 0x80) gives 80 81 82.
// Successive parts of a stream therefore stay distinguishable.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// --- the channel over a scripted backend ---

class ScriptedChannel : public ::testing::Test {
 protected:
  // The channel opens its interface while it is built.
  // InterfaceThatCannotBeOpenedStillCountsAsOpen counts that as the first of two opens.
  std::unique_ptr<HIDDevice> MakeChannel(int input, int output) {
    auto channel = std::make_unique<HIDDevice>(Describe("/dev/hidraw9", input, output), backend, clock);
    channel->SetReportSink(&sink);
    return channel;
  }

  ManualClock clock;  // its grace also bounds how long a channel waits for its reader to stop
  ScriptedBackend backend;
  RecordingSink sink;
};

// A three-byte report on a 64-byte output length goes out as one 64-byte write: the three bytes,
// then 61 zeros.
TEST_F(ScriptedChannel, ShortReportIsPaddedToTheOutputLength) {
  auto channel = MakeChannel(64, 64);
  ASSERT_TRUE(channel->WriteReport(HArray{0x91, 0x14, 0x07}));
  ASSERT_EQ(backend.Written().size(), 1u);
  std::vector<uint8_t> expected(64, 0);
  expected[0] = 0x91;
  expected[1] = 0x14;
  expected[2] = 0x07;
  EXPECT_EQ(backend.Written()[0], expected);
}

TEST_F(ScriptedChannel, ReportsThatDoNotFitAreRefused) {
  struct Case {
    int outputLength;
    size_t reportSize;
    bool written;
  };
  // A report longer than the output length is refused without any write, and an output length of 0
  // refuses every report, even an empty one. A report exactly as long as the output length is
  // sent.
  const Case cases[] = {{64, 64, true}, {64, 65, false}, {37, 37, true}, {37, 38, false}, {0, 1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    // A fresh backend per case keeps each case's write count apart.
    ScriptedBackend fresh;
    HIDDevice channel(Describe("/dev/hidraw9", 64, c.outputLength), fresh, clock);
    HArray report;
    std::vector<uint8_t> bytes = Bytes(c.reportSize, 0x80);
    report.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
    SCOPED_TRACE(testing::Message() << c.reportSize << " bytes on output length " << c.outputLength);
    EXPECT_EQ(channel.WriteReport(report), c.written);
    EXPECT_EQ(fresh.Written().size(), c.written ? 1u : 0u);
  }
}

TEST_F(ScriptedChannel, ReadsAreAssembledIntoWholeReports) {
  struct Case {
    int length;
    std::vector<size_t> reads;  // sizes of successive reads
    size_t reports;             // whole reports delivered
  };
  // With the default framing, bytes from successive reads are gathered into reports of the full
  // length. 32+32 makes one report and a lone 32 makes none. Six reads of 20 plus one of 8 total
  // 128 bytes, which makes two reports; the first ends partway through the fourth read.
  const Case cases[] = {
      {37, {37}, 1},
      {64, {32, 32}, 1},
      {64, {32}, 0},
      {64, {20, 20, 20, 20, 20, 20, 8}, 2},
  };
  for (const Case& c : cases) {
    ScriptedBackend fresh;
    RecordingSink recorder;
    HIDDevice channel(Describe("/dev/hidraw9", c.length, c.length), fresh, clock);
    channel.SetReportSink(&recorder);
    std::vector<uint8_t> stream;
    uint8_t next = 1;
    for (size_t n : c.reads) {
      std::vector<uint8_t> part = Bytes(n, next);
      next = static_cast<uint8_t>(next + n);
      stream.insert(stream.end(), part.begin(), part.end());
      fresh.Push(part);
    }
    // An idle reader means every pushed read was consumed, so the report count is final.
    ASSERT_TRUE(fresh.WaitUntilReaderIdle());
    std::vector<std::vector<uint8_t>> got = recorder.Reports();
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", " << c.reads.size() << " reads");
    ASSERT_EQ(got.size(), c.reports);
    for (size_t r = 0; r < got.size(); ++r) {
      // Report r is bytes r*length up to (r+1)*length of the pushed stream, so no byte is lost or
      // repeated across read boundaries.
      std::vector<uint8_t> expected(stream.begin() + r * c.length, stream.begin() + (r + 1) * c.length);
      EXPECT_EQ(got[r], expected);
    }
    channel.SetReportSink(nullptr);
  }
}

// hidraw and the virtual module hand over one report per read, at its own size.
TEST_F(ScriptedChannel, EachReadOfAWholeReportConnectionIsOneReport) {
  struct Case {
    const char* name;
    int length;
    std::vector<std::vector<uint8_t>> reads;
    std::vector<std::vector<uint8_t>> delivered;  // before padding
  };
  const Case cases[] = {
      {"key report, then a reply", 64, {{0x11, 3, 0}, {0xF1, 3, 1}}, {{0x11, 3, 0}, {0xF1, 3, 1}}},
      {"infrared report alone", 64, {{0x21, 2, 0xA5, 0x5A}}, {{0x21, 2, 0xA5, 0x5A}}},
      {"error report in flasher mode", 37, {{0x10, 0xF4, 3}}, {{0x10, 0xF4, 3}}},
      {"whole reports", 37, {Bytes(37, 1), Bytes(37, 2)}, {Bytes(37, 1), Bytes(37, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBackend fresh;
    // WholeReports framing makes each read one report, padded to the input length, instead of
    // waiting until length bytes have gathered.
    fresh.SetFraming(HidConnection::Framing::WholeReports);
    RecordingSink recorder;
    HIDDevice channel(Describe("/dev/hidraw9", c.length, c.length), fresh, clock);
    channel.SetReportSink(&recorder);
    for (const auto& read : c.reads) fresh.Push(read);
    // Each report arrives on its own: a lone short one is not held back for more bytes.
    ASSERT_TRUE(recorder.WaitForReports(c.delivered.size()));
    std::vector<std::vector<uint8_t>> expected;
    // The expected reports are the pushed bytes padded with zeros to the length; {0x11, 3, 0}
    // becomes 64 bytes starting 11 03 00.
    for (auto report : c.delivered) {
      report.resize(static_cast<size_t>(c.length), 0);
      expected.push_back(report);
    }
    EXPECT_EQ(recorder.Reports(), expected);
    channel.SetReportSink(nullptr);
  }
}

TEST_F(ScriptedChannel, DeviceGoneWhileWaitingIsReportedOnceAndEndsTheReader) {
  auto channel = MakeChannel(64, 64);
  // Only 32 of the 64 bytes arrive before the read reports the device gone. The partial report is
  // dropped, the sink hears one loss, and the reader stops by itself.
  backend.Push(Bytes(32, 1));  // half a report, then the module goes
  backend.Push(HidConnection::kGone);
  ASSERT_TRUE(sink.WaitForLoss());
  EXPECT_TRUE(Eventually([&] { return channel->Stopped(); })) << "reader ended on its own";
  EXPECT_FALSE(channel->IsOpen());
  EXPECT_TRUE(sink.Reports().empty()) << "the half report is dropped";
  // Later writes fail without a second loss report.
  EXPECT_FALSE(channel->WriteReport(HArray{0xF1}));
  // The pause leaves time for a stray second loss report to show before the count is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.Lost(), 1);
}

// A write answered with kGone fails and closes the channel. The loss is reported once, even though
// the reader meets kGone at the same time.
TEST_F(ScriptedChannel, WriteFindingTheDeviceGoneReportsLossAndCloses) {
  auto channel = MakeChannel(64, 64);
  backend.SetWriteResult(HidConnection::kGone);
  backend.FailReads(HidConnection::kGone);  // the reader sees it at the same time
  EXPECT_FALSE(channel->WriteReport(HArray{0xF1}));
  ASSERT_TRUE(sink.WaitForLoss());
  EXPECT_TRUE(Eventually([&] { return channel->Stopped(); }));
  EXPECT_FALSE(channel->IsOpen());
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.Lost(), 1);
}

// kError on writes and reads is not a loss: the channel stays open and no loss is reported. Close
// still returns within a second while the reader keeps getting errors.
TEST_F(ScriptedChannel, OtherFailuresNeitherCloseNorHang) {
  auto channel = MakeChannel(64, 64);
  backend.SetWriteResult(HidConnection::kError);
  EXPECT_FALSE(channel->WriteReport(HArray{0xF1}));
  backend.FailReads(HidConnection::kError);
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(channel->IsOpen());
  EXPECT_EQ(sink.Lost(), 0);
  auto start = std::chrono::steady_clock::now();
  channel->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(channel->Stopped());
}

// Failing to open at construction leaves the channel marked open, but writes fail and Close does
// not block. A later Open asks the backend again, which makes its second open.
TEST_F(ScriptedChannel, InterfaceThatCannotBeOpenedStillCountsAsOpen) {
  backend.SetOpenError(EBUSY);
  auto channel = MakeChannel(64, 64);
  EXPECT_TRUE(channel->IsOpen());
  EXPECT_FALSE(channel->WriteReport(HArray{0xF1}));
  auto start = std::chrono::steady_clock::now();
  channel->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // Opening again tries the interface again.
  backend.SetOpenError(0);
  EXPECT_TRUE(channel->Open());
  EXPECT_TRUE(channel->WriteReport(HArray{0xF1}));
  EXPECT_EQ(backend.Opens(), 2);
}

// The idle backend leaves the reader blocked in a read, so Close has to interrupt it rather than
// wait for data.
TEST_F(ScriptedChannel, CloseInterruptsABlockedRead) {
  auto channel = MakeChannel(64, 64);
  ASSERT_TRUE(backend.WaitUntilReaderIdle());
  auto start = std::chrono::steady_clock::now();
  channel->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_TRUE(channel->Stopped());
  EXPECT_FALSE(channel->IsOpen());
}

// After detaching returns, no delivery to the old sink runs or starts.
TEST_F(ScriptedChannel, DetachingWaitsForADeliveryInProgress) {
  // The sink notes whether it is inside OnReport. Its 2 ms sleep widens the window, so detaching
  // is likely to land during a delivery.
  struct SlowSink : ReportSink {
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
    void OnReport(const HArray&) override {
      inside = true;
      ++calls;
      std::this_thread::sleep_for(2ms);
      inside = false;
    }
    void OnDeviceLost() override {}
  } slow;
  HIDDevice channel(Describe("/dev/hidraw9", 4, 4), backend, clock);
  channel.SetReportSink(&slow);
  // Fifty queued reports keep deliveries running when the sink is detached.
  for (int i = 0; i < 50; ++i) backend.Push(std::vector<uint8_t>{1, 2, 3, 4});
  ASSERT_TRUE(Eventually([&] { return slow.calls > 3; }));
  channel.SetReportSink(nullptr);
  // inside being false right after detaching shows that SetReportSink waited for the running call.
  // The unchanged count after the reader drains shows that no later delivery reached the old sink.
  EXPECT_FALSE(slow.inside);
  int calls = slow.calls;
  ASSERT_TRUE(backend.WaitUntilReaderIdle());
  EXPECT_EQ(slow.calls, calls);
}

// Close called from within OnReport must not deadlock. The reader stops, so the second pushed
// report is never delivered.
TEST_F(ScriptedChannel, SinkMayCloseTheChannelFromItsDelivery) {
  struct ClosingSink : ReportSink {
    HIDDevice* channel = nullptr;
    std::atomic<int> calls{0};
    void OnReport(const HArray&) override {
      ++calls;
      channel->Close();
    }
    void OnDeviceLost() override {}
  } closing;
  HIDDevice channel(Describe("/dev/hidraw9", 4, 4), backend, clock);
  closing.channel = &channel;
  channel.SetReportSink(&closing);
  backend.Push(std::vector<uint8_t>{1, 2, 3, 4});
  backend.Push(std::vector<uint8_t>{5, 6, 7, 8});
  ASSERT_TRUE(Eventually([&] { return channel.Stopped(); }));
  EXPECT_EQ(closing.calls, 1);
  EXPECT_FALSE(channel.IsOpen());
}

// --- the channel over the virtual module ---

class ModuleChannel : public ::testing::Test {
 protected:
  ManualClock clock;  // its grace also bounds how long a channel waits for its reader to stop
  ModuleEmulator module{clock};
  EmulatorBackend backend{module};
  RecordingSink sink;
};

// The module answers a written 0xF1 with a report starting F1 03 01, which reaches the sink padded
// to 64 bytes. The module receives the written report at the full 64-byte output length.
TEST_F(ModuleChannel, ReplyReachesTheSink) {
  HIDDevice channel(Describe("virtual:0:0", 64, 64), backend, clock);
  channel.SetReportSink(&sink);
  ASSERT_TRUE(channel.WriteReport(HArray{0xF1}));
  ASSERT_TRUE(sink.WaitForReports(1));
  std::vector<uint8_t> expected(64, 0);
  expected[0] = 0xF1;
  expected[1] = 3;
  expected[2] = 1;
  EXPECT_EQ(sink.Reports()[0], expected);
  EXPECT_EQ(module.ReceivedReports().at(0).second.size(), 64u);
  channel.SetReportSink(nullptr);
}

// Close keeps the sink attached: a write between Close and Open fails, and after reopening replies
// still reach the same sink.
TEST_F(ModuleChannel, CloseThenOpenKeepsDeliveringToTheSameSink) {
  HIDDevice channel(Describe("virtual:0:0", 64, 64), backend, clock);
  channel.SetReportSink(&sink);
  channel.Close();
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_FALSE(channel.WriteReport(HArray{0xF1}));
  ASSERT_TRUE(channel.Open());
  ASSERT_TRUE(channel.WriteReport(HArray{0xF1}));
  ASSERT_TRUE(sink.WaitForReports(1));
  EXPECT_EQ(sink.Reports()[0][0], 0xF1);
  channel.SetReportSink(nullptr);
}

TEST_F(ModuleChannel, UnplugWhileWaitingIsReportedOnce) {
  // Interface 2 of the normal module is opened with output length 0 and carries key reports. One
  // key press yields one report, and unplugging yields one loss.
  HIDDevice channel(Describe("virtual:0:2", 64, 0), backend, clock);
  channel.SetReportSink(&sink);
  module.PressKeys(1, 0);
  ASSERT_TRUE(sink.WaitForReports(1));
  module.Unplug();
  ASSERT_TRUE(sink.WaitForLoss());
  EXPECT_TRUE(Eventually([&] { return channel.Stopped(); }));
  EXPECT_FALSE(channel.IsOpen());
  // A connection opened before the module left stays dead after it is back.
  module.Plug();
  // A key press after Plug must not reach the sink through the connection that died with the
  // unplug.
  module.PressKeys(2, 0);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.Reports().size(), 1u);
  EXPECT_EQ(sink.Lost(), 1);
  channel.SetReportSink(nullptr);
}

TEST_F(ModuleChannel, ModeSwitchAnswerArrivesBeforeTheLoss) {
  HIDDevice channel(Describe("virtual:0:0", 64, 64), backend, clock);
  channel.SetReportSink(&sink);
  // The module answers this 0xEF report and then leaves. The answer, with second byte 0, must
  // reach the sink before the loss.
  ASSERT_TRUE(channel.WriteReport(HArray{0xEF, 0x88, 0x13}));
  ASSERT_TRUE(sink.WaitForLoss());
  ASSERT_EQ(sink.Reports().size(), 1u);
  EXPECT_EQ(sink.Reports()[0][0], 0xEF);
  EXPECT_EQ(sink.Reports()[0][1], 0);
  channel.SetReportSink(nullptr);
}

}  // namespace
