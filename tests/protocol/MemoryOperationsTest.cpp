#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "protocol/HexImage.h"
#include "tests/protocol/ModuleFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Event = RecordingSink::Event;
using Memory = ModuleEmulator::Memory;
using Fault = ModuleEmulator::Fault;

constexpr uint32_t kNoLimit = HIDVorlix4x20::kNoLimit;

std::vector<std::pair<uint32_t, Bytes>> Records(uint32_t start, uint32_t end, uint32_t size, uint32_t seed) {
  std::vector<std::pair<uint32_t, Bytes>> records;
  for (uint32_t a = start; a < end; a += size) records.push_back({a, ModuleFixture::Pattern(size, seed + a)});
  return records;
}

Bytes Joined(const std::vector<std::pair<uint32_t, Bytes>>& records) {
  Bytes all;
  for (const auto& r : records) all.insert(all.end(), r.second.begin(), r.second.end());
  return all;
}

// --- firmware in flasher mode ---

TEST_F(FlasherModuleTest, FirmwareWrittenReadsBackIdentical) {
  auto records = Records(0x2000, 0x6000, 32, 1);
  WriteHex("fw.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 0x4000), Joined(records));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_DONE, OP_WRITE, 0}));

  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_FLASH, "back.hex", 0x2000, 0x6000));
  EXPECT_EQ(dir.Read("back.hex"), dir.Read("fw.hex"));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_DONE, OP_READ, 0}));
}

TEST_F(FlasherModuleTest, FirmwareWriteReportsProgressPerRecord) {
  auto records = Records(0x2000, 0x2100, 32, 2);  // 8 records, 10 lines
  WriteHex("fw.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(true, MEMORY_FLASH, "fw.hex", kNoLimit));
  std::vector<Event> progress = sink.OfCode(EVENT_WRITE_PROGRESS);
  ASSERT_EQ(progress.size(), 8u);
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i], (Event{true, EVENT_WRITE_PROGRESS, 10, static_cast<uint32_t>(i + 3)}));
  }
  // One pack from 0x2000 to 0x2100 (last address + the first record's length).
  EXPECT_EQ(Addresses(0xF2, 3), (std::vector<uint32_t>{0x2000, 0x2040, 0x2080, 0x20C0, 0x2100, 0x2100}));
  EXPECT_EQ(sink.OfCode(EVENT_ERASE_PROGRESS).size(), 5u);
  EXPECT_EQ(sink.Events().back(), (Event{true, EVENT_OPERATION_DONE, OP_WRITE, 0}));
}

TEST_F(FlasherModuleTest, TwoDistantRunsOfRecordsFormTwoPacks) {
  auto first = Records(0x2000, 0x2040, 32, 3);
  std::vector<std::pair<uint32_t, Bytes>> records = first;
  records.push_back({0x4000, Pattern(16, 4)});
  WriteHex("fw.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(Addresses(0xF2, 3), (std::vector<uint32_t>{0x2000, 0x2040, 0x2040, 0x4000, 0x4020}));
  EXPECT_EQ(Addresses(0xF4, 3), (std::vector<uint32_t>{0x2000, 0x2020, 0x4000}));
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x4000, 16), records[2].second);
}

TEST_F(FlasherModuleTest, EraseFlashErasesEvery64BytesWithProgress) {
  protocol->EraseFlash(false, 0x2000, 0x6000 - 1);
  std::vector<uint32_t> addresses = Addresses(0xF2, 3);
  ASSERT_EQ(addresses.size(), 256u);
  EXPECT_EQ(addresses.front(), 0x2000u);
  EXPECT_EQ(addresses.back(), 0x5FC0u);
  std::vector<Event> progress = sink.OfCode(EVENT_ERASE_PROGRESS);
  ASSERT_EQ(progress.size(), 256u);
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i], (Event{false, EVENT_ERASE_PROGRESS, 255, static_cast<uint32_t>(i + 1)}));
  }
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_DONE, OP_ERASE, 0}));
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 0x4000), Bytes(0x4000, 0xFF));
}

TEST_F(FlasherModuleTest, EraseFlashRangeErrorsAndRefusals) {
  struct Case {
    uint32_t start, end;
    uint32_t result;
  };
  const Case cases[] = {
      {0x2000, 0x2000, static_cast<uint32_t>(-100)},
      {0x3000, 0x2000, static_cast<uint32_t>(-100)},
      {0x1000, 0x1040, 0xFFFF0004},  // the boot block cannot be erased
  };
  for (const Case& c : cases) {
    sink.Clear();
    module.ClearReceivedReports();
    protocol->EraseFlash(false, c.start, c.end);
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_ERASE, c.result})) << c.start;
    if (c.start >= c.end) {
      EXPECT_TRUE(module.ReceivedReports().empty());
    }
  }
}

