#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>

#include "protocol/HexImage.h"
#include "protocol/HexWritePlan.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryRange.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/protocol/FaultRig.h"
#include "tests/protocol/ModuleFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Event = RecordingSink::Event;
using Memory = ModuleEmulator::Memory;
using Fault = ModuleEmulator::Fault;

constexpr uint32_t kNoLimit = HIDVorlix4x20::kNoLimit;
// Said after a failed firmware write, below its reason: what the recovery erase leaves.
constexpr const char* kErased =
    "\nThe firmware is incomplete, so its first block (0x2000) is erased: the module stays in flasher mode until a "
    "firmware is written.";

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
  // The four blocks the records fill, nothing past them.
  EXPECT_EQ(Addresses(0xF2, 3), (std::vector<uint32_t>{0x2000, 0x2040, 0x2080, 0x20C0}));
  std::vector<Event> erase = sink.OfCode(EVENT_ERASE_PROGRESS);
  ASSERT_EQ(erase.size(), 4u);
  for (size_t i = 0; i < erase.size(); ++i) {
    EXPECT_EQ(erase[i], (Event{true, EVENT_ERASE_PROGRESS, 4, static_cast<uint32_t>(i + 1)}));
  }
  // The read-back shows as a read: 256 bytes in eight blocks of 32.
  std::vector<Event> verify = sink.OfCode(EVENT_READ_PROGRESS);
  ASSERT_EQ(verify.size(), 8u);
  for (size_t i = 0; i < verify.size(); ++i) {
    EXPECT_EQ(verify[i], (Event{true, EVENT_READ_PROGRESS, 8, static_cast<uint32_t>(i + 1)}));
  }
  EXPECT_EQ(sink.Events().back(), (Event{true, EVENT_OPERATION_DONE, OP_WRITE, 0}));
}

TEST_F(FlasherModuleTest, TwoDistantRunsOfRecordsFormTwoPacks) {
  auto first = Records(0x2000, 0x2040, 32, 3);
  std::vector<std::pair<uint32_t, Bytes>> records = first;
  records.push_back({0x4000, Pattern(16, 4)});
  WriteHex("fw.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(Addresses(0xF2, 3), (std::vector<uint32_t>{0x2000, 0x4000}));
  // The firmware's first block comes last, its start (the firmware's entry) at the very end.
  EXPECT_EQ(Addresses(0xF4, 3), (std::vector<uint32_t>{0x4000, 0x2020, 0x2000}));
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
    EXPECT_EQ(progress[i], (Event{false, EVENT_ERASE_PROGRESS, 256, static_cast<uint32_t>(i + 1)}));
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
      {0x1000, 0x1040, static_cast<uint32_t>(-100)},  // the boot block is never erased
      {0x1FC0, 0x2040, static_cast<uint32_t>(-100)},
      {0x7FC0, 0x8040, static_cast<uint32_t>(-100)},  // beyond any flash of the module
  };
  for (const Case& c : cases) {
    sink.Clear();
    module.ClearReceivedReports();
    protocol->EraseFlash(false, c.start, c.end);
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_ERASE, c.result})) << c.start;
    EXPECT_TRUE(module.ReceivedReports().empty()) << c.start;
  }
}

