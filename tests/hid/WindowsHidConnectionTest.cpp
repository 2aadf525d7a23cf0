/*
 * Tests that drive WindowsHidBackend through one shared FakeWindowsHidCalls, which scripts how
 * each overlapped read ends and counts the calls made (ReadFile calls, waits, cancels, writes per
 * handle). The tests then check what Read and Write return. WindowsConnection registers one device
 * at kPath in the fake and opens raw connections to it. WindowsChannel adds a HIDDevice over the
 * same backend, with a ManualClock and a RecordingSink, to check the reports and losses a channel
 * delivers. Most tests end by requiring Faults() to be empty and Outstanding() to be zero, so no
 * misuse was recorded and nothing stayed open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hid/HIDDevice.h"
#include "hid/WindowsHidBackend.h"
#include "support/ManualClock.h"
#include "support/Trace.h"
#include "tests/common/BytePattern.h"
#include "tests/common/Eventually.h"
#include "tests/hid/FakeWindowsHidCalls.h"
#include "tests/hid/RecordingSink.h"

// An interface opened through the Windows HID class services, with the services scripted:
// overlapped reads that complete, stay pending, time out, fail or are interrupted, and
// synchronous writes.
namespace {

using namespace std::chrono_literals;
using Fake = FakeWindowsHidCalls;

// The device is registered under this path, and Open and MakeChannel ask for the same string, so
// the backend's lookup finds it.
constexpr const char* kPath = "hid#vid_04d8&pid_c001&mi_00";

class WindowsConnection : public ::testing::Test {
 protected:
  // One device at kPath with no errors set here, so Open succeeds unless a test changes the fake.
  WindowsConnection() {
    Fake::Device module;
    module.path = kPath;
    calls->devices = {module};
  }

  // EXPECT rather than ASSERT, so a failed open still reports the errno the backend gave.
  std::unique_ptr<HidConnection> Open() {
    int error = 0;
    std::unique_ptr<HidConnection> connection = backend.Open(kPath, &error);
    EXPECT_NE(connection, nullptr) << "errno " << error;
    return connection;
  }
  // One Read with no wait; the bytes it delivered, or its result code as the only element.
  std::vector<int> ReadNow(HidConnection& connection) {
    // Timeout 0 keeps the call from blocking. A timeout gives {0}, kGone gives {kGone}, and a
    // three-byte report gives those three values.
    uint8_t buffer[64] = {};
    const int n = connection.Read(buffer, sizeof buffer, 0);
    if (n <= 0) return {n};
    return std::vector<int>(buffer, buffer + n);
  }
  // Widens bytes to ints so they compare directly with ReadNow's result.
  static std::vector<int> Ints(const std::vector<uint8_t>& bytes) {
    return std::vector<int>(bytes.begin(), bytes.end());
  }

  // Declared before backend, so it is built first and backend{calls} receives a live fake. It is
  // shared so the test can keep scripting and inspecting after handing it over.
  std::shared_ptr<Fake> calls = std::make_shared<Fake>();
  WindowsHidBackend backend{calls};
};

TEST_F(WindowsConnection, OpenFailuresGiveTheirErrnoValueAndLeaveNothingOpen) {
  struct Case {
    const char* name;
    uint32_t openError;
    uint32_t overlappedOpenError;
    uint32_t eventError;
    int expected;
  };
  // Each row fails one step: the first open, the second (overlapped) open, or creating the read
  // event. For "read handle refused" the first handle opened, so Outstanding() of 0 shows it was
  // closed again.
  const Case cases[] = {
      {"access denied", 5, 0, 0, EACCES},
      {"sharing violation", 32, 0, 0, EBUSY},
      {"file not found", 2, 0, 0, ENOENT},
      {"path not found", 3, 0, 0, ENOENT},
      {"device not connected", 1167, 0, 0, ENODEV},
      {"out of memory", 8, 0, 0, ENOMEM},
      {"anything else", 31, 0, 0, EIO},
      {"read handle refused", 0, 5, 0, EACCES},
      {"no read event", 0, 0, 1450, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case, so errors and counts never carry over between rows.
    auto fake = std::make_shared<Fake>();
    Fake::Device module;
    module.path = kPath;
    module.openError = c.openError;
    module.overlappedOpenError = c.overlappedOpenError;
    fake->devices = {module};
    fake->eventError = c.eventError;
    WindowsHidBackend windows(fake);
    int error = 0;
    // Swallows the trace written when event creation fails; the captured text is discarded.
    testing::internal::CaptureStderr();  // the event's trace
    EXPECT_EQ(windows.Open(kPath, &error), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(fake->Outstanding(), 0);
  }
  // A path the fake does not list must fail with ENOENT.
  int error = 0;
  EXPECT_EQ(backend.Open("hid#elsewhere", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(WindowsConnection, ReadCompletedAtOnceDeliversItsBytes) {
  auto connection = Open();
  calls->ScriptRead(Fake::Immediate(BytePattern(64, 0x11)));
  EXPECT_EQ(ReadNow(*connection), Ints(BytePattern(64, 0x11)));
  // Completed at once, so the backend never waits on the event.
  EXPECT_EQ(calls->Seen().waits, 0);
}

// A read that times out stays pending; the next Read waits for that same read, so the
// report it brings later is not lost and no second read competes with it.
TEST_F(WindowsConnection, PendingReadOutlivesTimeoutsAndDeliversLater) {
  auto connection = Open();
  calls->ScriptRead(Fake::Pending());
  // Each zero-timeout Read returns 0, and readFiles stays 1, so neither Read started a second
  // read.
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  EXPECT_EQ(calls->Seen().readFiles, 1);
  EXPECT_TRUE(calls->ReadPending());

  // Completing the read that is already outstanding lets the next Read collect it without a new
  // ReadFile.
  calls->CompleteRead(BytePattern(64, 0x40));
  EXPECT_EQ(ReadNow(*connection), Ints(BytePattern(64, 0x40)));
  EXPECT_EQ(calls->Seen().readFiles, 1);

  // Only after the pending read delivered does a Read issue ReadFile again, which makes two in
  // total.
  calls->ScriptRead(Fake::Immediate({0x11, 0x02, 0x00}));
  EXPECT_EQ(ReadNow(*connection), (std::vector<int>{0x11, 0x02, 0x00}));
  EXPECT_EQ(calls->Seen().readFiles, 2);
  // The streamed Faults()[0] is only evaluated when the check fails, that is when there is at
  // least one fault.
  EXPECT_TRUE(calls->Faults().empty()) << calls->Faults()[0];
}

TEST_F(WindowsConnection, ReadFailuresTellAGoneDeviceFromOtherErrors) {
  struct Case {
    const char* name;
    Fake::ReadStep step;
    uint32_t endError;  // for a pending read: the error it ends with
    int expected;
  };
  // Only the "not connected" error maps to kGone, whether it comes at once or ends a pending read.
  // The aborted and other errors give kError.
  const Case cases[] = {
      {"not connected at once", Fake::Fails(1167), 0, HidConnection::kGone},
      {"other error at once", Fake::Fails(31), 0, HidConnection::kError},
      {"not connected while pending", Fake::Pending(), 1167, HidConnection::kGone},
      {"aborted while pending", Fake::Pending(), 995, HidConnection::kError},
      {"other error while pending", Fake::Pending(), 31, HidConnection::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_shared<Fake>();
    // Copies the fixture's device list so this fresh fake also serves kPath.
    fake->devices = calls->devices;
    WindowsHidBackend windows(fake);
    int error = 0;
    std::unique_ptr<HidConnection> connection = windows.Open(kPath, &error);
    ASSERT_NE(connection, nullptr);
    fake->ScriptRead(c.step);
    // A pending step first yields a 0 timeout, and only then is the read ended with endError.
    if (c.step.kind == Fake::ReadStep::kPending) {
      EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
      fake->FailRead(c.endError);
    }
    EXPECT_EQ(ReadNow(*connection), std::vector<int>{c.expected});
    // The failed read is over: the next Read starts another.
    fake->ScriptRead(Fake::Immediate({0x11}));
    EXPECT_EQ(ReadNow(*connection), std::vector<int>{0x11});
    EXPECT_TRUE(fake->Faults().empty());
  }
}

TEST_F(WindowsConnection, FailedWaitLeavesTheReadPending) {
  auto connection = Open();
  calls->ScriptRead(Fake::Pending());
  // The wait itself fails, so Read reports kError. readFiles stays 1 afterwards, so the read was
  // left pending rather than abandoned.
  calls->waitResultOverride = kWinWaitFailed;
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{HidConnection::kError});
  // Clears the override so the next wait succeeds.
  calls->waitResultOverride = 0;
  calls->CompleteRead({0x11, 0x01});
  EXPECT_EQ(ReadNow(*connection), (std::vector<int>{0x11, 0x01}));
  EXPECT_EQ(calls->Seen().readFiles, 1);
}

TEST_F(WindowsConnection, InterruptWakesABlockedReadPromptly) {
  auto connection = Open();
  calls->ScriptRead(Fake::Pending());
  // Read blocks on another thread with a 60-second timeout; the 5-second bound below shows that
  // Interrupt, not the timeout, woke it.
  auto blocked = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    return connection->Read(buffer, sizeof buffer, 60 * 1000);
  });
  // Interrupt only once the thread is inside the wait, so the wake-up path is what gets tested.
  ASSERT_TRUE(calls->WaitUntilWaiting());
  connection->Interrupt();
  ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready) << "Read still blocked";
  EXPECT_EQ(blocked.get(), 0);
  // Interrupted for good: later reads return at once and start nothing.
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  EXPECT_EQ(calls->Seen().readFiles, 1);
}

TEST_F(WindowsConnection, InterruptBeforeAnyReadStartsNone) {
  auto connection = Open();
  // After Interrupt, Read returns 0 without issuing ReadFile.
  connection->Interrupt();
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  EXPECT_EQ(calls->Seen().readFiles, 0);
}

// The pending read writes into the connection's buffer and record: they may only go once
// the read has ended.
TEST_F(WindowsConnection, ClosingCancelsThePendingReadAndWaitsForItsEnd) {
  auto connection = Open();
  calls->ScriptRead(Fake::Pending());
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  connection->Interrupt();  // as a closing channel does first
  connection.reset();
  // Exactly one cancel, and it is made on the read handle.
  EXPECT_EQ(calls->Seen().cancels, 1);
  EXPECT_EQ(calls->Seen().cancelsOnWriteHandle, 0);
  EXPECT_TRUE(calls->Faults().empty()) << calls->Faults()[0];
  EXPECT_EQ(calls->Outstanding(), 0);
}

TEST_F(WindowsConnection, ReadThatIgnoresItsCancelKeepsItsMemory) {
  auto connection = Open();
  calls->ScriptRead(Fake::Pending());
  EXPECT_EQ(ReadNow(*connection), std::vector<int>{0});
  // The cancel is ignored, so the read is still pending when the connection is destroyed.
  calls->cancelIgnored = true;
  testing::internal::CaptureStderr();
  connection.reset();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("still pending after cancelling"),
            std::string::npos);
  EXPECT_TRUE(calls->Faults().empty()) << calls->Faults()[0];
  // The record and event are deliberately not freed, because a late completion still writes into
  // them.
  EXPECT_EQ(calls->Outstanding(), 2) << "the read's record and event stay";
  // The driver ends the read late, into memory that is still the buffer's.
  uint8_t* abandoned = calls->PendingBuffer();
  ASSERT_NE(abandoned, nullptr);
  calls->CompleteRead(BytePattern(64, 0x11));
  EXPECT_EQ(abandoned[63], BytePattern(64, 0x11)[63]);
  delete[] abandoned;
}

TEST_F(WindowsConnection, WritesGoOutWholeOnTheSynchronousHandle) {
  auto connection = Open();
  const std::vector<uint8_t> report = BytePattern(64, 0x91);
  // The whole 64-byte report is accepted and nothing goes through the overlapped handle.
  EXPECT_EQ(connection->Write(report.data(), report.size()), 64);
  EXPECT_EQ(calls->Written(), std::vector<std::vector<uint8_t>>{report});
  EXPECT_EQ(calls->Seen().writesOnOverlappedHandle, 0);

  struct Case {
    uint32_t error;
    int expected;
  };
  // Only the "not connected" error gives kGone; the other errors, including access denied, give
  // kError.
  for (const Case& c : {Case{1167, HidConnection::kGone}, Case{31, HidConnection::kError},
                        Case{5, HidConnection::kError}}) {
    calls->writeError = c.error;
    EXPECT_EQ(connection->Write(report.data(), report.size()), c.expected) << c.error;
  }
}

// --- a channel over these services ---

class WindowsChannel : public WindowsConnection {
 protected:
  // Both report lengths are 64, and the channel reads through the fixture's backend and fake
  // clock. The sink is attached after construction.
  std::unique_ptr<HIDDevice> MakeChannel() {
    HidInterfaceInfo info;
    info.path = kPath;
    info.vendorId = 0x04D8;
    info.productId = 0xC001;
    info.inputReportLength = 64;
    info.outputReportLength = 64;
    auto channel =
        std::make_unique<HIDDevice>(std::make_unique<HIDDescriptor>(info), backend, clock);
    channel->SetReportSink(&sink);
    return channel;
  }

  ManualClock clock;
  RecordingSink sink;
};

TEST_F(WindowsChannel, ShortReportGoesOutPaddedToTheOutputLength) {
  auto channel = MakeChannel();
  ASSERT_TRUE(channel->WriteReport(HArray{0x91, 0x14, 0x07}));
  // A three-byte report is padded with zeros to the 64-byte output length.
  std::vector<uint8_t> expected(64, 0);
  expected[0] = 0x91;
  expected[1] = 0x14;
  expected[2] = 0x07;
  EXPECT_EQ(calls->Written(), std::vector<std::vector<uint8_t>>{expected});
}

TEST_F(WindowsChannel, ReportArrivesThenUnpluggingWhileWaitingIsOneLoss) {
  auto channel = MakeChannel();
  // The channel starts its own read; the test waits until it is pending before completing it.
  ASSERT_TRUE(Eventually([&] { return calls->ReadPending(); }));
  calls->CompleteRead(BytePattern(64, 0x20));
  ASSERT_TRUE(sink.WaitForReports(1));
  EXPECT_EQ(sink.Reports()[0], BytePattern(64, 0x20));

  ASSERT_TRUE(Eventually([&] { return calls->ReadPending(); }));
  calls->FailRead(1167);
  ASSERT_TRUE(sink.WaitForLoss());
  EXPECT_TRUE(Eventually([&] { return !channel->IsOpen(); }));
  channel.reset();
  // Still 1 after destroying the channel, so closing after the loss does not report a second one.
  EXPECT_EQ(sink.Lost(), 1);
  EXPECT_TRUE(calls->Faults().empty()) << calls->Faults()[0];
  EXPECT_EQ(calls->Outstanding(), 0);
}

TEST_F(WindowsChannel, WriteToAnUnpluggedModuleIsOneLossAndCloses) {
  auto channel = MakeChannel();
  calls->writeError = 1167;
  // The write fails, the channel reports one loss and closes without waiting for a read.
  EXPECT_FALSE(channel->WriteReport(HArray{0x91, 0x00}));
  EXPECT_EQ(sink.Lost(), 1);
  EXPECT_FALSE(channel->IsOpen());
  channel.reset();
  EXPECT_TRUE(calls->Faults().empty()) << calls->Faults()[0];
  EXPECT_EQ(calls->Outstanding(), 0);
}

}  // namespace
