#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/HexRecordWriter.h"
#include "tests/common/Eventually.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/FaultRig.h"

// Programming a memory while the module fails request N in each of the four ways, for
// every N of a small image.

namespace {

using Bytes = std::vector<uint8_t>;
using Event = RecordingSink::Event;
using Memory = ModuleEmulator::Memory;
using Fault = ModuleEmulator::Fault;
using Records = std::vector<std::pair<uint32_t, Bytes>>;

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 31 * i);
  return bytes;
}

void WriteHex(const std::string& name, const Records& records) {
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create(name));
  for (const auto& [address, bytes] : records) writer.WriteData(address, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(writer.Finish());
}

// A request that gets no usable answer ends the operation with its kind's timeout code: a
// report that is not its reply is passed over, and the wait runs out.
uint32_t ExpectedResult(uint8_t requestId) {
  switch (requestId) {
    case 0xF2:
    case 0xB2: return static_cast<uint32_t>(-1);
    case 0xF3:
    case 0xA3:
    case 0xB3: return static_cast<uint32_t>(-2);
    default: return static_cast<uint32_t>(-14);
  }
}

struct Programming {
  const char* name;
  ModuleEmulator::Mode mode;
  int32_t memoryType;
  Memory memory;
  Records records;
};

class FaultMatrix : public testing::TestWithParam<Programming> {
 protected:
  TempDir dir;
};

TEST_P(FaultMatrix, EveryRequestLetDownEndsTheOperationWithItsCode) {
  const Programming& op = GetParam();
  WriteHex("image.hex", op.records);
  const bool flash = op.memoryType == MEMORY_FLASH;

  std::vector<uint8_t> requests;
  {
    FaultRig clean(op.mode);
    ASSERT_NE(clean.protocol, nullptr);
    const int before = clean.module.ReportsReceived();
    ASSERT_TRUE(clean.protocol->WriteHexFile(false, op.memoryType, "image.hex", HIDVorlix4x20::kNoLimit));
    requests = clean.RequestIds(before);
  }
  ASSERT_GE(requests.size(), 2u);

  for (const FaultKind& kind : kRequestFaults) {
    for (int n = 1; n <= static_cast<int>(requests.size()); ++n) {
      SCOPED_TRACE(std::string(kind.name) + " request " + std::to_string(n));
      FaultRig rig(op.mode);
      ASSERT_NE(rig.protocol, nullptr);
      const int before = rig.module.ReportsReceived();
      rig.Plan(kind.fault, n);

      EXPECT_FALSE(rig.protocol->WriteHexFile(false, op.memoryType, "image.hex", HIDVorlix4x20::kNoLimit));
      EXPECT_EQ(rig.Outcomes(), 1);
      // A module that has left is named as gone, once the reader thread has found it gone
      // (on a busy machine that may be after the wait has given up).
      const Event outcome = rig.Outcome();
      if (kind.fault != Fault::UnplugAfter || outcome.param2 != static_cast<uint32_t>(RESULT_MODULE_GONE)) {
        EXPECT_EQ(outcome, (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, ExpectedResult(requests[n - 1])}));
      }

      // Nothing is retried: the faulted request was the last, apart from the flash's
      // recovery erase where the module is still there to take it.
      const std::vector<uint8_t> sent = rig.RequestIds(before);
      if (kind.fault == Fault::UnplugAfter) {
        EXPECT_EQ(sent.size(), static_cast<size_t>(n));
        // The reader thread finds the module gone in its own time: on a busy machine that
        // may be after the wait has given up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (rig.sink.OfCode(EVENT_DEVICE_LOST).empty() && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(rig.sink.OfCode(EVENT_DEVICE_LOST).size(), 1u);
        EXPECT_FALSE(rig.protocol->IsOpen());
      } else if (flash) {
        ASSERT_EQ(sent.size(), static_cast<size_t>(n) + 1);
        EXPECT_EQ(sent.back(), 0xF2);
        // The half-written image cannot start: its first block is blank again.
        EXPECT_EQ(rig.module.ReadMemory(Memory::Flash, 0x2000, 64), Bytes(64, 0xFF));
      } else {
        EXPECT_EQ(sent.size(), static_cast<size_t>(n));
        // The link is still in step: the next command gets its own answer (however long a
        // busy machine makes it take).
        rig.clock.BePatient();
        EXPECT_TRUE(rig.protocol->ReadToHexFile(false, op.memoryType, "back.hex", 0, 0x40));
      }
    }
  }
}

// A file the tool can reject before the first request spares the module altogether.
TEST_P(FaultMatrix, RejectedFileLeavesTheModuleUntouched) {
  const Programming& op = GetParam();
  const Records records = op.records;
  WriteHex("image.hex", records);
  std::string text = dir.Read("image.hex");
  const size_t lastRecord = text.rfind(":", text.rfind(":") - 1);
  text[lastRecord + 9] = text[lastRecord + 9] == '0' ? '1' : '0';  // a data digit: the checksum no longer holds
  dir.Write("image.hex", text);

  FaultRig rig(op.mode);
  ASSERT_NE(rig.protocol, nullptr);
  const uint32_t start = records.front().first;
  const Bytes content = rig.module.ReadMemory(op.memory, start, 256);
  const int before = rig.module.ReportsReceived();
  EXPECT_FALSE(rig.protocol->WriteHexFile(false, op.memoryType, "image.hex", HIDVorlix4x20::kNoLimit));
  EXPECT_EQ(rig.Outcome(), (Event{false, EVENT_OPERATION_FAILED, OP_WRITE, static_cast<uint32_t>(-100)}));
  EXPECT_EQ(rig.module.ReportsReceived(), before);
  EXPECT_EQ(rig.module.ReadMemory(op.memory, start, 256), content);
}

// A module that left before the write began (unplugged while the file was being chosen)
// was sent nothing; the failure must not say the memory holds part of the file.
TEST_P(FaultMatrix, AModuleGoneBeforeTheWriteIsToldNothingChanged) {
  const Programming& op = GetParam();
  WriteHex("image.hex", op.records);
  FaultRig rig(op.mode);
  ASSERT_NE(rig.protocol, nullptr);
  const int before = rig.module.ReportsReceived();
  rig.module.Unplug();
  ASSERT_TRUE(Eventually([&rig] { return !rig.protocol->IsOpen(); }));
  EXPECT_FALSE(rig.protocol->WriteHexFile(false, op.memoryType, "image.hex", HIDVorlix4x20::kNoLimit));
  EXPECT_EQ(rig.Outcome().param2, static_cast<uint32_t>(RESULT_MODULE_GONE));
  EXPECT_EQ(rig.protocol->FailureDetail(), "Nothing was sent to the module; it is as it was.");
  EXPECT_EQ(rig.module.ReportsReceived(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Programming, FaultMatrix,
    testing::Values(
        // Both records in the firmware's first block: its erase, two writes, two reads.
        Programming{"Firmware", ModuleEmulator::Mode::Flasher, MEMORY_FLASH, Memory::Flash,
                    {{0x2000, Pattern(32, 1)}, {0x2020, Pattern(32, 2)}}},
        // Written directly: one request per record.
        Programming{"Eeprom", ModuleEmulator::Mode::Normal, MEMORY_INTERNAL_EEPROM, Memory::Eeprom,
                    {{0x00, Pattern(32, 3)}, {0x20, Pattern(32, 4)}, {0x40, Pattern(16, 5)}}}),
    [](const testing::TestParamInfo<Programming>& info) { return std::string(info.param.name); });

}  // namespace