// An erase covers whole blocks: a range that does not fall on their boundaries erases every
// block it touches, and says so before anything is sent.
TEST_F(FlasherModuleTest, EraseRangesCoverWholeBlocks) {
  struct Case {
    uint32_t start, end;
    std::vector<uint32_t> erased;
    const char* note;
  };
  const Case cases[] = {
      {0x2001, 0x2002, {0x2000}, "The range 0x2001–0x2001 erases 0x2000–0x203F: flash is erased in 64-byte blocks."},
      {0x2030, 0x2050, {0x2000, 0x2040},
       "The range 0x2030–0x204F erases 0x2000–0x207F: flash is erased in 64-byte blocks."},
      {0x2040, 0x20C0, {0x2040, 0x2080}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    module.ClearReceivedReports();
    protocol->EraseFlash(false, c.start, c.end);
    EXPECT_EQ(Addresses(0xF2, 3), c.erased);
    EXPECT_EQ(MemoryRange(*MemoryLayout::For(MEMORY_FLASH), MemoryRange::Use::kErase, c.start, c.end).Note(), c.note);
  }
}

TEST(MemoryRangeTest, RangesOutsideTheMemoryAreRefusedWithTheReason) {
  struct Case {
    int32_t memoryType;
    MemoryRange::Use use;
    uint32_t start, end;
    const char* problem;
  };
  using Use = MemoryRange::Use;
  const Case cases[] = {
      {MEMORY_FLASH, Use::kErase, 0x2000, 0x6000, ""},
      {MEMORY_FLASH, Use::kErase, 0x0000, 0x2040,
       "the range 0x0000–0x203F reaches into the boot loader's area (0x0000–0x1FFF), which is never erased"},
      {MEMORY_FLASH, Use::kErase, 0x7FC0, 0x8001, "the range 0x7FC0–0x8000 reaches beyond the flash (0x0000–0x7FFF)"},
      {MEMORY_FLASH, Use::kRead, 0x0000, 0x8000, ""},
      {MEMORY_FLASH, Use::kRead, 0x2000, 0x9000, "the range 0x2000–0x8FFF reaches beyond the flash (0x0000–0x7FFF)"},
      {MEMORY_INTERNAL_EEPROM, Use::kRead, 0x0000, 0x0100, ""},
      {MEMORY_INTERNAL_EEPROM, Use::kRead, 0x0000, 0x0101,
       "the range 0x0000–0x0100 reaches beyond the EEPROM (0x0000–0x00FF)"},
      {MEMORY_INTERNAL_EEPROM, Use::kErase, 0x0000, 0x0040, "this memory has no erase"},
      {MEMORY_FLASH, Use::kRead, 0x3000, 0x2000,
       "start 0x3000 is not below end 0x2000 (addresses as x2000, 0x2000, 0X2000 or 8192)"},
  };
  for (const Case& c : cases) {
    const MemoryRange range(*MemoryLayout::For(c.memoryType), c.use, c.start, c.end);
    EXPECT_EQ(range.Problem(), c.problem) << c.start << " " << c.end;
    EXPECT_EQ(range.Valid(), *c.problem == 0);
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
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << "address record, five data records, end record";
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

TEST_F(NormalModuleTest, SplashWriteErasesItsBlocksThenWrites) {
  auto records = Records(0, 0x80, 32, 9);
  WriteHex("splash_write.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_SPLASH, "splash_write.hex", kNoLimit));
  EXPECT_EQ(Addresses(0xB2, 2), (std::vector<uint32_t>{0, 0x40}));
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
  module.WriteMemory(Memory::Splash, 0x80, Pattern(0x80, 21));
  Bytes before = module.ReadMemory(Memory::Splash, 0x80, 0x80);
  auto records = Records(0, 0x100, 32, 19);
  WriteHex("splash_write.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_SPLASH, "splash_write.hex", 0x80));
  // Only the blocks below the limit receive data.
  EXPECT_EQ(Addresses(0xB2, 2), (std::vector<uint32_t>{0, 0x40}));
  EXPECT_EQ(Addresses(0xB4, 2), (std::vector<uint32_t>{0, 0x20, 0x40, 0x60}));
  EXPECT_EQ(module.ReadMemory(Memory::Splash, 0, 0x80), Joined({records.begin(), records.begin() + 4}));
  EXPECT_EQ(module.ReadMemory(Memory::Splash, 0x80, 0x80), before);
}

TEST_F(NormalModuleTest, FailedSplashWriteErasesTheImageStart) {
  WriteHex("splash_write.hex", Records(0, 0x80, 32, 20));
  // Requests: erases 0 and 0x40, then the writes.
  module.PlanFault(Fault::SwallowReply, module.ReportsReceived() + 4);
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
  // Requests: erases 0x2000 and 0x2040, the writes and the reads at 0x2040 (3-4, 5-6),
  // then the writes and the reads of the first block (7-8, 9-10).
  struct Case {
    const char* name;
    Fault fault;
    int report;
    uint32_t result;
  };
  const Case cases[] = {
      {"no erase reply", Fault::SwallowReply, 2, static_cast<uint32_t>(-1)},
      {"no write reply", Fault::SwallowReply, 4, static_cast<uint32_t>(-14)},
      {"echo differs", Fault::CorruptReply, 4, static_cast<uint32_t>(-3)},
      {"unexpected report instead of the reply", Fault::UnexpectedReply, 3, static_cast<uint32_t>(-14)},
      {"no reply to a read-back", Fault::SwallowReply, 6, static_cast<uint32_t>(-2)},
      {"no reply to the first block's write", Fault::SwallowReply, 8, static_cast<uint32_t>(-14)},
      {"written bytes not kept", Fault::DropWrite, 4, static_cast<uint32_t>(RESULT_VERIFY_FAILED)},
      {"first block not kept", Fault::DropWrite, 7, static_cast<uint32_t>(RESULT_VERIFY_FAILED)},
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
  // Past the end of this module's flash, which only the module knows: the erase goes to
  // the module, which refuses it.
  protocol->EraseFlash(false, 0x6000, 0x6040);
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_ERASE, 0xFFFF0006}));
}

// A read that fails, whether at the module or at the disk, leaves the file that was there
// and nothing beside it; the detail names the file and the reason.
TEST_F(NormalModuleTest, FailedReadsLeaveThePreviousFile) {
  struct Case {
    const char* name;
    uint32_t start, end;
    int swallowed;      // the request whose reply is swallowed, 0 for none
    uint64_t diskFull;  // the disk fills after this many bytes, 0 for never
    uint32_t result;
    std::string detail;
  };
  const Case cases[] = {
      {"timeout", 0, 0x100, 2, 0, static_cast<uint32_t>(-2), "r.hex was left as it was."},
      {"outside the memory", 0xF0, 0x140, 0, 0, static_cast<uint32_t>(-100),
       "the range 0x00F0–0x013F reaches beyond the EEPROM (0x0000–0x00FF)\nNothing was sent to the module; r.hex "
       "was left as it was."},
      {"full disk", 0, 0x100, 0, 200, static_cast<uint32_t>(RESULT_FILE_NOT_WRITTEN),
       "cannot write r.hex: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("r.hex", "previous\n");
    sink.Clear();
    module.ClearFaults();
    if (c.swallowed) module.PlanFault(Fault::SwallowReply, module.ReportsReceived() + c.swallowed);
    {
      std::optional<FileSizeLimit> full;
      if (c.diskFull) {
        full.emplace(c.diskFull);
        if (!full->Active()) continue;
      }
      EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "r.hex", c.start, c.end));
    }
    EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, c.result}));
    EXPECT_EQ(protocol->FailureDetail(), c.detail);
    EXPECT_EQ(dir.Read("r.hex"), "previous\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "nothing beside it";
  }
  sink.Clear();
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "r.hex", 0x10, 0x10));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-100)}));
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "no/such/dir/r.hex", 0, 0x10));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-1)}));
  EXPECT_EQ(protocol->FailureDetail(), "cannot create no/such/dir/r.hex: No such file or directory");
}

