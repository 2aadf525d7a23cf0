#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tests/protocol/FaultRig.h"
#include "tests/protocol/ModuleFixture.h"

// A firmware write cut short by an accident (the module pulled out, the program killed) at
// any moment must not leave a firmware the boot loader starts: the firmware's first block,
// which tells the boot loader that there is one, is erased first and written last.

namespace {

using Bytes = std::vector<uint8_t>;
using Fault = ModuleEmulator::Fault;
using Memory = ModuleEmulator::Memory;
using Mode = ModuleEmulator::Mode;

constexpr uint32_t kNoLimit = HIDVorlix4x20::kNoLimit;
constexpr const char* kUnfinished =
    "The firmware write did not finish: the module stays in flasher mode until a firmware is "
    "written.";

// After the accident: the module plugged in again, connected afresh and asked to start its
// firmware. Returns the mode it comes back in.
Mode SwitchToNormalAfterwards(FaultRig& rig) {
  rig.protocol.reset();
  rig.channel.reset();
  rig.module.ClearFaults();
  rig.clock.BePatient();
  rig.module.Plug();
  HIDDevices devices(rig.backend);
  std::unique_ptr<HIDDevice> channel = devices.CreateChannel(devices.FindDevice(
      MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, 0));
  EXPECT_NE(channel, nullptr);
  if (!channel) return Mode::Flasher;
  auto protocol = std::make_unique<HIDVorlix4x20>(0, channel.get(), 5000, rig.clock);
  EXPECT_TRUE(protocol->IsFlasherMode());
  protocol->SwitchMode();
  protocol.reset();
  channel.reset();
  // The mode it restarts in is decided as it leaves.
  return rig.module.CurrentMode();
}

// 0x2000-0x21FF in records of 32 bytes, as fw.hex.
std::vector<std::pair<uint32_t, Bytes>> WriteFirmware() {
  std::vector<std::pair<uint32_t, Bytes>> records;
  for (uint32_t a = 0x2000; a < 0x2200; a += 32)
    records.push_back({a, ModuleFixture::Pattern(32, a)});
  ModuleFixture::WriteHex("fw.hex", records);
  return records;
}

TEST(FirmwareAccident, NoMomentOfTheWriteLeavesAHalfFirmwareThatStarts) {
  TempDir dir;
  // Requests: 8 erases (the first block's first),
  // 14 writes and 14 reads of the rest, then 2 writes and 2 reads of the first block.
  WriteFirmware();
  struct Case {
    const char* name;
    Fault fault;
    int request;
    uint32_t result;
    const char* detail;
    Mode after;
  };
  const uint32_t gone = static_cast<uint32_t>(RESULT_MODULE_GONE);
  const Case cases[] = {
      {"pulled out as the first erase arrives", Fault::UnplugAfter, 1, gone,
       "It left before the firmware's first block was erased: it holds its old firmware, unless "
       "that erase reached "
       "it.",
       Mode::Normal},
      {"pulled out during the erase", Fault::UnplugAfter, 4, gone, kUnfinished, Mode::Flasher},
      {"pulled out in the middle of the writes", Fault::UnplugAfter, 15, gone, kUnfinished,
       Mode::Flasher},
      {"pulled out during the read-back", Fault::UnplugAfter, 30, gone, kUnfinished, Mode::Flasher},
      {"pulled out just before the first block", Fault::UnplugAfter, 36, gone, kUnfinished,
       Mode::Flasher},
      {"pulled out as the first block's write arrives", Fault::UnplugAfter, 37, gone,
       "It left while the firmware's first block was written: write the firmware again before "
       "switching to normal "
       "mode.",
       Mode::Flasher},
      {"program killed in the middle of the writes", Fault::FailWrites, 15,
       static_cast<uint32_t>(-14), nullptr, Mode::Flasher},
      {"program killed during the read-back", Fault::FailWrites, 30, static_cast<uint32_t>(-2),
       nullptr, Mode::Flasher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultRig rig(Mode::Flasher);
    ASSERT_NE(rig.protocol, nullptr);
    const Bytes old = rig.module.ReadMemory(Memory::Flash, 0x2000, 0x4000);
    // Planned on the module alone: the clock stays patient, so that the wait ends when the
    // reader thread finds the module gone, however busy the machine.
    rig.module.PlanFault(c.fault, rig.module.ReportsReceived() + c.request);
    EXPECT_FALSE(rig.protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
    const RecordingSink::Event outcome = rig.Outcome();
    EXPECT_EQ(outcome.code, EVENT_OPERATION_FAILED);
    EXPECT_EQ(outcome.param2, c.result);
    if (c.detail) {
      EXPECT_EQ(rig.protocol->FailureDetail(), c.detail);
    }
    const Mode after = SwitchToNormalAfterwards(rig);
    EXPECT_EQ(after, c.after);
    if (after == Mode::Normal) {
      // What starts is the old firmware, whole.
      EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x2000, 0x4000), old);
    } else {
      EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x2000, 64), Bytes(64, 0xFF));
    }
  }
}

