#include <gtest/gtest.h>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevice.h"
#include "support/ManualClock.h"
#include "tests/hid/RecordingSink.h"

namespace {

std::unique_ptr<HIDDescriptor> Describe(const std::string& path, int input, int output, uint16_t pid = 0xC001) {
  HidInterfaceInfo info;
  info.path = path;
  info.vendorId = 0x04D8;
  info.productId = pid;
  info.inputReportLength = input;
  info.outputReportLength = output;
  return std::make_unique<HIDDescriptor>(info);
}

class ChannelOnModule : public ::testing::Test {
 protected:
  ManualClock clock;
  ModuleEmulator module{clock};
  EmulatorBackend backend{module};
  RecordingSink sink;
};

TEST_F(ChannelOnModule, ReplyReachesTheSink) {
  HIDDevice channel(Describe("virtual:0:0", 64, 64), backend, clock);
  channel.SetReportSink(&sink);
  ASSERT_TRUE(channel.WriteReport(HArray{0xF1}));
  ASSERT_TRUE(sink.WaitForReports(1));
  std::vector<uint8_t> reply = sink.Reports()[0];
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[0], 0xF1);
  EXPECT_EQ(reply[1], 3);
  EXPECT_EQ(reply[2], 1);
  channel.SetReportSink(nullptr);
}

}  // namespace