TEST_F(FlasherModuleTest, UnplugMidEraseOrMidWrite) {
  struct Case {
    const char* name;
    int report;  // of the erase or write requests below
    int32_t operation;
    uint32_t result;
  };
  const Case cases[] = {
      {"mid-erase", 3, OP_ERASE, static_cast<uint32_t>(RESULT_MODULE_GONE)},
      {"mid-write", 8, OP_WRITE, static_cast<uint32_t>(RESULT_MODULE_GONE)},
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
    const char* detail;
  };
  const Case cases[] = {
      {"bad checksum in the last record", good + ":10201000000102030405060708090A0B0C0D0E0F59\r\n:00000001FF",
       "line 3: checksum is 59, expected 48"},
      {"unsupported type", good + ":0400000600002000D6\r\n:00000001FF", "line 3: record type 06 is not supported"},
      {"empty line", good + "\r\n:00000001FF", "line 3: empty line"},
      {"text file", "firmware v2\r\n", "line 1: not a record"},
      {"no data", ":020000040000FA\r\n:00000001FF", "the file holds no data record"},
      {"beyond the 24-bit address", ":020000040100F9\r\n:10200000000102030405060708090A0B0C0D0E0F58\r\n:00000001FF",
       "line 2: data at 0x1002000–0x100200F lies outside the firmware (0x2000–0x5FFF)\n"
       "Nothing was sent to the module."},
  };
  for (const Case& c : cases) {
    dir.Write("bad.hex", c.content);
    sink.Clear();
    module.ClearReceivedReports();
    EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "bad.hex", kNoLimit)) << c.name;
    EXPECT_EQ(sink.Events(), (std::vector<Event>{{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-100)}}))
        << c.name;
    EXPECT_EQ(protocol->FailureDetail(), c.detail) << c.name;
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
  // The part in the firmware's first block goes last, backwards.
  EXPECT_EQ(Addresses(0xF4, 3), (std::vector<uint32_t>{0x2040, 0x2020, 0x2000}));
  EXPECT_EQ(writes[0][4], 16);
  EXPECT_EQ(writes[2][4], 32);
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 80), data);
  const std::vector<Event> progress = sink.OfCode(EVENT_WRITE_PROGRESS);
  ASSERT_EQ(progress.size(), 2u) << "progress counts records, and the two parts of this one";
  EXPECT_EQ(progress[0].param2, progress[1].param2);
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
  // Reports: erase 0x2000 (the record fills one block); then the two pieces.
  module.PlanFault(Fault::CorruptReply, module.ReportsReceived() + 3);
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "long.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-3)}));
}

// --- erasing exactly the blocks that are written ---