TEST(FirmwareAccident, AWholeWriteStartsWithEveryByteInPlace) {
  TempDir dir;
  const auto records = WriteFirmware();
  FaultRig rig(Mode::Flasher);
  ASSERT_NE(rig.protocol, nullptr);
  const int before = rig.module.ReportsReceived();
  ASSERT_TRUE(rig.protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  // The first block is erased first and written (and read back) last.
  const std::vector<uint8_t> ids = rig.RequestIds(before);
  ASSERT_EQ(ids.size(), 40u);
  const auto received = rig.module.ReceivedReports();
  auto address = [&](size_t i) {
    const Bytes& r = received[static_cast<size_t>(before) + i].second;
    return uint32_t{r[1]} | uint32_t{r[2]} << 8 | uint32_t{r[3]} << 16;
  };
  EXPECT_EQ(ids[0], 0xF2);
  EXPECT_EQ(address(0), 0x2000u);
  for (size_t i : {36u, 37u}) EXPECT_EQ(ids[i], 0xF4) << i;
  for (size_t i : {38u, 39u}) EXPECT_EQ(ids[i], 0xF3) << i;
  // The block's start, the firmware's entry, is its last write.
  EXPECT_EQ(address(36), 0x2020u);
  EXPECT_EQ(address(37), 0x2000u);
  for (size_t i = 8; i < 36; ++i) EXPECT_GE(address(i), 0x2040u) << i;
  EXPECT_EQ(SwitchToNormalAfterwards(rig), Mode::Normal);
  Bytes all;
  for (const auto& [a, bytes] : records) all.insert(all.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x2000, 0x200), all);
}

// A file that leaves the first block alone (a patch) gets the block's bytes read first and
// written back last, so that the patch, too, is startable only once whole.
TEST(FirmwareAccident, APatchKeepsTheFirstBlockButOnlyOnceWhole) {
  TempDir dir;
  ModuleFixture::WriteHex("patch.hex", {{0x3000, ModuleFixture::Pattern(32, 7)},
                                        {0x3020, ModuleFixture::Pattern(32, 8)}});
  {
    FaultRig rig(Mode::Flasher);
    ASSERT_NE(rig.protocol, nullptr);
    const Bytes first = rig.module.ReadMemory(Memory::Flash, 0x2000, 64);
    ASSERT_NE(first, Bytes(64, 0xFF));
    ASSERT_TRUE(rig.protocol->WriteHexFile(false, MEMORY_FLASH, "patch.hex", kNoLimit));
    EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x2000, 64), first);
    EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x3000, 32), ModuleFixture::Pattern(32, 7));
  }
  {
    // Requests: 2 reads of the first block, its erase, the erase at 0x3000, then the patch.
    FaultRig rig(Mode::Flasher);
    ASSERT_NE(rig.protocol, nullptr);
    rig.module.PlanFault(Fault::UnplugAfter, rig.module.ReportsReceived() + 5);
    EXPECT_FALSE(rig.protocol->WriteHexFile(false, MEMORY_FLASH, "patch.hex", kNoLimit));
    EXPECT_EQ(rig.protocol->FailureDetail(), kUnfinished);
    EXPECT_EQ(SwitchToNormalAfterwards(rig), Mode::Flasher);
  }
}

}  // namespace
