// A waiting command's round trip through the protocol object, the channel and the virtual
// module with no latency: what the host itself spends per exchange.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/CommandChannel.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/Trace.h"

namespace {

void BM_WaitingCommandRoundTrip(benchmark::State& state) {
  SetTraceLevel(-1);
  CommandChannel link(ModuleEmulator::Mode::Normal);
  ModuleEmulator& module = link.module;
  std::unique_ptr<HIDDevice>& channel = link.channel;
  if (!channel) {
    state.SkipWithError("no virtual module");
    return;
  }
  // The input-only role sends nothing at construction; the commands go out all the same.
  HIDVorlix4x20 protocol(2, channel.get(), 5000);
  int received = module.ReportsReceived();
  for (auto _ : state) protocol.RequestMaxStxSize();
  if (module.ReportsReceived() - received != static_cast<int>(state.iterations()) || protocol.MaxStxSize() != 1024) {
    state.SkipWithError("size query not answered");
  }
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WaitingCommandRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