// A short first record, then records that run across a block boundary (as a linker's
// output does when code does not start on a record boundary): every block that receives
// data is erased, once, so the flash holds the file and nothing of the old firmware.
TEST_F(FlasherModuleTest, RecordsCrossingIntoABlockHaveItErased) {
  std::vector<std::pair<uint32_t, Bytes>> records = {{0x2000, Pattern(4, 30)}};
  for (uint32_t a = 0x2004; a < 0x2084; a += 32) records.push_back({a, Pattern(32, a)});
  WriteHex("fw.hex", records);
  ASSERT_NE(module.ReadMemory(Memory::Flash, 0x2080, 4), Bytes(4, 0xFF)) << "the old firmware is there";

  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(Addresses(0xF2, 3), (std::vector<uint32_t>{0x2000, 0x2040, 0x2080}));
  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_FLASH, "back.hex", 0x2000, 0x2084));
  Bytes back(0x2084);
  ASSERT_TRUE(LoadHexImage(back.data(), 0x2084, "back.hex"));
  EXPECT_EQ(Bytes(back.begin() + 0x2000, back.end()), Joined(records));
}

TEST_F(FlasherModuleTest, FullFirmwareLeavesTheBlockAfterItAlone) {
  const Bytes after = Pattern(64, 31);
  module.WriteMemory(Memory::Flash, 0x6000, after);
  auto records = Records(0x2000, 0x6000, 32, 32);
  WriteHex("fw.hex", records);
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  std::vector<uint32_t> erased = Addresses(0xF2, 3);
  ASSERT_EQ(erased.size(), 256u) << "each block once";
  EXPECT_EQ(erased.back(), 0x5FC0u);
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x6000, 64), after);
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 0x4000), Joined(records));
}

// --- the boot loader's area ---

// A file that also holds the boot loader would be refused by the module at its first
// record, and the recovery erase would then wipe the working firmware: it is refused
// before anything is sent.
TEST_F(FlasherModuleTest, FirmwareFileWithDataBelow0x2000SendsNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, Bytes>> records;
    const char* address;
  };
  const Case cases[] = {
      {"boot loader and firmware", {{0x0000, Pattern(32, 33)}, {0x2000, Pattern(32, 34)}}, "0x0000"},
      {"a record running into the firmware", {{0x2000, Pattern(32, 35)}, {0x1FF0, Pattern(32, 36)}}, "0x1FF0"},
  };
  const Bytes firmware = module.ReadMemory(Memory::Flash, 0x2000, 0x4000);
  for (const Case& c : cases) {
    WriteHex("combined.hex", c.records);
    sink.Clear();
    module.ClearReceivedReports();
    EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "combined.hex", kNoLimit)) << c.name;
    EXPECT_EQ(sink.Events(), (std::vector<Event>{{false, EVENT_OPERATION_FAILED, OP_WRITE,
                                                  static_cast<uint32_t>(RESULT_BOOT_LOADER_AREA)}}))
        << c.name;
    EXPECT_EQ(protocol->FailureDetail(), std::string("The file holds data at ") + c.address +
                                             ", inside the boot loader's area; a firmware file starts at 0x2000. "
                                             "Nothing was sent to the module.")
        << c.name;
    EXPECT_TRUE(module.ReceivedReports().empty()) << c.name;
    EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 0x4000), firmware) << c.name;
  }
}

