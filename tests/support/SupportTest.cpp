/*
 * Tests the support layer one piece at a time: a byte array headed by an id byte, a list of
 * pointers it does not own, address parsing, a text file of hex lines and directives, trace
 * output, a stoppable thread and a manual clock. The tests share no objects. The trace level
 * outlives a test, so the trace test sets it back to 0 at its end. The thread tests hand a
 * ManualClock to HThread, so Stop's wait is counted in clock time and not in real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "support/HArray.h"
#include "support/HList.h"
#include "support/HThread.h"
#include "support/ManualClock.h"
#include "support/ParseNumber.h"
#include "support/Signal.h"
#include "support/Trace.h"
#include "support/TxFile.h"
#include "tests/common/TempDir.h"

namespace {

// Build(id, length, values) is expected to give length + 1 bytes: the id, one byte per value, then
// zeros for the rest. Here that is 1 id byte, 4 values and 1 zero, so 6 in all.
TEST(HArrayTest, BuildPutsIdAndValuesAndLeavesRoom) {
  HArray a;
  a.Build(0x94, 5, {0, 1, 0, 100});
  ASSERT_EQ(a.Size(), 6u);
  const uint8_t expected[] = {0x94, 0x00, 0x01, 0x00, 0x64, 0x00};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(a.ByteAt(i), expected[i]) << i;
}

// Only the low byte of each number is kept: id 0x1F4 gives 0xF4, 0x1234 gives 0x34, and -1 gives
// 0xFF.
TEST(HArrayTest, BuildKeepsLowByteOfEachValue) {
  HArray a;
  a.Build(0x1F4, 2, {0x1234, -1});
  EXPECT_EQ(a.ByteAt(0), 0xF4);
  EXPECT_EQ(a.ByteAt(1), 0x34);
  EXPECT_EQ(a.ByteAt(2), 0xFF);
}

// ByteAt never fails. Any index at or past Size reads as 0xFF, up to the largest uint32_t, so
// callers can probe without a bounds check.
TEST(HArrayTest, ByteAtPastTheEndOrEmptyIs0xFF) {
  HArray empty;
  EXPECT_EQ(empty.ByteAt(0), 0xFF);
  HArray a{1, 2, 3};
  EXPECT_EQ(a.ByteAt(2), 3);
  EXPECT_EQ(a.ByteAt(3), 0xFF);
  EXPECT_EQ(a.ByteAt(0xFFFFFFFFu), 0xFF);
}

// A zero length empties the array and leaves Data() null rather than pointing at an empty buffer.
// A negative length also leaves it empty.
TEST(HArrayTest, AssignNonPositiveLengthLeavesNoData) {
  HArray a{1, 2};
  const uint8_t bytes[] = {9};
  a.Assign(bytes, 0);
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
  a.Assign(bytes, -5);
  EXPECT_EQ(a.Size(), 0u);
}

// EqualPrefix compares the first n bytes, including the id. EqualPrefixAfterId compares the same
// bytes but ignores byte 0, so arrays that differ only in their id still match. Both are false
// when either array has fewer than n bytes. Both are true for n = 0 on empty arrays.
TEST(HArrayTest, EqualPrefixRules) {
  struct Case {
    HArray a, b;
    uint32_t n;
    bool prefix, afterId;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 4}, 2, true, true},
      {{1, 2, 3}, {1, 2, 4}, 3, false, false},
      {{1, 2, 3}, {9, 2, 3}, 3, false, true},   // ids differ
      {{1, 2}, {1, 2, 3}, 3, false, false},     // one too short
      {{}, {}, 0, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.EqualPrefix(c.b, c.n), c.prefix);
    EXPECT_EQ(c.a.EqualPrefixAfterId(c.b, c.n), c.afterId);
  }
}

// The list holds pointers to stack ints, and Clear frees only its own nodes, so the items keep
// their values. Each pass starts with Rewind, and Next gives null past the last item.
TEST(HListTest, AppendIterateClearOwnsNodesOnly) {
  int a = 1, b = 2, c = 3;
  HList<int> list;
  EXPECT_TRUE(list.Append(&a));
  EXPECT_TRUE(list.Append(&b));
  EXPECT_TRUE(list.Append(&c));
  EXPECT_EQ(list.Count(), 3);
  list.Rewind();
  EXPECT_EQ(list.Next(), &a);
  EXPECT_EQ(list.Next(), &b);
  EXPECT_EQ(list.Next(), &c);
  EXPECT_EQ(list.Next(), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Rewind();
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(b, 2);  // items untouched
}

// Accepted forms are decimal, or hex after an x, 0x or 0X prefix, up to 32 bits. An empty string,
// a bare prefix, leading blanks, a sign, trailing letters or a value over 0xFFFFFFFF all give
// nullopt.
TEST(ParseNumberTest, FormsPeopleTypeAndEverythingElseRefused) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  const Case cases[] = {
      {"x2000", 0x2000},   {"0x2000", 0x2000},  {"0X2000", 0x2000},  {"X5fff", 0x5FFF},     {"8192", 8192},
      {"0", 0},            {"xFFFFFFFF", 0xFFFFFFFF}, {"x100000000", std::nullopt}, {"", std::nullopt},
      {"0x", std::nullopt}, {"  42", std::nullopt}, {"-7", std::nullopt}, {"12abc", std::nullopt},
      {"x1fG", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << "'" << c.text << "'";
  // RangeProblem is empty only when start is below end. Otherwise it names both addresses in 0x
  // form and lists the spellings the parser takes.
  EXPECT_EQ(RangeProblem(0x2000, 0x6000), "");
  EXPECT_EQ(RangeProblem(0x6000, 0x2000),
            "start 0x6000 is not below end 0x2000 (addresses as x2000, 0x2000, 0X2000 or 8192)");
}

// Every ReadLine reports one line's kind and needs no other call first. A CRLF ending reads like
// LF. A "$" line is a directive even with no letter, and a missing value reads as 0. "$A 12" gives
// 12, so the value is decimal.
TEST(TxFileTest, LineKinds) {
  TempDir dir;
  dir.Write("lcd.ini",
            "94 00 07\r\n"
            "# a comment\n"
            "$A 12\n"
            "\n"
            "91,14\n"
            "$\n"
            "$B\n"
            "9  zz 1\n");
  TxFile file("lcd.ini");
  ASSERT_EQ(file.Open(), 0);
  HArray bytes;
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kData);
  EXPECT_EQ(bytes, (HArray{0x94, 0x00, 0x07}));
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kComment);
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kDirective);
  EXPECT_EQ(file.DirectiveLetter(), 'A');
  EXPECT_EQ(file.DirectiveValue(), 12);
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kEmpty);
  EXPECT_EQ(file.DirectiveLetter(), 0);  // cleared by any other line
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kData);
  EXPECT_EQ(bytes, (HArray{0x91, 0x14}));
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kDirective);
  EXPECT_EQ(file.DirectiveLetter(), 0);
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kDirective);
  EXPECT_EQ(file.DirectiveLetter(), 'B');
  EXPECT_EQ(file.DirectiveValue(), 0);
  // Groups read as base-16 conversions: "9 " is 9, "zz" has no digit, " 1" skips the blank.
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kData);
  EXPECT_EQ(bytes, (HArray{0x09, 0x00, 0x01}));
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kEnd);
}

// The 766-character piece is 255 whole "AB " groups plus a lone "A", so the cut splits a group.
// The second piece starts with "B " followed by 44 groups, giving 1 + 44 = 45 bytes.
TEST(TxFileTest, LongLineComesInPiecesOf766) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 300; ++i) line += "AB ";  // 900 characters
  dir.Write("long.ini", line + "\n");
  TxFile file("long.ini");
  ASSERT_EQ(file.Open(), 0);
  HArray bytes;
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kData);
  EXPECT_EQ(bytes.Size(), 256u);  // 766 characters
  ASSERT_EQ(file.ReadLine(bytes), TxFile::kData);
  EXPECT_EQ(bytes.Size(), 45u);  // the remaining 134 characters
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kEnd);
}

// Before Open, and after an Open that fails, ReadLine reports kEnd rather than reading a closed
// file. Open's nonzero result signals the missing file.
TEST(TxFileTest, MissingFileAndUnopenedReads) {
  TempDir dir;
  TxFile file("absent.ini");
  HArray bytes;
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kEnd);
  EXPECT_NE(file.Open(), 0);
  EXPECT_EQ(file.ReadLine(bytes), TxFile::kEnd);
}

// A call prints only when its level is at or below the set level: 3 is hidden at 0, 0 is shown,
// and 3 is shown at 5. A trailing CRLF becomes one "\n" and a missing newline is added, so each
// call writes whole lines.
TEST(TraceTest, ThresholdFiltersAndLinesAreWhole) {
  SetTraceLevel(0);
  testing::internal::CaptureStderr();
  Trace(3, "hidden %d", 1);
  Trace(0, "shown %d\r\n", 2);
  Trace(0, "no newline");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 2\nno newline\n");
  SetTraceLevel(5);
  EXPECT_EQ(GetTraceLevel(), 5);
  testing::internal::CaptureStderr();
  Trace(3, "keys");
  std::string big(3000, 'a');
  Trace(1, "%s", big.c_str());
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.substr(0, 5), "keys\n");
  EXPECT_EQ(out.size(), 5u + 1023u + 1u);  // truncated to 1023 characters
  SetTraceLevel(0);
}

// Run counts its entries, then polls Running until Stop clears it. The destructor stops the thread
// so that it ends before the object goes.
class CountingThread : public HThread {
 public:
  using HThread::HThread;
  ~CountingThread() override { Stop(5000); }
  void Run() override {
    ++runs;
    while (Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::atomic<int> runs{0};
};

// A second Start on a running thread still answers true but does not enter Run again, hence runs
// stays 1. The wait loop makes sure Run was entered before Stop is called.
TEST(HThreadTest, StartTwiceRunsOneThreadAndStopEndsIt) {
  CountingThread t;
  EXPECT_TRUE(t.Start());
  EXPECT_TRUE(t.Start());
  while (t.runs.load() == 0) std::this_thread::yield();
  EXPECT_FALSE(t.Stopped());
  EXPECT_TRUE(t.Stop(5000));
  EXPECT_TRUE(t.Stopped());
  EXPECT_EQ(t.runs.load(), 1);
  // It can be started again after a stop.
  EXPECT_TRUE(t.Start());
  EXPECT_TRUE(t.Stop(5000));
  // Each Start after a Stop enters Run afresh, so the count reaches 2.
  EXPECT_EQ(t.runs.load(), 2);
}

// A Run that ignores the stop request; it touches only state it shares, as an abandoned
// thread must.
class StubbornThread : public HThread {
 public:
  StubbornThread(Clock& clock, std::shared_ptr<std::atomic<bool>> release)
      : HThread(clock), release(std::move(release)) {}
  void Run() override {
    // The local copy keeps the flag alive after t is destroyed at the end of the test's block,
    // while the abandoned thread still polls it.
    auto flag = release;
    started.store(true);
    while (!flag->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::shared_ptr<std::atomic<bool>> release;
  // The test waits for it: a thread that has not yet entered Run when the object goes
  // would call into a destroyed object (seen under Wine, where threads start slowly).
  std::atomic<bool> started{false};
};

// Run ignores the stop request, so Stop gives up waiting. It still answers true and Stopped
// reports true: an abandoned thread counts as stopped.
TEST(HThreadTest, StopAbandonsAThreadThatDoesNotEndAfter501Sleeps) {
  ManualClock clock(std::chrono::milliseconds(20));
  auto release = std::make_shared<std::atomic<bool>>(false);
  {
    StubbornThread t(clock, release);
    ASSERT_TRUE(t.Start());
    while (!t.started.load()) std::this_thread::yield();
    EXPECT_TRUE(t.Stop(5000));
    EXPECT_TRUE(t.Stopped());
    EXPECT_EQ(clock.Now(), std::chrono::milliseconds(5010));  // 501 sleeps of 10 ms
  }
  // The flag is set only after t is gone, so the abandoned thread ends through its own copy of the
  // flag, never touching the object.
  release->store(true);
}

// A ManualClock sleep returns at once. It advances Now by the amount asked for and logs each
// duration in call order.
TEST(ManualClockTest, SleepAdvancesAndIsLogged) {
  ManualClock clock;
  clock.Sleep(std::chrono::milliseconds(6000));
  clock.Sleep(std::chrono::milliseconds(2000));
  EXPECT_EQ(clock.Now(), std::chrono::milliseconds(8000));
  EXPECT_EQ(clock.Sleeps(), (std::vector<Clock::Duration>{std::chrono::milliseconds(6000),
                                                           std::chrono::milliseconds(2000)}));
}

// When the predicate turns true through Publish, WaitFor answers true and the clock does not move.
TEST(ManualClockTest, WaitReturnsAtOnceWhenSignalledAndJumpsOnTimeout) {
  ManualClock clock(std::chrono::milliseconds(2000));
  Signal signal;
  bool ready = false;
  std::thread publisher([&] { signal.Publish([&] { ready = true; }); });
  EXPECT_TRUE(clock.WaitFor(signal, [&] { return ready; }, std::chrono::milliseconds(15000)));
  publisher.join();
  EXPECT_EQ(clock.Now(), std::chrono::milliseconds(0));

  // When the predicate never holds, WaitFor answers false after the real grace. The clock jumps by
  // the whole 15000 ms timeout, as if it had been waited out.
  clock.SetRealGrace(std::chrono::milliseconds(1));
  EXPECT_FALSE(clock.WaitFor(signal, [] { return false; }, std::chrono::milliseconds(15000)));
  EXPECT_EQ(clock.Now(), std::chrono::milliseconds(15000));
}

}  // namespace