TEST_F(NormalModuleTest, FlashOperationsNeedFlasherMode) {
  WriteHex("fw.hex", Records(0x2000, 0x2040, 32, 5));
  sink.Clear();
  protocol->EraseFlash(false, 0x2000, 0x6000);
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_FALSE(protocol->WriteHexFile(false, 4, "fw.hex", kNoLimit));
  EXPECT_FALSE(protocol->WriteHexFile(false, -1, "fw.hex", kNoLimit));
  EXPECT_TRUE(sink.Events().empty());
  EXPECT_TRUE(module.ReceivedReports().empty());
}

TEST_F(FlasherModuleTest, OtherMemoriesNeedNormalMode) {
  WriteHex("e.hex", Records(0, 0x40, 32, 6));
  sink.Clear();
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, "e.hex", kNoLimit));
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_SPLASH, "e.hex", kNoLimit));
  EXPECT_TRUE(sink.Events().empty());
  EXPECT_TRUE(module.ReceivedReports().empty());
}

// --- EEPROM and splash memory in normal mode ---

TEST_F(NormalModuleTest, EepromReadGoesInBlocksOf60) {
  Bytes content = Pattern(256, 7);
  module.WriteMemory(Memory::Eeprom, 0, content);
  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "ee.hex", 0, 0x100));
  std::vector<Bytes> requests = Received(0xA3);
  ASSERT_EQ(requests.size(), 5u);
  const uint32_t addresses[] = {0, 60, 120, 180, 240};
  const uint8_t counts[] = {60, 60, 60, 60, 16};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(requests[i][1] | requests[i][2] << 8, static_cast<int>(addresses[i]));
    EXPECT_EQ(requests[i][3], counts[i]);
  }
  std::vector<Event> progress = sink.OfCode(EVENT_READ_PROGRESS);
  ASSERT_EQ(progress.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(progress[i], (Event{false, EVENT_READ_PROGRESS, 5, static_cast<uint32_t>(i + 1)}));

  std::string text = dir.Read("ee.hex");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "address record and five data records";
  Bytes back(256);
  ASSERT_TRUE(LoadHexImage(back.data(), 256, "ee.hex"));
  EXPECT_EQ(back, content);
}

TEST_F(NormalModuleTest, EepromWriteAndReadBack) {
  auto records = Records(0, 0x100, 32, 8);
  WriteHex("ee.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, "ee.hex", kNoLimit));
  EXPECT_TRUE(Received(0xB2).empty()) << "the EEPROM is not erased";
  EXPECT_EQ(module.ReadMemory(Memory::Eeprom, 0, 256), Joined(records));
}

TEST_F(NormalModuleTest, SplashWriteErasesItsPackThenWrites) {
  auto records = Records(0, 0x80, 32, 9);
  WriteHex("splash_write.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_SPLASH, "splash_write.hex", kNoLimit));
  EXPECT_EQ(Addresses(0xB2, 2), (std::vector<uint32_t>{0, 0x40, 0x80, 0x80}));
  EXPECT_EQ(Addresses(0xB4, 2), (std::vector<uint32_t>{0, 0x20, 0x40, 0x60}));
  EXPECT_EQ(module.ReadMemory(Memory::Splash, 0, 0x80), Joined(records));
}

TEST_F(NormalModuleTest, LimitCutsTheRecordThatReachesIt) {
  WriteHex("ee.hex", {{0xF0, Pattern(8, 10)}, {0xF8, Pattern(16, 11)}, {0x108, Pattern(8, 12)}});
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, "ee.hex", 0x100));
  std::vector<Bytes> writes = Received(0xA4);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1][1], 0xF8);
  EXPECT_EQ(writes[1][3], 8) << "only the bytes below the limit";
  Bytes expected = Pattern(16, 11);
  expected.resize(8);
  EXPECT_EQ(module.ReadMemory(Memory::Eeprom, 0xF8, 8), expected);
}