// A file is checked whole against the memory it is meant for before the first request:
// a write refused halfway would leave the memory half old, half new.
TEST(WritePlanTest, FileOutsideItsMemoryOrWithConflictingBytesSendsNothing) {
  using Records = std::vector<std::pair<uint32_t, Bytes>>;
  struct Case {
    const char* name;
    ModuleEmulator::Mode mode;
    int32_t memoryType;
    Memory memory;
    uint32_t start, size;  // what must stay as it was
    Records records;
    const char* detail;
  };
  Bytes conflicting = ModuleFixture::Pattern(16, 40);
  conflicting[0] ^= 0xFF;
  const Case cases[] = {
      {"EEPROM write crossing the EEPROM's end", ModuleEmulator::Mode::Normal, MEMORY_INTERNAL_EEPROM,
       Memory::Eeprom, 0, 0x100, Records{{0x0000, ModuleFixture::Pattern(16, 41)}, {0x00F8, ModuleFixture::Pattern(16, 42)}},
       "line 3: data at 0x0100–0x0107 lies outside the EEPROM (0x0000–0x00FF)"},
      {"firmware file offered to the EEPROM", ModuleEmulator::Mode::Normal, MEMORY_INTERNAL_EEPROM, Memory::Eeprom,
       0, 0x100, Records{{0x2000, ModuleFixture::Pattern(32, 43)}, {0x2020, ModuleFixture::Pattern(32, 44)}},
       "lines 2–3: data at 0x2000–0x203F lies outside the EEPROM (0x0000–0x00FF): this looks like a "
       "firmware file"},
      {"overlapping flash records", ModuleEmulator::Mode::Flasher, MEMORY_FLASH, Memory::Flash, 0x2000, 0x4000,
       Records{{0x2000, ModuleFixture::Pattern(8, 45)}, {0x2008, ModuleFixture::Pattern(16, 40)},
               {0x2018, ModuleFixture::Pattern(16, 46)}, {0x2008, conflicting}},
       nullptr},
      {"flash beyond the firmware", ModuleEmulator::Mode::Flasher, MEMORY_FLASH, Memory::Flash, 0x2000, 0x4000,
       Records{{0x5FF0, ModuleFixture::Pattern(32, 47)}},
       "line 2: data at 0x6000–0x600F lies outside the firmware (0x2000–0x5FFF)"},
      {"splash image beyond the budget", ModuleEmulator::Mode::Normal, MEMORY_SPLASH, Memory::Splash, 0, 0x400,
       Records{{0x0000, ModuleFixture::Pattern(32, 48)}, {0x03B0, ModuleFixture::Pattern(32, 49)}},
       "line 3: data at 0x03BF–0x03CF lies outside a splash image below the budget of 960 bytes (0x0000–0x03BE)"},
      // An image must be smaller than the budget: one of exactly 960 bytes is one too many.
      {"splash image of exactly the budget", ModuleEmulator::Mode::Normal, MEMORY_SPLASH, Memory::Splash, 0, 0x400,
       Records{{0x0000, ModuleFixture::Pattern(32, 48)}, {0x03A0, ModuleFixture::Pattern(32, 49)}},
       "line 3: data at 0x03BF–0x03BF lies outside a splash image below the budget of 960 bytes (0x0000–0x03BE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultRig rig(c.mode);
    ASSERT_NE(rig.protocol, nullptr);
    ModuleFixture::WriteHex("image.hex", c.records);
    const Bytes before = rig.module.ReadMemory(c.memory, c.start, c.size);
    const size_t sent = rig.module.ReportsReceived();
    EXPECT_FALSE(rig.protocol->WriteHexFile(false, c.memoryType, "image.hex", kNoLimit));
    EXPECT_EQ(rig.sink.Events().back(),
              (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(RESULT_BAD_INPUT)}));
    std::string detail;
    if (c.detail) {
      detail = c.detail;
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "lines 3 and 5 both write 0x2008: %02X and %02X",
                    ModuleFixture::Pattern(16, 40)[0], conflicting[0]);
      detail = text;
    }
    EXPECT_EQ(rig.protocol->FailureDetail(), detail + "\nNothing was sent to the module.");
    EXPECT_EQ(rig.module.ReportsReceived(), sent) << "nothing is sent";
    EXPECT_EQ(rig.module.ReadMemory(c.memory, c.start, c.size), before);
  }
}

// The largest image that fits, one byte smaller than the budget, is written whole.
TEST(WritePlanTest, SplashImageOneByteBelowTheBudgetIsWritten) {
  TempDir dir;
  FaultRig rig(ModuleEmulator::Mode::Normal);
  ASSERT_NE(rig.protocol, nullptr);
  const Bytes last = ModuleFixture::Pattern(32, 49);
  ModuleFixture::WriteHex("image.hex", {{0x0000, ModuleFixture::Pattern(32, 48)}, {0x039F, last}});
  EXPECT_TRUE(rig.protocol->WriteHexFile(false, MEMORY_SPLASH, "image.hex", kNoLimit)) << rig.protocol->FailureDetail();
  EXPECT_EQ(rig.module.ReadMemory(Memory::Splash, 0x039F, 32), last);
}

