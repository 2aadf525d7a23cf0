// Firmware update of 0x2000-0x5FFF (16 KiB in 32-byte records) on the virtual module in
// flasher mode, with 1 ms latency each way (one USB frame): how close the whole update,
// read-back included, comes to the sum of its round trips' latency, beside the update
// without the read-back, and how both compare with a pacing of 10 ms reader sleeps and
// 5 ms polls (12 to 20 ms a round trip).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/CommandChannel.h"
#include "bench/CountingSink.h"
#include "bench/FirmwareFile.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/Trace.h"

namespace {

constexpr uint32_t kStart = 0x2000;
constexpr uint32_t kEnd = 0x6000;
constexpr auto kLatency = std::chrono::milliseconds(1);

std::string FirmwareFile() { return BenchFirmwareFile("vorlix_bench_firmware.hex", 1); }

// One update per iteration: erase, write and (with verify) the read-back, each request a
// round trip of two latencies. The floor is the sum of those round trips' latency.
void FirmwareUpdate(benchmark::State& state, bool verify) {
  SetTraceLevel(-1);
  const std::string file = FirmwareFile();
  CommandChannel link(ModuleEmulator::Mode::Flasher, kLatency);
  ModuleEmulator& module = link.module;
  std::unique_ptr<HIDDevice>& channel = link.channel;
  if (!channel) {
    state.SkipWithError("no virtual module");
    return;
  }
  HIDVorlix4x20 protocol(0, channel.get(), 5000);
  protocol.SetVerifyWrites(verify);
  // Let the version replies of construction arrive before the clock starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  int roundTrips = 0;
  std::chrono::duration<double> total{0};
  for (auto _ : state) {
    int before = module.ReportsReceived();
    auto start = std::chrono::steady_clock::now();
    if (!protocol.WriteHexFile(false, MEMORY_FLASH, file, HIDVorlix4x20::kNoLimit)) {
      state.SkipWithError("firmware update failed");
      break;
    }
    total += std::chrono::steady_clock::now() - start;
    roundTrips = module.ReportsReceived() - before;
  }
  const double perUpdate = total.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double floor = roundTrips * 2 * std::chrono::duration<double>(kLatency).count();
  state.counters["round_trips"] = roundTrips;
  state.counters["latency_floor_s"] = floor;
  state.counters["update_s"] = perUpdate;
  state.counters["vs_floor"] = perUpdate / floor;
  state.counters["old_12ms_s"] = roundTrips * 0.012;
  state.counters["old_20ms_s"] = roundTrips * 0.020;
  state.counters["speedup_vs_12ms"] = roundTrips * 0.012 / perUpdate;
  state.counters["speedup_vs_20ms"] = roundTrips * 0.020 / perUpdate;
  std::filesystem::remove(file);
}

// As the tool updates: 256 erases, 512 writes, 512 reads of the read-back.
void BM_FirmwareUpdate(benchmark::State& state) { FirmwareUpdate(state, true); }
BENCHMARK(BM_FirmwareUpdate)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same without the read-back, for comparison.
void BM_FirmwareUpdateWriteOnly(benchmark::State& state) { FirmwareUpdate(state, false); }
BENCHMARK(BM_FirmwareUpdateWriteOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same latency on the bare channel (a version request and its answer, no protocol
// object): what the virtual module and the channel themselves add to the 2 ms, so the
// update's excess over its floor can be told apart from theirs.
void BM_ChannelRoundTripAtLatency(benchmark::State& state) {
  SetTraceLevel(-1);
  CommandChannel link(ModuleEmulator::Mode::Flasher, kLatency);
  std::unique_ptr<HIDDevice>& channel = link.channel;
  if (!channel) {
    state.SkipWithError("no virtual module");
    return;
  }
  CountingSink sink;
  channel->SetReportSink(&sink);
  const HArray request{HID_REPORT_GET_VERSION_1};
  for (auto _ : state) {
    int before = sink.reports.load(std::memory_order_acquire);
    channel->WriteReport(request);
    sink.reports.wait(before, std::memory_order_acquire);
  }
  channel->SetReportSink(nullptr);
}
BENCHMARK(BM_ChannelRoundTripAtLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