TEST_F(NormalModuleTest, LimitEndsEraseAndWritePlanning) {
  Bytes before = module.ReadMemory(Memory::Splash, 0x80, 0x80);
  auto records = Records(0, 0x100, 32, 19);
  WriteHex("splash_write.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_SPLASH, "splash_write.hex", 0x80));
  // Planning stops at 0x40, the first record less than 64 bytes below the limit.
  EXPECT_EQ(Addresses(0xB2, 2), (std::vector<uint32_t>{0, 0x40, 0x60}));
  EXPECT_EQ(Addresses(0xB4, 2), (std::vector<uint32_t>{0, 0x20, 0x40, 0x60}));
  EXPECT_EQ(module.ReadMemory(Memory::Splash, 0, 0x80), Joined({records.begin(), records.begin() + 4}));
  EXPECT_EQ(module.ReadMemory(Memory::Splash, 0x80, 0x80), before);
}

TEST_F(NormalModuleTest, FailedSplashWriteErasesTheImageStart) {
  WriteHex("splash_write.hex", Records(0, 0x80, 32, 20));
  // Requests: erases 0, 0x40, 0x80 and the pack end 0x80, then the writes.
  module.PlanFault(Fault::SwallowReply, module.ReportsReceived() + 6);
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_SPLASH, "splash_write.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-14)}));
  auto received = module.ReceivedReports();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(Bytes(received.back().second.begin(), received.back().second.begin() + 3), (Bytes{0xB2, 0x00, 0x00}));
}

// --- failures ---

TEST_F(FlasherModuleTest, FailuresAfterProgrammingBeganEndWithTheRecoveryErase) {
  auto records = Records(0x2000, 0x2080, 32, 13);
  WriteHex("fw.hex", records);
  // Requests: 3 erases in the loop + 1 pack end, then the writes from report 5 on.
  struct Case {
    const char* name;
    Fault fault;
    int report;
    uint32_t result;
  };
  const Case cases[] = {
      {"no erase reply", Fault::SwallowReply, 2, static_cast<uint32_t>(-1)},
      {"no write reply", Fault::SwallowReply, 6, static_cast<uint32_t>(-14)},
      {"echo differs", Fault::CorruptReply, 6, static_cast<uint32_t>(-3)},
      {"unexpected report", Fault::UnexpectedReply, 5, 1},
  };
  for (const Case& c : cases) {
    // A fresh connection each time: the unawaited reply to the previous case's recovery
    // erase must not answer this case's first request.
    Connect();
    sink.Clear();
    module.ClearFaults();
    module.PlanFault(c.fault, module.ReportsReceived() + c.report);
    EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit)) << c.name;
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, c.result})) << c.name;
    auto received = module.ReceivedReports();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(Bytes(received.back().second.begin(), received.back().second.begin() + 4), (Bytes{0xF2, 0x00, 0x20, 0x00}))
        << c.name;
  }
}

TEST_F(FlasherModuleTest, RefusedRequestReportsTheModuleError) {
  WriteHex("boot.hex", {{0x1000, Pattern(32, 14)}});
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "boot.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, 0xFFFF0004}));
}

TEST_F(NormalModuleTest, ReadFailuresLeaveAnErrorLineAndNoEndRecord) {
  struct Case {
    const char* name;
    uint32_t start, end;
    int swallowed;  // the request whose reply is swallowed, 0 for none
    uint32_t result;
    std::string lastLine;
  };
  const Case cases[] = {
      {"timeout", 0, 0x100, 2, static_cast<uint32_t>(-2), "ERROR: timeout\r\n"},
      {"outside the memory", 0xF0, 0x140, 0, 0xFFFF0006, "ERROR: device responded with ffff0006\r\n"},
  };
  for (const Case& c : cases) {
    sink.Clear();
    module.ClearFaults();
    if (c.swallowed) module.PlanFault(Fault::SwallowReply, module.ReportsReceived() + c.swallowed);
    EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "r.hex", c.start, c.end)) << c.name;
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, c.result})) << c.name;
    std::string text = dir.Read("r.hex");
    ASSERT_GE(text.size(), c.lastLine.size());
    EXPECT_EQ(text.substr(text.size() - c.lastLine.size()), c.lastLine) << c.name;
    EXPECT_EQ(text.find(":00000001FF"), std::string::npos) << c.name;
  }
  sink.Clear();
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "r.hex", 0x10, 0x10));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-100)}));
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "no/such/dir/r.hex", 0, 0x10));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-1)}));
}