// The same bytes given twice are no conflict; they are written once.
// Overlapping records must agree on every byte they share, not only on the first one.
TEST(WritePlanTest, OverlapsAreComparedByteForByte) {
  using Records = std::vector<std::pair<uint32_t, Bytes>>;
  struct Case {
    const char* name;
    Records records;
    const char* problem;  // nullptr: the plan stands
  };
  const Case cases[] = {
      {"same bytes again", Records{{0x2010, {1, 2, 3, 4}}, {0x2010, {1, 2, 3, 4}}}, nullptr},
      {"agree at first, differ later", Records{{0x2010, {1, 2, 3, 4}}, {0x2010, {1, 2, 9, 4}}},
       "lines 2 and 3 both write 0x2012: 03 and 09"},
      {"differ at the last shared byte", Records{{0x2010, {1, 2, 3, 4}}, {0x2012, {3, 5, 6}}},
       "lines 2 and 3 both write 0x2013: 04 and 05"},
      {"starts before the earlier record, agrees", Records{{0x2010, {1, 2, 3, 4}}, {0x200E, {7, 7, 1, 2}}}, nullptr},
      {"starts before the earlier record, differs inside it",
       Records{{0x2010, {1, 2, 3, 4}}, {0x200E, {7, 7, 1, 2, 5}}}, "lines 2 and 3 both write 0x2012: 03 and 05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ModuleFixture::WriteHex("image.hex", c.records);
    HexWritePlan plan;
    EXPECT_EQ(plan.Load("image.hex", {0x2000, 0x6000, "the firmware"}, kNoLimit), c.problem == nullptr);
    EXPECT_EQ(plan.Problem(), c.problem ? c.problem : "");
    EXPECT_EQ(plan.Refused(), c.problem ? HexWritePlan::Refusal::kConflict : HexWritePlan::Refusal::kNone);
  }
}

TEST_F(FlasherModuleTest, IdenticalRepeatedRecordsAreWrittenOnce) {
  const Bytes data = Pattern(32, 50);
  WriteHex("repeat.hex", {{0x2000, data}, {0x2010, Bytes(data.begin() + 16, data.end())}, {0x2000, data}});
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "repeat.hex", kNoLimit));
  EXPECT_EQ(Received(0xF4).size(), 1u);
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 32), data);
}

// --- reading back what was written ---

// A memory that echoes a write but does not keep it: the echo check passes, the read-back
// does not, and the write fails with the first address that differs.
TEST(VerifyTest, WriteThatDidNotStickFailsWithTheFirstDifferingAddress) {
  struct Case {
    const char* name;
    ModuleEmulator::Mode mode;
    int32_t memoryType;
    Memory memory;
    uint32_t start;
    uint8_t eraseId;  // 0: no recovery erase
  };
  const Case cases[] = {
      {"flash", ModuleEmulator::Mode::Flasher, MEMORY_FLASH, Memory::Flash, 0x2000, 0xF2},
      {"EEPROM", ModuleEmulator::Mode::Normal, MEMORY_INTERNAL_EEPROM, Memory::Eeprom, 0x40, 0},
      {"splash memory", ModuleEmulator::Mode::Normal, MEMORY_SPLASH, Memory::Splash, 0x00, 0xB2},
  };
  for (const Case& c : cases) {
    for (bool verify : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (verify ? "" : " without verification"));
      TempDir dir;
      FaultRig rig(c.mode);
      ASSERT_NE(rig.protocol, nullptr);
      rig.protocol->SetVerifyWrites(verify);
      auto records = Records(c.start, c.start + 0x60, 32, 37);
      ModuleFixture::WriteHex("image.hex", records);
      // What the memory holds where the lost write goes: erased first where it is erasable.
      const Bytes held = c.eraseId ? Bytes(32, 0xFF) : rig.module.ReadMemory(c.memory, c.start + 0x20, 32);
      // Requests: for flash the two erases, the third record's write and read, then the
      // first block's two writes, its end first; for splash two erases first. The second
      // record's write is lost.
      const int lostWrite = c.memoryType == MEMORY_FLASH ? 5 : c.eraseId ? 4 : 2;
      rig.module.PlanFault(Fault::DropWrite, rig.module.ReportsReceived() + lostWrite);

      const bool written = rig.protocol->WriteHexFile(false, c.memoryType, "image.hex", kNoLimit);
      if (!verify) {
        EXPECT_TRUE(written);
        EXPECT_TRUE(rig.sink.OfCode(EVENT_READ_PROGRESS).empty());
        continue;
      }
      EXPECT_FALSE(written);
      EXPECT_EQ(rig.sink.Events().back(),
                (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(RESULT_VERIFY_FAILED)}));
      size_t i = 0;
      while (i < 32 && held[i] == records[1].second[i]) ++i;
      ASSERT_LT(i, 32u);
      char detail[96];
      std::snprintf(detail, sizeof detail, "The memory holds %02X at 0x%04X where the file has %02X.", held[i],
                    c.start + 0x20 + static_cast<unsigned>(i), records[1].second[i]);
      EXPECT_EQ(rig.protocol->FailureDetail(), std::string(detail) + (c.memoryType == MEMORY_FLASH ? kErased : ""));
      const auto received = rig.module.ReceivedReports();
      if (c.eraseId) {
        EXPECT_EQ(received.back().second[0], c.eraseId) << "the recovery erase follows";
      }
    }
  }
}

