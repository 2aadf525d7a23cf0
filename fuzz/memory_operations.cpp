// Erase, programming, reading and the other waiting commands of the protocol object,
// against a module whose answers come from the fuzz input.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/common/FuzzFile.h"
#include "fuzz/common/ScriptedModule.h"
#include "hid/HIDDevice.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "support/ManualClock.h"
#include "support/Trace.h"

namespace {

// Counts what an operation raises: progress first, then exactly one outcome.
class OutcomeSink : public HIDGraphics {
 public:
  void OnDeviceEvent(bool, int32_t code, int32_t operation, uint32_t result) override {
    if (code == EVENT_OPERATION_DONE || code == EVENT_OPERATION_FAILED) {
      ++outcomes;
      done = code == EVENT_OPERATION_DONE;
      FUZZ_CHECK(done ? result == 0 : result != 0);
      this->operation = operation;
    } else if (code >= EVENT_ERASE_PROGRESS && code <= EVENT_READ_PROGRESS) {
      FUZZ_CHECK(outcomes == 0);
    }
  }
  int outcomes = 0;
  bool done = false;
  int32_t operation = 0;
};

// Files of the shapes the callers program: one run of records, two distant packs, a
// record longer than a request, and records past 64 KiB.
const char* const kHexFiles[] = {"run.hex", "packs.hex", "long.hex", "high.hex"};

void WriteHexFiles() {
  std::vector<uint8_t> bytes(255);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> layouts = {
      {{0x2000, 32}, {0x2020, 32}, {0x2040, 32}, {0x2060, 16}},
      {{0x0000, 16}, {0x0010, 16}, {0x00F8, 16}, {0x4000, 8}},
      {{0x2000, 200}, {0x20C8, 60}},
      {{0xFFE0, 32}, {0x10000, 16}, {0x1FFF0, 32}},
  };
  for (size_t f = 0; f < layouts.size(); ++f) {
    HexRecordWriter writer;
    if (!writer.Create(kHexFiles[f])) __builtin_trap();
    for (const auto& [address, count] : layouts[f]) writer.WriteData(address, bytes.data(), count);
    if (!writer.Finish()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  WriteHexFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 0..5 choose the operation and its arguments; the rest is the module's script.
  if (size < 6) return 0;
  const bool flasher = data[0] & 0x80;
  const int operation = data[0] % 5;
  const int32_t memoryType = data[1] % 4;
  const uint32_t start = (uint32_t{data[2]} | uint32_t{data[3]} << 8) << (data[1] & 0x10 ? 4 : 0);
  const uint32_t span = uint32_t{data[4]} * 4;
  const uint32_t limit = data[5] == 0 ? HIDVorlix4x20::kNoLimit : uint32_t{data[5]} << 6;

  // A channel of its own for every input: its reader thread starts and ends within the
  // input, so the leak check after it sees no thread of an earlier one.
  ScriptedModule module(flasher);
  HIDDevice channel(std::make_unique<HIDDescriptor>(module.Enumerate()[0]), module);

  // No grace: a missing answer is known missing once the write has returned.
  ManualClock clock(std::chrono::milliseconds(0));
  {
    // Type 2 in normal mode sends nothing at construction; in flasher mode the version
    // requests go unanswered.
    HIDVorlix4x20 protocol(flasher ? 0 : 2, &channel, 5000, clock);
    OutcomeSink sink;
    protocol.SetEventSink(&sink);
    module.Begin(data + 6, size - 6, &protocol);
    bool result = false;
    bool expectOutcome = true;
    switch (operation) {
      case 0:
        protocol.EraseFlash(false, start, start + span * 4);
        expectOutcome = flasher;
        break;
      case 1:
        result = protocol.WriteHexFile(false, memoryType, kHexFiles[data[1] >> 6], limit);
        expectOutcome = (memoryType == MEMORY_FLASH) == flasher;
        break;
      case 2:
        result = protocol.ReadToHexFile(false, memoryType, "read.hex", start, start + span);
        break;
      case 3:
        protocol.RequestMaxStxSize();
        expectOutcome = false;
        break;
      default:
        protocol.SwitchMode();
        expectOutcome = false;
        break;
    }
    FUZZ_CHECK(sink.outcomes == (expectOutcome ? 1 : 0));
    if (sink.outcomes && operation != 0) FUZZ_CHECK(sink.done == result);
    // A read that succeeded leaves a HEX file the tool itself can load again.
    if (operation == 2 && result) FUZZ_CHECK(ValidateHexFile("read.hex") == 0);
    module.End();
  }
  return 0;
}