TEST_F(FlasherModuleTest, UnplugMidEraseOrMidWrite) {
  struct Case {
    const char* name;
    int report;  // of the erase or write requests below
    int32_t operation;
    uint32_t result;
  };
  const Case cases[] = {
      {"mid-erase", 3, OP_ERASE, static_cast<uint32_t>(-1)},
      {"mid-write", 8, OP_WRITE, static_cast<uint32_t>(-14)},
  };
  WriteHex("fw.hex", Records(0x2000, 0x2100, 32, 15));
  for (const Case& c : cases) {
    module.Plug();
    Connect();
    module.PlanFault(Fault::UnplugAfter, module.ReportsReceived() + c.report);
    if (c.operation == OP_ERASE) {
      protocol->EraseFlash(false, 0x2000, 0x6000);
    } else {
      EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
    }
    EXPECT_EQ(sink.OfCode(EVENT_DEVICE_LOST).size(), 1u) << c.name;
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, c.operation, c.result})) << c.name;
    EXPECT_FALSE(protocol->IsOpen());
    sink.Clear();
  }
}

// --- the two mends ---

// A file the tool can reject up front never reaches the module: not even the recovery
// erase that would wipe the first block of working firmware.
TEST_F(FlasherModuleTest, InvalidFileIsRejectedBeforeAnythingIsSent) {
  const std::string good = ":020000040000FA\r\n:10200000000102030405060708090A0B0C0D0E0F58\r\n";
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"bad checksum in the last record", good + ":10201000000102030405060708090A0B0C0D0E0F59\r\n:00000001FF"},
      {"unsupported type", good + ":0400000300002000D9\r\n:00000001FF"},
      {"empty line", good + "\r\n:00000001FF"},
      {"text file", "firmware v2\r\n"},
      {"no data", ":020000040000FA\r\n:00000001FF"},
      {"beyond the 24-bit address", ":020000040100F9\r\n:10200000000102030405060708090A0B0C0D0E0F58\r\n:00000001FF"},
  };
  for (const Case& c : cases) {
    dir.Write("bad.hex", c.content);
    sink.Clear();
    module.ClearReceivedReports();
    EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "bad.hex", kNoLimit)) << c.name;
    EXPECT_EQ(sink.Events(), (std::vector<Event>{{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-100)}}))
        << c.name;
    EXPECT_TRUE(module.ReceivedReports().empty()) << c.name;
  }
  sink.Clear();
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "missing.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back().param2, static_cast<uint32_t>(-100));
  EXPECT_TRUE(module.ReceivedReports().empty());
}

// Records longer than a request carries go out in pieces, each echo-checked.
TEST_F(FlasherModuleTest, LongFlashRecordsAreSplitIntoRequests) {
  Bytes data = Pattern(80, 16);
  WriteHex("long.hex", {{0x2000, data}});
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "long.hex", kNoLimit));
  std::vector<Bytes> writes = Received(0xF4);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(Addresses(0xF4, 3), (std::vector<uint32_t>{0x2000, 0x2020, 0x2040}));
  EXPECT_EQ(writes[0][4], 32);
  EXPECT_EQ(writes[2][4], 16);
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 80), data);
  EXPECT_EQ(sink.OfCode(EVENT_WRITE_PROGRESS).size(), 1u) << "progress counts records";
}

TEST_F(NormalModuleTest, LongEepromRecordsAreSplitIntoRequests) {
  Bytes data = Pattern(200, 17);
  WriteHex("long.hex", {{0x10, data}});
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, "long.hex", kNoLimit));
  std::vector<Bytes> writes = Received(0xA4);
  ASSERT_EQ(writes.size(), 4u);
  const uint8_t counts[] = {60, 60, 60, 20};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(writes[i][3], counts[i]);
  EXPECT_EQ(module.ReadMemory(Memory::Eeprom, 0x10, 200), data);
}

TEST_F(FlasherModuleTest, EchoOfASplitPieceIsCheckedToo) {
  WriteHex("long.hex", {{0x2000, Pattern(64, 18)}});
  // Reports: erase 0x2000, 0x2040, pack end 0x2040; then the two pieces.
  module.PlanFault(Fault::CorruptReply, module.ReportsReceived() + 5);
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "long.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-3)}));
}

// --- the operation lock ---

TEST_F(FlasherModuleTest, RegisteringASinkWaitsForARunningOperation) {
  int before = module.ReportsReceived();
  module.PlanFault(Fault::SwallowReply, before + 1);
  std::thread operation([&] { protocol->EraseFlash(false, 0x2000, 0x2040); });
  // The operation is waiting for its unanswered request.
  while (module.ReportsReceived() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  RecordingSink other;
  protocol->SetEventSink(&other);
  // The operation raised its outcome, to the sink it began with, before the switch.
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_ERASE, static_cast<uint32_t>(-1)}));
  operation.join();
  EXPECT_TRUE(other.Events().empty());
}

}  // namespace