// One wrong byte at the very end of a read block: the comparison must reach it.
TEST(VerifyTest, WrongLastByteOfAReadBlockFailsTheWriteWithItsAddress) {
  struct Case {
    const char* name;
    ModuleEmulator::Mode mode;
    int32_t memoryType;
    uint32_t start, block;
    int secondWrite;  // the request that writes the second record
  };
  const Case cases[] = {
      // Two erases, the third record's write and read, then the first block's writes, its
      // end first.
      {"flash", ModuleEmulator::Mode::Flasher, MEMORY_FLASH, 0x2000, 32, 5},
      {"EEPROM", ModuleEmulator::Mode::Normal, MEMORY_INTERNAL_EEPROM, 0x00, 60, 2},
      {"splash memory", ModuleEmulator::Mode::Normal, MEMORY_SPLASH, 0x00, 60, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultRig rig(c.mode);
    ASSERT_NE(rig.protocol, nullptr);
    // Records as long as a read block, so the second record's final byte ends the second block.
    auto records = Records(c.start, c.start + 3 * c.block, c.block, 51);
    ModuleFixture::WriteHex("image.hex", records);
    rig.module.PlanFault(Fault::SpoilLastByte, rig.module.ReportsReceived() + c.secondWrite);
    EXPECT_FALSE(rig.protocol->WriteHexFile(false, c.memoryType, "image.hex", kNoLimit));
    EXPECT_EQ(rig.sink.Events().back(),
              (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(RESULT_VERIFY_FAILED)}));
    const uint8_t wanted = records[1].second.back();
    char detail[96];
    std::snprintf(detail, sizeof detail, "The memory holds %02X at 0x%04X where the file has %02X.",
                  static_cast<uint8_t>(~wanted), c.start + 2 * c.block - 1, wanted);
    EXPECT_EQ(rig.protocol->FailureDetail(), std::string(detail) + (c.memoryType == MEMORY_FLASH ? kErased : ""));
  }
}

// Stopped by the user between two requests: each operation ends with RESULT_ABORTED, runs
// the recovery a failed write runs and says what the memory now holds.
TEST(AbortTest, AStoppedOperationSaysWhatTheMemoryHolds) {
  // Asks the operation to stop when it reports the n-th progress of a kind.
  class StoppingSink : public RecordingSink {
   public:
    void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override {
      RecordingSink::OnDeviceEvent(quiet, code, param1, param2);
      if (code == stopCode && ++seen == stopAt) protocol->AbortOperation();
    }
    HIDVorlix4x20* protocol = nullptr;
    int32_t stopCode = 0;
    int stopAt = 0;
    int seen = 0;
  };
  struct Case {
    const char* name;
    ModuleEmulator::Mode mode;
    int32_t operation;     // OP_WRITE, OP_ERASE or OP_READ
    int32_t memoryType;
    uint32_t start;
    int32_t stopCode;
    int stopAt;
    Bytes lastReport;  // the recovery erase; empty: none
    std::string holds;
  };
  using Mode = ModuleEmulator::Mode;
  const Case cases[] = {
      {"firmware write", Mode::Flasher, OP_WRITE, MEMORY_FLASH, 0x2000, EVENT_WRITE_PROGRESS, 2, {0xF2, 0x00, 0x20, 0x00},
       "the firmware is incomplete, so its first block (0x2000) is erased: the module stays in flasher mode until a "
       "firmware is written."},
      {"EEPROM write", Mode::Normal, OP_WRITE, MEMORY_INTERNAL_EEPROM, 0x00, EVENT_WRITE_PROGRESS, 2, {},
       "the memory holds the first 2 of the file's 3 records, and its old bytes elsewhere."},
      {"EEPROM read-back", Mode::Normal, OP_WRITE, MEMORY_INTERNAL_EEPROM, 0x00, EVENT_READ_PROGRESS, 1, {},
       "the memory holds the whole file; it was not all read back."},
      {"splash write", Mode::Normal, OP_WRITE, MEMORY_SPLASH, 0x00, EVENT_ERASE_PROGRESS, 1, {0xB2, 0x00, 0x00},
       "the splash image is incomplete, so the splash memory's first block is erased: the module shows no splash "
       "until one is uploaded."},
      {"flash erase", Mode::Flasher, OP_ERASE, MEMORY_FLASH, 0x2000, EVENT_ERASE_PROGRESS, 3, {},
       "flash 0x2000\u20130x20BF is erased, the rest of the range is as it was."},
      {"EEPROM read", Mode::Normal, OP_READ, MEMORY_INTERNAL_EEPROM, 0x00, EVENT_READ_PROGRESS, 2, {},
       "r.hex was left as it was."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultRig rig(c.mode);
    ASSERT_NE(rig.protocol, nullptr);
    StoppingSink sink;
    sink.protocol = rig.protocol.get();
    sink.stopCode = c.stopCode;
    sink.stopAt = c.stopAt;
    rig.protocol->SetEventSink(&sink);
    ModuleFixture::WriteHex("image.hex", Records(c.start, c.start + 0x60, 32, 52));
    switch (c.operation) {
      case OP_WRITE: EXPECT_FALSE(rig.protocol->WriteHexFile(false, c.memoryType, "image.hex", kNoLimit)); break;
      case OP_ERASE: rig.protocol->EraseFlash(false, 0x2000, 0x6000); break;
      default: EXPECT_FALSE(rig.protocol->ReadToHexFile(false, c.memoryType, "r.hex", 0, 0x100)); break;
    }
    EXPECT_EQ(sink.Events().back(),
              (Event{false, EVENT_OPERATION_FAILED, c.operation, static_cast<uint32_t>(RESULT_ABORTED)}));
    EXPECT_EQ(rig.protocol->FailureDetail(), "Stopped by the user: " + c.holds);
    const auto received = rig.module.ReceivedReports();
    ASSERT_FALSE(received.empty());
    if (!c.lastReport.empty()) {
      EXPECT_EQ(Bytes(received.back().second.begin(), received.back().second.begin() + c.lastReport.size()),
                c.lastReport);
    }
    EXPECT_FALSE(std::filesystem::exists("r.hex"));
    EXPECT_FALSE(rig.protocol->OperationRunning());
    rig.protocol->SetEventSink(&rig.sink);
  }
}

// --- replies that belong to other requests ---

// A reply that arrives after its wait gave up must not answer the next request: the read
// would file another address's data under this one, with success.
TEST_F(FlasherModuleTest, LateReplyNeverAnswersAnotherRequest) {
  const Bytes content = Pattern(64, 38);
  module.WriteMemory(Memory::Flash, 0x3000, content);
  module.PlanFault(Fault::LateReply, module.ReportsReceived() + 1);
  EXPECT_FALSE(protocol->ReadToHexFile(false, MEMORY_FLASH, "a.hex", 0x2000, 0x2020));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_READ, static_cast<uint32_t>(-2)}));

  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_FLASH, "b.hex", 0x3000, 0x3040));
  Bytes back(0x3040);
  ASSERT_TRUE(LoadHexImage(back.data(), 0x3040, "b.hex"));
  EXPECT_EQ(Bytes(back.begin() + 0x3000, back.end()), content);
}

