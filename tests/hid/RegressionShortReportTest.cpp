#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hid/HIDDevice.h"
#include "support/ManualClock.h"
#include "tests/hid/RecordingSink.h"
#include "tests/hid/ScriptedBackend.h"

// A module that sent one short report (a reply's id alone) put the channel out of step for
// good: its byte was taken as the start of the next report, so every later report arrived
// shifted by one byte and every later command failed until the module was reconnected.

namespace {

std::vector<uint8_t> Report(size_t n, uint8_t id) {
  std::vector<uint8_t> bytes(n, 0);
  bytes[0] = id;
  for (size_t i = 1; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(RegressionShortReport, WholeReportsAfterAShortOneArriveIntact) {
  struct Case {
    const char* name;
    size_t reportLength;
    std::vector<size_t> shortReads;  // before the whole reports
  };
  const Case cases[] = {
      {"one id byte, normal mode", 64, {1}},
      {"one id byte, flasher mode", 37, {1}},
      {"two short reads that do not add up to a report", 64, {20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    ScriptedBackend backend;
    RecordingSink sink;
    HidInterfaceInfo info;
    info.path = "/dev/hidraw9";
    info.inputReportLength = info.outputReportLength = static_cast<int>(c.reportLength);
    HIDDevice channel(std::make_unique<HIDDescriptor>(info), backend, clock);
    channel.SetReportSink(&sink);
    for (size_t n : c.shortReads) backend.Push(std::vector<uint8_t>(n, 0xB4));
    const std::vector<uint8_t> first = Report(c.reportLength, 0x32);
    const std::vector<uint8_t> second = Report(c.reportLength, 0xF6);
    backend.Push(first);
    backend.Push(second);
    ASSERT_TRUE(backend.WaitUntilReaderIdle());
    EXPECT_EQ(sink.Reports(), (std::vector<std::vector<uint8_t>>{first, second}));
  }
}

}  // namespace