// The echo of a write given up arrives with the next attempt's first request, followed by
// the reply to the recovery erase: the retry still succeeds, every request answered by
// its own reply.
TEST_F(FlasherModuleTest, RetryAfterAGivenUpWriteIsNotConfusedByItsLateEcho) {
  auto records = Records(0x2000, 0x2080, 32, 39);
  WriteHex("fw.hex", records);
  module.PlanFault(Fault::LateReply, module.ReportsReceived() + 4);  // the second write
  EXPECT_FALSE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(sink.Events().back(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-14)}));
  sink.Clear();
  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "fw.hex", kNoLimit));
  EXPECT_EQ(module.ReadMemory(Memory::Flash, 0x2000, 0x80), Joined(records));
}

// A module that repeats its previous answer before the real one: the stale copy is passed
// over, the request waits for its own reply.
TEST_F(NormalModuleTest, StaleEchoBeforeTheRealReplyIsPassedOver) {
  struct Case {
    const char* name;
    int report;  // of the write (two records) and the read-back that follows it
  };
  const Case cases[] = {{"second write", 2}, {"second read", 4}};
  for (const Case& c : cases) {
    auto records = Records(0, 0x78, 60, 40 + static_cast<uint32_t>(c.report));
    WriteHex("ee.hex", records);
    sink.Clear();
    module.ClearFaults();
    module.PlanFault(Fault::StaleEcho, module.ReportsReceived() + c.report);
    EXPECT_TRUE(protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, "ee.hex", kNoLimit)) << c.name;
    EXPECT_EQ(module.ReadMemory(Memory::Eeprom, 0, 0x78), Joined(records)) << c.name;
    ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "back.hex", 0, 0x78)) << c.name;
  }
  // And a read that meets a stale reply files the right bytes.
  const Bytes content = module.ReadMemory(Memory::Eeprom, 0, 0x78);
  module.PlanFault(Fault::StaleEcho, module.ReportsReceived() + 2);
  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, "back.hex", 0, 0x78));
  Bytes back(0x78);
  ASSERT_TRUE(LoadHexImage(back.data(), 0x78, "back.hex"));
  EXPECT_EQ(back, content);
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
